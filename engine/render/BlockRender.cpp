#include "engine/HostAudioProcessor.h"

#include "Common/LargeHeapSteps.h"
#include "Common/RenderPathGuard.h"
#include "effects/dsp/ZeroPageAllocator.h"
#include "engine/ChainModulators.h"
#include "engine/midi/MidiEffectChainRender.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/render/EffectChainRender.h"
#include "engine/master/MasterLayoutTable.h"
#include "engine/render/InstrumentStage.h"
#include "engine/render/RenderState.h"
#include "engine/render/SilentBufferClears.h"
#include "engine/midi/QueueMidiOut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>
#include <limits>
#include <thread>

//==============================================================================
int HostAudioProcessor::sanitizeRenderWorkerCount (int setting) noexcept
{
    if (setting < 0)
        return -1;
    return std::min (setting, RenderWorkerPool::maxThreads);
}

int HostAudioProcessor::resolveRenderParallelism (int setting) noexcept
{
    if (setting == 0)
        return 0;
    if (setting < 0)
    {
        const int processors = juce::SystemStats::getNumCpus();
        return processors < 2 ? 1 : std::min (processors - 1, 4);
    }
    return std::min (setting, RenderWorkerPool::maxThreads);
}

void HostAudioProcessor::setRenderWorkerCount (int setting)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::setRenderWorkerCount");

    renderWorkerCountSetting = sanitizeRenderWorkerCount (setting);
    const int parallelism = resolveRenderParallelism (renderWorkerCountSetting);
    if (parallelism > 1)
        render->pool.ensureThreads (parallelism);
}

void HostAudioProcessor::setOfflineRenderWorkerCount (int workers)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::setOfflineRenderWorkerCount");

    offlineRenderWorkers = workers < 0 ? -1 : std::min (workers, RenderWorkerPool::maxThreads);
    if (offlineRenderWorkers > 0)
        render->pool.ensureThreads (offlineRenderWorkers);
}

void HostAudioProcessor::setMasterVolume (float linear)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::setMasterVolume");
    masterVolume.store (std::isfinite (linear) ? std::clamp (linear, 0.0f, 1.5f) : 1.0f);
    masterVolumeChanged.store (true, std::memory_order_release);
}

void HostAudioProcessor::setMasterPan (float pan)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::setMasterPan");
    masterPan.store (std::isfinite (pan) ? std::clamp (pan, -1.0f, 1.0f) : 0.0f);
}

const float* HostAudioProcessor::getRenderScratchAudio (int t) const noexcept
{
    if ((unsigned)t >= (unsigned)render->scratchPool.sets.size())
        return nullptr;
    return render->scratchPool.sets[(size_t)t].trackBuffer.getReadPointer (0);
}

const TrackRenderState& HostAudioProcessor::getTrackRenderState (int index) const noexcept
{
    return render->tracks[(size_t)std::clamp (index, 0, maxTracks - 1)];
}

const std::array<TrackRenderPlanEntry, HostAudioProcessor::maxTracks>& HostAudioProcessor::getRenderPlan() const noexcept
{
    return render->plan;
}

void HostAudioProcessor::moveTrack (int from, int to, bool republish)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::moveTrack");
    if (from == to || (unsigned)from >= (unsigned)maxTracks || (unsigned)to >= (unsigned)maxTracks)
        return;

    auto rotate = [from, to] (auto& array)
    {
        if (from < to)
            std::rotate (array.begin() + from, array.begin() + from + 1, array.begin() + to + 1);
        else
            std::rotate (array.begin() + to, array.begin() + from, array.begin() + from + 1);
    };

    {
        const juce::ScopedLock sl (engineLock);
        rotate (tracks);
        rotate (render->tracks);
        rotate (render->pool.costEstimateUs);
        rotate (surroundGainsValid);
        rotate (render->seenMidiChain);
        rotate (render->releasedMidi);
        rotate (render->routedMidiNow);
        rotate (render->routedMidiNext);
        rotate (render->routerOutbox);
        rotate (render->routerOutboxCount);

        std::array<int32_t, maxTracks> counts{};
        for (int i = 0; i < maxTracks; ++i)
            counts[(size_t)i] = trackNonFiniteCount[(size_t)i].load();
        rotate (counts);
        for (int i = 0; i < maxTracks; ++i)
            trackNonFiniteCount[(size_t)i].store (counts[(size_t)i]);

        meterBank.moveTrackMeters (from, to);
    }

    if (republish)
        publishEngineGraph();
}

bool HostAudioProcessor::pushMidiOutEvent (const Virodad::MidiOutEvent& event) noexcept
{
    return midiOutRing.push (event);
}

void HostAudioProcessor::flushScratchMidiOut (TrackRenderScratch& scratch) noexcept
{
    for (int i = 0; i < scratch.midiOutCount; ++i)
        pushMidiOutEvent (scratch.midiOutEvents[(size_t)i]);
    if (scratch.midiOutDropped > 0)
        midiOutRing.countDropped (scratch.midiOutDropped);
    scratch.midiOutCount = scratch.midiOutDropped = 0;
}

void HostAudioProcessor::drainMidiOutRing (int maxEvents)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::drainMidiOutRing");
    midiOutRing.drain (maxEvents, midiOutput, midiOutCallback);
}

RenderWorkerPool& HostAudioProcessor::getRenderWorkerPool() noexcept
{
    return render->pool;
}

