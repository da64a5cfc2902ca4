/*
 * Brings the effect slots of a track or of the master into line with the stored slot states. Both
 * public sync methods feed syncChain, which first matches the slot objects to the states, then
 * creates missing hosted plug-ins outside the chain lock, then writes each state into its slot
 * under the lock. Slot objects that drop out are collected in a list and retired only after the
 * chain has been published without them. Work that cannot be done under the lock is left in shared
 * members, a list of slots to prepare again and two flags asking for a new engine graph, and is
 * done at the end of the pass.
 */
#include "sync/EffectChainRepository.h"

#include "sync/ModulatorSlotBinding.h"

#include "Common/AppLog.h"
#include "Common/PluginDisplayName.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/PluginStateText.h"
#include "engine/hosting/PluginBuses.h"
#include "plugins/PluginInstanceLifetime.h"
#include "sync/MessageThreadHandover.h"
#include "sync/PluginInstanceCreation.h"

#include <algorithm>
#include <cmath>

namespace VirodadStore
{
namespace
{
// A bridged plug-in counts as hosted as well, so a slot with only a bridge is also replaced when
// its state turns into a built-in effect.
bool isHostedSlot (const EffectSlot& slot) noexcept
{
    return slot.hostedPlugin != nullptr || slot.bridge != nullptr;
}

bool differs (float a, float b) noexcept
{
    return !(a == b);
} // NaN on either side differs

// A state without a uid accepts whatever slot stands at its position, so a missing uid alone
// forces no rebuild.
bool uidMatches (const EffectSlot& slot, const EffectSlotState& state)
{
    return state.uid.isEmpty() || slot.uid == state.uid;
}

// Tells placeholder names from chosen ones. One trailing number is dropped first, so "Effect 3"
// and "master fx 12" are generic, while "Reverb 2" is reduced to "Reverb" and is not. An empty or
// blank name counts as generic.
bool isGenericEffectName (juce::String name)
{
    name = name.trim();
    if (name.isEmpty())
        return true;
    const int blank = name.lastIndexOfChar (' ');
    if (blank > 0 && name.substring (blank + 1).containsOnly ("0123456789") && name.substring (blank + 1).isNotEmpty())
        name = name.substring (0, blank).trim();
    for (auto* generic : {"Effect", "Audio effect", "Master FX", "Master effect"})
        if (name.equalsIgnoreCase (generic))
            return true;
    return false;
}
} // namespace

// Sends an instance that was created but not adopted by a slot through destroyPluginInstance
// instead of a plain delete.
void HostedInstanceDeleter::operator() (juce::AudioPluginInstance* instance) const
{
    destroyPluginInstance (instance);
}

EffectChainRepository::EffectChainRepository (HostAudioProcessor& e, juce::AudioPluginFormatManager& f)
    : engine (e), formats (f)
{
}

// Compares structure only: count, uid, kind, and built-in type or plug-in path. Differences in
// mix, name or mute need no rebuild, as syncSlotLocked writes them into the existing slot.
bool EffectChainRepository::needsRebuild (const Chain& chain, const std::vector<EffectSlotState>& slots, bool isMaster,
                                          bool deferHosted) const
{
    if ((size_t)chain.size() != slots.size())
        return true;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto* slot = chain[(int)i];
        const auto& s = slots[i];
        if (slot == nullptr || !uidMatches (*slot, s))
            return true;
        // On the master a built-in slot without a processor also counts as a mismatch; on a track
        // a matching type id is enough.
        if (s.isInternal)
        {
            if (isHostedSlot (*slot) || !slot->isBuiltIn || slot->builtInTypeId != s.internalPluginId ||
                (isMaster && slot->builtInProcessor == nullptr))
                return true;
        }
        else if (slot->isBuiltIn || (!deferHosted && slot->description.fileOrIdentifier != s.pluginPath))
        {
            return true;
        }
    }
    return false;
}

