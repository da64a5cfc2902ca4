#include "engine/HostAudioProcessor.h"
#include "engine/SlotRetirement.h"
#include "engine/SlotWalk.h"
#include "engine/hosting/LatencyChangeListener.h"
#include "engine/midi/SilencingMidi.h"
#include "engine/render/RenderState.h"

#include "Common/LargeBlocksMapped.h"
#include "Common/RenderPathGuard.h"

#include <cmath>

namespace
{
// A drain runs this often while anything waits, blocks or not.
constexpr int retireDrainIntervalMs = 100;

bool idleSkipSwitchedOff()
{
    const auto value = juce::SystemStats::getEnvironmentVariable ("VIRODAD_NO_IDLE_SKIP", {}).trim().toLowerCase();
    return value == "1" || value == "true" || value == "yes" || value == "on";
}
} // namespace

HostAudioProcessor::HostAudioProcessor()
    : blocksCompletedProvider ([this] { return blocksCompleted.load (std::memory_order_acquire); }),
      render (std::make_unique<RenderState> (*this)),
      aliveToken (std::make_shared<std::atomic<bool>> (true))
{
    // Before any render buffer is sized: an engine made after another's
    // buffers were freed gets fresh mappings, not the heap's reused blocks.
    Virodad::keepLargeBlocksMapped();
    for (auto& slot : tracks)
    {
        slot = std::make_unique<Track>();
        slot->blocksCompletedProvider = blocksCompletedProvider;
        slot->retireSink = [this] (std::shared_ptr<void> node) { retireNode (std::move (node)); };
    }

    nodeRetireBin.blocksCompletedProvider = blocksCompletedProvider;
    loopState.blocksCompletedProvider = blocksCompletedProvider;
    loopState.sampleRateProvider = [this] { return getSampleRate(); };

    idleSkipEnabled = !idleSkipSwitchedOff();

    publishEngineGraph();
    publishMusicalTime (Virodad::TempoMap (tempo.load()),
                        Virodad::MeterMap (timeSigNumerator.load(), timeSigDenominator.load()));
}

HostAudioProcessor::~HostAudioProcessor()
{
    aliveToken->store (false);

    // Plug-ins may outlive the engine in the deleter's quarantine.
    if (latencyListener != nullptr)
        forEachHostedPlugin ([this] (juce::AudioProcessor& plugin) { plugin.removeListener (latencyListener.get()); });

    {
        // The transport's stop goes here, inside this sanctioned scope.
        const Virodad::TransportMutationScope sanctioned;
        playing.store (false);
    }

    {
        const juce::ScopedLock sl (engineLock);
        render->pool.stop();
        for (auto& track : tracks)
            track->releaseResources();
        releaseMasterEffectPlugins();
    }
}

//==============================================================================
void HostAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::prepareToPlay");

    if (exportInProgress.load())
    {
        // The export session applies this when it ends.
        deferredSampleRate = sampleRate;
        deferredBlockSize = maximumBlockSize;
        deferredPreparePending = true;
        return;
    }

    {
        const juce::ScopedLock sl (engineLock);
        prepareLocked (sampleRate, maximumBlockSize);
    }
    // After the lock: a republish takes the graph lock before the engine lock.
    refreshLatencyPlanIfChanged();
}

void HostAudioProcessor::prepareLocked (double sampleRate, int maximumBlockSize, bool plugins)
{
    currentSampleRate = sampleRate;
    currentBlockSize = maximumBlockSize;
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);

    outputDeclicker.setSampleRate (sampleRate);
    prepareMasterBus (sampleRate, maximumBlockSize);
    prepareRenderState (sampleRate, maximumBlockSize, plugins);
    pitchToMidi.prepare (sampleRate, maximumBlockSize);
    render->released = false;

    // The same every time: built once.
    if (silenceAllNotesMidi.isEmpty())
    {
        Virodad::fillSilencingMidi (silenceControllersMidi, false);
        Virodad::fillSilencingMidi (silenceAllNotesMidi, true);
    }
}

void HostAudioProcessor::releaseResources()
{
    const juce::ScopedLock sl (engineLock);
    render->pool.stop();
    render->released = true;
    for (auto& track : tracks)
        track->releaseResources();
    releaseMasterEffectPlugins();
}