int64_t HostAudioProcessor::getLateStages() const noexcept
{
    return render->pool.lateStages.load();
}

int64_t HostAudioProcessor::getStallRounds() const noexcept
{
    return render->pool.stallRounds.load();
}

void HostAudioProcessor::prepareRenderState (double sampleRate, int maximumBlockSize, bool plugins)
{
    juce::ignoreUnused (sampleRate);
    const int n = std::max (maximumBlockSize, 1);
    // The longest block the render takes from now on: renderBlock cuts a longer one into pieces of it.
    const int room = std::max (render->preparedSamples, n);

    // Buffers are only reallocated when they grow: a smaller block (a device
    // change, the live block after an export's large one) keeps what they have.

    {
        // Thousands of buffers, most never written by a process that only renders offline.
        const Virodad::LargeHeapSteps heapSteps (!pagesBackedWhenPrepared());
        auto& pool = render->scratchPool;
        pool.sets.resize ((size_t)maxTracks);
        resizeRenderScratchSets (pool, renderScratchChannels, n, pool.geometry.wideChannels, maxTracks);
    }

    // A process that only renders offline clears its large buffers on every core instead of having the
    // allocator zero each one on this thread; each is then marked silent, as a render's reset leaves it.
    // One still marked silent holds zeros whatever its new size (setSize zeroes it then).
    const bool backPages = pagesBackedWhenPrepared();
    std::array<juce::AudioBuffer<float>*, 2 * maxTracks + std::tuple_size_v<decltype (render->inputBuffers)> + 3> silent{};
    int silentCount = 0;
    const auto sizeBuffer = [&] (juce::AudioBuffer<float>& buffer, int channels, int samples)
    {
        buffer.setSize (channels, samples, false, backPages, true);
        if (!backPages && !buffer.hasBeenCleared())
            silent[(size_t)silentCount++] = &buffer;
    };
    sizeBuffer (render->inputCopy, maxInputTrims, n);
    sizeBuffer (render->monitorBus, 2, n);
    for (auto& input : render->inputBuffers)
        sizeBuffer (input, 2, n);
    sizeBuffer (render->alignedBus, 2, n);
    render->blockMidi.ensureSize (32768);
    render->pitchMidi.ensureSize (256);

    render->masterSlotMidi.ensureSize (8192);
    for (auto& outbox : render->routerOutbox)
        outbox.resize ((size_t)Virodad::routerOutboxCapacity);
    render->routerOutboxCount.fill (0);
    for (auto& released : render->releasedMidi)
    {
        released.ensureSize (4096);
        released.clear();
    }
    render->resetMidi.ensureSize (4096);
    render->resetAudio.setSize (32, 64, false, true, true);
    for (auto* list : {&render->routedMidiNow, &render->routedMidiNext})
        for (auto& midi : *list)
        {
            midi.ensureSize (Virodad::routedMidiCapacity);
            midi.clear();
        }

    // Routed inputs are read at the length of the block being rendered: sized for the longest one.
    for (auto& routed : render->routedInputs)
    {
        sizeBuffer (routed, 2, room);
        if (backPages)
            routed.clear();
    }
    for (auto& output : render->trackOutputs)
        sizeBuffer (output, 2, n);
    Virodad::clearBuffersSideBySide (silent.data(), silentCount, Virodad::silentClearThreads (offlineRenderWorkers));
    render->silence.setSize (2, n, false, true, true);
    render->silence.clear();
    // The master bus takes the layout's width at each block's length on the audio thread: room for
    // the widest layout at the longest block, so neither a layout change nor a block grows it there.
    masterBus.setSize (Virodad::maxMasterChannels, room, false, true, true);
    masterBus.setSize (std::max (2, masterLayoutChannels), n, false, true, true);
    render->preparedSamples = room;

    if (plugins)
    {
        prepareAllTrackPlugins();
        prepareMasterEffectPlugins();
    }

    const int parallelism = resolveRenderParallelism (renderWorkerCountSetting);
    render->pool.ensureThreads (std::max (parallelism > 1 ? parallelism : 0, offlineRenderWorkers));
}


