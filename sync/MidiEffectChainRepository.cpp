/*
 * Matches a track's MIDI-effect slots to the stored list in two passes under the track's
 * midiChainLock, with hosted instances created between them while the lock is free. The first pass
 * records which slots were sounding, rebuilds the chain if needed and lists the hosted paths still
 * to load. The second pass swaps in the loaded instances, writes the settings and modulators, and
 * compares the result with the record to decide which tracks need a note reset. Displaced slots
 * stay owned by a local list until the new chain is published, and only then go to the track for
 * retirement.
 */
#include "sync/MidiEffectChainRepository.h"

#include "sync/ModulatorSlotBinding.h"

#include "Common/AppLog.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/PluginStateText.h"
#include "plugins/PluginInstanceLifetime.h"
#include "sync/PluginInstanceCreation.h"

namespace VirodadStore
{
namespace
{
// The path alone decides the kind: an empty path means a built-in effect, looked up by
// internalPluginId.
bool isHostedState (const MidiEffectSlotState& s)
{
    return s.pluginPath.isNotEmpty();
}

bool canProcess (const MidiEffectSlot& slot)
{
    if (slot.isBuiltIn)
        return slot.builtInProcessor != nullptr;
    return slot.hostedPlugin != nullptr && !slot.loadFailed && !slot.crashed;
}

// A muted slot that is soloed still counts. With A muted and soloed and B plain, isActive is false
// for both: A is muted, and B is not the soloed one.
bool anySoloed (const juce::OwnedArray<MidiEffectSlot>& chain)
{
    for (auto* s : chain)
        if (s != nullptr && s->soloed)
            return true;
    return false;
}

bool isActive (const MidiEffectSlot& slot, bool soloInChain)
{
    return !slot.muted && (!soloInChain || slot.soloed) && canProcess (slot);
}

// An identity used only for comparison, so a change of processor shows even when the slot keeps
// its uid.
const void* nodeOf (const MidiEffectSlot& slot)
{
    return slot.isBuiltIn ? (const void*)slot.builtInProcessor.get() : (const void*)slot.hostedPlugin;
}

// A slot as it was before the sync, matched to its later self by uid.
struct NodeSnapshot
{
    juce::String uid;
    bool active = false;
    InternalMidiEffectProcessor* builtIn = nullptr;
    const void* node = nullptr;
};
} // namespace

MidiEffectChainRepository::MidiEffectChainRepository (HostAudioProcessor& e, juce::AudioPluginFormatManager& f)
    : engine (e), formats (f)
{
}

bool MidiEffectChainRepository::needsRebuild (const Chain& chain, const std::vector<MidiEffectSlotState>& slots,
                                              bool deferHosted) const
{
    if ((size_t)chain.size() != slots.size())
        return true;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto* slot = chain[(int)i];
        const auto& s = slots[i];
        // An empty stored uid is not compared, since makeSlot gave that slot a random one. Colours
        // are compared as signed ARGB, the form the second pass stores: 0xffff0000 reads as -65536
        // on both sides.
        if (slot == nullptr || (s.uid.isNotEmpty() && slot->uid != s.uid) || slot->name != s.name ||
            slot->colour != (int32_t)s.color.getARGB() || slot->muted != s.bypass || slot->soloed != s.solo)
            return true;
        // A hosted slot without an instance forces a rebuild only while loadFailed is false, so a
        // failed path is not tried on each sync. While hosted loads are deferred, only the kind of
        // slot is checked.
        if (!isHostedState (s))
        {
            if (!slot->isBuiltIn || slot->builtInTypeId != s.internalPluginId || slot->builtInProcessor == nullptr)
                return true;
        }
        else if (slot->isBuiltIn || (!deferHosted && (slot->description.fileOrIdentifier != s.pluginPath ||
                                                      (slot->hostedPlugin == nullptr && !slot->loadFailed))))
        {
            return true;
        }
    }
    return false;
}

std::unique_ptr<MidiEffectSlot> MidiEffectChainRepository::makeSlot (const MidiEffectSlotState& s)
{
    auto slot = std::make_unique<MidiEffectSlot>();
    slot->uid = s.uid.isNotEmpty() ? s.uid : juce::Uuid().toString();
    if (isHostedState (s))
    {
        // Returned with an empty description. That differs from any stored path, which is what
        // makes a sync that is not deferred request the load.
        slot->isBuiltIn = false;
        return slot;
    }

    slot->builtInTypeId = s.internalPluginId;
    registerAllInternalMidiEffects();
    if (const auto* entry = InternalMidiEffectRegistry::instance().findByTypeId (s.internalPluginId))
        if (entry->processorFactory)
            slot->builtInProcessor = entry->processorFactory();
    // The callback holds its own share of the flag, so it stays valid even if the processor
    // outlives this repository.
    if (auto* processor = slot->builtInProcessor.get())
        processor->onRoutingChanged = [flag = graphDirty] { flag->store (true); };
    slot->prepare (engine.getEngineSampleRate(), engine.getEngineBlockSize());
    return slot;
}

