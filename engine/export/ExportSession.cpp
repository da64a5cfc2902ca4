#include "engine/export/ExportSession.h"

#include "engine/HostAudioProcessor.h"
#include "engine/export/OfflineBlockSize.h"

#include "Common/MessageThreadHandover.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <exception>

namespace Virodad
{
namespace
{
void setSlotsNonRealtime (juce::OwnedArray<EffectSlot>& slots, juce::SpinLock& lock, bool offline)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    for (auto* slot : slots)
        if (slot != nullptr)
        {
            if (slot->hostedPlugin != nullptr)
                slot->hostedPlugin->setNonRealtime (offline);
            if (slot->builtInProcessor != nullptr)
                slot->builtInProcessor->setNonRealtime (offline);
        }
}

void setNonRealtime (Track& track, bool offline)
{
    if (track.hostedInstrument != nullptr)
        track.hostedInstrument->setNonRealtime (offline);
    if (track.builtInInstrument != nullptr)
        track.builtInInstrument->setNonRealtime (offline);
    setSlotsNonRealtime (track.effectSlots, track.effectChainLock, offline);
}

void setMasterNonRealtime (HostAudioProcessor& engine, bool offline)
{
    setSlotsNonRealtime (engine.masterEffectSlots, engine.masterChainLock, offline);
}

constexpr int handoverTimeoutMs = 60000;

template <typename Slots>
bool anyHosted (const Slots& slots)
{
    return std::any_of (slots.begin(), slots.end(),
                        [] (const auto* slot) { return slot != nullptr && slot->hostedPlugin != nullptr; });
}

bool hostsPlugins (HostAudioProcessor& engine)
{
    for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
        if (const auto* track = engine.getTrack (t))
            if (track->hostedInstrument != nullptr || anyHosted (track->effectSlots) || anyHosted (track->midiEffectSlots))
                return true;
    return anyHosted (engine.masterEffectSlots);
}

// A hosted plug-in's prepare may lock the message thread (a VST3 does), so a
// session on a worker over an engine that hosts plug-ins takes the engine over
// and gives it back there, the engine lock taken there: the worker never holds
// the lock while it waits for the message thread. Without hosted plug-ins the
// step runs here, taking the lock itself as before. When the message
// thread does not come in time (the job never started then), the step runs
// here as before.
void onMessageThread (HostAudioProcessor& engine, const std::function<void()>& step)
{
    bool hosted = false;
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        hosted = hostsPlugins (engine);
    }
    if (!hosted)
    {
        step();
        return;
    }
    std::exception_ptr failure;
    const bool ran = runOnMessageThreadAndWait (
        [&step, &failure]
        {
            try
            {
                step();
            }
            catch (...)
            {
                failure = std::current_exception();
            }
        },
        handoverTimeoutMs, {});
    if (!ran)
        step();
    else if (failure != nullptr)
        std::rethrow_exception (failure);
}
} // namespace

bool claimExport (HostAudioProcessor& engine) noexcept
{
    bool expected = false;
    return engine.exportInProgress.compare_exchange_strong (expected, true);
}

ExportSession::ExportSession (HostAudioProcessor& e, const Options& o) : engine (&e), options (o)
{
    onMessageThread (*engine, [this] { takeOver(); });
}

void ExportSession::takeOver()
{
    const juce::ScopedLock sl (engine->getEngineLock());
    engine->drainTrackCommands();

    savedSampleRate = engine->getEngineSampleRate();
    savedBlockSize = engine->getEngineBlockSize();
    if (options.largeBlockWhereFree && !options.realtime)
        options.blockSize = offlineBlockSizeFor (*engine, options.sampleRate, options.blockSize);

    if (options.soloTrackIndex >= 0 && options.soloTrackIndex < HostAudioProcessor::maxTracks)
        for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
            if (auto* track = engine->getTrack (t))
            {
                savedSolo[(size_t)t] = track->soloed;
                track->soloed = t == options.soloTrackIndex;
            }

    try
    {
        engine->liveCallbackSuspended.store (true);
        engine->offlineRendering.store (true);
        engine->offlinePlaying.store (true); // an offline render always plays
        engine->offlinePositionSamples.store (options.startSample);
        engine->freezeTarget.store (options.freezeTarget);

        if (!options.realtime)
        {
            for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
                if (auto* track = engine->getTrack (t))
                    setNonRealtime (*track, true);
            setMasterNonRealtime (*engine, true);
        }
        // Prepares the render state, every track's plug-ins and the master slots at the session's format.
        // Hosted plug-ins are always prepared again: their state may be set after their prepare,
        // and the non-realtime mode set above may change what their prepare does.
        const bool pluginsPrepared = options.pluginsPrepared && options.sampleRate == savedSampleRate
                                     && options.blockSize == savedBlockSize && !hostsPlugins (*engine);
        engine->prepareForOfflineRender (options.sampleRate, options.blockSize, !pluginsPrepared);
        engine->resetForOfflineRender();

        if (options.onPrepared)
            options.onPrepared (*engine);
    }
    catch (...)
    {
        restoreLiveConfiguration();
        throw;
    }
}

ExportSession::~ExportSession()
{
    onMessageThread (*engine, [this] { restoreLiveConfiguration(); });
}

void ExportSession::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int64_t nextPositionSamples)
{
    juce::ignoreUnused (midi);
    const juce::ScopedLock sl (engine->getEngineLock());
    engine->renderBlock (buffer);
    engine->offlinePositionSamples.store (nextPositionSamples);
    engine->blocksCompleted.fetch_add (1, std::memory_order_acq_rel);
}

void ExportSession::restoreLiveConfiguration()
{
    {
        const juce::ScopedLock sl (engine->getEngineLock());
        engine->freezeTarget.store (nullptr);
        engine->liveCallbackSuspended.store (false);
        engine->offlineRendering.store (false);
        engine->offlinePlaying.store (false);
        engine->offlinePositionSamples.store (0);

        for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
            if (auto* track = engine->getTrack (t))
                setNonRealtime (*track, false);
        setMasterNonRealtime (*engine, false);
        if (!options.engineRetires)
            engine->prepareForOfflineRender (savedSampleRate, savedBlockSize);

        if (options.soloTrackIndex >= 0 && options.soloTrackIndex < HostAudioProcessor::maxTracks)
            for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
                if (auto* track = engine->getTrack (t))
                    track->soloed = savedSolo[(size_t)t];

        // The first live block starts at the current gains instead of ramping from the export's last ones.
        if (!options.engineRetires)
            engine->resetForOfflineRender();
    }
    engine->applyDeferredPrepare();
}

//==============================================================================
ScopedExportFlagReset::~ScopedExportFlagReset()
{
    engine->exportInProgress.store (false);
    auto followUp = [e = engine, alive = engine->getAliveToken()]
    {
        if (alive == nullptr || !alive->load())
            return;
        e->applyDeferredPrepare();
    };
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread() || !juce::MessageManager::callAsync (followUp))
        followUp();
}

//==============================================================================
void ExportPacer::start (double rate)
{
    samplesPerSecond = std::max (rate, 0.0);
    startMs = juce::Time::getMillisecondCounterHiRes();
}

void ExportPacer::pace (int64_t samplesRendered) const
{
    if (samplesPerSecond <= 0.0)
        return;
    const double ahead =
        (double)samplesRendered / samplesPerSecond * 1000.0 - (juce::Time::getMillisecondCounterHiRes() - startMs);
    if (ahead >= 1.0)
        juce::Thread::sleep ((int)ahead);
}
} // namespace Virodad
