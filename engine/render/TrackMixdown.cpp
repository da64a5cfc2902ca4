/*
 * Takes each rendered track from its scratch buffer to the places its audio goes.
 * finishTrackOutput does the work that concerns the track alone, in place in the track's buffer:
 * smoothed gains, stereo width, meters, the sidechain copy, delay compensation and the fader.
 * mixdownTrack then sends the extra outputs on their own routes and adds the finished buffer to
 * the master, the device outputs and other tracks' inputs. Both keep their ramps in
 * render->tracks, so a segment starts where the last one ended. finishTrackOutput has to run
 * first, as mixdownTrack adds the buffer with route levels only and relies on the fader being in
 * it.
 */
#include "engine/HostAudioProcessor.h"

#include "engine/mixing/DeferredMixAdds.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/render/EffectChainRender.h"
#include "engine/render/RenderState.h"

#include <algorithm>
#include <cmath>

namespace
{
// The mute ramp goes onto a copy in the scratch's spare buffer (`view`
// refers to it); without a ramp, or without room there, the output goes as
// it is. `n` comes in as the segment's length and leaves as the copy's.
const juce::AudioBuffer<float>* muteRamped (const juce::AudioBuffer<float>& audio, TrackRenderScratch* scratch,
                                            float muteFrom, float muteTo, juce::AudioBuffer<float>& view,
                                            int& n) noexcept
{
    // Clamped ahead of the early returns, so the caller stays inside `audio` whichever buffer it
    // gets back.
    n = std::min (n, audio.getNumSamples());
    if ((muteFrom == 1.0f && muteTo == 1.0f) || scratch == nullptr)
        return &audio;

    auto& spare = scratch->spareBuffer;
    const int channels = std::min (audio.getNumChannels(), spare.getNumChannels());
    const int length = std::min (n, spare.getNumSamples());
    if (channels <= 0 || length <= 0)
        return &audio;

    // `view` owns no samples, it points into the scratch's spare buffer. The returned pointer is
    // good only until the next ramped output is copied there, so a caller finishes its adds before
    // it ramps another.
    view.setDataToReferTo (spare.getArrayOfWritePointers(), channels, length);
    for (int ch = 0; ch < channels; ++ch)
        view.copyFrom (ch, 0, audio, ch, 0, length);
    Virodad::applyGainRamp (view, length, muteFrom, muteTo);
    // The caller may add no more than was copied: with a segment of 512 samples and room for 256,
    // the ramp and the adds both cover 256, and the old length would read past the view.
    n = length;
    return &view;
}

// A linear step towards the target: from 0.2 to 1.0 with fraction 0.25 gives 0.4. Fraction 0 keeps
// the old value.
float moved (float from, float to, float fraction) noexcept
{
    return from + (to - from) * fraction;
}

// Delays the first two channels through the track's delay line by `delay`
// samples (at most the line's length - 1); further channels pass undelayed.
void delayThroughLine (Track& track, juce::AudioBuffer<float>& buffer, int numSamples, int delay) noexcept
{
    auto& line = track.delayLine;
    const int length = line.getNumSamples();
    // One sample of line can hold no delay, and an empty line would make the modulo at the end
    // divide by zero.
    if (length < 2)
        return;

    // The exchange reads and resets the request in one step, so a request set by another thread
    // while the line is being cleared stays standing for the next segment.
    if (track.delayLineNeedsClear.exchange (false))
    {
        line.clear();
        track.delayLineWritePos = 0;
    }

    // The full length would wrap round to the slot just written: in a line of 8, a delay of 8
    // reads back the current sample and delays nothing.
    const int d = std::min (delay, length - 1);
    const int channels = std::min (buffer.getNumChannels(), line.getNumChannels());
    const int n = std::min (numSamples, buffer.getNumSamples());
    // Each channel starts from this same position, and the stored one moves on once, after the
    // loop. Moving it per channel would put the second channel n samples away from the first.
    const int start = track.delayLineWritePos;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        auto* ring = line.getWritePointer (ch);
        int w = start;
        for (int i = 0; i < n; ++i)
        {
            // Written first, then read. With length 8, d = 3 and w = 1 the new sample goes into
            // slot 1, r becomes -2 and wraps to 6, the slot that was written three samples
            // earlier.
            ring[w] = data[i];
            int r = w - d;
            if (r < 0)
                r += length;
            data[i] = ring[r];
            if (++w == length)
                w = 0;
        }
    }

