/*
 * Turns the loosely typed parameters of a command into one track index or one clip id. An explicit
 * id wins, then a position, then the current selection. The two strict resolvers refuse an id of
 * the wrong type instead of passing on to the next source, so a malformed request cannot land on
 * the selected item by accident. Failures go through two small helpers that fill in the caller's
 * failure and return the value meaning "none".
 */
#include "remote/ControlTargets.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"

#include <algorithm>
#include <limits>

namespace Virodad
{
namespace
{
// Returns the "no track" index, so a caller can record the failure and leave in one expression.
int fail (ControlFailure& failure, const char* code, const char* message)
{
    failure = {code, message};
    return -1;
}

// The same for clips, where the id 0 stands for "none".
juce::int64 failClip (ControlFailure& failure, const char* code, const char* message)
{
    failure = {code, message};
    return 0;
}

bool isSelected (const VirodadStore::AppState& state, juce::int64 id)
{
    const auto& selected = state.editorView.selectedContentIds;
    return std::find (selected.begin(), selected.end(), id) != selected.end();
}
} // namespace

int getSelectedTrackIndex (const VirodadStore::AppState& state, bool masterFocused, int lastFocusedTrackIndex)
{
    const auto count = static_cast<int> (state.tracks.size());
    if (masterFocused || count == 0)
        return -1;
    if (! state.editorView.selectedTrackIndices.empty())
        return state.editorView.selectedTrackIndices.front();
    // The remembered index can outlive its track, so it counts only while it is inside the present
    // list; otherwise the first track is taken.
    if (lastFocusedTrackIndex >= 0 && lastFocusedTrackIndex < count)
        return lastFocusedTrackIndex;
    return 0;
}

int resolveControlTrackIndex (const VirodadStore::AppState& state, const juce::var& params, int selectedTrackIndex)
{
    const auto trackId = readControlParamVar (params, "trackId");
    // A numeric id settles the matter even when it is unknown: the result is then -1, and
    // trackIndex is not consulted.
    if (isNumericValue (trackId))
        return state.findTrackIndex (jsonNumberToInt64 (trackId));
    const auto trackIndex = readControlParamVar (params, "trackIndex");
    // A negative or non-numeric index falls through to the selected track. The cap comes before
    // the narrowing to int: 4294967296 becomes the largest int, which a range check refuses, where
    // a plain cast could wrap it to 0 and hit the first track.
    if (isNumericValue (trackIndex) && static_cast<double> (trackIndex) >= 0.0)
        return static_cast<int> (std::min<juce::int64> (jsonNumberToInt64 (trackIndex), std::numeric_limits<int>::max()));
    return selectedTrackIndex;
}

int resolveTrackTarget (const VirodadStore::AppState& state, const juce::var& params, bool byId,
                        int selectedTrackIndex, ControlFailure& failure)
{
    const auto trackId = readControlParamVar (params, "trackId");
    if (isNumericValue (trackId))
    {
        const auto index = state.findTrackIndex (jsonNumberToInt64 (trackId));
        // Unlike resolveControlTrackIndex, an unknown id is reported here as a failure with its
        // own message.
        return index >= 0 ? index : fail (failure, "INVALID_TRACK", "trackId was not found");
    }
    if (byId)
        return fail (failure, "INVALID_PARAM", "trackId is required");
    // Without this a text id would be ignored by the resolver below and the command would act on
    // another track.
    if (! trackId.isVoid())
        return fail (failure, "INVALID_PARAM", "trackId must be numeric");

    // trackId is known to be absent here, so this yields trackIndex or the selection. The range
    // check then covers both, including the -1 that means no track is selected.
    const auto index = resolveControlTrackIndex (state, params, selectedTrackIndex);
    if (index < 0 || index >= static_cast<int> (state.tracks.size()))
        return fail (failure, "INVALID_TRACK", "trackIndex is out of range");
    return index;
}

// Tries contentId first, then the selection when no trackIndex is given, then a track's clips, by
// atBeat if present and by contentIndex otherwise.
juce::int64 resolveClipTarget (const VirodadStore::AppState& state, const juce::var& params, ControlFailure& failure)
{
    const auto contentId = readControlParamVar (params, "contentId");
    if (isNumericValue (contentId))
    {
        const auto id = jsonNumberToInt64 (contentId);
        return state.findContent (id) != nullptr ? id
                                                 : failClip (failure, "INVALID_CONTENT", "contentId was not found");
    }
    if (! contentId.isVoid())
        return failClip (failure, "INVALID_PARAM", "contentId must be numeric");

    const auto trackIndex = readControlParamVar (params, "trackIndex");
    if (trackIndex.isVoid())
    {
        // Only the first selected clip is considered, and it is looked up again because the
        // selection may name a clip that the state does not hold.
        const auto& selected = state.editorView.selectedContentIds;
        if (! selected.empty() && state.findContent (selected.front()) != nullptr)
            return selected.front();
        return failClip (failure, "INVALID_CONTENT", "contentId is required");
    }
    if (! isNumericValue (trackIndex))
        return failClip (failure, "INVALID_PARAM", "trackIndex must be numeric");
    const auto index = jsonNumberToInt64 (trackIndex);
    // Compared in 64 bits, so the cast to int below sees only values that fit.
    if (index < 0 || index >= static_cast<juce::int64> (state.tracks.size()))
        return failClip (failure, "INVALID_TRACK", "trackIndex is out of range");

    const auto clips = state.trackContents (static_cast<int> (index));
    const auto atBeat = readControlParamVar (params, "atBeat");
    if (isNumericValue (atBeat))
    {
        const auto beat = static_cast<double> (atBeat);
        const VirodadStore::ContentState* best = nullptr;
        auto bestSelected = false;
        for (const auto* clip : clips)
        {
            // The end is exclusive: a clip at beat 4 with length 4 covers beat 4 but not beat 8,
            // so of two adjoining clips only the later one matches at the seam.
            if (! (clip->startBeat <= beat && beat < clip->startBeat + clip->lengthBeats))
                continue;
            const auto selected = isSelected (state, clip->id);
            // Among overlapping clips a selected one beats an unselected one, and the higher id
            // decides between equals. With 5 selected, 9 unselected and 7 selected, 5 is taken
            // first, 9 is passed over and 7 wins.
            if (best == nullptr || (selected && ! bestSelected) || (selected == bestSelected && clip->id > best->id))
            {
                best = clip;
                bestSelected = selected;
            }
        }
        return best != nullptr ? best->id
                               : failClip (failure, "INVALID_CONTENT", "no clip covers that beat on the track");
    }
    // Ignoring a malformed beat would quietly pick a clip by position instead.
    if (! atBeat.isVoid())
        return failClip (failure, "INVALID_PARAM", "atBeat must be numeric");

    // A missing contentIndex means position 0, the first clip of the track; a track without clips
    // then fails the range check below.
    const auto contentIndex = readControlParamVar (params, "contentIndex");
    juce::int64 position = 0;
    if (isNumericValue (contentIndex))
        position = jsonNumberToInt64 (contentIndex);
    else if (! contentIndex.isVoid())
        return failClip (failure, "INVALID_PARAM", "contentIndex must be numeric");
    if (position < 0 || position >= static_cast<juce::int64> (clips.size()))
        return failClip (failure, "INVALID_CONTENT", "no clip at that trackIndex/contentIndex");
    return clips[static_cast<size_t> (position)]->id;
}
} // namespace Virodad
