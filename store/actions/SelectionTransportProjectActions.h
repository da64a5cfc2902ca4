#pragma once

// Selection, transport, editor view, clipboard and the project as a whole,
// plus the undo and redo requests.
// Records are plain values: payload first, the undo head last. Scalars start
// at zero; whoever builds a record sets every field it means.

#include "store/ActionUndoInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// 173
struct SelectContentAction
{
    juce::int64 contentId = 0;
    bool addToSelection = false;
    ActionUndoInfo undo;
};

// 174
struct SelectContentsAction
{
    std::vector<juce::int64> contentIds;
    ActionUndoInfo undo;
};

// 175
struct SelectAllContentsAction
{
    ActionUndoInfo undo;
};

// 176
struct DeselectAllAction
{
    ActionUndoInfo undo;
};

// 177
struct SelectTrackAction
{
    int trackIndex = 0;
    bool addToSelection = false;
    ActionUndoInfo undo;
};

// 178
struct SelectTracksAction
{
    int primaryTrackIndex = 0;
    std::vector<int> selectedTrackIndices;
    ActionUndoInfo undo;
};

// 179
struct PlayAction
{
    ActionUndoInfo undo;
};

// 180
struct StopAction
{
    double positionBeats = 0.0; // -1 = the automatic return position
    ActionUndoInfo undo;
};

// 181
struct PauseAction
{
    ActionUndoInfo undo;
};

// 182
struct SetPlayheadPositionAction
{
    double positionBeats = 0.0;
    ActionUndoInfo undo;
};

// 183
struct StartRecordingAction
{
    ActionUndoInfo undo;
};

// 184
struct StopRecordingAction
{
    ActionUndoInfo undo;
};

// 185
struct SetPreviewModeAction
{
    int mode = 0;
    juce::int64 contentId = 0;
    ActionUndoInfo undo;
};

// 186
struct SetEditorModeAction
{
    int mode = 0;
    juce::int64 contentId = 0;
    ActionUndoInfo undo;
};

// 187
struct SetZoomAction
{
    double beatsPerPixel = 0.0;
    ActionUndoInfo undo;
};

// 188
struct SetScrollPositionAction
{
    double positionBeats = 0.0;
    ActionUndoInfo undo;
};

// 189
struct SetGridSnapAction
{
    double snapBeats = 0.0; // -1 is a setting of its own, stored as is
    ActionUndoInfo undo;
};

// 190
struct CopySelectionAction
{
    ActionUndoInfo undo;
};

// 191
struct CutSelectionAction
{
    ActionUndoInfo undo;
};

// 192
struct PasteAction
{
    double atBeat = 0.0;
    int trackIndex = 0;
    bool asAlias = false;
    ActionUndoInfo undo;
};

// 193
struct NewProjectAction
{
    int numTracks = 0;
    ActionUndoInfo undo;
};

// 194
struct LoadProjectAction
{
    juce::String filePath;
    ActionUndoInfo undo;
};

// 195
struct SaveProjectAction
{
    juce::String filePath;
    ActionUndoInfo undo;
};

// 196
struct SetProjectMetadataAction
{
    juce::String projectTitle;
    juce::String comment;
    juce::String author;
    juce::String genre;
    ActionUndoInfo undo;
};

// 197
struct SetProjectPathAction
{
    juce::String filePath;
    ActionUndoInfo undo;
};

// 198
struct PluginRescanCompleteAction
{
    ActionUndoInfo undo;
};

// 199
struct UndoAction
{
    ActionUndoInfo undo;
};

// 200
struct RedoAction
{
    ActionUndoInfo undo;
};
} // namespace VirodadStore
