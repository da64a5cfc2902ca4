/*
 * Routes clip actions to their handlers. Actions that create, remove, place, size, rename, copy,
 * split or merge clips are matched here, one std::get_if test after another; whatever is left goes
 * to reduceClipData, which returns the state unchanged if it has no match either.
 */
#include "store/Action.h"
#include "store/reducer/ClipDataCases.h"
#include "store/reducer/ClipPlacementCases.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/SplitMergeCases.h"

namespace VirodadStore
{
// Each type tested must be exactly one alternative of the Action variant, or std::get_if does not
// compile. The reverse is not checked: an alternative without a test in either function compiles
// and has no effect here.
AppState reduceClips (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<CreateContentAction> (&action))
        return reduceCreateContent (state, *a);
    if (const auto* a = std::get_if<DeleteContentAction> (&action))
        return reduceDeleteContent (state, *a);
    if (const auto* a = std::get_if<UpsertContentAction> (&action))
        return reduceUpsertContent (state, *a);
    // Cutting runs the same handler after copying the selection, so a change to it affects both
    // actions.
    if (const auto* a = std::get_if<DeleteSelectedContentsAction> (&action))
        return reduceDeleteSelectedContents (state, *a);
    if (const auto* a = std::get_if<MergeSelectedClipsAction> (&action))
        return reduceMergeSelectedClips (state, *a);
    if (const auto* a = std::get_if<SplitSelectedClipsAction> (&action))
        return reduceSplitSelectedClips (state, *a);
    if (const auto* a = std::get_if<MoveContentAction> (&action))
        return reduceMoveContent (state, *a);
    if (const auto* a = std::get_if<MoveContentToTrackAction> (&action))
        return reduceMoveContentToTrack (state, *a);
    if (const auto* a = std::get_if<ResizeContentAction> (&action))
        return reduceResizeContent (state, *a);
    if (const auto* a = std::get_if<SetContentLoopAction> (&action))
        return reduceSetContentLoop (state, *a);
    if (const auto* a = std::get_if<ResetContentLengthToAutoAction> (&action))
        return reduceResetContentLengthToAuto (state, *a);
    if (const auto* a = std::get_if<ConvertAliasContentsAction> (&action))
        return reduceConvertAliasContents (state, *a);
    if (const auto* a = std::get_if<RenameContentAction> (&action))
        return reduceRenameContent (state, *a);
    if (const auto* a = std::get_if<DuplicateContentAction> (&action))
        return reduceDuplicateContent (state, *a);
    if (const auto* a = std::get_if<DuplicateContentToTrackAction> (&action))
        return reduceDuplicateContentToTrack (state, *a);
    // Any further test belongs above the final call, as that call returns whatever the action is.
    if (const auto* a = std::get_if<SplitContentAction> (&action))
        return reduceSplitContent (state, *a);

    // The sample references (132, 133) and everything inside a clip (147-172).
    return reduceClipData (state, action);
}
} // namespace VirodadStore
