/*
 * Stores new clip data such as notes, automation, singer settings, slice markers and pitch edits.
 * Most cases go through editAliasGroup, so that clips sharing a source keep showing the same
 * material. Sample hash, sample path and note selection belong to one clip and are written only
 * when they differ. Notes and automation can also change the clip length, unless that length is
 * manual.
 */
#include "Common/JsonReaders.h"
#include "store/Action.h"
#include "store/reducer/ClipDataCaseList.h"
#include "store/reducer/ContentHelpers.h"
#include "store/reducer/NoteExtent.h"
#include "store/reducer/ReducerCases.h"

#include <algorithm>
#include <cmath>

namespace VirodadStore
{
namespace
{
// A group write of one member: every clip of the alias group gets the value.
template <typename Value>
AppState writeToGroup (const AppState& state, juce::int64 contentId, Value ContentState::*member, const Value& value)
{
    // The member pointer chooses the field, so one helper serves each plain group write; a case
    // that also has to adjust other fields calls editAliasGroup itself.
    return editAliasGroup (state, contentId, [&] (ContentState& content) { content.*member = value; });
}

// The clip alone gets the text when it holds another one.
AppState writeTextToClip (const AppState& state, juce::int64 contentId, juce::String ContentState::*member,
                          const juce::String& text)
{
    const auto* clip = state.findContent (contentId);

    // Writing the same text again returns the state as it is and does not reach withContent.
    if (clip == nullptr || (*clip).*member == text)
        return state;

    auto edited = *clip;
    edited.*member = text;
    return withContent (state, contentId, std::move (edited));
}

// The latest "beatPosition" of any point of any lane, never below 0.
double latestAutomationPoint (const juce::var& lanes)
{
    double latest = 0.0;

    // Data of an unexpected shape is passed over: getArray gives null for anything but an array,
    // and points that are not objects are skipped. Empty or malformed lanes therefore yield 0.
    if (const auto* laneList = lanes.getArray())
        for (const auto& lane : *laneList)
            if (const auto* points = lane.getProperty ("points", {}).getArray())
                for (const auto& point : *points)
                    if (point.isObject())
                        latest = std::max (latest, Virodad::readJsonDouble (point, "beatPosition", 0.0));

    return latest;
}
} // namespace

AppState reduceSetContentSampleHash (const AppState& state, const SetContentSampleHashAction& action)
{
    return writeTextToClip (state, action.contentId, &ContentState::sampleHash, action.sampleHash);
}

AppState reduceSetContentSamplePathLocal (const AppState& state, const SetContentSamplePathLocalAction& action)
{
    return writeTextToClip (state, action.contentId, &ContentState::sampleFilePath, action.sampleFilePath);
}

AppState reduceSetContentNotes (const AppState& state, const SetContentNotesAction& action)
{
    // The fit ignores each clip's offset: a clip may shrink as well as grow.
    std::optional<double> fittedLength;

    // Rounds up to whole beats with a minimum of one: notes ending at 6.25 give 7, and notes
    // ending at 0.3 give 1. When there is no end beat, fittedLength stays empty and the clips keep
    // their lengths.
    if (const auto end = notesEndBeat (action.notesData))
        fittedLength = std::max (std::ceil (*end), 1.0);

    return editAliasGroup (state, action.contentId,
                           [&] (ContentState& content)
                           {
                               // The notes are stored before the early return, so clips with a
                               // manual length still receive them.
                               content.notesData = action.notesData;

                               if (content.lengthIsManual || !fittedLength.has_value())
                                   return;

                               content.lengthBeats = *fittedLength;
                               // A shrinking clip could leave its start offset beyond the new end;
                               // with a fitted length of 4, an offset of 5 is pulled back to 4.
                               content.contentStartOffset =
                                   clampToRange (content.contentStartOffset, 0.0, *fittedLength);
                           });
}

AppState reduceSetContentSelectedNotes (const AppState& state, const SetContentSelectedNotesAction& action)
{
    const auto* clip = state.findContent (action.contentId);

    // The selection is per clip, so aliases showing the same notes can have different ones
    // selected.
    if (clip == nullptr || clip->selectedNoteIndices == action.selectedNoteIndices)
        return state;

    auto edited = *clip;
    edited.selectedNoteIndices = action.selectedNoteIndices;
    return withContent (state, action.contentId, std::move (edited));
}

AppState reduceSetContentClipAutomation (const AppState& state, const SetContentClipAutomationAction& action)
{
    // Automatic lengths grow to hold the last point; they never shrink here.
    const auto latestPoint = latestAutomationPoint (action.clipAutomationData);

    return editAliasGroup (state, action.contentId,
                           [&] (ContentState& content)
                           {
                               content.clipAutomationData = action.clipAutomationData;

                               // A point exactly at the end does not trigger growth. Once growth
                               // is needed, the small addition puts the end strictly after the
                               // point: a point at 3.5 gives 4, while a point at 4.0 gives 5 and
                               // not 4.
                               if (!content.lengthIsManual && content.lengthBeats < latestPoint)
                                   content.lengthBeats = std::ceil (latestPoint + 0.001);
                           });
}

AppState reduceSetContentSingerLyrics (const AppState& state, const SetContentSingerLyricsAction& action)
{
    return writeToGroup (state, action.contentId, &ContentState::singerLyrics, action.singerLyrics);
}

AppState reduceSetContentSingerLyricGroups (const AppState& state, const SetContentSingerLyricGroupsAction& action)
{
    return writeToGroup (state, action.contentId, &ContentState::singerLyricGroups, action.singerLyricGroups);
}

AppState reduceSetContentSingerPhonemeOverrides (const AppState& state,
                                                 const SetContentSingerPhonemeOverridesAction& action)
{
    return writeToGroup (state, action.contentId, &ContentState::singerPhonemeOverrides, action.singerPhonemeOverrides);
}

AppState reduceSetContentSingerPhonemeTiming (const AppState& state, const SetContentSingerPhonemeTimingAction& action)
{
    return writeToGroup (state, action.contentId, &ContentState::singerPhonemeTiming, action.singerPhonemeTiming);
}

AppState reduceSetContentSingerSubbank (const AppState& state, const SetContentSingerSubbankAction& action)
{
    return writeToGroup (state, action.contentId, &ContentState::singerSubbank, action.singerSubbank);
}

AppState reduceSetContentSingerRenderedAudio (const AppState& state, const SetContentSingerRenderedAudioAction& action)
{
    // A signature without audio would claim a render that is not there.
    const auto signature = action.audioFilePath.isEmpty() ? juce::String() : action.signature;

    return editAliasGroup (state, action.contentId,
                           [&] (ContentState& content)
                           {
                               content.singerRenderedAudioPath = action.audioFilePath;
                               content.singerRenderedSignature = signature;
                           });
}

AppState reduceSetSliceMarkers (const AppState& state, const SetSliceMarkersAction& action)
{
    return writeToGroup (state, action.contentId, &ContentState::slicePointsData, action.slicePointsData);
}

AppState reduceSetPitchEdits (const AppState& state, const SetPitchEditsAction& action)
{
    return writeToGroup (state, action.contentId, &ContentState::pitchEditsData, action.pitchEditsData);
}
} // namespace VirodadStore