void HostAudioProcessor::releaseMasterEffectPlugins()
{
    forEachSlotOneByOne (masterChainLock, masterEffectSlots, [] (EffectSlot& slot)
    {
        if (slot.hostedPlugin != nullptr && !slot.crashed)
            slot.hostedPlugin->releaseResources();
    });
}

//==============================================================================
void HostAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const Virodad::RenderPathScope renderPath;

    // The only lock the audio thread takes, and it never waits for it: a busy
    // engine (project load, plug-in swap) gets silence, faded from the last
    // output so the cut does not click. Commands wait for the next block.
    const juce::ScopedTryLock engineScope (engineLock);
    if (!engineScope.isLocked())
    {
        buffer.clear();
        midi.clear();
        outputDeclicker.processSkippedBlock (buffer);
        return;
    }

    if (render->released || liveCallbackSuspended.load (std::memory_order_acquire) ||
        projectLoadInProgress.load (std::memory_order_acquire))
    {
        buffer.clear();
        outputDeclicker.processSkippedBlock (buffer);
        return;
    }

    drainTrackCommands();
    renderBlock (buffer);
    blocksCompleted.fetch_add (1, std::memory_order_acq_rel);
    publishStateSnapshot();
}

void HostAudioProcessor::setProjectLoadInProgress (bool loading)
{
    projectLoadInProgress.store (loading, std::memory_order_release);
    if (!loading)
        armNodeRetireDrain();
}

//==============================================================================
Track* HostAudioProcessor::getTrack (int index) const noexcept
{
    return (unsigned)index < (unsigned)maxTracks ? tracks[(size_t)index].get() : nullptr;
}

const juce::MidiMessageSequence& HostAudioProcessor::getSelectedTrackNotes() const
{
    static const juce::MidiMessageSequence none;
    const auto* track = getTrack (currentTrackIndex);
    return track != nullptr ? track->notesCopy : none;
}

void HostAudioProcessor::requestTrackDelayLineClear (int trackIndex) noexcept
{
    if (auto* track = getTrack (trackIndex))
        track->delayLineNeedsClear.store (true, std::memory_order_release);
}

void HostAudioProcessor::drainTrackCommands() noexcept
{
    trackCommands.drain ([this] (const Virodad::TrackCommand& command) {
        render->idle.commandsApplied = true; // a changed track may sound: the sleep ends
        applyTrackCommand (command);
    });
}

void HostAudioProcessor::applyTrackCommand (const Virodad::TrackCommand& command) noexcept
{
    const auto id = Virodad::trackIdOf (command);
    if (id == 0)
        return;

    if (id == masterTrackId)
    {
        // Master volume and pan reach the engine through their own setters;
        // only the master chain's slot mix and pan travel as commands.
        const auto* chain = masterChain.readForAudio();
        if (const auto* mix = std::get_if<Virodad::SetEffectSlotMix> (&command))
        {
            if (auto* slot = findEffectSlot (chain, mix->slotId))
                slot->mix = mix->mix;
        }
        else if (const auto* pan = std::get_if<Virodad::SetEffectSlotPan> (&command))
        {
            if (auto* slot = findEffectSlot (chain, pan->slotId))
                slot->pan = pan->pan;
        }
        return;
    }

    for (int i = 0; i < maxTracks; ++i)
    {
        auto* track = tracks[(size_t)i].get();
        if (track == nullptr || track->engineId != id)
            continue;

        const bool wasBypassed = track->effectChainBypassed;
        applyTrackCommandToTrack (command, *track);
        // The chain's latency counts only while it is not bypassed: the window's scan looks again.
        if (track->effectChainBypassed != wasBypassed)
            latencyRefreshRequested.store (true, std::memory_order_release);

        if (const auto* monitor = std::get_if<Virodad::SetTrackMonitor> (&command))
        {
            render->monitoringStale = true;
            const auto bit = uint64_t{1} << (i % 64);
            auto& word = monitorMask[(size_t)(i / 64)];
            if (monitor->monitored)
                word.fetch_or (bit, std::memory_order_acq_rel);
            else
                word.fetch_and (~bit, std::memory_order_acq_rel);
        }
        return;
    }
}