void HostAudioProcessor::renderMasterSection (const BlockTransport& transport, bool graphAsleep) noexcept
{
    auto& r = *render;
    auto& master = masterBus;
    const int n = transport.numSamples;

    // Master automation at the block's start beat; a preview keeps the
    // master's own settings.
    float gain = masterVolume.load (std::memory_order_relaxed);
    float pan = masterPan.load (std::memory_order_relaxed);
    auto& values = r.masterAutomationValues;
    values.clear();
    values.trackIndex = -1; // the master's targets in the write mask
    values.writeMask = r.blockWriteMask;
    r.masterSlotMidi.clear();
    const bool preview = loopState.isPreviewMode() || previewTrack.active.load (std::memory_order_relaxed);
    if (const auto* lanes = masterAutomation.readForAudio(); lanes != nullptr && !preview)
    {
        evaluateAutomationLanes (*lanes, transport.startBeat, values);
        for (int i = 0; i < values.count; ++i)
        {
            const auto& entry = values.entries[(size_t)i];
            if (entry.target.kind == ParsedAutomationTarget::masterVolume)
                gain = entry.value * 1.5f;
            else if (entry.target.kind == ParsedAutomationTarget::masterPan)
                pan = entry.value * 2.0f - 1.0f;
            else
                addAutomationMidiMessage (entry, 1, r.masterSlotMidi);
        }
    }
    automatedMasterVolume.store (gain != masterVolume.load (std::memory_order_relaxed) ? gain : -1.0f,
                                 std::memory_order_relaxed);

    // Non-finite audio never reaches the device.
    if (Virodad::clearIfNonFinite (master, n))
    {
        masterNonFiniteCount.fetch_add (1, std::memory_order_relaxed);
        masterNonFiniteSource = -1;
    }

    // The master chain sees only the MIDI the block render put there.
    if (const auto* chain = masterChain.readForAudio(); chain != nullptr && !chain->empty() && !graphAsleep)
    {
        // The modulators hear what the chain hears: the MIDI of the master lanes.
        runChainModulators (*chain, transport.bpm, transport.startBeat, transport.playing, &r.masterSlotMidi, n);

        // A surround master only keeps the chain's modulators in time.
        if (masterLayoutId != 0)
        {
            applyMasterPanAndGain (transport, gain, pan);
            return;
        }

        // Slot mix and pan follow their lanes; without a value the slot's own settings hold.
        for (auto* slot : *chain)
            if (slot != nullptr)
                slot->mixOverride = slot->panOverride = std::numeric_limits<float>::quiet_NaN();
        if (!preview)
            applyMasterAutomationValues (values, *chain);

        const auto info = Virodad::effectTransportInfo (transport);
        const auto reportingBefore = Virodad::slotsReportingLatency (*chain);
        if (const auto badSlot = renderMasterEffectSlots (*chain, master, render->masterSlotMidi, nullptr, true,
                                                          transport.bpm, transport.sampleRate, info, false, -1);
            badSlot != 0)
        {
            masterNonFiniteCount.fetch_add (1, std::memory_order_relaxed);
            masterNonFiniteSource = badSlot;
        }
        // A master slot that starts reporting latency moves the reference latency: the plan is refreshed.
        if (Virodad::slotsStartedReportingLatency (*chain, reportingBefore))
            latencyRefreshRequested.store (true, std::memory_order_release);
        if (Virodad::clearIfNonFinite (master, n))
        {
            masterNonFiniteCount.fetch_add (1, std::memory_order_relaxed);
            masterNonFiniteSource = -2;
        }
    }

    applyMasterPanAndGain (transport, gain, pan);
}

int64_t HostAudioProcessor::renderMasterEffectSlots (const EffectChainPayload& chain, juce::AudioBuffer<float>& master,
                                                     juce::MidiBuffer& slotMidi, const juce::MidiBuffer* trackMidi,
                                                     bool keepSlotMidi, double bpm, double sampleRate,
                                                     const TransportInfo& transportInfo, bool loopWrapInSegment,
                                                     int loopWrapOffset) noexcept
{
    Virodad::EffectChainRun run;
    run.buffer = &master;
    run.slotMidi = &slotMidi;
    run.trackMidi = trackMidi;
    run.keepSlotMidi = keepSlotMidi;
    run.bpm = bpm;
    run.sampleRate = sampleRate;
    run.transportInfo = &transportInfo;
    run.loopWrapInSegment = loopWrapInSegment;
    run.loopWrapOffset = loopWrapOffset;
    run.midiOut = &render->masterMidiOut;
    run.meterBank = &meterBank;
    return Virodad::renderEffectSlots (chain, run);
}

void HostAudioProcessor::applyMasterPanAndGain (const BlockTransport& transport, float volume, float pan) noexcept
{
    auto& master = masterBus;
    const int n = transport.numSamples;

    // The master's own pan law: unity near the centre, equal power beyond.
    const float w = std::clamp (pan, -1.0f, 1.0f);
    if (std::abs (w) > 0.0001f && master.getNumChannels() >= 2)
    {
        const double a = ((double)w + 1.0) * juce::MathConstants<double>::pi / 4.0;
        Virodad::applyGainRamp (master, 0, n, (float)std::cos (a), (float)std::cos (a));
        Virodad::applyGainRamp (master, 1, n, (float)std::sin (a), (float)std::sin (a));
    }

    // Master gain: a new setting jumps there; anything else moves by at most
    // 1.0 per 5 ms.
    const float target = std::clamp (volume, 0.0f, 1.5f);
    float start = render->masterGainCurrent;
    float next = target;
    if (masterVolumeChanged.exchange (false, std::memory_order_acq_rel))
    {
        start = target;
    }
    else
    {
        const float maxStep = currentSampleRate > 0.0 ? (float)(n / (0.005 * currentSampleRate)) : 1.0f;
        next = start + std::clamp (target - start, -maxStep, maxStep);
    }
    if (start != 1.0f || next != 1.0f)
        Virodad::applyGainRamp (master, n, start, next);
    render->masterGainCurrent = next;
}

void HostAudioProcessor::deliverRouterOutboxes (const TrackSet& sources, const TrackSet& rendered) noexcept
{
    auto& r = *render;
    for (int t = 0; t < maxTracks; ++t)
    {
        auto& count = r.routerOutboxCount[(size_t)t];
        if (!sources.test (t) || count == 0)
            continue;
        for (int i = 0; i < count; ++i)
        {
            const auto& event = r.routerOutbox[(size_t)t][(size_t)i];
            const int u = event.target;
            if ((unsigned)u < (unsigned)maxTracks)
                Virodad::addRoutedEvent (rendered.test (u) ? r.routedMidiNext[(size_t)u] : r.routedMidiNow[(size_t)u],
                                         event);
        }
        count = 0;
    }
}

