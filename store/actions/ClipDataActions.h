#pragma once

// What is inside a clip or a drum track: notes, singer data, sample edits,
// fades, pattern generators and the drum-step editor.
// Records are plain values: payload first, the undo head last. Scalars start
// at zero; whoever builds a record sets every field it means.

#include "store/ActionUndoInfo.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// 147
struct SetContentNotesAction
{
    juce::int64 contentId = 0;
    juce::var notesData;
    ActionUndoInfo undo;
};

// 148
struct SetContentSelectedNotesAction
{
    juce::int64 contentId = 0;
    std::vector<int> selectedNoteIndices;
    ActionUndoInfo undo;
};

// 149
struct SetContentClipAutomationAction
{
    juce::int64 contentId = 0;
    juce::var clipAutomationData;
    ActionUndoInfo undo;
};

// 150
struct SetContentSingerLyricsAction
{
    juce::int64 contentId = 0;
    juce::String singerLyrics;
    ActionUndoInfo undo;
};

// 151
struct SetContentSingerLyricGroupsAction
{
    juce::int64 contentId = 0;
    std::vector<SingerLyricGroup> singerLyricGroups;
    ActionUndoInfo undo;
};

// 152
struct SetContentSingerPhonemeOverridesAction
{
    juce::int64 contentId = 0;
    juce::String singerPhonemeOverrides;
    ActionUndoInfo undo;
};

// 153
struct SetContentSingerPhonemeTimingAction
{
    juce::int64 contentId = 0;
    juce::String singerPhonemeTiming;
    ActionUndoInfo undo;
};

// 154
struct SetContentSingerSubbankAction
{
    juce::int64 contentId = 0;
    juce::String singerSubbank;
    ActionUndoInfo undo;
};

// 155
struct SetContentSingerRenderedAudioAction
{
    juce::int64 contentId = 0;
    juce::String audioFilePath;
    juce::String signature;
    ActionUndoInfo undo;
};

// 156
struct SetSampleGainAction
{
    juce::int64 contentId = 0;
    float gain = 0.0f; // linear factor
    ActionUndoInfo undo;
};

// 157
struct SetContentFadesAction
{
    juce::int64 contentId = 0;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    float fadeInCurveY = 0.0f;
    float fadeOutCurveY = 0.0f;
    bool fadeInIsAuto = false;
    bool fadeOutIsAuto = false;
    bool fadeInUserSized = false;
    bool fadeOutUserSized = false;
    ActionUndoInfo undo;
};

// 158
struct ModifySampleBufferAction
{
    juce::int64 contentId = 0;
    juce::int64 snapshotId = 0; // names the edit; not stored in the state
    juce::String description;
    juce::var sampleEditOpsData;
    double sampleLengthSeconds = 0.0;
    ActionUndoInfo undo;
};

// 159
struct ReplaceSampleSourceAction
{
    juce::int64 contentId = 0;
    juce::String sampleFilePath;
    double sampleRate = 0.0;
    double sampleLengthSeconds = 0.0;
    bool sampleLoaded = false;
    juce::var sampleEditOpsData;
    bool reverse = false;
    bool removeDc = false;
    bool reversePolarity = false;
    bool normalize = false;
    ActionUndoInfo undo;
};

// 160
struct SetSamplePlaybackOptionsAction
{
    juce::int64 contentId = 0;
    bool reverse = false;
    bool removeDc = false;
    bool reversePolarity = false;
    bool normalize = false;
    ActionUndoInfo undo;
};

// 161
struct SetSliceMarkersAction
{
    juce::int64 contentId = 0;
    juce::var slicePointsData;
    ActionUndoInfo undo;
};

// 162
struct SetPitchEditsAction
{
    juce::int64 contentId = 0;
    juce::var pitchEditsData;
    ActionUndoInfo undo;
};

// 163
struct SetContentGeneratorConfigAction
{
    juce::int64 contentId = 0;
    int generatorType = 0; // 0 none, 1 drummer, 2 bassist
    int generatorMode = 0;
    juce::var generatorState;
    bool regenerateNow = false;
    ActionUndoInfo undo;
};

// 164
struct RegenerateGeneratedContentAction
{
    juce::int64 contentId = 0;
    ActionUndoInfo undo;
};

// 165
struct ConvertGeneratedContentToManualAction
{
    juce::int64 contentId = 0;
    ActionUndoInfo undo;
};

// 166
struct SetBeatsEditorSettingsAction
{
    int colorScheme = 0;
    int cellWidth = 0;
    int maxVoices = 0;
    ActionUndoInfo undo;
};

// 167
struct SetBeatsStepAction
{
    juce::int64 contentId = 0;
    int drumTrack = 0;
    int step = 0;
    bool active = false;
    float velocity = 0.0f;
    float pan = 0.0f;
    ActionUndoInfo undo;
};

// 168
struct SetBeatsPatternAction
{
    juce::int64 contentId = 0;
    juce::var gridData; // rows joined by "|"
    juce::var velocityData;
    juce::var panData;
    int numSteps = 0;
    ActionUndoInfo undo;
};

// 169
struct SetBeatsDrumParamAction
{
    int trackIndex = 0;
    int drumTrack = 0;
    juce::String param;
    float value = 0.0f;
    ActionUndoInfo undo;
};

// 170
struct LoadBeatsKitAction
{
    int trackIndex = 0;
    juce::String kitName;
    ActionUndoInfo undo;
};

// 171
struct SetBeatsNumStepsAction
{
    juce::int64 contentId = 0;
    int numSteps = 0;
    ActionUndoInfo undo;
};

// 172
struct SetBeatsEngineStateAction
{
    int trackIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};
} // namespace VirodadStore
