#pragma once

#include "engine/ClipSnapshot.h"
#include "engine/render/RenderRecords.h"
#include "effects/dsp/SampleInterpolation.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The audio a track plays straight from memory: sample clips and note clips
// with rendered audio, placed on the tempo-mapped timeline, looped inside
// the clip, faded, and read at fractional positions at the engine's rate;
// and a frozen track's frozen audio. Runs on the thread that renders the
// track; reads immutable payloads only and never allocates.
namespace Virodad
{
// The fade law of a clip at a beat inside it; shape 0.5 is a straight line.
float clipFadeGain (const ClipSnapshot::Entry& clip, double beatInClip) noexcept;

// Calls render (passStartInClip, passEndInClip, contentStartBeat) for every
// loop pass of [fromBeat, toBeat) inside a clip; a loop below 0.0625 beat or
// not shorter than the clip is no loop.
template <typename Render>
void forEachLoopPass (double fromBeat, double toBeat, double lengthBeats, double loopLengthBeats,
                      double contentOffsetBeats, Render&& render)
{
    const bool looped = loopLengthBeats >= 0.0625 && lengthBeats > loopLengthBeats + 1e-9;
    if (!looped)
    {
        render (fromBeat, toBeat, fromBeat + contentOffsetBeats);
        return;
    }

    int k = (int)std::floor (fromBeat / loopLengthBeats);
    for (int passes = 0; passes < 1024 && k * loopLengthBeats < toBeat; ++passes, ++k)
    {
        const double passStart = std::max (fromBeat, k * loopLengthBeats);
        const double passEnd = std::min (toBeat, (k + 1) * loopLengthBeats);
        if (passEnd > passStart)
            render (passStart, passEnd, passStart - k * loopLengthBeats + contentOffsetBeats);
    }
}

// Mixes the job's sample clips and rendered note audio into its track buffer.
void renderClipAudio (const TrackRenderJob& job) noexcept;

// Mixes the frozen audio of the track at the segment's song time.
void renderFrozenAudio (const TrackRenderJob& job) noexcept;
} // namespace Virodad