void HostAudioProcessor::fillInputBuffers (const juce::AudioBuffer<float>& buffer, int n, bool offline) noexcept
{
    auto& r = *render;
    const uint32_t inUse = offline ? 0u : deviceInputsInUse.load (std::memory_order_acquire);
    for (int i = 0; i < 32; ++i)
    {
        auto& input = r.inputBuffers[(size_t)i];
        r.inputPresent[(size_t)i] = ((inUse >> i) & 1u) != 0 && i < buffer.getNumChannels()
                                    && input.getNumSamples() >= n && n > 0;
        if (!r.inputPresent[(size_t)i])
            continue;
        input.copyFrom (0, 0, buffer, i, 0, n);
        input.copyFrom (1, 0, buffer, i, 0, n);
    }
}

void HostAudioProcessor::shiftInputBuffers (int by, int remaining) noexcept
{
    auto& r = *render;
    if (by <= 0 || remaining <= by)
        return;
    for (int i = 0; i < 32; ++i)
        if (r.inputPresent[(size_t)i])
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* data = r.inputBuffers[(size_t)i].getWritePointer (ch);
                std::memmove (data, data + by, sizeof (float) * (size_t)(remaining - by));
            }
}

namespace
{
constexpr int maxCarriedRoutedEvents = 256;
}

void HostAudioProcessor::releaseRoutedNotesOfSkippedTracks (const EngineGraphSnapshot& graph) noexcept
{
    // After every stage (the serial post-pass): a device hears its note-offs
    // through the ring, a track at sample 0 of its next block's routed input,
    // which no stage writes any more in this block.
    struct SkippedTrackOut final : BeatsEngine::DeviceMidiOut
    {
        HostAudioProcessor* engine = nullptr;
        const EngineGraphSnapshot* graph = nullptr;
        void send (const char* device, const juce::MidiMessage& message, int offset) noexcept override
        {
            Virodad::queueMidiOut (engine->midiOutRing, device, message, offset);
        }
        void sendToTrack (const char* uid, const juce::MidiMessage& message, int offset) noexcept override
        {
            const int u = Virodad::findActiveTrack (*graph, uid);
            if ((unsigned)u < (unsigned)maxTracks)
                Virodad::addRoutedMessage (engine->render->routedMidiNext[(size_t)u], message, offset);
        }
    } out;
    out.engine = this;
    out.graph = &graph;

    // A drums track that did not render cannot end the notes it routed out.
    for (int t = 0; t < maxTracks; ++t)
        if (!render->plan[(size_t)t].render)
            if (auto* track = getTrack (t); track != nullptr && track->beatsEngine != nullptr)
                track->beatsEngine->releasePendingNotes (0, out);
}

void HostAudioProcessor::tellPlaybackStopped (const BlockTransport& transport) noexcept
{
    // Drum engines and MIDI effects end what they play, rendered this block or not.
    const auto info = Virodad::effectTransportInfo (transport);
    for (int t = 0; t < maxTracks; ++t)
    {
        auto* track = getTrack (t);
        if (track == nullptr)
            continue;
        if (track->beatsEngine != nullptr)
            track->beatsEngine->playbackStopped();
        if (const auto* chain = track->midiChain.readForAudio())
            for (const auto& entry : chain->entries)
                if (entry.slot != nullptr && entry.slot->isBuiltIn && entry.slot->builtInProcessor != nullptr)
                    entry.slot->builtInProcessor->setTransportInfo (info);
    }
}

void HostAudioProcessor::renderStages (BlockRenderContext& context, const EngineGraphSnapshot& graph,
                                       const StageRenderContext& stage) noexcept
{
    const auto& routing = graph.routing;
    // The workers a stage may use; 0 renders it on this thread alone. A live
    // setting of 1 means none.
    const int resolved = resolveRenderParallelism (renderWorkerCountSetting);
    const int parallelism = offlineRendering.load (std::memory_order_relaxed) && offlineRenderWorkers >= 0
                                ? offlineRenderWorkers
                                : (resolved > 1 ? resolved : 0);

    // A stage renders only when none of its tracks rendered before in this
    // segment and none feeds a track that did or that renders beside it: a
    // loop that slipped into the graph is cut here, never followed.
    TrackSet rendered;
    for (int k = 0; k < std::min (routing.stageCount, maxTracks); ++k)
    {
        const auto& s = routing.stages[(size_t)k];
        const int count = std::clamp (s.count, 0, maxTracks);

        TrackSet members;
        bool inOrder = true;
        for (int i = 0; i < count && inOrder; ++i)
        {
            const int t = s.trackIndices[(size_t)i];
            if ((unsigned)t >= (unsigned)maxTracks || rendered.test (t) || members.test (t))
                inOrder = false;
            else
                members.set (t);
        }
        for (int i = 0; i < count && inOrder; ++i)
        {
            const auto feeds = routing.routeTargetsOf (s.trackIndices[(size_t)i]);
            for (int w = 0; w < 2; ++w)
                if ((feeds.words[(size_t)w] & (rendered.words[(size_t)w] | members.words[(size_t)w])) != 0)
                    inOrder = false;
        }

        if (!inOrder)
        {
            brokenStageCount.fetch_add (1, std::memory_order_relaxed);
            continue;
        }

        renderStage (context, s.trackIndices.data(), count, stage, parallelism);
        rendered |= members;
        deliverRouterOutboxes (members, rendered);
    }
}