    // Lands where each channel's w ended: start 6 plus 5 samples in a line of 8 gives 3.
    track.delayLineWritePos = (start + n) % length;
}
} // namespace

// A linear search in which the first match wins. Null tells the caller that this output has no
// routes of its own. Effect slots are not looked up here, as they are matched by slot id in
// mixEffectSlotOutput.
const Virodad::EngineRouting::ExtraSource* HostAudioProcessor::findExtraSource (const EngineRouting& routing, int kind,
                                                                               int trackIndex, int outputIndex) noexcept
{
    for (int i = 0; i < std::min (routing.extraSourceCount, (int)routing.extraSources.size()); ++i)
        if (const auto& e = routing.extraSources[(size_t)i];
            e.kind == kind && e.trackSlot == trackIndex && e.outputIndex == outputIndex)
            return &e;
    return nullptr;
}

// Adds one extra output to each destination on its source's route list. The adds go straight into
// the destinations, so mixdownTrack runs its gathered adds before it calls this. The audio here
// gets the mute ramp and the route's level; the track's fader works on the track buffer and does
// not reach it.
void HostAudioProcessor::mixExtraSource (const EngineRouting::ExtraSource& source, const juce::AudioBuffer<float>& audio,
                                         TrackRenderScratch* scratch, int numSamples, float muteFrom, float muteTo,
                                         const StageRenderContext& stage) noexcept
{
    if (source.routes.count <= 0)
        return;

    int n = numSamples;
    juce::AudioBuffer<float> view;
    // May shorten n to the length of the ramped copy, so the adds below use n and not numSamples.
    const auto* mixed = muteRamped (audio, scratch, muteFrom, muteTo, view, n);

    // A stage can bring its own master; the processor's own is the fallback.
    auto& master = stage.masterBus != nullptr ? *stage.masterBus : masterBus;
    // The source is read from its start, the destination is written at the segment's place in the
    // block: a segment that begins at sample 128 is added from sample 128 on.
    const int offset = std::max (0, stage.segmentOffset);
    for (int i = 0; i < std::min (source.routes.count, (int)source.routes.entries.size()); ++i)
    {
        const auto& route = source.routes.entries[(size_t)i];
        // A route can lower the audio but not raise it: a stored gain of 1.5 mixes at 1.0, and
        // -0.2 at 0.
        const float level = std::clamp (route.gain, 0.0f, 1.0f);
        switch (route.kind)
        {
            case EngineRouting::toMaster:
                // The mono gain is half the level for extra outputs, 0.4 at a level of 0.8, while
                // the track's own routes in mixdownTrack pass the full level.
                Virodad::addBufferWithGains (master, *mixed, n, level, level, level * 0.5f, offset);
                break;
            case EngineRouting::toDeviceOutput:
                // Targets count channel pairs, so target 1 starts at channel index 2.
                if (stage.deviceOutputs != nullptr)
                    Virodad::addBufferToChannelPair (
                        *stage.deviceOutputs, route.target * 2,
                        {source.format.busKind, source.format.channelCount, source.format.layoutId}, *mixed, n, level,
                        level, level * 0.5f, 1.0f, offset);
                break;
            case EngineRouting::toBusTrack:
            case EngineRouting::toTrack:
                // Cast to unsigned, a negative target becomes a huge number, so one comparison
                // rejects both ends. A target of -1 would otherwise index before the array.
                if ((unsigned)route.target < (unsigned)maxTracks && stage.routedInputs != nullptr)
                    Virodad::addBufferWithGains (stage.routedInputs[route.target], *mixed, n, level, level,
                                                 level * 0.5f, offset);
                break;
            default:
                break;
        }
    }
}

