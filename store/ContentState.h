#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// How a singer clip's lyrics are spread over its notes.
struct SingerLyricGroup
{
    int noteStartIndex = 0; // 0 or more
    int noteCount = 1;      // 1 or more
    juce::String displayLyric;
};

// One clip.
struct ContentState
{
    enum class Type
    {
        Notes = 0,
        Sample = 1,
        Automation = 2,
        Beats = 3
    };

    juce::int64 id = 0;              // the key in AppState::contents
    juce::int64 sourceContentId = 0; // the clip whose data this alias shows; 0 or id for an ordinary clip
    int trackIndex = 0;
    Type type = Type::Notes;
    juce::String name;
    double startBeat = 0.0;
    double lengthBeats = 4.0;
    bool lengthIsManual = false;
    double contentStartOffset = 0.0;
    double loopLengthBeats = 0.0;
    bool loopDisabled = false;
    juce::var notesData;
    juce::var clipAutomationData;
    juce::String sampleFilePath;
    juce::String sampleHash;
    double sampleRate = 44100.0;
    double sampleLengthSeconds = 0.0;
    float sampleGain = 1.0f;
    bool sampleLoaded = false;
    juce::var sampleEditOpsData;
    juce::var slicePointsData;
    juce::var pitchEditsData;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    float fadeInCurveY = 0.5f;
    float fadeOutCurveY = 0.5f;
    bool fadeInIsAuto = false;
    bool fadeOutIsAuto = false;
    bool fadeInUserSized = false;
    bool fadeOutUserSized = false;
    bool sampleReverse = false;
    bool sampleRemoveDc = false;
    bool sampleReversePolarity = false;
    bool sampleNormalize = false;
    juce::String beatsGridData;
    juce::String beatsVelocityData;
    juce::String beatsPanData;
    int beatsNumSteps = 32;
    int generatorType = 0; // 0 none, 1 drummer, 2 bassist
    int generatorMode = 0;
    juce::var generatorState;
    juce::String singerLyrics;
    std::vector<SingerLyricGroup> singerLyricGroups;
    juce::String singerPhonemeOverrides;
    juce::String singerPhonemeTiming;
    juce::String singerSubbank;
    juce::String singerRenderedAudioPath;
    juce::String singerRenderedSignature;
    bool selected = false;
    std::vector<int> selectedNoteIndices; // runtime

    // The clip whose data this one shows: sourceContentId, or its own id when that is 0.
    juce::int64 resolvedSourceId() const noexcept { return sourceContentId != 0 ? sourceContentId : id; }
};

bool operator== (const SingerLyricGroup& a, const SingerLyricGroup& b);
bool operator== (const ContentState& a, const ContentState& b);
} // namespace VirodadStore