namespace
{
// Beat and tempo at a song time: the tempo map's, or the engine tempo's
// straight line when no maps were published yet.
void beatAndTempoAt (const Virodad::TempoMap* map, double fallbackBpm, double seconds, double& beat,
                     double& bpm) noexcept
{
    if (map != nullptr)
    {
        bpm = map->tempoAtSeconds (seconds);
        beat = map->secondsToBeat (seconds);
        return;
    }
    bpm = fallbackBpm;
    beat = seconds * bpm / 60.0;
}

bool planWrapped (const Virodad::BlockSegmentPlan& plan) noexcept
{
    for (int k = 0; k < plan.count; ++k)
        if (plan.segments[(size_t)k].wrapped)
            return true;
    return false;
}
} // namespace

void HostAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer)
{
    const int prepared = render->preparedSamples;
    const int total = buffer.getNumSamples();
    if (total <= prepared)
    {
        renderPreparedBlock (buffer);
        return;
    }
    if (prepared < 1)
    {
        buffer.clear(); // never prepared: nothing is sized to render into
        return;
    }

    // A device may hand over more than it announced: the pieces render as
    // consecutive prepared-size blocks, into views of the device buffer.
    for (int start = 0; start < total; start += prepared)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        std::min (prepared, total - start));
        renderPreparedBlock (piece);
    }
}