// Changes the track's buffer in a fixed order, since each step takes what the ones before it left:
// width before the peak meter, the sidechain copy before the delay, the fader last. The new gains
// are worked out early, but the smoothed state keeps the old ones until the fader has run. Nothing
// is added to the master or to other tracks here.
void HostAudioProcessor::finishTrackOutput (const TrackRenderResult& result, const StageRenderContext& stage) noexcept
{
    if ((unsigned)result.trackIndex >= (unsigned)maxTracks || result.track == nullptr || result.trackBuffer == nullptr
        || result.numSamples <= 0)
        return;

    auto& track = *result.track;
    auto& s = render->tracks[(size_t)result.trackIndex];
    auto& buffer = *result.trackBuffer;
    const int n = result.numSamples;
    const double rate = stage.transport != nullptr ? stage.transport->sampleRate : currentSampleRate.load();

    // 3. Display values.
    constexpr auto relaxed = std::memory_order_relaxed;
    // Relaxed stores are enough, as each value is shown on its own and nothing relies on the order
    // in which they arrive.
    track.automatedVolume.store (result.volumeAutomationValue, relaxed);
    track.automatedPan.store (result.panAutomationValue, relaxed);
    track.automatedSurroundAzimuth.store (result.surroundAzimuthValue, relaxed);
    track.automatedSurroundElevation.store (result.surroundElevationValue, relaxed);
    track.automatedSurroundWidth.store (result.surroundWidthValue, relaxed);
    track.automatedSurroundLfe.store (result.surroundLfeValue, relaxed);

    // 4-5. The instrument's load, smoothed, and the slots' meters and loads.
    if (auto* scratch = result.scratch)
    {
        // A negative load leaves the average as it was, and the old value is published again. Each
        // step closes a twentieth of the gap: from 0.20 with a measured 0.60 the average goes to
        // 0.22.
        if (scratch->instrumentCpuLoad >= 0.0f)
            s.instrumentLoad += (scratch->instrumentCpuLoad - s.instrumentLoad) * 0.05f;
        meterBank.setTrackInstrumentLoad (result.trackIndex, s.instrumentLoad);
        Virodad::publishSlotMeters (meterBank, result.trackIndex, *scratch);
    }

    // 6. Volume and pan move together, at most 1.0 per 5 ms.
    if (s.smoothedLeft < 0.0f || s.smoothedRight < 0.0f)
    {
        // Negative gains are the mark that skipTrackRender leaves. The first segment after a skip
        // begins at its targets, because a ramp from -1 would turn the signal's polarity round on
        // its way up.
        s.smoothedLeft = result.panGainLeft;
        s.smoothedRight = result.panGainRight;
    }
    if (s.smoothedVolume < 0.0f)
        s.smoothedVolume = result.volumeGain;

    // One fraction serves all three gains, so left, right and volume cover the same share of their
    // way and the balance does not wander during a move.
    const float f = Virodad::gainRampFraction (s.smoothedLeft, s.smoothedRight, s.smoothedVolume, result.panGainLeft,
                                               result.panGainRight, result.volumeGain, n, rate);
    const float newLeft = moved (s.smoothedLeft, result.panGainLeft, f);
    const float newRight = moved (s.smoothedRight, result.panGainRight, f);
    const float newVolume = moved (s.smoothedVolume, result.volumeGain, f);

    // 7. Fade-in after the track was inaudible.
    if (s.smoothedFade < 1.0f)
    {
        // The helper takes three pairs of gains. Only one value moves here, so the same pair fills
        // all three places.
        const float ff = Virodad::gainRampFraction (s.smoothedFade, s.smoothedFade, s.smoothedFade, 1.0f, 1.0f, 1.0f, n,
                                                    rate);
        const float newFade = moved (s.smoothedFade, 1.0f, ff);
        // A track that isTrackOutputAudible found silent comes back with its gains already at
        // their targets, so this ramp is what brings it in from 0. It goes into the buffer itself,
        // and the meters, the sidechain copy and the mix all take it from there.
        Virodad::applyGainRamp (buffer, n, s.smoothedFade, newFade);
        s.smoothedFade = newFade;
    }

    // 8. Stereo width from the visual mixer; an export renders the mix as it was set.
    if (buffer.getNumChannels() >= 2 && !liveCallbackSuspended.load (std::memory_order_relaxed))
    {
        const float width = getTrackStereoWidth (result.trackIndex);
        const float from = stereoWidths.currentWidth (result.trackIndex);
        // Skipped only when both ends are 1.0: a width going from 0.5 back to 1.0 still needs its
        // ramp, or the image would jump.
        if (from != 1.0f || width != 1.0f)
            Virodad::applyStereoWidth (buffer, n, from, width);
        stereoWidths.setCurrentWidth (result.trackIndex, width);
    }

    // 9. Peak meter of what the fader lets through.
    const auto [peakL, peakR] =
        result.meteringSuspended ? std::pair (0.0f, 0.0f) : Virodad::blockPeak (buffer, n, newLeft, newRight);
    // The fader has not touched the buffer yet, so the peaks were taken with the new gains handed
    // in, the values at the end of this segment's ramp. Suspended metering stores zeros instead of
    // leaving old peaks standing.
    s.peakLeft = peakL;
    s.peakRight = peakR;
    meterBank.setTrackPeakPair (result.trackIndex, 1, peakL, peakR);

    // 10. The visual mixer's analysis tap (live renders only).
    if (analysisTap.isEnabled() && !result.previewActive && !result.soloFeeder
        && !liveCallbackSuspended.load (std::memory_order_relaxed) && buffer.getNumChannels() > 0)
        analysisTap.push (result.trackIndex, buffer.getReadPointer (0),
                          buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr, n, newLeft, newRight);

    // 11. A copy after the fader for the sidechains this track feeds.
    if (stage.graph != nullptr && stage.trackOutputs != nullptr && stage.trackOutputWritten != nullptr
        && stage.graph->routing.sidechainSourceMask.test (result.trackIndex) && !result.previewActive
        && !result.soloFeeder)
    {
        // Taken ahead of the delay compensation below, so a sidechain gets the track without that
        // delay.
        auto& out = stage.trackOutputs[result.trackIndex];
        const int count = std::min (n, out.getNumSamples());
        if (count > 0)
        {
            // A buffer still marked as cleared needs neither copy nor ramp, and clear() marks the
            // copy as silent too.
            if (buffer.hasBeenCleared())
                out.clear();
            else
            {
                // Channels beyond the track's last one repeat that last one, so a mono track fills
                // each channel of the copy from its channel 0.
                for (int ch = 0; ch < out.getNumChannels(); ++ch)
                    out.copyFrom (ch, 0, buffer, std::min (ch, buffer.getNumChannels() - 1), 0, count);
                if (buffer.getNumChannels() >= 2)
                {
                    // The same ramp the fader will make, from the gains of the last segment to the
                    // new ones. It depends on the smoothed gains not having been updated yet.
                    Virodad::applyGainRamp (out, 0, count, s.smoothedLeft, newLeft);
                    Virodad::applyGainRamp (out, 1, count, s.smoothedRight, newRight);
                }
                else
                {
                    Virodad::applyGainRamp (out, count, s.smoothedVolume, newVolume);
                }
            }
            // Set for a silent track too: the flag says that the copy belongs to this stage, not
            // that there is sound in it.
            stage.trackOutputWritten[result.trackIndex] = true;
        }
    }

    // 12. Delay compensation while the transport runs.
    if (!result.previewActive || result.muteRampToZero)
    {
        // The track's own offset and the graph's compensation add up: -100 and 480 give 380
        // samples. A sum of zero or less leaves the delay line alone, and a negative graph value
        // counts as 0.
        const int delay = track.delayOffsetSamples.load (std::memory_order_relaxed)
                          + std::max (0, result.graphTrackValue);
        // While the live callback is suspended the offline flag decides, otherwise the stage's
        // transport does. When neither runs, the line is not written and the audio passes
        // undelayed.
        const bool running = liveCallbackSuspended.load (std::memory_order_relaxed)
                                 ? offlineRendering.load (std::memory_order_relaxed)
                                 : (stage.transport != nullptr && stage.transport->playing);
        if (delay > 0 && running)
            delayThroughLine (track, buffer, n, delay);
    }

    // 13-14. The fader.
    if (buffer.getNumChannels() >= 2)
    {
        Virodad::applyGainRamp (buffer, 0, n, s.smoothedLeft, newLeft);
        Virodad::applyGainRamp (buffer, 1, n, s.smoothedRight, newRight);
    }
    else
    {
        // A mono buffer takes the volume gain alone; the left and right gains are not used on it.
        Virodad::applyGainRamp (buffer, 0, n, s.smoothedVolume, newVolume);
    }
    // Stored only now that the last ramp from the old values is done. The next segment starts from
    // these, which leaves no step where the segments meet.
    s.smoothedLeft = newLeft;
    s.smoothedRight = newRight;
    s.smoothedVolume = newVolume;

    // 16. The track's output meter (of what the fader let through).
    meterBank.meterTrackOutput (result.trackIndex, buffer, n, 1.0f, 1.0f, result.meteringSuspended);
}

