#include "store/Action.h"
#include "store/EntityIds.h"
#include "store/Reducer.h"
#include "store/TimelineLimits.h"
#include "store/reducer/ClipPlacementCases.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/SessionAndViewCaseList.h"
#include "store/reducer/TransportAndViewSteps.h"

#include <algorithm>
#include <unordered_set>

namespace VirodadStore
{
namespace
{
bool fitsTrack (ContentState::Type clip, TrackState::Type track)
{
    switch (clip)
    {
    case ContentState::Type::Notes:
        return track == TrackState::Type::Instrument;
    case ContentState::Type::Sample:
        return track == TrackState::Type::Audio;
    case ContentState::Type::Beats:
        return track == TrackState::Type::Drums;
    case ContentState::Type::Automation:
        break;
    }

    return false;
}

// The track a clipboard record lands on: kept at its distance from the topmost
// record when the action names a track, else its own; g, then track 0, when
// that lies outside the list. The list is not empty.
int targetTrackFor (const AppState& state, const ContentState& record, int g, int topmostTrack)
{
    const bool namedTrack = isValidTrackIndex (state, g);
    const auto target = namedTrack ? (juce::int64)record.trackIndex + g - topmostTrack : (juce::int64)record.trackIndex;

    if (target >= 0 && target < (juce::int64)state.tracks.size())
        return (int)target;

    return namedTrack ? g : 0;
}

// The source an alias paste joins: the copied record's source, or when that is
// gone, the group the copied clip itself still belongs to; a source of its own
// when neither exists.
juce::int64 aliasSourceFor (const AppState& state, const ContentState& record, juce::int64 newId)
{
    auto candidate = record.resolvedSourceId();

    if (state.findContent (candidate) == nullptr)
        if (const auto* copied = state.findContent (record.id))
            candidate = copied->resolvedSourceId();

    return state.findContent (candidate) != nullptr ? candidate : newId;
}

// "Name #k" with the smallest k that no clip on the track carries yet.
juce::String numberedName (const AppState& state, int trackIndex, const juce::String& name)
{
    auto base = name;
    const auto marker = name.lastIndexOf (" #");

    if (marker >= 0)
    {
        const auto number = name.substring (marker + 2);

        if (number.isNotEmpty() && number.containsOnly ("0123456789"))
            base = name.substring (0, marker);
    }

    std::unordered_set<juce::String> taken;

    for (const auto* content : state.trackContents (trackIndex))
        taken.insert (content->name);

    for (juce::int64 k = 1;; ++k)
    {
        auto candidate = base + " #" + juce::String (k);

        if (taken.count (candidate) == 0)
            return candidate;
    }
}
} // namespace

AppState reduceCopySelection (const AppState& state, const CopySelectionAction&)
{
    std::vector<ContentState> copies;

    for (const auto id : state.editorView.selectedContentIds)
        if (const auto* content = state.findContent (id))
            copies.push_back (*content);

    return editEditorView (state, [&] (EditorViewState& view) { view.clipboardContents = std::move (copies); });
}

AppState reduceCutSelection (const AppState& state, const CutSelectionAction&)
{
    return reduceDeleteSelectedContents (reduceCopySelection (state, {}), {});
}

AppState reducePaste (const AppState& state, const PasteAction& action)
{
    const auto& clipboard = state.editorView.clipboardContents;

    // Without tracks there is nowhere to paste to.
    if (clipboard.empty() || state.tracks.empty())
        return state;

    auto topmostTrack = clipboard.front().trackIndex;
    auto earliestBeat = clipboard.front().startBeat;

    for (const auto& record : clipboard)
    {
        topmostTrack = std::min (topmostTrack, record.trackIndex);
        earliestBeat = std::min (earliestBeat, record.startBeat);
    }

    const auto atBeat = std::max (action.atBeat, 0.0);
    auto next = state;
    std::vector<juce::int64> pasted;

    for (const auto& record : clipboard)
    {
        // Every record uses up an id, also one that is skipped.
        const auto takenId = takeCounterId (next.nextContentId);
        if (!takenId)
            return state; // no clip id left for every record
        const auto newId = *takenId;
        const auto target = targetTrackFor (next, record, action.trackIndex, topmostTrack);

        if (!fitsTrack (record.type, next.tracks[(std::size_t)target].type))
            continue;

        auto clip = record;
        clip.id = newId;
        clip.sourceContentId = action.asAlias ? aliasSourceFor (next, record, newId) : newId;
        clip.trackIndex = target;
        clip.startBeat = limitClipStart (record.startBeat - earliestBeat + atBeat, clip.lengthBeats);
        clip.selected = false;

        if (!action.asAlias)
            clip.name = numberedName (next, target, record.name);

        next.contents.insert_or_assign (newId, std::move (clip));
        next.tracks[(std::size_t)target].contentIds.push_back (newId);
        pasted.push_back (newId);
    }

    auto result = withSelectedContents (next, pasted);
    result.isDirty = true;
    return result;
}
} // namespace VirodadStore
