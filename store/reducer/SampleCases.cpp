/*
 * Handles the edits to a sample clip's gain, fades, audio source and playback options. Gain and
 * fades go through editClip and change only the addressed clip, while buffer, source and option
 * changes go through editAliasGroup because they describe the shared audio. A changed audio length
 * is turned into beats at the project tempo, and the clip's window is then fitted to it. The cases
 * read from the const state and return a state by value, so a rejected action hands back the state
 * it was given.
 */
#include "store/Action.h"
#include "store/reducer/ClipDataCaseList.h"
#include "store/reducer/ContentHelpers.h"
#include "store/reducer/ReducerCases.h"

#include <algorithm>
#include <cmath>

namespace VirodadStore
{
namespace
{
// Floor for clip lengths derived from audio, so that a clip whose audio is used up still has a
// length above zero.
constexpr double shortestSampleBeats = 1e-6;

// Single-clip write: the clip alone is edited and stored, marking the state dirty.
template <typename Edit> AppState editClip (const AppState& state, juce::int64 contentId, Edit edit)
{
    const auto* clip = state.findContent (contentId);

    // An unknown id returns before any write, so the state is not marked dirty for an edit that
    // touched nothing.
    if (clip == nullptr)
        return state;

    auto edited = *clip;
    edit (edited);
    return withContent (state, contentId, std::move (edited));
}

double nonNegativeAtMost (double value, double limit)
{
    return value < 0.0 ? 0.0 : std::min (limit, value);
}

// The sample is now lengthInBeats long: fit the clip's window and its fades to it.
void fitToEditedSample (ContentState& clip, double lengthInBeats)
{
    // With 8 beats of audio left, a manual clip at offset 6 and length 4 keeps its offset and
    // shrinks to 2. At offset 10 it is moved to 8, nothing remains, and its length becomes the
    // floor.
    if (clip.lengthIsManual)
    {
        // A manual length only shrinks to the audio that is left.
        clip.contentStartOffset = nonNegativeAtMost (clip.contentStartOffset, lengthInBeats);
        const auto remaining = std::max (lengthInBeats - clip.contentStartOffset, shortestSampleBeats);
        clip.lengthBeats = std::max (std::min (remaining, clip.lengthBeats), shortestSampleBeats);
    }
    else
    {
        // An automatic length follows the audio in both directions. It is set before the offset,
        // which is limited by the new length.
        clip.lengthBeats = std::max (lengthInBeats, shortestSampleBeats);
        clip.contentStartOffset = nonNegativeAtMost (clip.contentStartOffset, clip.lengthBeats);
    }

    // Fade-in takes its share first and fade-out gets what is left: in a 2 beat clip, fades of 1.5
    // and 1 become 1.5 and 0.5.
    clip.fadeInBeats = nonNegativeAtMost (clip.fadeInBeats, clip.lengthBeats);
    clip.fadeOutBeats = nonNegativeAtMost (clip.fadeOutBeats, std::max (clip.lengthBeats - clip.fadeInBeats, 0.0));

    // A fade that was cut down to nothing loses its flags too, the same rule reduceSetContentFades
    // keeps.
    if (clip.fadeInBeats <= 0.0)
        clip.fadeInIsAuto = clip.fadeInUserSized = false;

    if (clip.fadeOutBeats <= 0.0)
        clip.fadeOutIsAuto = clip.fadeOutUserSized = false;
}
} // namespace

AppState reduceSetSampleGain (const AppState& state, const SetSampleGainAction& action)
{
    // -30 dB to +30 dB.
    static const auto lowest = (float)std::pow (10.0, -1.5);
    // The bounds are linear factors, about 0.0316 and 31.6, computed once. A gain of 0 is
    // therefore stored as 0.0316 and does not silence the clip.
    static const auto highest = (float)std::pow (10.0, 1.5);

    return editClip (state, action.contentId,
                     [&] (ContentState& clip) { clip.sampleGain = clampToRange (action.gain, lowest, highest); });
}

AppState reduceSetContentFades (const AppState& state, const SetContentFadesAction& action)
{
    return editClip (state, action.contentId,
                     [&] (ContentState& clip)
                     {
                         // The lengths are stored first because the flags below test the stored
                         // values, not the ones in the action.
                         clip.fadeInBeats = std::max (action.fadeInBeats, 0.0);
                         clip.fadeOutBeats = std::max (action.fadeOutBeats, 0.0);
                         clip.fadeInCurveY = clampToRange (action.fadeInCurveY, 0.0f, 1.0f);
                         clip.fadeOutCurveY = clampToRange (action.fadeOutCurveY, 0.0f, 1.0f);
                         // An automatic fade needs a length; a user size belongs to an automatic fade.
                         clip.fadeInIsAuto = action.fadeInIsAuto && clip.fadeInBeats > 0.0;
                         clip.fadeOutIsAuto = action.fadeOutIsAuto && clip.fadeOutBeats > 0.0;
                         // Reads the automatic flag just reduced above, so a zero-length fade ends
                         // up with both flags off whatever the action says.
                         clip.fadeInUserSized = action.fadeInUserSized && clip.fadeInIsAuto;
                         clip.fadeOutUserSized = action.fadeOutUserSized && clip.fadeOutIsAuto;
                     });
}

AppState reduceModifySampleBuffer (const AppState& state, const ModifySampleBufferAction& action)
{
    if (action.sampleLengthSeconds <= 0.0)
        return state;

    const auto bpm = state.project.bpm;

    return editAliasGroup (state, action.contentId,
                           [&] (ContentState& clip)
                           {
                               clip.sampleLengthSeconds = action.sampleLengthSeconds;
                               clip.sampleEditOpsData = action.sampleEditOpsData;

                               // 3 seconds at 120 bpm give 3 * 120 / 60 = 6 beats. Without a
                               // positive tempo there is no such conversion, so the window stays
                               // while the new length and edit data are still stored.
                               if (bpm > 0.0)
                                   fitToEditedSample (clip, action.sampleLengthSeconds * bpm / 60.0);
                           });
}

AppState reduceReplaceSampleSource (const AppState& state, const ReplaceSampleSourceAction& action)
{
    if (action.sampleRate <= 0.0 || action.sampleLengthSeconds <= 0.0)
        return state;

    const auto bpm = state.project.bpm;

    return editAliasGroup (state, action.contentId,
                           [&] (ContentState& clip)
                           {
                               clip.sampleFilePath = action.sampleFilePath;
                               clip.sampleRate = action.sampleRate;
                               clip.sampleLengthSeconds = action.sampleLengthSeconds;
                               clip.sampleLoaded = action.sampleLoaded;
                               clip.sampleEditOpsData = action.sampleEditOpsData;
                               clip.sampleReverse = action.reverse;
                               clip.sampleRemoveDc = action.removeDc;
                               clip.sampleReversePolarity = action.reversePolarity;
                               clip.sampleNormalize = action.normalize;

                               // Unlike a buffer edit, a new source leaves a manually sized clip's
                               // length and offset alone; only an automatic length is taken from
                               // the new audio.
                               if (bpm > 0.0 && !clip.lengthIsManual)
                               {
                                   clip.lengthBeats =
                                       std::max (action.sampleLengthSeconds * bpm / 60.0, shortestSampleBeats);
                                   clip.contentStartOffset =
                                       clampToRange (clip.contentStartOffset, 0.0, clip.lengthBeats);
                               }
                           });
}

AppState reduceSetSamplePlaybackOptions (const AppState& state, const SetSamplePlaybackOptionsAction& action)
{
    return editAliasGroup (state, action.contentId,
                           [&] (ContentState& clip)
                           {
                               // Normalising sets the level itself; a gain left over would stack on it.
                               if (action.normalize && !clip.sampleNormalize)
                                   clip.sampleGain = 1.0f;

                               // These writes must follow the gain check, which compares the
                               // request with the old sampleNormalize. The gain is reset only when
                               // normalising is switched on, so a gain chosen afterwards survives
                               // later option changes.
                               clip.sampleReverse = action.reverse;
                               clip.sampleRemoveDc = action.removeDc;
                               clip.sampleReversePolarity = action.reversePolarity;
                               clip.sampleNormalize = action.normalize;
                           });
}
} // namespace VirodadStore