// Adds one finished track to its destinations. Those are shared between tracks, so calls must
// follow one another in stage order: two at once would race, and floating-point sums depend on the
// order of their adds. The extra outputs go first, then the track's own routes.
void HostAudioProcessor::mixdownTrack (const TrackRenderResult& result, const StageRenderContext& stage,
                                       Virodad::DeferredMixAdds* deferred) noexcept
{
    if ((unsigned)result.trackIndex >= (unsigned)maxTracks || result.track == nullptr || result.trackBuffer == nullptr
        || result.numSamples <= 0)
        return;

    auto& track = *result.track;
    auto& s = render->tracks[(size_t)result.trackIndex];
    auto& buffer = *result.trackBuffer;
    const int n = result.numSamples;
    const double rate = stage.transport != nullptr ? stage.transport->sampleRate : currentSampleRate.load();

    // MIDI the track sent out reaches the ring here, on the stage owner's thread.
    if (auto* scratch = result.scratch)
        flushScratchMidiOut (*scratch);

    // The track buffer's plain adds may be gathered to run after the stage;
    // anything else mixed in runs those gathered so far first, so every
    // destination takes its adds in job order all the same.
    const int offset = std::max (0, stage.segmentOffset);
    // Returns whether the audio reached the destination, added at once or gathered for later. The
    // route loop needs that answer to decide on its fallback to the master.
    const auto add = [&] (juce::AudioBuffer<float>& dest, float gainL, float gainR, float monoGain)
    {
        if (deferred != nullptr)
        {
            switch (deferred->gather (dest, buffer, n, gainL, gainR, monoGain, offset))
            {
                case Virodad::DeferredMixAdds::Gathered::added:
                    return true;
                case Virodad::DeferredMixAdds::Gathered::nothing:
                    return false;
                case Virodad::DeferredMixAdds::Gathered::noRoom:
                    // The list is full: what it holds goes in first, then control leaves the
                    // switch for the direct add below. Adding directly first would put this track
                    // ahead of earlier ones.
                    deferred->run();
                    break;
            }
        }
        return Virodad::addBufferWithGains (dest, buffer, n, gainL, gainR, monoGain, offset);
    };
    // Must come before each mix that does not go through `add`, as those write to the destinations
    // at once.
    const auto runGathered = [deferred]
    {
        if (deferred != nullptr)
            deferred->run();
    };

    // 1. Mute ramp (used by the extra outputs; the buffer follows its gains).
    const float muteTarget = result.muteRampToZero ? 0.0f : 1.0f;
    // The old value is kept because the extra outputs ramp from it to the updated smoothedMute.
    const float muteFrom = s.smoothedMute;
    if (s.smoothedMute != muteTarget)
    {
        const float f = Virodad::gainRampFraction (s.smoothedMute, s.smoothedMute, s.smoothedMute, muteTarget, muteTarget,
                                                   muteTarget, n, rate);
        // Moved on even when the track has no extra output, since isTrackOutputAudible reads it to
        // tell whether a fade-out has finished.
        s.smoothedMute = moved (s.smoothedMute, muteTarget, f);
    }

    // 2. Extra outputs. Drum rows the beats engine rendered on their own.
    if (!result.soloFeeder && stage.graph != nullptr && result.scratch != nullptr && track.beatsEngine != nullptr)
    {
        auto& scratch = *result.scratch;
        for (int row = 0; row < TrackRenderScratch::maxRowOutputs; ++row)
            if (scratch.rowWroteAudio[(size_t)row] != 0 && scratch.rowOutputs[(size_t)row].getNumSamples() > 0)
                if (const auto* source = findExtraSource (stage.graph->routing, EngineRouting::drumRowOutput,
                                                          result.trackIndex, row))
                {
                    runGathered();
                    mixExtraSource (*source, scratch.rowOutputs[(size_t)row], &scratch, n, muteFrom, s.smoothedMute,
                                    stage);
                }
    }

    // The built-in instrument's output groups go their own routes.
    if (!result.soloFeeder && stage.graph != nullptr)
        if (auto* instrument = track.builtInInstrument)
        {
            const int groups = std::min (instrument->getNumOutputGroups(), 64);
            for (int g = 0; g < groups; ++g)
                if (const auto* source = findExtraSource (stage.graph->routing, EngineRouting::instrumentOutput,
                                                          result.trackIndex, g))
                    if (const auto* out = instrument->getOutputGroup (g); out != nullptr && out->getNumSamples() > 0)
                    {
                        runGathered();
                        mixExtraSource (*source, *out, result.scratch, n, muteFrom, s.smoothedMute, stage);
                    }
        }

    // The hosted instrument's aux buses that the render took out of its output.
    if (!result.soloFeeder && stage.graph != nullptr && result.scratch != nullptr && track.hostedInstrument != nullptr)
    {
        auto& scratch = *result.scratch;
        // Read once and clamped, so a count that another thread changes meanwhile cannot move the
        // loop past the scratch's arrays.
        const int buses = std::clamp (track.auxBusCount.load (std::memory_order_relaxed), 0, TrackRenderScratch::maxAuxOutputs);
        for (int i = 0; i < buses; ++i)
            if (scratch.auxWroteAudio[(size_t)i] != 0 && scratch.auxOutputs[(size_t)i].getNumSamples() > 0)
                if (const auto* source = findExtraSource (stage.graph->routing, EngineRouting::instrumentOutput,
                                                          result.trackIndex, i))
                {
                    runGathered();
                    mixExtraSource (*source, scratch.auxOutputs[(size_t)i], &scratch, n, muteFrom, s.smoothedMute,
                                    stage);
                }
    }

    // 2.4 Effects that send their own output on: to the tracks they name, at
    // the level they give each, with the mute ramp.
    if (!result.soloFeeder && stage.graph != nullptr)
        if (const auto* chain = track.effectChain.readForAudio())
            for (int i = 0; i < (int)chain->size(); ++i)
                if (const auto* fx = (*chain)[(size_t)i];
                    fx != nullptr && fx->isBuiltIn && fx->builtInProcessor != nullptr && fx->serial != 0)
                    if (const auto* out = fx->builtInProcessor->getRoutedOutputBuffer();
                        out != nullptr && out->getNumSamples() > 0)
                    {
                        runGathered();
                        mixEffectSlotOutput (*fx, *out, result, muteFrom, s.smoothedMute, stage);
                    }

    // 15. Routes; a track whose routes reach nothing still reaches the master.
    if (result.soloFeeder)
        return;

    auto& master = stage.masterBus != nullptr ? *stage.masterBus : masterBus;

    if (result.previewActive && !result.muteRampToZero)
    {
        // A preview goes to the master at full gain, whatever its routes say. A track that is
        // ramping to silence does not come here and keeps its usual routes until it is done.
        add (master, 1.0f, 1.0f, 1.0f);
        return;
    }

    // No graph and an empty route list are different cases: without a graph the track goes to the
    // master, with a graph and a count of 0 it goes nowhere.
    const auto* routes = stage.graph != nullptr ? &stage.graph->routing.routeLists[(size_t)result.trackIndex] : nullptr;
    if (routes == nullptr)
    {
        add (master, 1.0f, 1.0f, 1.0f);
        return;
    }
    if (routes->count <= 0)
        return; // the track sends nowhere

    // A stereo track on a surround master is placed by its speaker gains,
    // ramped from those of its last segment.
    const int layout = stage.graph->routing.master.busKind == 2 ? stage.graph->routing.master.layoutId : 0;
    bool surroundActive = false;
    Virodad::SurroundPanGains surround;
    for (int i = 0; i < routes->count && !surroundActive && layout != 0; ++i)
        if (routes->entries[(size_t)i].conversion == EngineRouting::stereoToMultichannel)
        {
            surroundActive = true;
            // Worked out once, at the first route that needs it. The gains depend on the layout
            // and the track's position and not on the route, whose level is multiplied in later.
            surround = Virodad::computeSurroundPanGains (layout, result.surroundAzimuth, result.surroundElevation,
                                                         result.surroundWidth, result.surroundLfe);
        }
    auto& surroundValid = surroundGainsValid[(size_t)result.trackIndex];
    if (surroundActive && !surroundValid)
    {
        // With no valid gains from before, the ramp starts and ends at the same values. Stale ones
        // would make the track sweep across the speakers as it comes in.
        s.lastSurroundGains = surround;
        surroundValid = true;
    }

    bool mixed = false;
    for (int i = 0; i < routes->count; ++i)
    {
        const auto& route = routes->entries[(size_t)i];
        const float level = std::clamp (route.gain, 0.0f, 1.0f);
        switch (route.kind)
        {
            case EngineRouting::toMaster:
                if (surroundActive && route.conversion == EngineRouting::stereoToMultichannel)
                {
                    runGathered();
                    mixSurroundRoute (master, buffer, n, offset, level, s.lastSurroundGains, surround);
                    mixed = true;
                }
                else
                {
                    // The add has to stand on the left of ||. With `mixed` first, short-circuiting
                    // would drop each route after the first one that reached something.
                    mixed = add (master, level, level, level) || mixed;
                }
                break;
            case EngineRouting::toDeviceOutput:
                if (stage.deviceOutputs != nullptr)
                {
                    runGathered();
                    const Virodad::ChannelTargetDescriptor format{routes->format.busKind, routes->format.channelCount,
                                                                  routes->format.layoutId};
                    mixed = Virodad::addBufferToChannelPair (*stage.deviceOutputs, route.target * 2, format, buffer, n,
                                                             level, level, level, 1.0f, offset)
                            || mixed;
                }
                break;
            case EngineRouting::toBusTrack:
            case EngineRouting::toTrack:
                // At the segment's offset, where the target's job reads it.
                if ((unsigned)route.target < (unsigned)maxTracks && stage.routedInputs != nullptr)
                    mixed = add (stage.routedInputs[route.target], level, level, level) || mixed;
                break;
            default:
                break;
        }
    }

    // Catches a list whose routes all lead nowhere, for example a single route to a device output
    // in a stage that has no device outputs. The track is then heard on the master at full level.
    if (!mixed)
        add (master, 1.0f, 1.0f, 1.0f);
    // Updated after the loop, so that two surround routes of one track both ramp from the same
    // starting gains.
    if (surroundActive)
        s.lastSurroundGains = surround;
}

