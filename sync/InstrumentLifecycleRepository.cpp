#include "sync/InstrumentLifecycleRepository.h"

#include "Common/AppLog.h"
#include "Common/PluginDisplayName.h"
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

void InstrumentLifecycleRepository::syncTrack (Track* track, const TrackState& state, const SyncStatusCallback& status,
                                               bool skipPluginInstrument)
{
    if (track == nullptr)
        return;
    const auto* builtInBefore = track->builtInInstrument;
    if (!skipPluginInstrument)
        syncPluginInstrument (*track, state, status);
    syncInternalInstrument (*track, state);
    if (track->builtInInstrument != builtInBefore || !varDeepEquals (track->modulatorState, state.instrumentModulatorSlots) ||
        track->modulators.targets.audioView.load() == nullptr)
        rebindModulators (track, state);
}

void InstrumentLifecycleRepository::rebindModulators (Track* track, const TrackState& state)
{
    if (track == nullptr)
        return;
    track->modulatorState = state.instrumentModulatorSlots;
    if (!track->modulators.blocksCompletedProvider)
        track->modulators.setBlocksCompletedProvider (engine.blocksCompletedProvider);

    ModulatorBindingContext context;
    context.instrument = track->builtInInstrument;
    context.postVolume = &track->instrumentOutputGainDb;
    context.postPan = &track->instrumentOutputPan;
    context.downstream = [track] (int position)
    {
        Virodad::Rack::DownstreamEffectSlotTargets targets;
        if (auto* slot = track->effectSlots[position])
        {
            targets.effect = slot->builtInProcessor.get();
            targets.bridge = slot->bridge.get();
        }
        return targets;
    };
    bindModulatorSlots (track->modulators, state.instrumentModulatorSlots, context);
}

void InstrumentLifecycleRepository::syncPluginInstrument (Track& t, const TrackState& s,
                                                          const SyncStatusCallback& status)
{
    if (s.instrumentPluginPath == t.loadedInstrumentPath)
        return;

    engine.setCurrentTrack (s.index);
    t.loadedInstrumentPath = s.instrumentPluginPath;
    if (s.instrumentPluginPath.isEmpty())
    {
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
    auto instance = instanceSource != nullptr
                        ? instanceSource->take (s.instrumentPluginPath, s.instrumentPluginUniqueId, error)
                        : createHostedPluginInstance (formats, s.instrumentPluginPath, s.instrumentPluginUniqueId, error);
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
        // Without a successor the instrument is deleted under the lock.
        const juce::ScopedLock sl (engine.getEngineLock());
        delete std::exchange (t.builtInInstrument, nullptr);
        t.builtInInstrumentId = {};
        return;
    }

    if (s.internalInstrumentId == t.builtInInstrumentId)
    {
        if (t.builtInInstrument != nullptr && s.internalInstrumentState.isObject() &&
            !varDeepEquals (t.builtInInstrument->getState(), s.internalInstrumentState))
            t.builtInInstrument->setState (s.internalInstrumentState);
        return;
    }

    static std::once_flag registered;
    std::call_once (registered, [] { registerAllInternalInstruments(); });
    auto instance = InternalInstrumentRegistry::instance().create (s.internalInstrumentId);
    if (instance != nullptr)
        instance->prepare (engine.getEngineSampleRate(), std::max (engine.getEngineBlockSize(), 1));

    InternalInstrumentProcessor* previous = nullptr;
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        previous = std::exchange (t.builtInInstrument, instance.release());
        t.builtInInstrumentId = s.internalInstrumentId; // an unknown id is not tried again
        if (t.builtInInstrument != nullptr)
            t.instrumentName = t.builtInInstrument->getName();
    }
    delete previous;

    if (auto* added = t.builtInInstrument)
    {
        added->setState (s.internalInstrumentState);
        added->onRoutingChanged = [&e = engine] { e.publishEngineGraph(); };
    }
}
} // namespace VirodadStore