bool enqueueTrackCommand (HostAudioProcessor& engine, const Virodad::TrackCommand& command)
{
    return engine.trackCommands.enqueue (command);
}

//==============================================================================
void HostAudioProcessor::publishMasterEffectChain()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::publishMasterEffectChain");
    // Timed by the engine's blocks like a track's slots.
    publishEffectChainPayload (masterEffectSlots, masterChain, blocksCompletedProvider);
}

//==============================================================================
void HostAudioProcessor::publishMusicalTime (Virodad::TempoMap tempoMap, Virodad::MeterMap meterMap)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::publishMusicalTime");

    if (musicalTime.readForMessageThread() != nullptr && tempoMap.getPoints() == tempoMapCopy.getPoints() &&
        meterMap.getPoints() == meterMapCopy.getPoints())
        return;

    const auto meterAtStart = meterMap.meterAtBar (0);
    tempo.store (tempoMap.initialTempo());
    timeSigNumerator.store (meterAtStart.numerator < 2 ? 1 : meterAtStart.numerator);
    timeSigDenominator.store (meterAtStart.denominator);

    tempoMapCopy = tempoMap;
    meterMapCopy = meterMap;

    musicalTime.publish (std::make_shared<const Virodad::MusicalTimeMaps> (std::move (tempoMap), std::move (meterMap)),
                         blocksCompletedProvider);
}

void HostAudioProcessor::setTempo (double bpm)
{
    // Sanitised first, so the atomic tempo always agrees with the map that is
    // published (a 0 or NaN tempo would otherwise stay in the atomic).
    bpm = Virodad::sanitizeBpm (bpm);

    const double previous = tempo.exchange (bpm);
    if (previous > 1.0e-6 && bpm > 1.0e-6 && std::abs (previous - bpm) > 1.0e-9)
        rescaleLoopForTempoChange (previous / bpm);

    if (std::abs (bpm - tempoMapCopy.initialTempo()) <= 1.0e-9)
        return;

    Virodad::TempoMap next (bpm);
    if (tempoMapCopy.getPoints().size() > 1)
    {
        auto points = tempoMapCopy.getPoints();
        points.front().bpm = bpm;
        next.setPoints (std::move (points));
    }

    publishMusicalTime (std::move (next), meterMapCopy);
}

void HostAudioProcessor::rescaleLoopForTempoChange (double ratio)
{
    // A range measured in seconds keeps its musical length.
    auto scaled = [ratio] (double t) { return t > 0.0 ? t * ratio : t; };
    loopState.rescaleLoop (scaled (loopState.rangeStart.load()), scaled (loopState.rangeEnd.load()), ratio);
}

void HostAudioProcessor::setTimeSignatureNumerator (int32_t numerator)
{
    numerator = numerator < 2 ? 1 : numerator;
    timeSigNumerator.store (numerator);
    meterChanged.store (true);

    publishMeterIfSingle (numerator, meterMapCopy.meterAtBar (0).denominator);
}

void HostAudioProcessor::setTimeSignatureDenominator (int32_t denominator)
{
    // Every note value a meter can count in stays: a single-meter song in
    // 7/16 or 3/2 must not be republished as x/4.
    denominator = Virodad::MeterMap::sanitizeDenominator (denominator);
    timeSigDenominator.store (denominator);
    meterChanged.store (true);

    publishMeterIfSingle (meterMapCopy.meterAtBar (0).numerator, denominator);
}

void HostAudioProcessor::publishMeterIfSingle (int32_t numerator, int32_t denominator)
{
    // A meter map with several points comes from the project and is never
    // overridden by a single time signature.
    if (meterMapCopy.getPoints().size() > 1)
        return;

    const auto current = meterMapCopy.meterAtBar (0);
    if (current.numerator == numerator && current.denominator == denominator)
        return;

    publishMusicalTime (tempoMapCopy, Virodad::MeterMap (numerator, denominator));
}

void HostAudioProcessor::rebuildAllPlaybackNotes()
{
    for (auto& track : tracks)
        if (track != nullptr)
            track->rebuildNotesFromContent (tempoMapCopy);
}

