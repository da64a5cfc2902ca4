/*
 * Declares the functions that reduceSessionAndView dispatches to, giving the dispatcher and the
 * case files one set of signatures. Each takes the current state by const reference with its own
 * action struct and returns a state by value. The forward declarations are enough here because
 * actions are only named by reference; code that reads an action's fields needs store/Action.h. A
 * case added here also needs a branch in the dispatcher, or its action ends in the unchanged
 * state.
 */
#pragma once

// The cases behind reduceSessionAndView, one per kind: selections
// (SelectionCases.cpp), transport and editor view (TransportAndViewCases.cpp),
// the clipboard (ClipboardCases.cpp) and the project as a whole
// (ProjectCases.cpp).

#include "store/ActionFwd.h"
#include "store/AppState.h"

namespace VirodadStore
{
// Also points the track selection at the first selected clip's track, if that clip exists.
AppState reduceSelectContent (const AppState& state, const SelectContentAction& action);
AppState reduceSelectContents (const AppState& state, const SelectContentsAction& action);
AppState reduceSelectAllContents (const AppState& state, const SelectAllContentsAction& action);
AppState reduceDeselectAll (const AppState& state, const DeselectAllAction& action);
// An invalid index changes nothing, except that a leftover track selection is cleared once there
// are no tracks.
AppState reduceSelectTrack (const AppState& state, const SelectTrackAction& action);
AppState reduceSelectTracks (const AppState& state, const SelectTracksAction& action);

AppState reducePlay (const AppState& state, const PlayAction& action);
AppState reduceStop (const AppState& state, const StopAction& action);
AppState reducePause (const AppState& state, const PauseAction& action);
AppState reduceSetPlayheadPosition (const AppState& state, const SetPlayheadPositionAction& action);
AppState reduceStartRecording (const AppState& state, const StartRecordingAction& action);
AppState reduceStopRecording (const AppState& state, const StopRecordingAction& action);
AppState reduceSetPreviewMode (const AppState& state, const SetPreviewModeAction& action);
AppState reduceSetEditorMode (const AppState& state, const SetEditorModeAction& action);
AppState reduceSetZoom (const AppState& state, const SetZoomAction& action);
AppState reduceSetScrollPosition (const AppState& state, const SetScrollPositionAction& action);
AppState reduceSetGridSnap (const AppState& state, const SetGridSnapAction& action);

AppState reduceCopySelection (const AppState& state, const CopySelectionAction& action);
AppState reduceCutSelection (const AppState& state, const CutSelectionAction& action);
AppState reducePaste (const AppState& state, const PasteAction& action);

AppState reduceNewProject (const AppState& state, const NewProjectAction& action);
AppState reduceSetProjectMetadata (const AppState& state, const SetProjectMetadataAction& action);
AppState reduceSetProjectPath (const AppState& state, const SetProjectPathAction& action);
AppState reducePluginRescanComplete (const AppState& state, const PluginRescanCompleteAction& action);
} // namespace VirodadStore