// Reorders the chain to match the states while reusing the slot objects it has, so a reordered
// plug-in keeps its running instance. Objects left over go to retired, not deleted here, because
// the caller holds the chain lock.
void EffectChainRepository::rebuild (Chain& chain, const std::vector<EffectSlotState>& slots, Retired& retired)
{
    if (slots.empty())
    {
        while (!chain.isEmpty())
            retired.emplace_back (chain.removeAndReturn (chain.size() - 1));
        return;
    }

    std::vector<std::unique_ptr<EffectSlot>> candidates;
    while (!chain.isEmpty())
        candidates.emplace_back (chain.removeAndReturn (0));

    std::vector<std::unique_ptr<EffectSlot>> assigned (slots.size());
    // Moving the match out leaves a null behind, so one slot object cannot be given to two states.
    auto take = [&candidates] (auto&& matches) -> std::unique_ptr<EffectSlot>
    {
        for (auto& c : candidates)
            if (c != nullptr && matches (*c))
                return std::move (c);
        return {};
    };

    // All uid matches are made before any path match. With states "b" and "a" for the same plug-in
    // and one old slot "a", a single pass would give that slot to "b" by its path, and "a" would
    // lose its instance.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].uid.isNotEmpty())
            assigned[i] = take ([&] (const EffectSlot& c) { return c.uid == slots[i].uid; });

    for (size_t i = 0; i < slots.size(); ++i)
        if (assigned[i] == nullptr && slots[i].pluginPath.isNotEmpty())
            assigned[i] =
                take ([&] (const EffectSlot& c) { return c.description.fileOrIdentifier == slots[i].pluginPath; });

    for (size_t i = 0; i < slots.size(); ++i)
    {
        auto slot = std::move (assigned[i]);
        if (slot == nullptr)
        {
            // The last sent values are set to the same numbers as the current ones, so
            // syncSlotLocked sees no difference and queues no mix or pan command for the new slot.
            slot = std::make_unique<EffectSlot>();
            slot->uid = slots[i].uid.isNotEmpty() ? slots[i].uid : juce::Uuid().toString();
            slot->mix = slot->lastSentMix = slots[i].mixLevel;
            slot->pan = slot->lastSentPan = slots[i].pan;
        }
        chain.add (slot.release());
    }

    // Leftovers are taken from the back, the same last-to-first order as when the whole chain is
    // emptied.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        if (*it != nullptr)
            retired.push_back (std::move (*it));
}

// Returns one entry for each request, failed ones included, so that the error text reaches the
// slot. Must be called without the chain lock: creating and preparing a plug-in is slow and may
// wait for the message thread.
EffectChainRepository::Staged EffectChainRepository::createStaged (const std::vector<EffectLoadRequest>& requests,
                                                                   const std::vector<EffectSlotState>& slots,
                                                                   const SyncStatusCallback& status)
{
    Staged staged;
    for (const auto& r : requests)
    {
        if (status)
            status (r.status);

        // The slot index ties the result to its state, since the list has entries only for slots
        // that need a load.
        StagedEffectPluginLoad load;
        load.slotIndex = r.slotIndex;
        load.pluginPath = r.path;
        load.instance.reset ((instanceSource != nullptr ? instanceSource->take (r.path, r.pluginUniqueId, load.error)
                                                         : createHostedPluginInstance (formats, r.path, r.pluginUniqueId, load.error))
                                  .release());
        if (auto* instance = load.instance.get())
        {
            instance->setPlayHead (&engine);
            const auto& s = slots[(size_t)r.slotIndex];
            const bool sidechain = s.sidechainSourceTrackId != 0;
            // Buses and play layout as every hosted effect gets them, so the slot
            // runs it as a later device restart would. On the message thread: a
            // VST3's prepare locks it, and a window that closes while a project
            // loads waits for the load's thread, which gives the job up when told to stop.
            const double rate = engine.getEngineSampleRate();
            const int block = std::max (1, engine.getEngineBlockSize());
            if (!runOnMessageThreadAndWait ([instance, rate, block, sidechain]
                                            { Virodad::configureHostedEffectBuses (*instance, rate, block, sidechain); },
                                            pluginHandoverTimeoutMs, [] { return juce::Thread::currentThreadShouldExit(); }))
            {
                // An instance that was not prepared is given up, and its saved state is not
                // restored. With no instance but an error text, syncSlotLocked marks the slot as
                // failed.
                load.instance.reset();
                load.error = "The plug-in was not prepared: the load stopped first.";
            }
            else if (s.pluginStateBase64.isNotEmpty())
                restorePluginStateFromBase64 (instance, s.pluginStateBase64);
        }
        staged.push_back (std::move (load));
    }
    return staged;
}