void MidiEffectChainRepository::requestResetOfTrackWithUid (const juce::String& uid)
{
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* t = engine.getTrack (i); t != nullptr && t->uid == uid)
            t->resetRequested.store (true);
}

// With deferHosted set, no hosted instance is created: a new hosted slot stays empty and a reused
// one keeps its present instance, even if the stored path has changed. A later sync without it
// finds the path mismatch and loads.
void MidiEffectChainRepository::syncTrackMidiEffects (Track* track, const TrackState& state, bool deferHosted)
{
    if (track == nullptr)
        return;

    auto& chain = track->midiEffectSlots;
    const auto& slots = state.midiEffects;
    // The common case: no MIDI effects on either side, nothing to compare.
    if (chain.isEmpty() && slots.empty())
        return;
    Retired retired;
    const bool rebuilt = needsRebuild (chain, slots, deferHosted);

    std::vector<NodeSnapshot> before;
    struct Request
    {
        int slotIndex;
        juce::String path;
        int uid;
    };
    std::vector<Request> requests;
    {
        const juce::SpinLock::ScopedLockType sl (track->midiChainLock);
        const bool solo = anySoloed (chain);
        for (auto* slot : chain)
            if (slot != nullptr)
                before.push_back ({slot->uid, isActive (*slot, solo), slot->builtInProcessor.get(), nodeOf (*slot)});

        if (rebuilt)
        {
            std::vector<std::unique_ptr<MidiEffectSlot>> candidates;
            // Takes ownership out of the chain without deleting, so each slot can be either reused
            // or retired.
            while (!chain.isEmpty())
                candidates.emplace_back (chain.removeAndReturn (0));

            for (const auto& s : slots)
            {
                std::unique_ptr<MidiEffectSlot> reused;
                if (s.uid.isNotEmpty())
                    for (auto& c : candidates)
                        if (c != nullptr && c->uid == s.uid &&
                            (isHostedState (s)
                                 ? (!c->isBuiltIn && (deferHosted || (c->description.fileOrIdentifier == s.pluginPath &&
                                                                      c->hostedPlugin != nullptr)))
                                 : (c->isBuiltIn && c->builtInTypeId == s.internalPluginId &&
                                    c->builtInProcessor != nullptr)))
                        {
                            // Moving the slot out leaves a null candidate, so a second state with
                            // the same uid cannot claim it and gets a new slot.
                            reused = std::move (c);
                            break;
                        }
                chain.add ((reused != nullptr ? std::move (reused) : makeSlot (s)).release());
            }
            // What is left was not reused; it is queued for retirement from the last slot to the
            // first.
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
                if (*it != nullptr)
                    retired.push_back (std::move (*it));
        }

        if (!deferHosted)
            for (int i = 0; i < (int)slots.size() && i < chain.size(); ++i)
                if (isHostedState (slots[(size_t)i]) && chain[i] != nullptr &&
                    chain[i]->description.fileOrIdentifier != slots[(size_t)i].pluginPath)
                    requests.push_back ({i, slots[(size_t)i].pluginPath, slots[(size_t)i].pluginUniqueId});

        // The loads below may take long, so the rebuilt chain is published before them. Without
        // loads, the publish at the end of the second pass is enough.
        if (rebuilt && !requests.empty())
            track->publishMidiEffectChain();
    }

    // Hosted MIDI effects are made with no lock held.
    std::vector<StagedMidiEffectPluginLoad> staged;
    for (const auto& r : requests)
    {
        StagedMidiEffectPluginLoad load;
        load.slotIndex = r.slotIndex;
        load.pluginPath = r.path;
        load.instance.reset ((instanceSource != nullptr ? instanceSource->take (r.path, r.uid, load.error)
                                                         : createHostedPluginInstance (formats, r.path, r.uid, load.error))
                                  .release());
        if (auto* instance = load.instance.get())
        {
            // Play head, preparation and stored state are all set before the instance enters the
            // chain, so none of this work needs the lock.
            instance->setPlayHead (&engine);
            MidiEffectSlot::prepareHostedInstance (*instance, engine.getEngineSampleRate(), engine.getEngineBlockSize());
            const auto& stateText = slots[(size_t)r.slotIndex].pluginStateBase64;
            if (stateText.isNotEmpty())
                restorePluginStateFromBase64 (instance, stateText);
            load.hasEditor = instance->hasEditor();
        }
        staged.push_back (std::move (load));
    }

    bool anyChange = false;
    {
        const juce::SpinLock::ScopedLockType sl (track->midiChainLock);
        bool replaced = false;
        if (!deferHosted)
            for (int i = 0; i < (int)slots.size() && i < chain.size(); ++i)
            {
                const auto& s = slots[(size_t)i];
                auto* old = chain[i];
                if (!isHostedState (s) || old == nullptr || old->description.fileOrIdentifier == s.pluginPath)
                    continue;

                // The replacement is a new slot object, and the old one goes whole to the retired
                // list with its instance.
                auto fresh = MidiEffectSlot::copyForReplacement (*old);
                fresh->description = {};
                // The path is recorded even when the load failed. Together with loadFailed it
                // makes the next needsRebuild accept the slot, so the same path is not loaded
                // again until something else rebuilds the chain.
                fresh->description.fileOrIdentifier = s.pluginPath;
                fresh->loadFailed = false;
                fresh->loadError = {};
                StagedMidiEffectPluginLoad* load = nullptr;
                for (auto& candidate : staged)
                    if (candidate.slotIndex == i)
                        load = &candidate;
                if (load != nullptr && load->instance != nullptr)
                {
                    fresh->hostedPlugin = load->instance.release();
                    fresh->hasEditor = load->hasEditor;
                    fresh->prepareHostedBuffers (engine.getEngineBlockSize());
                    fresh->attachModulationBridge();
                }
                else
                {
                    const auto error = load != nullptr ? load->error : juce::String();
                    fresh->loadFailed = true;
                    fresh->loadError =
                        error.isNotEmpty() ? error : juce::String ("Plugin instance could not be created.");
                    Virodad::AppLog::write ("[PluginLoad] MIDI effect load failed path=" + s.pluginPath +
                                            " error=" + error);
                }
                // Removing and inserting at the same index keeps the chain aligned with the stored
                // slots, which this loop and the staged loads both rely on.
                retired.emplace_back (chain.removeAndReturn (i));
                chain.insert (i, fresh.release());
                replaced = true;
            }

        for (int i = 0; i < (int)slots.size() && i < chain.size(); ++i)
        {
            auto* slot = chain[i];
            if (slot == nullptr)
                continue;
            const auto& s = slots[(size_t)i];
            // Runs for reused and new slots alike; a new slot gets its name, colour, mute and solo
            // here, and without them the next sync would rebuild again.
            slot->name = s.name;
            slot->colour = (int32_t)s.color.getARGB();
            slot->muted = s.bypass;
            slot->soloed = s.solo;
            // The state is handed over only when it is an object that differs from the current
            // one, so an unchanged sync does not disturb a running processor.
            if (slot->isBuiltIn && slot->builtInProcessor != nullptr && s.state.isObject() &&
                !varDeepEquals (slot->builtInProcessor->getState(), s.state))
                slot->builtInProcessor->setState (s.state);
            slot->modulatorsPanelOpen = s.modulatorsPanelOpen;
            ModulatorBindingContext context;
            context.midiEffect = slot->builtInProcessor.get();
            context.bridge = slot->bridge.get();
            // One replaced hosted slot makes every slot of the chain bind again. Otherwise a slot
            // binds only if its stored modulators changed or no target table is published yet.
            rebindDeviceModulators (slot->modulators, slot->modulatorState, s.modulatorSlots, context, replaced,
                                    engine.blocksCompletedProvider);
        }

        // Nodes that stop or start sounding must not leave notes hanging.
        const bool solo = anySoloed (chain);
        // Example: soloing A in a chain of A, B and C leaves A active on the same node, so it is
        // unchanged, while B and C go inactive and are reset.
        for (const auto& entry : before)
        {
            MidiEffectSlot* now = nullptr;
            for (auto* slot : chain)
                if (slot != nullptr && slot->uid == entry.uid)
                    now = slot;

            bool changed = false;
            if (now != nullptr)
            {
                const bool active = isActive (*now, solo);
                // When the active state is the same, only an active slot whose node was exchanged
                // counts; a swap inside a silent slot left no notes behind.
                if (active == entry.active)
                    changed = active && nodeOf (*now) != entry.node;
                else if (nodeOf (*now) == entry.node)
                {
                    // The read-out goes quiet now; the processor is reset by the next block.
                    now->clearActivity();
                    now->resetRequested.store (true);
                    changed = true;
                }
                else
                {
                    changed = true;
                }
            }
            else
            {
                // A slot that has left the chain matters only if it was sounding.
                changed = entry.active;
            }

            // The recorded pointer is still valid for a removed slot, because the retired list
            // owns it until after this loop. Tracks this effect was feeding may hold its notes
            // too, so they are reset as well.
            if (changed && entry.active && entry.builtIn != nullptr)
            {
                juce::String targets[HostAudioProcessor::maxTracks];
                const int n = entry.builtIn->getOutputTargets (targets, HostAudioProcessor::maxTracks);
                for (int t = 0; t < juce::jmin (n, HostAudioProcessor::maxTracks); ++t)
                    requestResetOfTrackWithUid (targets[t]);
            }
            anyChange |= changed;
        }

        if (rebuilt || replaced)
            track->publishMidiEffectChain();
    }

    if (anyChange)
        track->resetRequested.store (true);

    // Handed over only after the publish, when the published chain no longer contains these slots.
    for (auto& slot : retired)
        track->retireMidiEffectSlot (slot);

    // Reads and clears the flag in one step, so a routing change reported during this sync is
    // published now and one arriving later is kept for the next sync. The flag is shared by the
    // built-in effects of all tracks this repository serves.
    if (graphDirty->exchange (false))
        engine.publishEngineGraph();
}
} // namespace VirodadStore
