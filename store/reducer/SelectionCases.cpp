/*
 * Computes which clips and tracks are selected after a click, a list selection, a select-all or a
 * deselect. Clip selections are built as id lists and handed to withSelectedContents, while track
 * selections are written through editEditorView. Track indices are checked against the track list
 * before they are stored, and clip ids are passed on as they come.
 */
#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/SessionAndViewCaseList.h"
#include "store/reducer/TransportAndViewSteps.h"

#include <algorithm>

namespace VirodadStore
{
namespace
{
// A second click on a selected entry deselects it.
template <typename Id> void toggle (std::vector<Id>& selection, Id id)
{
    // Erasing keeps the order of the remaining entries, which matters because reduceSelectContent
    // treats the front entry specially.
    const auto found = std::find (selection.begin(), selection.end(), id);

    if (found != selection.end())
        selection.erase (found);
    else
        selection.push_back (id);
}
} // namespace

AppState reduceSelectContent (const AppState& state, const SelectContentAction& action)
{
    std::vector<juce::int64> selection;

    // A plain click replaces the selection, and a plain click with id 0 leaves it empty. In adding
    // mode the id is toggled as given.
    if (action.addToSelection)
    {
        selection = state.editorView.selectedContentIds;
        toggle (selection, action.contentId);
    }
    else if (action.contentId != 0)
    {
        selection.push_back (action.contentId);
    }

    auto next = withSelectedContents (state, selection);

    // The track follows the first selected clip, not the clicked one: adding 9 to a selection of 5
    // keeps the track of clip 5, and toggling 5 off afterwards moves to the track of clip 9.
    if (!selection.empty())
        if (const auto* first = next.findContent (selection.front()))
            next.editorView.selectedTrackIndices = {first->trackIndex};

    return next;
}

AppState reduceSelectContents (const AppState& state, const SelectContentsAction& action)
{
    return withSelectedContents (state, action.contentIds);
}

AppState reduceSelectAllContents (const AppState& state, const SelectAllContentsAction&)
{
    std::vector<juce::int64> all;
    all.reserve (state.contents.size());

    for (const auto& entry : state.contents)
        all.push_back (entry.first);

    // Ascending ids make the selection order independent of how the container iterates.
    std::sort (all.begin(), all.end());
    return withSelectedContents (state, all);
}

AppState reduceDeselectAll (const AppState& state, const DeselectAllAction&)
{
    return withSelectedContents (state, {});
}

AppState reduceSelectTrack (const AppState& state, const SelectTrackAction& action)
{
    if (!isValidTrackIndex (state, action.trackIndex))
    {
        // Without tracks no selected track can be right.
        if (state.tracks.empty() && !state.editorView.selectedTrackIndices.empty())
            return editEditorView (state, [] (EditorViewState& view) { view.selectedTrackIndices.clear(); });

        return state;
    }

    return editEditorView (state,
                           [&] (EditorViewState& view)
                           {
                               if (action.addToSelection)
                                   toggle (view.selectedTrackIndices, action.trackIndex);
                               else
                                   view.selectedTrackIndices = {action.trackIndex};
                           });
}

AppState reduceSelectTracks (const AppState& state, const SelectTracksAction& action)
{
    // An invalid primary index rejects the whole action, whereas invalid entries in the list are
    // merely skipped.
    if (!isValidTrackIndex (state, action.primaryTrackIndex))
        return state;

    std::vector<int> selection;

    for (const auto index : action.selectedTrackIndices)
        if (isValidTrackIndex (state, index))
            selection.push_back (index);

    // The primary track leads the selection.
    if (std::find (selection.begin(), selection.end(), action.primaryTrackIndex) == selection.end())
        selection.insert (selection.begin(), action.primaryTrackIndex);

    // A primary track already in the list keeps its place: primary 2 with 5 gives 2, 5, but with
    // 5, 2 the order stays 5, 2.
    return editEditorView (state, [&] (EditorViewState& view) { view.selectedTrackIndices = std::move (selection); });
}
} // namespace VirodadStore
