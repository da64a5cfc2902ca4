#pragma once

// Creating, removing and placing clips.
// Records are plain values: payload first, the undo head last. Scalars start
// at zero; whoever builds a record sets every field it means.

#include "store/ActionUndoInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// 129
struct CreateContentAction
{
    int trackIndex = 0;
    int type = 0;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    juce::String name;
    juce::String sampleFilePath;
    double sampleRate = 0.0;
    double sampleLengthSeconds = 0.0;
    bool sampleLoaded = false;
    juce::int64 contentId = 0;     // 0 lets the reducer take the next id
    juce::int64 targetTrackId = 0; // chooses the track instead of trackIndex when non-zero
    ActionUndoInfo undo;
};

// 130
struct DeleteContentAction
{
    juce::int64 contentId = 0;
    ActionUndoInfo undo;
};

// 131
struct UpsertContentAction
{
    juce::int64 contentId = 0;
    juce::var contentData; // a whole clip in its project-file form
    ActionUndoInfo undo;
};

// 132
struct SetContentSampleHashAction
{
    juce::int64 contentId = 0;
    juce::String sampleHash;
    ActionUndoInfo undo;
};

// 133
struct SetContentSamplePathLocalAction
{
    juce::int64 contentId = 0;
    juce::String sampleFilePath;
    ActionUndoInfo undo;
};

// 134
struct DeleteSelectedContentsAction
{
    ActionUndoInfo undo;
};

// 135
struct MergeSelectedClipsAction
{
    int targetTrackIndex = 0;
    ActionUndoInfo undo;
};

// 136
struct SplitSelectedClipsAction
{
    double splitAtBeat = 0.0;
    ActionUndoInfo undo;
};

// 137
struct MoveContentAction
{
    juce::int64 contentId = 0;
    double newStartBeat = 0.0;
    ActionUndoInfo undo;
};

// 138
struct MoveContentToTrackAction
{
    juce::int64 contentId = 0;
    int newTrackIndex = 0;
    double newStartBeat = 0.0;
    ActionUndoInfo undo;
};

// 139
struct ResizeContentAction
{
    juce::int64 contentId = 0;
    double newStartBeat = 0.0;
    double newLengthBeats = 0.0;
    double newContentStartOffset = 0.0;
    double newLoopLengthBeats = 0.0; // negative keeps the loop length
    ActionUndoInfo undo;
};

// 140
struct SetContentLoopAction
{
    juce::int64 contentId = 0;
    double loopLengthBeats = 0.0;
    bool allowLooping = false;
    ActionUndoInfo undo;
};

// 141
struct ResetContentLengthToAutoAction
{
    juce::int64 contentId = 0;
    ActionUndoInfo undo;
};

// 142
struct ConvertAliasContentsAction
{
    std::vector<juce::int64> contentIds;
    ActionUndoInfo undo;
};

// 143
struct RenameContentAction
{
    juce::int64 contentId = 0;
    juce::String newName;
    ActionUndoInfo undo;
};

// 144
struct DuplicateContentAction
{
    juce::int64 contentId = 0;
    double offsetBeats = 0.0;
    bool asAlias = false;
    juce::int64 newContentId = 0;
    ActionUndoInfo undo;
};

// 145
struct DuplicateContentToTrackAction
{
    juce::int64 contentId = 0;
    int destTrackIndex = 0;
    double destStartBeat = 0.0;
    bool asAlias = false;
    ActionUndoInfo undo;
};

// 146
struct SplitContentAction
{
    juce::int64 contentId = 0;
    double splitAtBeat = 0.0;
    ActionUndoInfo undo;
};
} // namespace VirodadStore