// Sends one effect's own output to the tracks it names. The caller has checked that stage.graph is
// set, as it is dereferenced here without a test. The source entry is found by the effect's serial
// and not by its place in the chain, and without such an entry nothing is sent.
void HostAudioProcessor::mixEffectSlotOutput (const EffectSlot& fx, const juce::AudioBuffer<float>& audio,
                                              const TrackRenderResult& result, float muteFrom, float muteTo,
                                              const StageRenderContext& stage) noexcept
{
    const auto& routing = stage.graph->routing;
    const EngineRouting::ExtraSource* source = nullptr;
    for (int i = 0; i < std::min (routing.extraSourceCount, (int)routing.extraSources.size()) && source == nullptr; ++i)
        if (const auto& e = routing.extraSources[(size_t)i]; e.kind == EngineRouting::effectSlotOutput
                                                              && e.trackSlot == result.trackIndex && e.slotId == fx.serial)
            source = &e;
    if (source == nullptr || source->routes.count <= 0 || stage.routedInputs == nullptr)
        return;

    int n = result.numSamples;
    juce::AudioBuffer<float> view;
    const auto* mixed = muteRamped (audio, result.scratch, muteFrom, muteTo, view, n);

    const int offset = std::max (0, stage.segmentOffset);
    for (int i = 0; i < std::min (source->routes.count, (int)source->routes.entries.size()); ++i)
    {
        // Only routes to tracks count here; master and device routes on the list are passed over.
        const auto& route = source->routes.entries[(size_t)i];
        if ((route.kind != EngineRouting::toBusTrack && route.kind != EngineRouting::toTrack)
            || (unsigned)route.target >= (unsigned)maxTracks)
            continue;
        // The effect names its targets as the routing does, by route id.
        const float level =
            fx.builtInProcessor->getOutputTargetGain ((int64_t)routing.endpoints[(size_t)route.target].trackId);
        // The level comes from the effect and not from the route's gain. A level of 0 or below
        // adds nothing, and neither does NaN, for which this comparison is false.
        if (level > 0.0f)
            Virodad::addBufferWithGains (stage.routedInputs[route.target], *mixed, n, level, level, level, offset);
    }
}

