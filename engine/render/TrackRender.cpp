/*
 * Renders the tracks of a block, from the choice of those that run to the results handed to the
 * mixdown. planTrackRenders fills render->plan first; makeTrackRenderJob ties a plan entry to a
 * scratch, and renderTrack fills that scratch's buffer from clips, MIDI, instrument and effects in
 * a fixed order. Tracks left out go through skipTrackRender, whose marks make their next render
 * start afresh. renderStage runs a stage on the calling thread or hands it to the pool. Smoothed
 * gains live in render->tracks and carry over from segment to segment.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/midi/LiveMidiDelivery.h"

#include "engine/midi/MidiEffectChainRender.h"
#include "engine/midi/OrderedMidiAppend.h"
#include "engine/midi/TrackMidi.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/playback/ClipAudioPlayback.h"
#include "engine/render/BeatsRender.h"
#include "engine/render/EffectChainRender.h"
#include "engine/render/ExtraOutputsToMain.h"
#include "engine/render/InstrumentStage.h"
#include "engine/render/RenderState.h"

#include <algorithm>
#include <cmath>

namespace
{
// About -90 dB below full scale. A segment whose peak stays under it counts as silent for the idle
// skip.
constexpr float silenceThreshold = 3.0e-5f;

// Picks out the messages that can start or change a sound. Note-offs do not count, and neither
// does a note-on with velocity 0, which means the same.
bool keepsTrackAwake (const juce::MidiMessage& m) noexcept
{
    return (m.isNoteOn() && m.getVelocity() > 0) || m.isController() || m.isPitchWheel() || m.isChannelPressure()
           || m.isAftertouch() || m.isProgramChange();
}

// Note clips' own lanes follow the notes: a track whose notes play with a
// time offset reads its clip lanes at the shifted time (wrapped into the
// loop the notes were built for).
double clipAutomationBeat (const Track& track, const BlockTransport& t) noexcept
{
    // In a preview, without notes or with a zero offset, the lanes are simply read at the
    // transport's own beat.
    const auto* notes = track.playbackNotes.readForAudio();
    if (t.previewActive || t.tempoMap == nullptr || notes == nullptr || notes->offsetSeconds == 0.0)
        return t.startBeat;

    // With an offset of 0.5 s, the lanes at 10.0 s are read at 9.5 s, where the notes now sounding
    // stand.
    double time = t.startSeconds - notes->offsetSeconds;
    const double loopLength = t.loopEndSeconds - t.loopStartSeconds;
    // Compared with a small tolerance, as the bounds are computed doubles. If the loop has moved
    // since the notes were built, the time is not wrapped.
    const bool builtForThisLoop = std::abs (notes->loopStartSeconds - t.loopStartSeconds) <= 1e-7
                                  && std::abs (notes->loopEndSeconds - t.loopEndSeconds) <= 1e-7;
    if (t.loopEnabled && !t.offline && t.startSeconds >= t.loopStartSeconds && builtForThisLoop && loopLength > 0.0)
    {
        // fmod keeps the sign of its first argument, so a time before the loop start needs the
        // length added. In a loop from 4 to 8 s, time 3.5 gives -0.5, then 3.5, and the result is
        // 7.5 s, close to the loop's end.
        double r = std::fmod (time - t.loopStartSeconds, loopLength);
        if (r < 0.0)
            r += loopLength;
        time = t.loopStartSeconds + r;
    }
    // Converted last: the offset is in seconds, and under a changing tempo the same number of
    // seconds is not the same number of beats everywhere.
    return t.tempoMap->secondsToBeat (time);
}

int64_t quarterSecond (double sampleRate) noexcept
{
    // 12000 samples at 48 kHz.
    return (int64_t)(sampleRate * 0.25);
}

// Looks at the instrument, its bridge, the effect chain and the MIDI effects, and one hosted
// processor is enough for false. The MIDI chain is passed in so that the answer fits the payload
// the caller has already read; a null chain counts as empty.
bool hasNoHostedProcessors (const Track& track, const MidiChainPayload* midiChain) noexcept
{
    if (track.hostedInstrument != nullptr || track.instrumentBridge != nullptr)
        return false;
    if (const auto* chain = track.effectChain.readForAudio())
        for (const auto* slot : *chain)
            if (slot != nullptr && slot->hostedPlugin != nullptr)
                return false;
    if (midiChain != nullptr)
        for (const auto& entry : midiChain->entries)
            if (entry.slot != nullptr && entry.slot->hostedPlugin != nullptr)
                return false;
    return true;
}
} // namespace

//==============================================================================
bool HostAudioProcessor::isTrackOutputAudible (int t) noexcept
{
    // A gain above 0 means that the fade-out is still under way. With the gains at 0, a mute ramp
    // above 0 keeps the track going for its extra outputs. Negative gains mean that the track was
    // skipped before, and then the mute value does not count.
    auto& s = render->tracks[(size_t)t];
    if (s.smoothedLeft > 0.0f || s.smoothedRight > 0.0f || s.smoothedVolume > 0.0f
        || (s.smoothedLeft >= 0.0f && s.smoothedMute > 0.0f))
        return true;

    // The question has a side effect: once the answer is no, mute and fade are set to 0, so that
    // the track's next render fades in.
    s.smoothedMute = 0.0f;
    s.smoothedFade = 0.0f;
    return false;
}

// Stands in for a render when a track is left out of the block. It keeps going what must not stop:
// the meters fall, a pending flush is served and the modulators follow the transport.
void HostAudioProcessor::skipTrackRender (BlockRenderContext& context, int t, const BlockTransport& transport) noexcept
{
    auto& s = render->tracks[(size_t)t];
    // -1 means that no gain is known. A 0 would pass for a real gain, and the next render would
    // ramp from it.
    s.smoothedLeft = s.smoothedRight = s.smoothedVolume = -1.0f;
    s.peakLeft = s.peakRight = 0.0f;
    meterBank.decayTrackMeters (t);

    auto* track = getTrack (t);
    if (track == nullptr)
        return;

    s.skippedThisBlock = true;
    // No render will run to serve the flush, so it is done here.
    if (track->flushRequested.load (std::memory_order_acquire))
        resetHostedInstrument (*track, false);
    // Makes the clearing below happen once per run of skipped blocks. The stored pointer also
    // gives away a different track in the same slot, and planTrackRenders sets it to null when the
    // track renders, so the next skip clears again.
    if (context.lastSeenSkipped[(size_t)t] != track)
    {
        // Only a render adds live notes, so a table cleared since needs no clearing.
        if (s.liveTableInUse)
        {
            for (auto& row : track->liveHeldNotes)
                row.fill (0);
            s.liveTableInUse = false;
        }
        context.lastSeenSkipped[(size_t)t] = track;
    }

    // Skipped tracks keep their modulators in time so they resume in step.
    Virodad::advanceModulators (track->modulators, transport, nullptr, transport.numSamples);
    if (const auto* chain = track->effectChain.readForAudio())
        for (auto* slot : *chain)
            if (slot != nullptr)
            {
                // Effect slots are only told the tempo, beat and play state; the track's own
                // modulators were advanced above.
                slot->modulators.tempo = (float)transport.bpm;
                slot->modulators.beat = transport.startBeat;
                slot->modulators.playing = transport.playing;
            }
    if (const auto* chain = track->midiChain.readForAudio())
        for (const auto& entry : chain->entries)
            if (auto* slot = entry.slot)
            {
                slot->modulators.tempo = (float)transport.bpm;
                slot->modulators.beat = transport.startBeat;
                slot->modulators.playing = transport.playing;
            }
}

// Decides for each track whether it renders, fades out, feeds a soloed track unheard or is
// skipped, and copies the settings its render needs. It has to finish before jobs are made, since
// a job points at its plan entry, and the entry must not change while the job is in use.
void HostAudioProcessor::planTrackRenders (BlockRenderContext& context, const BlockTransport& transport,
                                           const EngineGraphSnapshot* graph) noexcept
{
    serveTrackResetRequests (transport);

    context.implicitSolo = {};
    const auto* routing = graph != nullptr ? &graph->routing : nullptr;

    // Tracks a soloed track depends on render, unheard, so it hears them.
    if (transport.soloActive && routing != nullptr)
    {
        TrackSet set = transport.soloMask;
        // Repeated until a pass adds nothing, because a feeder can have feeders of its own. Say 9
        // is soloed, 7 feeds 9 and 3 feeds 7: the first pass tests 3 before 7 is in the set, so 3
        // joins in the second pass and the third ends the loop. Routing circles cannot hold it up,
        // as a track already in the set is passed over.
        for (bool changed = true; changed;)
        {
            changed = false;
            for (int s = 0; s < maxTracks; ++s)
                if (!set.test (s) && (routing->directReach[(size_t)s].words[0] & set.words[0]
                                      || routing->directReach[(size_t)s].words[1] & set.words[1]))
                {
                    const auto* feeder = getTrack (s);
                    if (feeder != nullptr && !feeder->soloed)
                    {
                        set.set (s);
                        context.implicitSolo.set (s);
                        changed = true;
                    }
                }
        }
    }

    auto& plan = render->plan;
    // Copied from memory: a temporary built on the stack and copied at once
    // stalls on store forwarding, 256 times a block.
    static const TrackRenderPlanEntry blankEntry{};

    for (int t = 0; t < maxTracks; ++t)
    {
        auto& entry = plan[(size_t)t];
        entry = blankEntry;
        render->tracks[(size_t)t].skippedThisBlock = false;

        // A playing preview keeps only its own tracks; the others fade out, then stop.
        const bool inPreview =
            transport.previewActive && (t == transport.previewTrack || transport.previewTrackMask.test (t));
        bool previewFade = false;
        if (transport.previewActive && transport.playing && !inPreview)
        {
            if (!isTrackOutputAudible (t))
            {
                skipTrackRender (context, t, transport);
                continue;
            }
            previewFade = true;
        }

        auto* track = getTrack (t);
        if (track == nullptr)
        {
            skipTrackRender (context, t, transport);
            continue;
        }

        // Each payload is read once per track, so the flags drawn from it below agree with one
        // another.
        const auto* snapshot = track->clipSnapshot.readForAudio();
        const auto* lanes = track->lanesPayload.readForAudio();
        const auto* midiChain = track->midiChain.readForAudio();

        entry.trackIndex = t;
        entry.track = track;
        entry.hasSoundSource = (track->kind == 0 && (track->hostedInstrument != nullptr || track->builtInInstrument != nullptr))
                               || (track->kind == 2 && track->beatsEngine != nullptr);
        if (snapshot != nullptr)
        {
            entry.hasSampleAudio = snapshot->hasSampleAudio;
            entry.hasBeatsClips = snapshot->hasBeatsClips;
            entry.hasClipAutomation = snapshot->hasClipAutomation;
            entry.hasRenderedNoteAudio = snapshot->hasRenderedNoteAudio;
        }
        // Copied so that the render works from one set of these values for the whole block, even
        // if a setting changes meanwhile.
        entry.monitor = track->monitoring;
        entry.recordArmed = track->recordArmed;
        entry.inputStereo = track->audioInputStereo;
        entry.inputChannelIndex = track->audioInputChannel;
        entry.inputGainDb = track->audioInputGainDb;
        entry.instrumentOutputGainDb = track->instrumentOutputGainDb;
        entry.instrumentOutputPan = track->instrumentOutputPan;
        entry.effectChainBypassed = track->effectChainBypassed;
        entry.effectChainOutputGainDb = track->effectChainOutputGainDb;
        entry.volume = track->volume;
        // The pan from MIDI is added to the track's own and the sum held in range: 0.7 and 0.5
        // give 1.0.
        entry.pan = std::clamp (track->pan + track->midiChannelPan.load (std::memory_order_relaxed), -1.0f, 1.0f);
        // The three factors multiply: an output gain of 1.0 with channel volume 0.5 and expression
        // 0.5 gives 0.25, and a single 0 silences the track.
        entry.volumeScale = track->outputGain * track->midiChannelVolume.load (std::memory_order_relaxed)
                            * track->midiExpression.load (std::memory_order_relaxed);
        entry.surroundAzimuthDeg = track->surroundAzimuth;
        entry.surroundElevationDeg = track->surroundElevation;
        entry.surroundWidthDeg = track->surroundWidth;
        entry.surroundLfeSend = track->surroundLfe;
        entry.outputChannelCount = std::max (2, (int)track->instrumentOutputChannels.load (std::memory_order_relaxed));
        entry.hasAutomationLanes = lanes != nullptr && !lanes->empty();
        entry.hasMidiEffects = midiChain != nullptr && !midiChain->entries.empty();
        entry.noHostedProcessors = hasNoHostedProcessors (*track, midiChain);
        if (routing != nullptr)
        {
            // Without a graph both fields keep their blank values.
            entry.hasRoutedInput = routing->isRouteTarget (t);
            entry.graphTrackValue = routing->latency.compensationDelay[(size_t)t];
        }

        entry.isSamplePreviewTrack = transport.previewActive && transport.previewKind == LoopStateManager::samplePreview
                                     && t == transport.previewTrack;

        // One reason is enough to render. A routed input counts even if it turns out silent, since
        // the tracks that feed it have not rendered yet when the plan is made.
        const bool hasWork = entry.isSamplePreviewTrack || entry.hasSoundSource || entry.hasSampleAudio || entry.hasRenderedNoteAudio
                             || entry.hasBeatsClips || entry.hasRoutedInput || entry.monitor
                             || entry.hasAutomationLanes || entry.hasClipAutomation || entry.hasMidiEffects
                             || track->frozen;
        if (!hasWork)
        {
            // Fields were already filled in above, so the entry goes back to blank and a skipped
            // track leaves no flags behind.
            entry = blankEntry;
            skipTrackRender (context, t, transport);
            continue;
        }

        const bool unsoloed = transport.soloActive && !transport.soloMask.test (t);
        if (!inPreview && (unsoloed || track->muted))
        {
            // Fading comes before feeding: a track that loses its solo while it is heard first
            // ramps down to 0, and only then goes on unheard as a soloFeeder if a soloed track
            // depends on it. A muted track fades out too, but does not become a feeder.
            if (isTrackOutputAudible (t))
            {
                entry.fading = true;
            }
            else if (unsoloed && !track->muted && context.implicitSolo.test (t))
            {
                entry.soloFeeder = true;
            }
            else
            {
                entry = blankEntry;
                skipTrackRender (context, t, transport);
                continue;
            }
        }

        entry.render = true;
        entry.fading = entry.fading || previewFade;
        context.lastSeenSkipped[(size_t)t] = nullptr;
    }
}

// Returns an empty job for a track out of range or not planned to render, so callers test valid().
// The job holds pointers to the plan entry, the scratch and the transport, and all three must
// outlive it. With prepareScratch false the scratch is left as it is, and prepareTrackScratch has
// to run before the job is rendered.
TrackRenderJob HostAudioProcessor::makeTrackRenderJob (int t, TrackRenderScratch& scratch,
                                                       const BlockTransport& transport,
                                                       const juce::AudioBuffer<float>* routedInputs,
                                                       bool prepareScratch) noexcept
{
    TrackRenderJob job;
    if ((unsigned)t >= (unsigned)maxTracks)
        return job;

    const auto& entry = render->plan[(size_t)t];
    if (!entry.render || entry.track == nullptr)
        return job;

    job.trackIndex = t;
    job.track = entry.track;
    job.entry = &entry;
    job.transport = &transport;
    job.scratch = &scratch;
    if (prepareScratch)
        prepareTrackScratch (job, routedInputs);
    return job;
}

void HostAudioProcessor::prepareTrackScratch (const TrackRenderJob& job,
                                              const juce::AudioBuffer<float>* routedInputs) noexcept
{
    if (!job.valid())
        return;
    auto& scratch = *job.scratch;
    const auto& transport = *job.transport;
    // Comes before the copy below, which it would otherwise wipe out.
    scratch.clearForJob (2, transport.numSamples);

    // A bus starts from what was routed into it during this segment.
    if (job.entry->hasRoutedInput && routedInputs != nullptr)
    {
        const auto& source = routedInputs[job.trackIndex];
        // The bus is read at this segment's place in the block: offset 256 in a source of 512
        // samples leaves 256 to copy. An offset past the end gives a count of 0, and nothing is
        // copied.
        const int start = std::min (std::max (transport.inputOffset, 0), source.getNumSamples());
        const int count = std::min (source.getNumSamples() - start, scratch.trackBuffer.getNumSamples());
        if (!source.hasBeenCleared() && count > 0)
            for (int ch = 0; ch < std::min (2, std::min (source.getNumChannels(), scratch.trackBuffer.getNumChannels()));
                 ++ch)
                scratch.trackBuffer.copyFrom (ch, 0, source, ch, start, count);
    }
}

// True when the instrument can be left out of this segment because nothing would be heard of it.
// Each test that finds a possible source of sound returns false, so the track renders unless all
// of them pass. It reads instrumentMidi, so it must run after the MIDI effects and
// finishTrackMidi, or it would miss notes they put in.
bool HostAudioProcessor::canSkipIdleTrack (const TrackRenderJob& job) const noexcept
{
    const auto& e = *job.entry;
    const auto& t = *job.transport;
    auto& track = *job.track;

    if (!idleSkipEnabled || !job.valid() || t.offline)
        return false;
    if (!e.hasSoundSource || e.hasSampleAudio || e.hasRenderedNoteAudio || e.hasBeatsClips
        || track.beatsEngine != nullptr || e.hasRoutedInput || e.monitor || e.recordArmed || e.isSamplePreviewTrack)
        return false;
    // The track the keyboard plays stays awake, and so does every track its MIDI
    // routers feed: a key released after its sound died away must still reach the instrument.
    const int liveTrack = std::clamp (currentTrackIndex.load (std::memory_order_relaxed), 0, maxTracks - 1);
    if (job.trackIndex == liveTrack)
        return false;
    if (track.instrumentSidechainIndex >= 0) // a modulator input keeps it sounding
        return false;
    if (track.builtInInstrument != nullptr && track.builtInInstrument->playsWithoutNotes())
        return false;
    if (const auto* chain = track.effectChain.readForAudio())
    {
        // Needs a pass of its own, because a soloed slot anywhere in the chain rules out the
        // unsoloed ones: a generator that is not soloed then keeps nothing awake.
        bool anySolo = false;
        for (const auto* slot : *chain)
            anySolo = anySolo || (slot != nullptr && slot->soloed.load (std::memory_order_relaxed));
        // A generator in the chain sounds with a silent instrument.
        for (const auto* slot : *chain)
            if (slot != nullptr && slot->isBuiltIn && slot->builtInProcessor != nullptr
                && !slot->muted.load (std::memory_order_relaxed)
                && (!anySolo || slot->soloed.load (std::memory_order_relaxed))
                && slot->builtInProcessor->producesSoundWithoutInput())
                return false;
    }
    // renderTrack counts these samples. In segments of 512 at 48 kHz it takes 24 silent ones
    // (12288 samples) to get past 12000.
    if (track.silentSamples < quarterSecond (t.sampleRate))
        return false;

    for (const auto metadata : job.scratch->instrumentMidi)
        if (keepsTrackAwake (metadata.getMessage()))
            return false;

    // Last, as it walks the routers: only a track that would sleep asks.
    if (const auto* graph = engineGraph.readForAudio();
        graph != nullptr && midiRoutedTracks (liveTrack, *graph).test (job.trackIndex))
        return false;

    return true;
}

// Renders one segment of a track into its scratch buffer and returns what finishTrackOutput and
// mixdownTrack need. The buffer may already hold the routed input from prepareTrackScratch. The
// order of the steps carries meaning: MIDI is complete before the MIDI effects run, automation is
// applied before the instrument plays, and the instrument is done before the effect chain.
TrackRenderResult HostAudioProcessor::renderTrack (BlockRenderContext&, const TrackRenderJob& job,
                                                   const StageRenderContext& stage) noexcept
{
    if (!job.valid())
        return {};

    auto& track = *job.track;
    auto& scratch = *job.scratch;
    const auto& t = *job.transport;
    const auto& e = *job.entry;
    auto& state = render->tracks[(size_t)job.trackIndex];
    auto& buffer = scratch.trackBuffer;
    const int n = t.numSamples;

    // 1. Clip or frozen audio; a track being frozen renders live.
    const auto* freezeCapture = t.previewActive ? nullptr : freezeTargetFor (job.trackIndex);
    // Reading the frozen audio during a capture would record the old take again. A preview plays
    // the live chain as well.
    const bool frozenPlayback = freezeCapture == nullptr && track.frozen && !t.previewActive;
    if (frozenPlayback)
        Virodad::renderFrozenAudio (job);
    else
        Virodad::renderClipAudio (job);

    // 2-4. MIDI in, clip notes, the loop wrap.
    state.liveTableInUse = true;
    // The flush, then the MIDI routed from other tracks, then the live input.
    const bool liveNoteOn = Virodad::collectTrackInputMidi (
        job, stage.liveMidi, stage.liveMidiTarget == job.trackIndex,
        [&]
        {
            auto& routed = render->routedMidiNow[(size_t)job.trackIndex];
            if (routed.isEmpty())
                return;
            // Routed MIDI of an armed track is recorded like its live input.
            const bool capture = !t.offline && e.recordArmed && isMidiCaptureEnabled();
            for (const auto metadata : routed)
            {
                const auto message = metadata.getMessage();
                // Keeps each event inside the segment: position 600 in a segment of 512 samples
                // plays at 511, and in an empty segment at 0.
                const int sample = std::clamp (metadata.samplePosition, 0, std::max (n - 1, 0));
                scratch.instrumentMidi.addEvent (message, sample);
                if (capture && Virodad::isRecordableChannelMessage (message))
                    writeTimestampedMidiRecord (track, message.getRawData(), message.getRawDataSize(),
                                                Virodad::recordRingBeat (t, sample), 0.0, nullptr);
            }
            // Emptied once delivered, or the next segment would play the same events again.
            routed.clear();
        });
    const bool deviceNoteOn = Virodad::collectDeviceAndTrackNotes (job, stage);
    // The routing view's MIDI-in light, from the input MIDI alone: it only
    // arrives in a block's first segment, so this counts the block once.
    if (liveNoteOn || deviceNoteOn)
        meterBank.countTrackMidiActivity (job.trackIndex);
    Virodad::collectClipNotes (job, stage.midiChannelOverride);
    if (t.loopWrapInSegment && t.loopWrapOffset >= 0 && n > 0)
        Virodad::endClipHeldNotes (job, std::min (n - 1, t.loopWrapOffset));

    // 5-7. Automation values of this segment.
    auto& values = scratch.automationValues;
    // The scratch may have served another job, so the old values go before this track's are
    // written.
    values.clear();
    values.trackIndex = job.trackIndex;
    values.writeMask = stage.automationWriteMask;
    scratch.hasTrackAutomation = false;
    if (!t.previewActive && e.hasAutomationLanes)
        if (const auto* lanes = track.lanesPayload.readForAudio())
        {
            evaluateAutomationLanes (*lanes, t.startBeat, values);
            scratch.hasTrackAutomation = true;
        }
    if (!t.previewActive && e.hasClipAutomation)
        if (const auto* snapshot = track.clipSnapshot.readForAudio())
        {
            const double beat = clipAutomationBeat (track, t);
            for (const auto& clip : snapshot->entries)
            {
                if (clip.kind != 0 || clip.clipAutomation == nullptr)
                    continue;
                // The start belongs to the clip and the end does not. Where clips of beats 0 to 4
                // and 4 to 8 meet, beat 4 reads only the second.
                if (beat < clip.startBeat || beat >= clip.startBeat + clip.lengthBeats)
                    continue;
                // The place inside the clip, folded into its loop. For a clip at beat 8 that is 16
                // beats long with a loop of 4, beat 18 gives 10 and then 2; a content offset of 1
                // makes it beat 3 of the lane. Loops shorter than a sixteenth of a beat are not
                // folded.
                double rel = beat - clip.startBeat;
                if (clip.loopLengthBeats >= 0.0625 && clip.lengthBeats > clip.loopLengthBeats + 1e-9 && rel > 0.0)
                    rel = std::fmod (rel, clip.loopLengthBeats);
                evaluateAutomationLanes (*clip.clipAutomation, rel + clip.contentOffsetBeats, values);
            }
        }

    // An override from 1 to 16 is taken as it is; anything else, such as 0, means channel 1.
    const int channel = stage.midiChannelOverride >= 1 && stage.midiChannelOverride <= 16 ? stage.midiChannelOverride : 1;
    if (auto* builtIn = track.builtInInstrument)
    {
        // The parameters are synced before the automation is applied, and the begin and end calls
        // must stay on either side of it.
        builtIn->syncParameters();
        builtIn->beginModulationBlock();
    }
    Virodad::applyInstrumentAutomation (values, channel, scratch, state, &track);
    if (auto* builtIn = track.builtInInstrument)
        builtIn->endModulationBlock();

    // 8. The MIDI effects work on what the instrument will hear; notes of
    // effects taken out of the chain end first.
    if (auto& released = releasedMidiOf (job.trackIndex); !released.isEmpty())
    {
        // A count of -1 takes all events from sample 0 on. They are cleared afterwards, as they
        // must be played once only.
        scratch.instrumentMidi.addEvents (released, 0, -1, 0);
        released.clear();
    }
    const auto outbox = routerOutboxOf (job.trackIndex, scratch, stage.graph);
    if (e.hasMidiEffects)
        Virodad::renderMidiEffectChain (job, outbox);

    // 9-10. Flush and loop-wrap note-offs; what the instrument hears.
    Virodad::finishTrackMidi (job);
    // Made only after the MIDI effects and the note-offs, so it holds the final events. The
    // modulators read it below when the instrument is skipped.
    scratch.instrumentMidiCopy.clear();
    Virodad::appendAllMidiInOrder (scratch.instrumentMidiCopy, scratch.instrumentMidi);

    // 11. Drum steps.
    Virodad::renderBeats (job, frozenPlayback, outbox);

    // 12-13. The idle skip, else the instrument.
    bool idleSkipped = false;
    if (!frozenPlayback && canSkipIdleTrack (job))
    {
        idleSkipped = true;
        Virodad::advanceModulators (track.modulators, t, &scratch.instrumentMidiCopy, n);
        // NaN stands for no known value: automation from before the pause is not carried across
        // the skipped stretch.
        state.instrumentGainAutomation = std::numeric_limits<float>::quiet_NaN();
        state.instrumentPanAutomation = std::numeric_limits<float>::quiet_NaN();
    }

    // renderInstrument is called inside the condition below and has to stand ahead of the
    // latencyRefresh test. With the two swapped, a stage without that flag would not render its
    // instrument at all.
    const bool instrumentRendered = e.hasSoundSource && !idleSkipped && !frozenPlayback;
    // A hosted instrument that failed in its call no longer counts in the
    // latency plan: the message thread looks again (the render may not post).
    if (instrumentRendered && Virodad::renderInstrument (job, state, stage.sourceBuffer (track.instrumentSidechainIndex))
        && stage.latencyRefresh != nullptr)
        stage.latencyRefresh->store (true, std::memory_order_release);
    Virodad::addExtraOutputsToMain (job, stage.graph);

    // 14. Nothing after the loop end belongs to this segment.
    if (t.loopWrapInSegment && t.loopWrapOffset >= 0 && t.loopWrapOffset < buffer.getNumSamples())
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, t.loopWrapOffset, buffer.getNumSamples() - t.loopWrapOffset);

    // 15-16. Instrument gain and pan; monitored input.
    if (!frozenPlayback)
        Virodad::applyInstrumentGainAndPan (job, state, instrumentRendered);

    // Added after the instrument's gain and pan, so those do not touch the monitored input, but
    // ahead of the effect chain, which does work on it.
    if (e.monitor && stage.deviceInput != nullptr && stage.deviceInput->getNumSamples() > 0)
    {
        // -20 dB gives 0.1, and -99.9 dB or less is silence. The second test is also true for NaN,
        // which the first lets through, so a NaN setting mutes the input instead of spreading
        // through the buffer.
        const float gain = (e.inputGainDb <= -99.9f || !(e.inputGainDb > -100.0f))
                               ? 0.0f
                               : std::pow (10.0f, e.inputGainDb / 20.0f);
        Virodad::addDeviceInput (buffer, *stage.deviceInput, n, e.inputChannelIndex, e.inputStereo, gain);
    }

    // 17-18. Non-finite audio is cleared and counted.
    if (Virodad::clearIfNonFinite (buffer, n))
    {
        trackNonFiniteCount[(size_t)job.trackIndex].fetch_add (1, std::memory_order_relaxed);
        // Tells where the bad audio came from: -1 is ahead of the effect chain, -2 is after it,
        // and other values are the slot that renderEffectChain returned. Checking before the chain
        // keeps NaN out of the effects' own memory, where a feedback path would hold on to it.
        state.nonFiniteSource = -1;
    }

    // The pre-chain meter: what the instrument and the input give the chain.
    if (stage.meteringSuspended)
    {
        meterBank.setTrackPeakPair (job.trackIndex, 0, 0.0f, 0.0f);
        meterBank.clearTrackSecondaryPeaks (job.trackIndex);
    }
    else
    {
        // Measured before the trim below, so the trim does not show on this meter.
        const auto [left, right] = Virodad::blockPeak (buffer, n, 1.0f, 1.0f);
        meterBank.setTrackPeakPair (job.trackIndex, 0, left, right);
    }

    // The chain's last slot already checked and measured its output.
    Virodad::ChainOutput chainOutput;
    if (!frozenPlayback)
    {
        // The start-up trim into the chain; frozen audio already carries it.
        if (const float trim = preEffectGainLinear.load (std::memory_order_relaxed); trim != 1.0f)
            buffer.applyGain (0, n, trim);

        // Zero means that no slot gave bad audio. The buffer is then checked here only if the
        // chain did not do so itself.
        if (const auto badSlot = Virodad::renderEffectChain (job, stage, &chainOutput); badSlot != 0)
        {
            trackNonFiniteCount[(size_t)job.trackIndex].fetch_add (1, std::memory_order_relaxed);
            state.nonFiniteSource = badSlot;
        }
        else if (!chainOutput.checked && Virodad::clearIfNonFinite (buffer, n))
        {
            trackNonFiniteCount[(size_t)job.trackIndex].fetch_add (1, std::memory_order_relaxed);
            state.nonFiniteSource = -2;
        }
    }

    // 19. What the chain gives out, before its output gain.
    if (!stage.meteringSuspended)
    {
        // The chain's peak is used again only if it covers exactly this segment and the whole
        // buffer; otherwise it is measured afresh.
        const bool known = chainOutput.peakValid && chainOutput.samples == n && buffer.getNumSamples() == n;
        const auto [left, right] = known ? std::pair (chainOutput.peakLeft, chainOutput.peakRight)
                                         : Virodad::blockPeak (buffer, n, 1.0f, 1.0f);
        meterBank.updateTrackSecondaryPeaks (job.trackIndex, left, right);
    }
    // Captured before the chain's output gain. That gain is applied to frozen playback as well, so
    // a capture taken after it would get the gain twice.
    if (freezeCapture != nullptr)
        captureFreeze (job, *freezeCapture);

    // 20. Chain output gain.
    if (e.effectChainOutputGainDb <= -99.999f)
        buffer.clear();
    else if (std::abs (e.effectChainOutputGainDb) > 1e-4f)
    {
        // The same gain at both ends makes the ramp a constant factor, about 2.0 for 6 dB. Gains
        // within 0.0001 dB of zero do not get here and leave the buffer as it is.
        const float g = e.effectChainOutputGainDb > -100.0f ? std::pow (10.0f, e.effectChainOutputGainDb / 20.0f) : 0.0f;
        Virodad::applyGainRamp (buffer, n, g, g);
    }

    // What a stopped track gives out keeps the engine awake (its tails finish).
    if (!t.playing && !t.offline && idleSkipEnabled && n > 0 && !render->idle.sounded.load (std::memory_order_relaxed)
        && buffer.getMagnitude (0, std::min (n, buffer.getNumSamples())) >= idleThreshold())
        render->idle.sounded.store (true, std::memory_order_relaxed);

    // 21. Silence bookkeeping for the idle skip.
    if (e.hasSoundSource && !frozenPlayback && idleSkipEnabled && n > 0)
    {
        if (idleSkipped)
        {
            // Nothing was rendered that could be measured, so the count is held at the quarter
            // second or above. The track sleeps on until one of the tests in canSkipIdleTrack
            // fails.
            track.silentSamples = std::max (track.silentSamples, quarterSecond (t.sampleRate));
            idleSkippedTracks.fetch_add (1, std::memory_order_relaxed);
        }
        else
        {
            // Measured after the effect chain and its output gain, so a reverb tail keeps the
            // instrument awake until it has died away. One segment at or above the threshold
            // starts the count again from 0.
            const auto [left, right] = Virodad::blockPeak (buffer, n, 1.0f, 1.0f);
            if (std::max (left, right) >= silenceThreshold)
                track.silentSamples = 0;
            else
                track.silentSamples += n;
        }
    }

    return Virodad::buildTrackRenderResult (job, stage.meteringSuspended);
}

// Renders and finishes the stage's tracks one after another on the calling thread, and starts to
// mix only when the last is done. The results sit in a fixed array on the stack, so nothing is
// allocated for them during audio processing.
void HostAudioProcessor::renderStageSerial (BlockRenderContext& context, const int* trackIndices, int count,
                                            const StageRenderContext& stage) noexcept
{
    // Render every track of the stage, then mix down in stage order.
    std::array<TrackRenderResult, maxTracks> results;
    // Counts only results that hold audio, so the list has no gaps: of tracks 2, 5 and 9 with 5
    // not planned, it holds 2 and then 9, still in stage order.
    int kept = 0;
    for (int i = 0; i < std::min (count, maxTracks); ++i)
    {
        const int t = trackIndices[i];
        if ((unsigned)t >= (unsigned)maxTracks || !render->plan[(size_t)t].render || stage.scratchCount <= 0)
            continue;

        auto& scratch = stage.scratches[std::min (i, stage.scratchCount - 1)];
        const auto job = makeTrackRenderJob (t, scratch, *stage.transport, stage.routedInputs);
        if (!job.valid())
            continue;

        auto result = renderTrack (context, job, stage);
        finishTrackOutput (result, stage);
        if (result.trackIndex >= 0 && result.trackBuffer != nullptr && result.numSamples > 0)
            results[(size_t)kept++] = result;
    }

    for (int i = 0; i < kept; ++i)
        mixdownTrack (results[(size_t)i], stage);
}

void HostAudioProcessor::renderStage (BlockRenderContext& context, const int* trackIndices, int count,
                                      const StageRenderContext& stage, int parallelism) noexcept
{
    // Zero or less keeps the stage on the calling thread; a parallelism of 1 already goes to the
    // pool.
    if (parallelism < 1)
        renderStageSerial (context, trackIndices, count, stage);
    else
        render->pool.renderStage (context, trackIndices, count, stage, parallelism);
}
