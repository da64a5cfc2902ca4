#pragma once

#include "Common/AutomationLane.h"
#include "engine/TrackContent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

// The clip list of a track as the render reads it: copied from the clips on
// the message thread and immutable once published. Sample audio is shared;
// step data and clip automation are copied per snapshot.
struct ClipSnapshot
{
    struct Entry
    {
        uint64_t contentId = 0;
        int32_t kind = 0; // 0 notes, 1 sample, 3 beats
        double startBeat = 0.0;
        double lengthBeats = 0.0;
        double contentOffsetBeats = 0.0;
        double loopLengthBeats = 0.0;
        bool hasAudio = false;
        std::shared_ptr<const juce::AudioBuffer<float>> sampleAudio;
        double sampleRate = 44100.0;
        float gain = 1.0f;
        double fadeInBeats = 0.0;
        double fadeOutBeats = 0.0;
        float fadeInShape = 0.5f;
        float fadeOutShape = 0.5f;
        std::shared_ptr<const juce::AudioBuffer<float>> renderedAudio;
        double renderedAudioRate = 44100.0;
        std::shared_ptr<const TrackContent::BeatsStepData> beatsData;
        std::shared_ptr<const std::vector<AutomationLane>> clipAutomation;
    };

    std::vector<Entry> entries;
    bool hasSampleAudio = false;
    bool hasBeatsClips = false;
    bool hasClipAutomation = false;
    bool hasRenderedNoteAudio = false;
    double maxEndBeat = 0.0;
};

// One entry per non-null clip, in order.
std::shared_ptr<ClipSnapshot> buildClipSnapshot (const juce::OwnedArray<TrackContent>& contents);