void HostAudioProcessor::renderPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    auto& r = *render;
    const int n = buffer.getNumSamples();
    const double rate = currentSampleRate.load() > 0.0 ? currentSampleRate.load() : 44100.0;
    const bool offline = liveCallbackSuspended.load (std::memory_order_relaxed);

    // Inputs: trimmed and metered in place, then copied for the tracks that
    // read them, captured, and monitored directly.
    const int inputChannels = std::min (buffer.getNumChannels(), r.inputCopy.getNumChannels());
    meterBank.beginMeterBlock (rate, n);
    trimAndMeterInputs (buffer, inputChannels, n, offline);
    r.pitchMidi.clear();
    if (!offline && inputChannels > 0 && pitchToMidiActive.load (std::memory_order_relaxed))
        pitchToMidi.process (buffer.getReadPointer (0), n, r.pitchMidi);

    if (graphChanged.exchange (false, std::memory_order_acq_rel) || std::exchange (r.monitoringStale, false))
    {
        r.monitoringTracks = {};
        for (int t = 0; t < maxTracks; ++t)
            if (const auto* track = getTrack (t); track != nullptr && track->monitoring)
                r.monitoringTracks.set (t);
    }
    const bool copyInputs = r.monitoringTracks.any();
    if (copyInputs)
        for (int ch = 0; ch < inputChannels; ++ch)
            r.inputCopy.copyFrom (ch, 0, buffer, ch, 0, n);

    const bool playingNow =
        offline ? offlinePlaying.load (std::memory_order_acquire) : playing.load (std::memory_order_acquire);
    // Read before the block consumes its seek and start flags.
    const bool idleAllowed = idleSkipEnabled && !offline;
    bool idleWake = idleAllowed && idleWakeFlags (playingNow);
    if (!offline && inputChannels > 0)
    {
        const juce::AudioBuffer<float> captureView (const_cast<float* const*> (buffer.getArrayOfReadPointers()),
                                                    inputChannels, 0, n);
        feedCaptureLanes (captureView, playingNow);
    }
    buildMonitorBus (buffer, inputChannels, n, offline);
    fillInputBuffers (buffer, n, offline);

    buffer.clear();
    masterBus.setSize (std::max (2, masterLayoutChannels), n, false, false, true);
    masterBus.clear();
    r.alignedBus.setSize (2, n, false, false, true);
    r.alignedBus.clear();
    r.alignedBusUsed = false;

    int64_t startPosition = offline ? offlinePositionSamples.load (std::memory_order_acquire)
                                    : positionSamples.load (std::memory_order_acquire);
    if (!offline)
        if (const auto jump = pendingSeek.exchange (-1, std::memory_order_acq_rel); jump >= 0)
            startPosition = jump;
    const double startSeconds = (double)startPosition / rate;

    if (!offline)
        transportSnapshot.write ({juce::Time::getMillisecondCounterHiRes() * 0.001, startPosition, rate, n, playingNow});

    const bool stopped = (r.playedPreviousBlock || r.stopFlushPending) && !playingNow;
    r.stopFlushPending = false;
    const bool jumped = playingNow && r.playedPreviousBlock && r.hasPreviousEnd
                        && std::abs (startSeconds - r.previousEndSeconds) > 1e-9;
    const bool resync = transportDiscontinuity.exchange (false, std::memory_order_acq_rel)
                        | playStarted.exchange (false, std::memory_order_acq_rel)
                        | positionJumpRequested.exchange (false, std::memory_order_acq_rel);
    const bool discontinuity = playingNow && (jumped || !r.playedPreviousBlock || resync);

    const auto* graph = engineGraph.readForAudio();
    const auto* maps = musicalTime.readForAudio();
    const Virodad::TempoMap* tempoMap = maps != nullptr ? &maps->tempo : nullptr;
    const double engineBpm = tempo.load (std::memory_order_relaxed);

    // Where this block's run ends: the loop end (jump back) or the song end
    // (stop, or jump back while the loop switch is on). The range is handed
    // over while the loop is switched off too; only the switch makes it loop.
    const bool loopSwitch = loopEnabled.load (std::memory_order_relaxed);
    const double loopStart = std::max (0.0, loopState.rangeStart.load (std::memory_order_relaxed));
    const double loopEnd = loopState.rangeEnd.load (std::memory_order_relaxed);
    const bool loopOn = loopSwitch && !loopState.isPreviewMode() && loopEnd > loopStart;
    // A loop switched on without an end of its own repeats the whole song,
    // from the loop start when one is set, else from where play started.
    const double wrapStart = loopStart > 0.0 ? loopStart : std::max (0.0, playStartSeconds.load());
    const int64_t loopStartSamples = std::llround (loopStart * rate);
    double boundary = -1.0;
    bool boundaryIsSongEnd = false;
    const int64_t loopEndSamples = loopOn ? std::llround (loopEnd * rate) : -1;
    if (!offline && playingNow)
    {
        // A loop end ahead counts; so does one just moved (or switched on)
        // behind the play head: the transport goes back to the loop start.
        const bool moved = r.hasPreviousLoopEnd && loopEndSamples != r.previousLoopEndSamples
                           && loopStartSamples < loopEndSamples;
        if (loopOn && (loopEndSamples >= startPosition || moved))
            boundary = loopEnd;

        // A take runs past the song's end (the song grows with it); the loop still wraps.
        const bool takeRunning = recording.load (std::memory_order_relaxed);
        const double songEndAt = songEndValid.load (std::memory_order_relaxed) && !takeRunning ? songEnd.load() : 0.0;
        if (songEndAt > 0.0)
        {
            const int64_t e = std::llround (songEndAt * rate);
            const bool reachable = startPosition < e || !loopSwitch || std::llround (wrapStart * rate) < e;
            if (reachable && (boundary < 0.0 || (double)std::max (e, startPosition) < boundary * rate))
            {
                boundary = songEndAt;
                boundaryIsSongEnd = true;
            }
        }
    }

    // A live preview drives the transport: its positions count from the
    // preview start, at the engine tempo, and it ends (or loops) with its material.
    const auto preview = offline ? PreviewBlockPlan{} : planPreviewBlock (startPosition, rate, playingNow);
    const Virodad::TempoMap* runTempoMap = preview.mode ? nullptr : tempoMap;

    if (!offline)
    {
        r.previousLoopEndSamples = preview.mode ? preview.loopEndSamples : loopEndSamples;
        r.hasPreviousLoopEnd = true;
    }

    Virodad::BlockSegmentRequest request;
    request.position = startPosition;
    request.numSamples = n;
    request.sampleRate = rate;
    request.playing = playingNow;
    request.boundarySeconds = preview.mode ? preview.boundarySeconds : boundary;
    request.loopEnabled = preview.mode ? preview.loop : loopSwitch && boundary >= 0.0;
    request.loopStartSeconds = preview.mode ? preview.startSeconds : (boundaryIsSongEnd ? wrapStart : loopStart);
    request.previewMode = preview.mode;
    request.discontinuity = discontinuity;
    request.tempoMap = runTempoMap;
    const auto plan = Virodad::BlockSegmentPlan::make (request);

    // One transport over the whole block plans which tracks render.
    BlockTransport blockTransport;
    blockTransport.numSamples = n;
    blockTransport.sampleRate = rate;
    beatAndTempoAt (runTempoMap, engineBpm, startSeconds, blockTransport.startBeat, blockTransport.bpm);
    blockTransport.startSeconds = startSeconds;
    blockTransport.endSeconds = (double)(startPosition + n) / rate;
    blockTransport.loopStartSeconds = loopStart;
    blockTransport.loopEndSeconds = loopOn ? loopEnd : -1.0;
    blockTransport.loopEnabled = loopOn;
    blockTransport.playing = playingNow;
    blockTransport.offline = offline;
    blockTransport.positionJumped = discontinuity;
    blockTransport.tempoMap = tempoMap;
    blockTransport.meterMap = maps != nullptr ? &maps->meter : nullptr;
    if (preview.mode)
        fillPreviewTransport (blockTransport, preview);
    // A published mask stays in force until it is consumed; none, none applies.
    readPreviewTrackMask (blockTransport.previewTrackMask);

    BlockRenderContext context;
    context.engine = this;
    // Only the track planning reads the solo state: a sleeping block that
    // plans nothing does not look at every track for it.
    bool soloKnown = false;
    const auto planTracks = [&]
    {
        if (!std::exchange (soloKnown, true))
        {
            for (int t = 0; t < maxTracks; ++t)
                if (const auto* track = getTrack (t); track != nullptr && track->soloed)
                {
                    blockTransport.soloActive = true;
                    break;
                }
            if (blockTransport.soloActive)
                blockTransport.soloMask = computeSoloAudibleSet (graph != nullptr ? &graph->routing : nullptr);
        }
        planTrackRenders (context, blockTransport, graph);
    };
    // A sleeping engine plans its tracks only now and then, to see whether
    // one of them came to sound by itself.
    auto& idle = r.idle;
    idleWake = idleWake || std::exchange (idle.commandsApplied, false) || (idle.asleep && graph != idle.graph);
    bool graphAsleep = idleAllowed && idle.asleep && !idleWake;
    bool planned = false;
    if (graphAsleep && idleRecheckDue (n, rate))
    {
        planTracks();
        planned = true;
        graphAsleep = !idleBlockedByTracks();
    }
    if (!graphAsleep && !planned)
        planTracks();

    StageRenderContext stage;
    stage.plan = &r.plan;
    stage.scratches = r.scratchPool.sets.data();
    stage.scratchCount = (int)r.scratchPool.sets.size();
    stage.graph = graph;
    stage.routedInputs = r.routedInputs.data();
    stage.masterBus = &masterBus;
    stage.deviceOutputs = &buffer;
    stage.trackOutputs = r.trackOutputs.data();
    stage.trackOutputWritten = r.trackOutputWritten.data();
    stage.silence = &r.silence;
    stage.inputBuffers = r.inputBuffers.data();
    stage.inputPresent = r.inputPresent.data();
    stage.latencyRefresh = &latencyRefreshRequested;
    stage.meteringSuspended = meterBank.isUnseen();
    r.blockWriteMask = automationWriteMask.readForAudio();
    if (r.blockWriteMask != nullptr && r.blockWriteMask->entries.empty())
        r.blockWriteMask = nullptr;
    stage.automationWriteMask = r.blockWriteMask;
    r.trackOutputWritten.fill (false);

    // Live MIDI of the block: keyboard, auditions and devices; an offline
    // render never reads it, so it waits for the next live block.
    r.blockMidi.clear();
    if (offline)
    {
        deviceMidiQueue.forgetTaken();
        trackNoteQueue.forgetTaken();
    }
    else
    {
        takeVoiceReset();
        takeLiveMidiForBlock (r.blockMidi);
        if (!r.pitchMidi.isEmpty())
            r.blockMidi.addEvents (r.pitchMidi, 0, n, 0);
        const int before = r.blockMidi.getNumEvents();
        endStoppedPreviewVoices (advanceMidiPreview (r.blockMidi, n, rate, playingNow));
        if (r.blockMidi.getNumEvents() > before)
            notePreviewListeners (std::clamp (currentTrackIndex.load (std::memory_order_relaxed), 0, maxTracks - 1));
    }

    // What routers sent to tracks that had rendered already arrives now.
    // A track that did not take its routed MIDI (it did not render) keeps
    // it while it is short, so its note-offs are not lost.
    bool routedMidi = false;
    for (int t = 0; t < maxTracks; ++t)
    {
        auto& now = r.routedMidiNow[(size_t)t];
        auto& next = r.routedMidiNext[(size_t)t];
        // Most tracks get nothing: two empty buffers stay as they are.
        if (now.isEmpty() && next.isEmpty())
            continue;
        if (now.isEmpty() || now.getNumEvents() >= maxCarriedRoutedEvents)
            now.swapWith (next);
        else
            Virodad::addRoutedMidi (now, next);
        next.clear();
        routedMidi = routedMidi || !now.isEmpty();
    }
    // Any MIDI for the tracks wakes the engine in this block.
    if (routedMidi || !r.blockMidi.isEmpty() || deviceMidiQueue.takenSize() > 0 || trackNoteQueue.takenSize() > 0)
    {
        idleWake = true;
        if (graphAsleep)
        {
            graphAsleep = false;
            planTracks();
        }
    }
    releaseRemovedMidiEffects (graph);
    if (stopped)
        tellPlaybackStopped (blockTransport);

    if (!graphAsleep && graph != nullptr && n > 0 && stage.scratchCount > 0)
    {
        // Without a run (stopped transport) the block is one run at the position.
        const int runs = plan.count > 0 ? plan.count : 1;
        int inputShift = 0;
        for (int k = 0; k < runs; ++k)
        {
            Virodad::BlockSegment run;
            if (plan.count > 0)
                run = plan.segments[(size_t)k];
            else
                run = {0, n, startPosition, false, discontinuity, false, false};
            if (run.length <= 0)
                continue;

            BlockTransport transport = blockTransport;
            transport.numSamples = run.length;
            transport.startSeconds = (double)run.position / rate;
            transport.endSeconds = (double)(run.position + run.length) / rate;
            beatAndTempoAt (runTempoMap, engineBpm, transport.startSeconds, transport.startBeat, transport.bpm);
            // A block that starts where the loop jumps back (the last one ended
            // on the loop end) ends the held notes before its first event, as a
            // wrap inside a block ends them at the end of the run before it.
            const bool startsAtWrap = k == 0 && plan.count > 0 && run.wrapped;
            transport.positionJumped = k == 0 ? discontinuity || startsAtWrap : run.wrapped;
            transport.flushNotes = k == 0 && (stopped || jumped || startsAtWrap);
            transport.inputOffset = run.offset;
            transport.moreSegmentsFollow = k + 1 < runs;

            // A run that ends where the loop jumps back ends its notes there.
            if (k + 1 < plan.count && plan.segments[(size_t)k + 1].wrapped)
            {
                transport.loopWrapInSegment = true;
                transport.loopWrapOffset = run.length;
            }

            // The run reads its part of the device input from index 0 (a view,
            // no copy; the per-input buffers move up in place).
            shiftInputBuffers (run.offset - inputShift, n - inputShift);
            inputShift = run.offset;
            juce::AudioBuffer<float> inputView (r.inputCopy.getArrayOfWritePointers(), inputChannels, run.offset,
                                                std::min (run.length, r.inputCopy.getNumSamples() - run.offset));
            stage.deviceInput = inputChannels > 0 && copyInputs ? &inputView : nullptr;

            // Live input is all at sample 0, so only the first run takes it.
            const bool firstRun = k == 0;
            stage.liveMidi = firstRun && !r.blockMidi.isEmpty() ? &r.blockMidi : nullptr;
            stage.liveMidiTarget = std::clamp (currentTrackIndex.load (std::memory_order_relaxed), 0, maxTracks - 1);
            stage.deviceMidi = firstRun ? deviceMidiQueue.takenData() : nullptr;
            stage.deviceMidiCount = firstRun ? (int32_t)deviceMidiQueue.takenSize() : 0;
            stage.trackNotes = firstRun ? trackNoteQueue.takenData() : nullptr;
            stage.trackNoteCount = firstRun ? (int32_t)trackNoteQueue.takenSize() : 0;

            stage.transport = &transport;
            stage.segmentOffset = run.offset;
            clearBusInputs (graph->routing.busTargetMask, r.routedInputs.data(), n);
            renderStages (context, *graph, stage);
            if (firstRun)
                captureRecordedMidi (transport, getRenderPlan(), stage.deviceMidi, stage.deviceMidiCount, stage.liveMidi);
        }
        releaseRoutedNotesOfSkippedTracks (*graph);
    }

    // A track-preset preview sounds on the master (live only).
    if (!offline)
        renderTrackPresetPreview (n, blockTransport.bpm, blockTransport.startBeat);

    // The aligned bus: metronome clicks and the test tone, delayed with the
    // music by outputAlignedBus.
    {
        const int64_t endPosition =
            playingNow ? (plan.count > 0 ? plan.nextPosition : startPosition + n) : startPosition;
        renderMetronomeIntoAlignedBus (blockTransport, plan, endPosition);
    }
    if (!offline)
        addTestTone (n, rate);
    mixMonitorBus (n);

    // Master section and device outputs.
    renderMasterSection (blockTransport, graphAsleep);
    meterAndTapMaster (n);

    // Stereo (or offline) the master is added to the device as the graph
    // describes it; a surround layout live goes through the output renderer.
    const int requestedFirst = masterOutputChannel.load (std::memory_order_relaxed);
    const int firstOutput = requestedFirst >= 0 && requestedFirst < buffer.getNumChannels() ? requestedFirst : 0;
    if (buffer.getNumChannels() > 0 && masterBus.getNumChannels() > 0)
    {
        const Virodad::BusFormat description = graph != nullptr ? graph->routing.master : Virodad::BusFormat{};
        if (masterLayoutId == 0 || offline)
            Virodad::addBufferToChannelPair (buffer, firstOutput,
                                             {description.busKind, description.channelCount, description.layoutId},
                                             masterBus, n, 1.0f, 1.0f, 1.0f, 0.5f, 0);
        else
            masterOutput.render (buffer, firstOutput, description, masterBus, n);
    }

    {
        const auto latency = graph != nullptr ? graph->routing.latency.maxPathLatency + graph->routing.latency.referenceLatency
                                              : 0;
        outputAlignedBus (buffer, firstOutput, latency, playingNow, n);
    }

    // The transport moves on; a jump made meanwhile wins.
    int64_t nextPosition = startPosition;
    if (playingNow)
    {
        nextPosition = plan.count > 0 ? plan.nextPosition : startPosition + n;
        if (offline)
        {
            offlinePositionSamples.store (nextPosition, std::memory_order_release);
        }
        else
        {
            auto expected = startPosition;
            // A preview that reached its end goes back to its start and is over.
            const bool previewEnded = plan.stopReached && preview.mode && preview.kind != 0;
            positionSamples.compare_exchange_strong (expected, previewEnded ? 0 : nextPosition,
                                                     std::memory_order_acq_rel);
            if (plan.stopReached)
            {
                playing.store (false, std::memory_order_release);
                stoppedAtEnd.store (true, std::memory_order_release);
            }
            // The song played to its end, whether it stopped there or went round again.
            if (boundaryIsSongEnd && !preview.mode && (plan.stopReached || planWrapped (plan)))
                songEndPasses.fetch_add (1, std::memory_order_release);
            if (previewEnded)
                loopState.endFromRender();
        }
    }

    if (!offline)
    {
        outputDeclicker.process (buffer, playingNow, r.playedPreviousBlock);
        // A discrete surround master reaches the device speaker by speaker;
        // the monitor stream hears its stereo fold, not the first two speakers.
        if (monitorTap.enabled.load (std::memory_order_relaxed) && masterLayoutId != 0
            && masterOutput.getMode() == Virodad::discreteOutput && graph != nullptr)
        {
            const auto& fold = masterOutput.foldDown (graph->routing.master, masterBus, n);
            const juce::AudioBuffer<float> folded (const_cast<float* const*> (fold.getArrayOfReadPointers()), 2,
                                                   std::min (n, fold.getNumSamples()));
            pushMonitorTap (folded);
        }
        else
            pushMonitorTap (buffer);
    }
    if (idleAllowed)
        updateIdleSleep (buffer, n, rate, graph, graphAsleep, idleWake);
    else
        idle.asleep = false;
    meterBank.publishMeterBlock();

    r.playedPreviousBlock = playingNow && !plan.stopReached;
    r.stopFlushPending = playingNow && plan.stopReached;
    playedPreviousBlock = r.playedPreviousBlock;
    r.previousEndSeconds = playingNow ? (double)nextPosition / rate : blockTransport.endSeconds;
    r.hasPreviousEnd = true;
}
