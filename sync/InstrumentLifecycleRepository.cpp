#include "sync/InstrumentLifecycleRepository.h"

#include "Common/AppLog.h"
#include "Common/DrumKitNames.h"
#include "Common/PluginDisplayName.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/PluginStateText.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "sync/ModulatorSlotBinding.h"
#include "sync/PluginInstanceCreation.h"

#include <mutex>

namespace VirodadStore
{
InstrumentLifecycleRepository::InstrumentLifecycleRepository (HostAudioProcessor& e, juce::AudioPluginFormatManager& f)
    : engine (e), formats (f)
{
}

// Binds the track's instrument modulators to its modulator engine, unless
// the same slots are bound already for the instrument it has now.
void rebindInstrumentModulators (HostAudioProcessor& engine, Track& track, const TrackState& state)
{
    // Every instrument change resets the targets' version, so a bound version
    // with the same slots is bound for the instrument the track has now.
    if (track.modulationTargetsVersion != 0 && track.modulators.targets.audioView.load() != nullptr
        && varDeepEquals (track.modulatorState, state.instrumentModulatorSlots))
        return;

    track.modulatorState = state.instrumentModulatorSlots;
    if (!track.modulators.blocksCompletedProvider)
        track.modulators.setBlocksCompletedProvider (engine.blocksCompletedProvider);

    ModulatorBindingContext context;
    context.instrument = track.builtInInstrument;
    // A hosted instrument's parameters are reached through its bridge.
    context.bridge = track.hostedInstrument != nullptr ? track.instrumentBridge.get() : nullptr;
    context.postVolume = &track.instrumentOutputGainDb;
    context.postPan = &track.instrumentOutputPan;
    auto* owner = &track;
    context.downstream = [owner] (int position)
    {
        Virodad::Rack::DownstreamEffectSlotTargets targets;
        // The chain's own lock, as every other reader of the slot list takes it.
        const juce::SpinLock::ScopedLockType chain (owner->effectChainLock);
        if (auto* slot = owner->effectSlots[position])
        {
            targets.effect = slot->builtInProcessor.get();
            targets.bridge = slot->bridge.get();
        }
        return targets;
    };
    bindModulatorSlots (track.modulators, state.instrumentModulatorSlots, context);
    track.modulationTargetsVersion = 1;
}

void InstrumentLifecycleRepository::syncTrack (Track* track, const TrackState& state, const SyncStatusCallback& status,
                                               bool skipPluginInstrument)
{
    if (track == nullptr)
        return;
    if (!skipPluginInstrument)
        syncPluginInstrument (*track, state, status);
    syncInternalInstrument (*track, state);
    rebindInstrumentModulators (engine, *track, state);
    syncBeatsEngine (*track, state);
}

void InstrumentLifecycleRepository::rebindModulators (Track* track, const TrackState& state)
{
    if (track == nullptr)
        return;
    track->modulationTargetsVersion = 0; // forget what was bound, so it binds again
    rebindInstrumentModulators (engine, *track, state);
}

// Before every instrument change: no published route may still write into
// the values of the instrument that goes (they are freed a few blocks after
// the bridge moves to the new one), and the next rebind runs.
void InstrumentLifecycleRepository::clearInstrumentModulation (Track& t)
{
    if (auto* bridge = t.instrumentBridge.get())
    {
        bridge->beginFlagEdit();
        if (bridge->editingFlags != nullptr)
            for (size_t i = 0; i < bridge->editingFlags->flags.size(); ++i)
                bridge->setFlag ((int) i, 0);
    }
    t.resetModulationTargets();
    if (auto* bridge = t.instrumentBridge.get())
        bridge->publishActiveFlags();
}

void InstrumentLifecycleRepository::syncPluginInstrument (Track& t, const TrackState& s,
                                                          const SyncStatusCallback& status)
{
    if (s.instrumentPluginPath == t.loadedInstrumentPath)
        return;

    t.loadedInstrumentPath = s.instrumentPluginPath;
    if (s.instrumentPluginPath.isEmpty())
    {
        clearInstrumentModulation (t);
        engine.setCurrentTrack (s.index);
        engine.setInstrument (nullptr);
        t.instrumentName = {};
        t.instrumentLoadFailed = false;
        t.instrumentLoadError = {};
        return;
    }

    if (status)
    {
        const auto label = s.name.isNotEmpty() ? s.name : "Track " + juce::String (s.index + 1);
        status ("Loading plugin: " + displayNameFromPluginPath (s.instrumentPluginPath) + " (" + label + ")");
    }

    juce::String error;
    auto instance =
        instanceSource != nullptr
            ? instanceSource->take (s.instrumentPluginPath, s.instrumentPluginUniqueId, error)
            : createHostedPluginInstance (formats, s.instrumentPluginPath, s.instrumentPluginUniqueId, error);
    clearInstrumentModulation (t);
    engine.setCurrentTrack (s.index);
    if (instance != nullptr)
    {
        const auto name = instance->getName();
        engine.setInstrument (std::move (instance));
        t.instrumentName = name;
        t.instrumentLoadFailed = false;
        t.instrumentLoadError = {};
        if (s.instrumentPluginStateBase64.isNotEmpty())
            restorePluginStateFromBase64 (t.hostedInstrument, s.instrumentPluginStateBase64);
    }
    else
    {
        engine.setInstrument (nullptr);
        t.instrumentName = {};
        t.instrumentLoadFailed = true;
        t.instrumentLoadError = error.isNotEmpty() ? error : juce::String ("Plugin instance could not be created.");
    }
}

void InstrumentLifecycleRepository::syncInternalInstrument (Track& t, const TrackState& s)
{
    if (s.internalInstrumentId.isEmpty())
    {
        if (t.builtInInstrumentId.isEmpty())
            return;
        Virodad::AppLog::write ("[SFZ] syncToProcessor remove '" + t.builtInInstrumentId + "'");
        freshInstrumentStates.erase (t.builtInInstrument);
        // Without a successor the instrument is deleted under the lock, its
        // routes dropped first (rebound by the caller without it).
        const juce::ScopedLock sl (engine.getEngineLock());
        clearInstrumentModulation (t);
        delete std::exchange (t.builtInInstrument, nullptr);
        t.builtInInstrumentId = {};
        return;
    }

    if (s.internalInstrumentId == t.builtInInstrumentId)
    {
        if (t.builtInInstrument == nullptr)
            return;
        const auto fresh = freshInstrumentStates.find (t.builtInInstrument);
        const bool knowsFresh = fresh != freshInstrumentStates.end() && fresh->second.id == t.builtInInstrumentId;
        const auto& wanted = s.internalInstrumentState.isObject() ? s.internalInstrumentState
                             : knowsFresh                         ? fresh->second.state
                                                                  : s.internalInstrumentState;
        if (wanted.isObject() && !varDeepEquals (t.builtInInstrument->getState(), wanted))
            t.builtInInstrument->setState (wanted);
        return;
    }

    static std::once_flag registered;
    std::call_once (registered, [] { registerAllInternalInstruments(); });
    auto instance = InternalInstrumentRegistry::instance().create (s.internalInstrumentId);
    if (instance != nullptr)
        instance->prepare (engine.getEngineSampleRate(), std::max (engine.getEngineBlockSize(), 1));

    InternalInstrumentProcessor* previous = nullptr;
    {
        // Hand-off: the routes into the old instrument go in the same locked
        // step as the instrument, so no block after it reaches `previous`.
        // Retire rule: `previous` is deleted after the lock; the caller binds
        // the modulators to the new instrument in this pass.
        const juce::ScopedLock sl (engine.getEngineLock());
        clearInstrumentModulation (t);
        previous = std::exchange (t.builtInInstrument, instance.release());
        t.builtInInstrumentId = s.internalInstrumentId; // an unknown id is not tried again
        if (t.builtInInstrument != nullptr)
            t.instrumentName = t.builtInInstrument->getName();
    }
    freshInstrumentStates.erase (previous);
    delete previous;

    if (auto* added = t.builtInInstrument)
    {
        added->setState (s.internalInstrumentState);
        // An entry left by a track deleted with its instrument may name this address.
        freshInstrumentStates.erase (added);
        if (!s.internalInstrumentState.isObject())
            freshInstrumentStates[added] = {s.internalInstrumentId, added->getState()};
        added->onRoutingChanged = [&e = engine] { e.publishEngineGraph(); };
    }
}

namespace
{
juce::String loadedText (bool loaded)
{
    return loaded ? "true" : "false";
}
} // namespace

// Loads the state's kit when another (or none) is active; logs the outcome.
// A name that failed is not tried again while the kit kept then is active.
void InstrumentLifecycleRepository::enforceKit (KitBeatsEngine& beats, const juce::String& kitName, const char* what)
{
    if (kitName.isEmpty())
        return;
    const auto* active = beats.getActiveKitEntry();
    if (active != nullptr && active->name == DrumkitLibrary::currentKitName (kitName))
    {
        missingKits.erase (&beats);
        return;
    }
    if (const auto missing = missingKits.find (&beats);
        missing != missingKits.end() && missing->second.name == kitName && missing->second.kept == active)
        return;
    const bool loaded = beats.loadKitByName (kitName);
    if (loaded)
        missingKits.erase (&beats);
    else
        missingKits[&beats] = {kitName, beats.getActiveKitEntry()};
    Virodad::AppLog::write (juce::String ("[StateStoreSync][Beats] ") + what + "='" + kitName +
                            "' loaded=" + loadedText (loaded));
}

void InstrumentLifecycleRepository::syncBeatsEngine (Track& t, const TrackState& s)
{
    if (s.type != TrackState::Type::Drums)
    {
        if (t.beatsEngine != nullptr)
            removeBeatsEngine (t);
        return;
    }

    if (t.beatsEngine != nullptr)
    {
        // A drum engine of another kind (a test's, say) has no kit to follow.
        auto* beats = kitBeatsEngineOf (t);
        if (beats == nullptr)
            return;
        enforceKit (*beats, s.beatsKitName, "load existing kit");
        if (s.beatsEngineState.getDynamicObject() != nullptr && !varDeepEquals (s.beatsEngineState, beats->toKitJson()))
            beats->applyKitJson (s.beatsEngineState);
        enforceKit (*beats, s.beatsKitName, "enforce existing kit after setState");
        return;
    }

    auto beats = std::make_unique<KitBeatsEngine>();
    missingKits.erase (beats.get()); // an address a removed engine may have left
    beats->setKitList (drumKitLister ? drumKitLister() : DrumkitLibrary::listKits());
    beats->prepare (engine.getEngineSampleRate(), std::max (engine.getEngineBlockSize(), 1));
    if (s.beatsKitName.isNotEmpty())
    {
        const bool loaded = beats->loadKitByName (s.beatsKitName);
        Virodad::AppLog::write ("[StateStoreSync][Beats] init load kit='" + s.beatsKitName +
                                "' loaded=" + loadedText (loaded));
    }
    // A kit that is not installed leaves the first one playing, not none.
    if (beats->getActiveKitEntry() == nullptr)
        beats->loadKit (0);
    if (s.beatsEngineState.getDynamicObject() != nullptr)
        beats->applyKitJson (s.beatsEngineState);
    enforceKit (*beats, s.beatsKitName, "enforce kit after setState");

    {
        const juce::ScopedLock sl (engine.getEngineLock());
        t.beatsEngine = beats.release();
    }
    t.beatsEngine->onChange = [&e = engine] { e.publishEngineGraph(); };
    // The new engine's row outputs join the graph.
    engine.graphDirtyRequested.store (true);
}

void InstrumentLifecycleRepository::removeBeatsEngine (Track& t)
{
    // Detached under the lock, so no render still holds it when it goes
    // (freed at the end of this function, after the lock); the notes it
    // still owes devices and other tracks are ended first.
    std::unique_ptr<BeatsEngine> detached;
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.releaseBeatsDeviceNotes (t.beatsEngine);
        stopAllBeatsVoices (*t.beatsEngine);
        detached.reset (std::exchange (t.beatsEngine, nullptr));
    }
    missingKits.erase (dynamic_cast<const KitBeatsEngine*> (detached.get()));
    // Its row outputs leave the graph.
    engine.graphDirtyRequested.store (true);
}
} // namespace VirodadStore
