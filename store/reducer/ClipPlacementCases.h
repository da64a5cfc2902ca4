/*
 * Offers one function per action, each taking the current state by const reference and returning
 * the next one, so the caller has to keep the result. reduceClips chooses among them, and the cut
 * case calls reduceDeleteSelectedContents directly.
 */
#pragma once

// Cases that create, remove, place, size, rename and copy clips.

#include "store/AppState.h"
#include "store/actions/ClipActions.h"

namespace VirodadStore
{
AppState reduceCreateContent (const AppState& state, const CreateContentAction& action);
AppState reduceDeleteContent (const AppState& state, const DeleteContentAction& action);
AppState reduceUpsertContent (const AppState& state, const UpsertContentAction& action);
AppState reduceDeleteSelectedContents (const AppState& state, const DeleteSelectedContentsAction& action);
AppState reduceMoveContent (const AppState& state, const MoveContentAction& action);
AppState reduceMoveContentToTrack (const AppState& state, const MoveContentToTrackAction& action);
// May change start, length, content offset and loop together.
AppState reduceResizeContent (const AppState& state, const ResizeContentAction& action);
AppState reduceSetContentLoop (const AppState& state, const SetContentLoopAction& action);
// Lets go of the manual length that reduceResizeContent sets.
AppState reduceResetContentLengthToAuto (const AppState& state, const ResetContentLengthToAutoAction& action);
// Changes note clips only and skips other ids.
AppState reduceConvertAliasContents (const AppState& state, const ConvertAliasContentsAction& action);
AppState reduceRenameContent (const AppState& state, const RenameContentAction& action);
AppState reduceDuplicateContent (const AppState& state, const DuplicateContentAction& action);
// Moves the selection to the copy, which reduceDuplicateContent does not.
AppState reduceDuplicateContentToTrack (const AppState& state, const DuplicateContentToTrackAction& action);
} // namespace VirodadStore
