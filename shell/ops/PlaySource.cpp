/*
 * Decides what a play command starts and which seconds of a clip it covers. resolvePlaySource
 * picks the source from focus and selection, while playingSource reads it back from the engine's
 * state. For previews, makeClipPreviewInfo flattens a clip into plain values that
 * computeContentPlayRange turns into seconds. Nothing here keeps state, so results depend on the
 * arguments alone.
 */
#include "shell/ops/PlaySource.h"

#include "engine/TrackContent.h"

#include <cmath>

namespace Virodad
{
PlaySource resolvePlaySource (const PlaySourceInputs& in)
{
    if (!in.contentEditorFocused)
        return in.browserActive ? PlaySource::browser : PlaySource::song;
    if (in.selectedClipCount != 1)
        return PlaySource::song;
    switch (in.selectedClipKind)
    {
        case 0: return PlaySource::notesClip;
        case 1: return PlaySource::sampleClip;
        case 3: return PlaySource::beatsClip;
        default: return PlaySource::song; // automation clips and none play the song
    }
}

PlaySource playingSource (bool previewActive, int playMode) noexcept
{
    if (!previewActive)
        return PlaySource::song;
    // Only the three clip modes are believed; a stored song or browser mode during a preview falls
    // through to the browser.
    if (playMode == (int) PlaySource::notesClip || playMode == (int) PlaySource::sampleClip
        || playMode == (int) PlaySource::beatsClip)
        return (PlaySource) playMode;
    return PlaySource::browser;
}

ClipPreviewInfo makeClipPreviewInfo (const TrackContent& clip)
{
    ClipPreviewInfo info;
    info.contentStartOffset = clip.contentStartOffset;
    info.lengthBeats = clip.lengthBeats;
    info.isSample = clip.type == TrackContent::sampleKind;
    info.sampleLoaded = clip.sampleLoaded;
    info.sampleLengthSeconds = clip.sampleLengthSeconds;
    info.isBeats = clip.type == TrackContent::beatsKind;
    info.startBeat = clip.startBeat;
    // Note-ons with velocity 0 act as note-offs in MIDI, so they don't count.
    if (clip.type == TrackContent::notesKind)
        for (const auto* event : clip.notes)
            if (event->message.isNoteOn() && event->message.getVelocity() > 0)
                info.lastNoteOnBeat = juce::jmax (info.lastNoteOnBeat, event->message.getTimeStamp());
    return info;
}

std::pair<double, double> computeContentPlayRange (const ClipPreviewInfo& info, double secondsPerBeat,
                                                   const LoopRange& loop, juce::int64 contentId)
{
    constexpr std::pair<double, double> whole{0.0, -1.0};
    // A loop owned by this clip wins over the clip's own bounds. At 0.5 seconds per beat, beats 2
    // to 6 give 1.0 to 3.0 seconds; with no valid end, a start at beat 2 gives 1.0 and -1.
    if (contentId != 0 && loop.ownerContentId == contentId && secondsPerBeat > 0.0)
    {
        if (loop.endBeat > loop.startBeat)
            return {loop.startBeat * secondsPerBeat, loop.endBeat * secondsPerBeat};
        if (loop.startBeat > 0.0)
            return {loop.startBeat * secondsPerBeat, -1.0};
    }
    if (secondsPerBeat <= 0.0)
        return whole;
    if (info.isBeats)
    {
        const double start = juce::jmax (0.0, info.startBeat) * secondsPerBeat;
        const double end = start + juce::jmax (0.0, info.lengthBeats) * secondsPerBeat;
        return start < end ? std::pair<double, double>{start, end} : whole;
    }

    auto start = info.contentStartOffset * secondsPerBeat;
    auto end = (info.contentStartOffset + info.lengthBeats) * secondsPerBeat;
    bool useRegion = info.contentStartOffset > 1.0e-6;
    // An untrimmed clip needs a region only when its material runs past the clip's end. With 4
    // beats at 0.5 seconds the end is 2.0: a 3 second sample is cut there, a 2.0005 second one
    // plays whole.
    if (!useRegion)
        useRegion = info.isSample ? (info.sampleLoaded && info.sampleLengthSeconds - 0.001 > end)
                                  : info.lastNoteOnBeat >= info.contentStartOffset + info.lengthBeats - 1.0e-6;
    if (!useRegion)
        return whole;
    if (info.isSample)
    {
        // A region lying wholly past the sample collapses to equal ends here and so plays whole.
        start = juce::jlimit (0.0, info.sampleLengthSeconds, start);
        end = juce::jlimit (0.0, info.sampleLengthSeconds, end);
    }
    return start < end ? std::pair<double, double>{start, end} : whole;
}

double computeSongLengthBeats (double latestClipEndBeat, int numerator)
{
    // With 4 beats a bar, an end at beat 17 gives ceil(4.25) * 4 = 20, and an empty song gives 4.
    // The floor of 1 prevents a division by zero.
    const double n = juce::jmax (1, numerator);
    return std::ceil (juce::jmax (latestClipEndBeat, n) / n) * n;
}
} // namespace Virodad
