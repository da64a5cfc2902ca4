/*
 * Routes a session or view action to the case for its concrete type and returns that case's result
 * unchanged. The tests run one after another, and since a variant holds one alternative at a time,
 * at most one of them succeeds and their order does not affect the result. The dispatcher itself
 * neither edits the state nor checks the action's values; that is left to the cases.
 */
#include "store/Action.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/SessionAndViewCaseList.h"

namespace VirodadStore
{
// A SelectTracksAction, for example, fails the first five tests and is handled by the sixth.
AppState reduceSessionAndView (const AppState& state, const Action& action)
{
    // std::get_if gives null unless the variant holds exactly this type. Otherwise the pointer
    // refers into the caller's action, so the case reads it without a copy.
    if (const auto* a = std::get_if<SelectContentAction> (&action))
        return reduceSelectContent (state, *a);
    if (const auto* a = std::get_if<SelectContentsAction> (&action))
        return reduceSelectContents (state, *a);
    if (const auto* a = std::get_if<SelectAllContentsAction> (&action))
        return reduceSelectAllContents (state, *a);
    if (const auto* a = std::get_if<DeselectAllAction> (&action))
        return reduceDeselectAll (state, *a);
    if (const auto* a = std::get_if<SelectTrackAction> (&action))
        return reduceSelectTrack (state, *a);
    if (const auto* a = std::get_if<SelectTracksAction> (&action))
        return reduceSelectTracks (state, *a);
    if (const auto* a = std::get_if<PlayAction> (&action))
        return reducePlay (state, *a);
    if (const auto* a = std::get_if<StopAction> (&action))
        return reduceStop (state, *a);
    if (const auto* a = std::get_if<PauseAction> (&action))
        return reducePause (state, *a);
    if (const auto* a = std::get_if<SetPlayheadPositionAction> (&action))
        return reduceSetPlayheadPosition (state, *a);
    if (const auto* a = std::get_if<StartRecordingAction> (&action))
        return reduceStartRecording (state, *a);
    if (const auto* a = std::get_if<StopRecordingAction> (&action))
        return reduceStopRecording (state, *a);
    if (const auto* a = std::get_if<SetPreviewModeAction> (&action))
        return reduceSetPreviewMode (state, *a);
    if (const auto* a = std::get_if<SetEditorModeAction> (&action))
        return reduceSetEditorMode (state, *a);
    if (const auto* a = std::get_if<SetZoomAction> (&action))
        return reduceSetZoom (state, *a);
    if (const auto* a = std::get_if<SetScrollPositionAction> (&action))
        return reduceSetScrollPosition (state, *a);
    if (const auto* a = std::get_if<SetGridSnapAction> (&action))
        return reduceSetGridSnap (state, *a);
    if (const auto* a = std::get_if<CopySelectionAction> (&action))
        return reduceCopySelection (state, *a);
    if (const auto* a = std::get_if<CutSelectionAction> (&action))
        return reduceCutSelection (state, *a);
    if (const auto* a = std::get_if<PasteAction> (&action))
        return reducePaste (state, *a);
    if (const auto* a = std::get_if<NewProjectAction> (&action))
        return reduceNewProject (state, *a);
    if (const auto* a = std::get_if<SetProjectMetadataAction> (&action))
        return reduceSetProjectMetadata (state, *a);
    if (const auto* a = std::get_if<SetProjectPathAction> (&action))
        return reduceSetProjectPath (state, *a);
    // Looking up by type compiles only while the type occurs exactly once in Action. Removing an
    // alternative thus breaks the build here, but a new one compiles without a branch and silently
    // reaches the return below.
    if (const auto* a = std::get_if<PluginRescanCompleteAction> (&action))
        return reducePluginRescanComplete (state, *a);

    // Opening, saving, undo and redo happen outside the reducer.
    return state;
}
} // namespace VirodadStore
