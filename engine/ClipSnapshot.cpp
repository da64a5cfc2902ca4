/*
 * Copies a track's clips into a list the render can read while the clips go on being edited.
 * Fields common to all clips are copied first, then those of the clip's kind, then its automation.
 * Along the way the snapshot gathers flags and the latest end beat, which sum up its entries.
 */
#include "engine/ClipSnapshot.h"

#include <algorithm>

std::shared_ptr<ClipSnapshot> buildClipSnapshot (const juce::OwnedArray<TrackContent>& contents)
{
    auto snapshot = std::make_shared<ClipSnapshot>();
    snapshot->entries.reserve ((size_t)contents.size());

    for (const auto* clip : contents)
    {
        if (clip == nullptr)
            continue;

        ClipSnapshot::Entry e;
        e.contentId = (uint64_t)clip->uniqueId;
        e.kind = clip->type;
        e.startBeat = clip->startBeat;
        e.lengthBeats = clip->lengthBeats;
        e.contentOffsetBeats = clip->contentStartOffset;
        e.loopLengthBeats = clip->loopLengthBeats;
        e.hasAudio = clip->sampleLoaded;

        if (clip->type == TrackContent::sampleKind)
        {
            // Shares ownership of the buffer, so it stays alive for this snapshot even if the clip
            // later takes another one.
            e.sampleAudio = clip->processedAudio;
            e.sampleRate = clip->sampleRate;
            e.gain = clip->sampleGain;
            e.fadeInBeats = clip->fadeInBeats;
            e.fadeOutBeats = clip->fadeOutBeats;
            e.fadeInShape = clip->fadeInCurveY;
            e.fadeOutShape = clip->fadeOutCurveY;
            snapshot->hasSampleAudio = snapshot->hasSampleAudio || e.hasAudio;
        }
        else if (clip->type == TrackContent::notesKind)
        {
            // An empty buffer counts as none, so the flag below promises at least one entry with
            // samples to play.
            if (clip->sungAudio != nullptr && clip->sungAudio->getNumSamples() > 0)
            {
                e.renderedAudio = clip->sungAudio;
                e.renderedAudioRate = clip->sungAudioSampleRate;
                snapshot->hasRenderedNoteAudio = true;
            }
        }
        else if (clip->type == TrackContent::beatsKind)
        {
            // A copy of its own, so later step edits on the clip do not reach a published
            // snapshot.
            e.beatsData = std::make_shared<const TrackContent::BeatsStepData> (*clip->beatsStepData);
            snapshot->hasBeatsClips = true;
        }

        if (!clip->clipAutomationLanes.empty())
        {
            // Left null for a clip without lanes, which spares an empty allocation.
            e.clipAutomation = std::make_shared<const std::vector<AutomationLane>> (clip->clipAutomationLanes);
            snapshot->hasClipAutomation = true;
        }

        // Clips may overlap, so the last one need not end last: clips over beats 0 to 4 and 2 to 3
        // give 4.
        snapshot->maxEndBeat = std::max (snapshot->maxEndBeat, e.startBeat + e.lengthBeats);
        snapshot->entries.push_back (std::move (e));
    }

    return snapshot;
}