// The caller holds the chain lock. The slot object is swapped only when its kind, type or path no
// longer fits; after that, new and kept slots take the same path for names, levels, routing and
// modulators.
void EffectChainRepository::syncSlotLocked (Chain& chain, int index, const EffectSlotState& s,
                                            StagedEffectPluginLoad* staged, bool deferHosted, bool isMaster,
                                            uint64_t trackId, Retired& retired)
{
    if (index < 0 || index >= chain.size() || chain[index] == nullptr)
        return;

    auto* slot = chain[index];
    if (slot->uid.isEmpty())
        slot->uid = s.uid.isNotEmpty() ? s.uid : juce::Uuid().toString();

    // The same tests as in needsRebuild, made for one slot. A rebuild only puts slot objects in
    // place, so a newly made one is still an empty shell and is filled here. With deferred hosting
    // a differing path is no reason to replace.
    bool replace = false;
    if (s.isInternal)
        replace = isHostedSlot (*slot) || !slot->isBuiltIn || slot->builtInTypeId != s.internalPluginId ||
                  (isMaster && slot->builtInProcessor == nullptr);
    else if (slot->isBuiltIn)
        replace = true;
    else if (!deferHosted)
        replace = slot->description.fileOrIdentifier != s.pluginPath;

    bool tookInstance = false;
    if (replace)
    {
        // The replacement is filled before it enters the chain, and the old object stays intact
        // until it is retired. Uid and last sent values come along, so the slot keeps its identity
        // and an unchanged mix or pan is not sent again.
        auto fresh = std::make_unique<EffectSlot>();
        fresh->uid = slot->uid;
        fresh->name = slot->name;
        fresh->colour = slot->colour;
        fresh->mix = slot->mix;
        fresh->pan = slot->pan;
        fresh->lastSentMix = slot->lastSentMix;
        fresh->lastSentPan = slot->lastSentPan;
        fresh->muted.store (slot->muted.load());
        fresh->soloed.store (slot->soloed.load());
        fresh->iconFileName = slot->iconFileName;
        fresh->description = slot->description;
        fresh->modulatorState = slot->modulatorState;
        fresh->modulatorsPanelOpen = slot->modulatorsPanelOpen;
        fresh->loadFailed = slot->loadFailed;
        fresh->loadError = slot->loadError;
        // The shell's mark of a mute it made itself: a replacement that loads
        // is then unmuted again, as a recovered plug-in is.
        fresh->autoMuted = slot->autoMuted;
        fresh->isBuiltIn = s.isInternal;
        fresh->builtInTypeId = s.isInternal ? s.internalPluginId : juce::String();

        const double rate = engine.getEngineSampleRate();
        const int block = engine.getEngineBlockSize();
        if (s.isInternal)
        {
            fresh->description.fileOrIdentifier = {};
            registerAllInternalEffects();
            // An unregistered type id, or an entry without a factory, leaves the slot without a
            // processor but with its type id set.
            if (const auto* entry = InternalEffectRegistry::instance().findByTypeId (s.internalPluginId))
                if (entry->processorFactory)
                    fresh->builtInProcessor = entry->processorFactory();
            if (auto* processor = fresh->builtInProcessor.get())
            {
                // The callback holds its own share of the flag and touches nothing else, so it
                // does not depend on this repository or the slot being alive. A later syncChain
                // turns the flag into a graph rebuild.
                processor->onRoutingChanged = [signal = processorSignal] { signal->store (true); };
                // Prepared before the state is set, and only once the engine has a valid rate and
                // block size.
                if (rate > 0.0 && block > 0)
                    fresh->prepare (rate, block);
                processor->setState (s.internalState);
            }
        }
        else if (deferHosted || s.pluginPath == fresh->description.fileOrIdentifier)
        {
            // The project loader restores hosted plug-ins itself: no load was tried, so none failed.
        }
        else if (s.pluginPath.isEmpty())
        {
            // An empty path is a slot with no plug-in chosen, which is not a failure, so an older
            // error is cleared.
            fresh->description.fileOrIdentifier = {};
            fresh->loadFailed = false;
            fresh->loadError = {};
        }
        else if (staged != nullptr && staged->instance != nullptr)
        {
            // Ownership passes from the staged load to the slot, so the staged list no longer
            // destroys this instance.
            fresh->hostedPlugin = staged->instance.release();
            fresh->description = fresh->hostedPlugin->getPluginDescription();
            // The stored path replaces the identifier the plug-in reports. Later passes compare
            // this field with the state's path, and a different spelling would make them load the
            // plug-in again each time.
            fresh->description.fileOrIdentifier = s.pluginPath;
            fresh->loadFailed = false;
            fresh->loadError = {};
            // The sidechain source is stored below, where a change marks the graph for
            // rerouting: the graph finds a slot's key input by the slot object.
            fresh->sidechainActive = s.sidechainSourceTrackId != 0 && fresh->hostedPlugin->getBusCount (true) > 1;
            fresh->scratchA.setSize (2, 4 * juce::jmax (1, block));
            fresh->prepareHostedChannelBuffers (block);
            // Its parameters are modulation targets from the start: the
            // modulators below bind to them now, not after a later prepare.
            fresh->rebindModulationBridge();
            tookInstance = true;
        }
        else
        {
            // The path is kept although the load failed. The next pass then finds it equal to the
            // state's path and does not try the same load again on each sync.
            fresh->description.fileOrIdentifier = s.pluginPath;
            fresh->loadFailed = true;
            const auto error = staged != nullptr ? staged->error : juce::String();
            fresh->loadError = error.isNotEmpty() ? error : juce::String ("Plugin instance could not be created.");
            Virodad::AppLog::write ("[PluginLoad] effect load failed path=" + s.pluginPath + " error=" + error);
        }

        // Taken out and put back at the same index, so the positions of the other slots still
        // match their states.
        retired.emplace_back (chain.removeAndReturn (index));
        chain.insert (index, fresh.release());
        slot = chain[index];
    }

    slot->name = s.name;
    slot->colour = s.color.getARGB();

    // The last sent value moves on only when the command was queued. If the queue refuses it, the
    // difference remains and the next sync sends it again. The command names the slot by its
    // serial, not by its position in the chain.
    if (differs (s.mixLevel, slot->lastSentMix) &&
        enqueueTrackCommand (engine, Virodad::SetEffectSlotMix{trackId, slot->serial, s.mixLevel}))
        slot->lastSentMix = s.mixLevel;
    if (differs (s.pan, slot->lastSentPan) &&
        enqueueTrackCommand (engine, Virodad::SetEffectSlotPan{trackId, slot->serial, s.pan}))
        slot->lastSentPan = s.pan;

    slot->muted.store (s.mute);
    slot->soloed.store (s.solo);
    slot->iconFileName = s.iconFileName;
    // Only noted here; syncChain rebuilds the graph once after the lock is released, however many
    // slots changed their source.
    if (slot->sidechainSourceId != s.sidechainSourceTrackId || slot->sidechainSourceName != s.sidechainInputName)
    {
        slot->sidechainSourceId = s.sidechainSourceTrackId;
        slot->sidechainSourceName = s.sidechainInputName;
        graphDirty = true;
    }

    // A key input needs a second input bus, so a plug-in with one input bus is not queued. A new
    // instance already got its layout in createStaged and its flag above, so it is not queued
    // either. The raw pointer stays valid because the slot is still in the chain when this pass
    // works through the list.
    if (!slot->isBuiltIn && slot->hostedPlugin != nullptr)
    {
        const bool wanted = s.sidechainSourceTrackId != 0 && slot->hostedPlugin->getBusCount (true) > 1;
        if (wanted != slot->sidechainActive)
            pendingSidechainSlots.push_back (slot);
    }

    slot->modulatorsPanelOpen = s.modulatorsPanelOpen;
    ModulatorBindingContext context;
    context.effect = slot->builtInProcessor.get();
    context.bridge = slot->bridge.get();
    // The binding is forced for a replaced slot and for one not bound so far (version 0). A kept
    // slot whose state has no modulator array keeps the modulators it has.
    if (s.modulatorSlots.isArray())
    {
        rebindDeviceModulators (slot->modulators, slot->modulatorState, s.modulatorSlots, context,
                                replace || slot->modulationTargetsVersion == 0, engine.blocksCompletedProvider);
        slot->modulationTargetsVersion = 1;
    }
    else if (replace)
    {
        // A new object with no list: nothing it was bound to survives.
        bindModulatorSlots (slot->modulators, juce::var(), context);
        slot->modulationTargetsVersion = 0;
    }

    // Applies only when an instance was just loaded: "Effect 2" becomes the plug-in's own name,
    // while a chosen name such as "Lead room" stays.
    if (tookInstance && isGenericEffectName (slot->name))
        slot->name = slot->hostedPlugin->getName();

    // A replaced slot got its state when its processor was made. A kept one is compared in depth
    // first, so an unchanged effect is not given its state again on each sync.
    if (!replace && slot->isBuiltIn && slot->builtInProcessor != nullptr &&
        !varDeepEquals (slot->builtInProcessor->getState(), s.internalState))
        slot->builtInProcessor->setState (s.internalState);
}