//==============================================================================
void HostAudioProcessor::retireNode (std::shared_ptr<void> node)
{
    nodeRetireBin.retire (std::move (node));
    armNodeRetireDrain();
}

void HostAudioProcessor::retireEffectSlot (std::unique_ptr<EffectSlot>& slot)
{
    Virodad::retireOwnedSlot (slot, [this] (std::shared_ptr<void> node) { retireNode (std::move (node)); });
}

void HostAudioProcessor::setNodeRetireDrainSuspended (bool suspended)
{
    nodeRetireDrainSuspended.store (suspended);
    if (!suspended)
        armNodeRetireDrain();
}

void HostAudioProcessor::armNodeRetireDrain()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || !mm->isThisTheMessageThread())
    {
        // Dropped by JUCE when no message manager exists; the next arm on the
        // message thread picks the work up.
        juce::MessageManager::callAsync (
            [this, token = aliveToken]
            {
                if (token != nullptr && token->load())
                    armNodeRetireDrain();
            });
        return;
    }

    if (nodeRetireDrainArmed || nodeRetireDrainSuspended.load())
        return;

    if (!anythingWaitsForRetirement())
        return;

    nodeRetireDrainArmed = true;
    juce::Timer::callAfterDelay (retireDrainIntervalMs,
                                 [this, token = aliveToken]
                                 {
                                     if (token == nullptr || !token->load())
                                         return;
                                     runNodeRetireDrain();
                                 });
}

void HostAudioProcessor::runNodeRetireDrain()
{
    nodeRetireDrainArmed = false;

    // Clearing the suspension arms a new drain. A project load publishes
    // payloads from its own thread into the lists this drain trims; its flag
    // is raised here on the message thread before that thread starts, and the
    // load's end arms a new drain.
    if (nodeRetireDrainSuspended.load() || projectLoadInProgress.load (std::memory_order_acquire))
        return;

    ++nodeRetireDrainRuns;
    bool remaining = nodeRetireBin.drainExpired();
    for (auto& track : tracks)
        if (track != nullptr && track->drainRetiredPayloads())
            remaining = true;

    if (remaining)
        armNodeRetireDrain();
}

bool HostAudioProcessor::anythingWaitsForRetirement() const noexcept
{
    if (!nodeRetireBin.isEmpty())
        return true;

    for (auto& track : tracks)
        if (track != nullptr && track->hasRetiredPayloads())
            return true;

    return false;
}

//==============================================================================
void HostAudioProcessor::publishStateSnapshot() noexcept
{
    Virodad::EngineStateSnapshot snapshot;
    snapshot.playing = playing.load (std::memory_order_relaxed);
    snapshot.recording = recording.load (std::memory_order_relaxed);
    // The preview fields come from the loop state, which owns the preview.
    snapshot.midiFilePreviewPlaying = loopState.isPreviewMode() && loopState.kind.load() == LoopStateManager::midiPreview;
    snapshot.selectedTrackIndex = currentTrackIndex.load (std::memory_order_relaxed);
    snapshot.tempo = tempo.load (std::memory_order_relaxed);
    snapshot.beatsPerBar = timeSigNumerator.load (std::memory_order_relaxed);
    snapshot.previewStartSeconds = loopState.rangeStart.load (std::memory_order_relaxed);
    snapshot.previewEndSeconds = loopState.rangeEnd.load (std::memory_order_relaxed);
    snapshot.tuningReference = tuningReference.load (std::memory_order_relaxed);

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto* track = tracks[i].get();
        if (track == nullptr)
            continue;

        auto& entry = snapshot.tracks[i];
        entry.kind = track->kind;
        entry.volume = track->volume;
        entry.pan = track->pan;
        entry.muted = track->muted;
        entry.soloed = track->soloed;
        entry.armed = track->recordArmed;
        entry.monitored = track->monitoring;
        entry.hasInstrument = track->hostedInstrument != nullptr || track->builtInInstrument != nullptr;
        entry.ignoredLiveNotes = track->ignoredLiveNotes.load (std::memory_order_relaxed);
    }

    stateSnapshots.publish (snapshot);
}

Virodad::EngineStateSnapshot HostAudioProcessor::readStateSnapshot() const noexcept
{
    return Virodad::readEngineStateSnapshot (stateSnapshots);
}