// Spreads a track over the master's speakers. Each speaker gets the left channel times its left
// gain plus the right channel times its right gain, both ramped from the last segment's gains to
// this one's. With level 0.5, a left gain that goes from 0.8 to 0.4 ramps from 0.4 to 0.2.
void HostAudioProcessor::mixSurroundRoute (juce::AudioBuffer<float>& master, const juce::AudioBuffer<float>& source,
                                           int n, int offset, float level, const Virodad::SurroundPanGains& from,
                                           const Virodad::SurroundPanGains& to) noexcept
{
    // All or nothing: a segment that does not fit is left out whole. Offset 400 with 200 samples
    // ends at 600, so a master of 512 samples takes none of it.
    if (source.getNumChannels() < 1 || offset < 0 || offset + n > master.getNumSamples())
        return;
    const auto* left = source.getReadPointer (0);
    // A mono source serves as both sides, since min (1, 0) picks channel 0 again.
    const auto* right = source.getReadPointer (std::min (1, source.getNumChannels() - 1));
    // The smallest of the three bounds keeps the loop inside the gain arrays and the master alike.
    const int speakers = std::min ({(int)to.channelCount, master.getNumChannels(), Virodad::maxMasterChannels});
    for (int i = 0; i < speakers; ++i)
    {
        Virodad::addWithGainRamp (master, i, offset, left, n, level * from.leftGains[(size_t)i],
                                  level * to.leftGains[(size_t)i]);
        Virodad::addWithGainRamp (master, i, offset, right, n, level * from.rightGains[(size_t)i],
                                  level * to.rightGains[(size_t)i]);
    }
}