// Serves tracks and the master alike; the callers supply the lock and the functions that publish,
// retire and label. The chain lock is taken in separate short stretches, so no plug-in is created,
// prepared or retired while it is held.
void EffectChainRepository::syncChain (Chain& chain, juce::SpinLock& lock, const std::vector<EffectSlotState>& slots,
                                       const std::function<void()>& publish,
                                       const std::function<void (std::unique_ptr<EffectSlot>&)>& retire,
                                       const std::function<juce::String (const EffectSlotState&)>& statusText,
                                       bool isMaster, uint64_t trackId, const SyncStatusCallback& status,
                                       bool deferHosted)
{
    // With no slots on either side there is nothing to compare, but a routing signal raised
    // earlier must still lead to a graph rebuild. The exchange reads and clears it in one step.
    if (chain.isEmpty() && slots.empty())
    {
        if (processorSignal->exchange (false))
            engine.rebuildEngineGraph();
        return;
    }
    // Declared outside the locked blocks so that the dropped slots outlive them and are handed on
    // with no lock held.
    Retired retired;
    const bool rebuilt = needsRebuild (chain, slots, isMaster, deferHosted);
    // Published at once, so the new order and the removals take effect before the possibly long
    // plug-in loads begin.
    if (rebuilt)
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        rebuild (chain, slots, retired);
        publish();
    }

    // Hosted instances are made with no lock held (and on the message thread).
    std::vector<EffectLoadRequest> requests;
    const bool anyHosted = std::any_of (slots.begin(), slots.end(), [] (const EffectSlotState& s)
                                        { return !s.isInternal && s.pluginPath.isNotEmpty(); });
    if (!deferHosted && anyHosted)
    {
        // Only slots whose path differs are requested. Reused slots match already, and slots whose
        // last load failed kept their path, so neither is loaded again.
        const juce::SpinLock::ScopedLockType sl (lock);
        for (size_t i = 0; i < slots.size() && (int)i < chain.size(); ++i)
        {
            const auto& s = slots[i];
            if (!s.isInternal && s.pluginPath.isNotEmpty() && chain[(int)i] != nullptr &&
                chain[(int)i]->description.fileOrIdentifier != s.pluginPath)
                requests.push_back ({(int)i, s.pluginPath, s.pluginUniqueId, statusText (s)});
        }
    }
    auto staged = createStaged (requests, slots, status);

    {
        // The lock was free while plug-ins were created, so the loop checks the chain's current
        // size as well as the number of states.
        const juce::SpinLock::ScopedLockType sl (lock);
        for (int i = 0; i < (int)slots.size() && i < chain.size(); ++i)
        {
            // Stays null when no load was requested for this slot, as for built-in effects or an
            // unchanged path.
            StagedEffectPluginLoad* load = nullptr;
            for (auto& candidate : staged)
                if (candidate.slotIndex == i)
                {
                    load = &candidate;
                    break;
                }
            syncSlotLocked (chain, i, slots[(size_t)i], load, deferHosted, isMaster, trackId, retired);
        }
        // Needed only when slot objects were moved or exchanged; a pass that merely wrote fields
        // into existing slots publishes nothing.
        if (rebuilt || !retired.empty())
            publish();
    }

    // Comes after the publish, so the published chain no longer lists a slot by the time it is
    // retired.
    for (auto& slot : retired)
        retire (slot);

    // Must run with the chain lock released, since it waits for the message thread.
    reprepareSidechainSlots();

    // One rebuild answers both flags. They are cleared before it starts, so a routing signal
    // raised during the rebuild stays set for the next sync.
    if (graphDirty || processorSignal->load())
    {
        graphDirty = false;
        processorSignal->store (false);
        engine.rebuildEngineGraph();
    }
}

