#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace Virodad::Arrangement
{
// The notes of a notes clip as its lane draws them.
struct LaneMiniNotes
{
    struct Note
    {
        float startBeat = 0.0f, lengthBeats = 0.0f;
        int pitch = 60;
    };
    std::vector<Note> notes;
    int lowestPitch = 0, highestPitch = 0; // meaningless without notes
};

// A drum-step clip's pattern: 24 rows of 64 steps, a velocity 0..1 per cell.
struct LaneDrumSteps
{
    static constexpr int rows = 24, steps = 64;
    std::array<std::array<bool, steps>, rows> on{};
    std::array<std::array<float, steps>, rows> velocity{};
    int stepCount = 16;
};

// One clip as a lane reads it: a value; the shared parts are read only.
struct LaneClip
{
    juce::int64 id = 0;
    juce::int64 sourceId = 0; // the content's source for an alias, else id (or 0)
    int kind = 0;             // 0 notes, 1 audio, 3 drum steps
    double startBeat = 0.0, lengthBeats = 4.0, offsetBeats = 0.0;
    double loopBeats = 0.0;
    bool loopDisabled = false;
    juce::String name;
    bool recording = false, canFitToContent = false;
    int aliasCount = 1;
    bool selected = false;
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 44100.0, sourceSeconds = 0.0;
    float gain = 1.0f;
    bool normalized = false, sampleReady = false;
    double fadeInBeats = 0.0, fadeOutBeats = 0.0;
    float fadeInCurve = 0.5f, fadeOutCurve = 0.5f;
    std::shared_ptr<const LaneMiniNotes> miniNotes;
    juce::uint64 notesHash = 0;
    int noteCount = 0;
    std::shared_ptr<const LaneDrumSteps> drumSteps;
    double stretchRatio = 1.0;
    bool stretchFromLeft = false;

    static constexpr int notesKind = 0, audioKind = 1, drumStepsKind = 3;
};
} // namespace Virodad::Arrangement