// Prepares again the slots whose key input was switched on or off. The list is emptied even when
// the engine has no rate or block size yet; the slot's flag then still differs from its state, so
// the next sync queues it again.
void EffectChainRepository::reprepareSidechainSlots()
{
    auto slots = std::move (pendingSidechainSlots);
    pendingSidechainSlots.clear();
    const double rate = engine.getEngineSampleRate();
    const int block = engine.getEngineBlockSize();
    if (slots.empty() || rate <= 0.0 || block <= 0)
        return;

    // On the message thread (a VST3's prepare locks it), the engine lock taken
    // there: a project load's sync runs on its own thread, holding no lock.
    runOnMessageThreadAndWait (
        [this, &slots, rate, block]
        {
            const juce::ScopedLock sl (engine.getEngineLock());
            for (auto* slot : slots)
                slot->reprepareHostedPlugin (rate, block);
        },
        pluginHandoverTimeoutMs, {});
}

// A null track is ignored. The status text falls back to a name made from the plug-in path and to
// a track number counted from one, so an unnamed track at index 0 reads "Track 1".
void EffectChainRepository::syncTrackChain (Track* track, const TrackState& state, const SyncStatusCallback& status,
                                            bool deferHostedPlugins)
{
    if (track == nullptr)
        return;

    syncChain (
        track->effectSlots, track->effectChainLock, state.effects, [track] { track->publishEffectChain(); },
        [track] (std::unique_ptr<EffectSlot>& slot) { track->retireEffectSlot (slot); },
        [track, index = state.index] (const EffectSlotState& s)
        {
            const auto trackLabel = track->name.isNotEmpty() ? track->name : "Track " + juce::String (index + 1);
            const auto label = s.name.isNotEmpty() ? s.name : displayNameFromPluginPath (s.pluginPath);
            return "Loading effect: " + label + " (" + trackLabel + ")";
        },
        false, track->engineId, status, deferHostedPlugins);
}

// Same pass with the engine's own master chain and lock. The fixed master id addresses the mix and
// pan commands in place of a track's engine id.
void EffectChainRepository::syncMasterChain (const AppState& state, const SyncStatusCallback& status,
                                             bool deferHostedPlugins)
{
    syncChain (
        engine.masterEffectSlots, engine.masterChainLock, state.project.masterEffects,
        [this] { engine.publishMasterEffectChain(); },
        [this] (std::unique_ptr<EffectSlot>& slot) { engine.retireEffectSlot (slot); },
        [] (const EffectSlotState& s)
        { return "Loading master effect: " + (s.name.isNotEmpty() ? s.name : juce::String ("Master FX")); },
        true, HostAudioProcessor::masterTrackId, status, deferHostedPlugins);
}
} // namespace VirodadStore
