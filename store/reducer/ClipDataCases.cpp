/*
 * Finds which clip data action the variant holds and hands it, with the current state, to the
 * function that handles it. No editing happens here: each test asks std::get_if for one
 * alternative and the first match returns that function's result. An action that matches no test
 * yields an unchanged copy of the state. reduceClips ends by calling this function, so that same
 * result is what an action unknown to both of them gets.
 */
#include "store/reducer/ClipDataCases.h"

#include "store/Action.h"
#include "store/reducer/ClipDataCaseList.h"

namespace VirodadStore
{
// A variant holds one alternative at a time, so at most one test can match and the order of the
// tests does not affect the result. A new clip data action needs a test of its own here; without
// one it compiles but leaves the state as it was.
AppState reduceClipData (const AppState& state, const Action& action)
{
    // The pointer is null on a mismatch; otherwise it points into action, so the payload reaches
    // the handler by reference and without a copy. It must not be kept past this call.
    if (const auto* a = std::get_if<SetContentSampleHashAction> (&action))
        return reduceSetContentSampleHash (state, *a);
    if (const auto* a = std::get_if<SetContentSamplePathLocalAction> (&action))
        return reduceSetContentSamplePathLocal (state, *a);
    if (const auto* a = std::get_if<SetContentNotesAction> (&action))
        return reduceSetContentNotes (state, *a);
    if (const auto* a = std::get_if<SetContentSelectedNotesAction> (&action))
        return reduceSetContentSelectedNotes (state, *a);
    if (const auto* a = std::get_if<SetContentClipAutomationAction> (&action))
        return reduceSetContentClipAutomation (state, *a);
    if (const auto* a = std::get_if<SetContentSingerLyricsAction> (&action))
        return reduceSetContentSingerLyrics (state, *a);
    if (const auto* a = std::get_if<SetContentSingerLyricGroupsAction> (&action))
        return reduceSetContentSingerLyricGroups (state, *a);
    if (const auto* a = std::get_if<SetContentSingerPhonemeOverridesAction> (&action))
        return reduceSetContentSingerPhonemeOverrides (state, *a);
    if (const auto* a = std::get_if<SetContentSingerPhonemeTimingAction> (&action))
        return reduceSetContentSingerPhonemeTiming (state, *a);
    if (const auto* a = std::get_if<SetContentSingerSubbankAction> (&action))
        return reduceSetContentSingerSubbank (state, *a);
    if (const auto* a = std::get_if<SetContentSingerRenderedAudioAction> (&action))
        return reduceSetContentSingerRenderedAudio (state, *a);
    if (const auto* a = std::get_if<SetSampleGainAction> (&action))
        return reduceSetSampleGain (state, *a);
    if (const auto* a = std::get_if<SetContentFadesAction> (&action))
        return reduceSetContentFades (state, *a);
    if (const auto* a = std::get_if<ModifySampleBufferAction> (&action))
        return reduceModifySampleBuffer (state, *a);
    if (const auto* a = std::get_if<ReplaceSampleSourceAction> (&action))
        return reduceReplaceSampleSource (state, *a);
    if (const auto* a = std::get_if<SetSamplePlaybackOptionsAction> (&action))
        return reduceSetSamplePlaybackOptions (state, *a);
    if (const auto* a = std::get_if<SetSliceMarkersAction> (&action))
        return reduceSetSliceMarkers (state, *a);
    if (const auto* a = std::get_if<SetPitchEditsAction> (&action))
        return reduceSetPitchEdits (state, *a);
    if (const auto* a = std::get_if<SetContentGeneratorConfigAction> (&action))
        return reduceSetContentGeneratorConfig (state, *a);
    if (const auto* a = std::get_if<RegenerateGeneratedContentAction> (&action))
        return reduceRegenerateGeneratedContent (state, *a);
    if (const auto* a = std::get_if<ConvertGeneratedContentToManualAction> (&action))
        return reduceConvertGeneratedContentToManual (state, *a);
    if (const auto* a = std::get_if<SetBeatsEditorSettingsAction> (&action))
        return reduceSetBeatsEditorSettings (state, *a);
    if (const auto* a = std::get_if<SetBeatsStepAction> (&action))
        return reduceSetBeatsStep (state, *a);
    if (const auto* a = std::get_if<SetBeatsPatternAction> (&action))
        return reduceSetBeatsPattern (state, *a);
    if (const auto* a = std::get_if<SetBeatsDrumParamAction> (&action))
        return reduceSetBeatsDrumParam (state, *a);
    if (const auto* a = std::get_if<LoadBeatsKitAction> (&action))
        return reduceLoadBeatsKit (state, *a);
    if (const auto* a = std::get_if<SetBeatsNumStepsAction> (&action))
        return reduceSetBeatsNumSteps (state, *a);
    if (const auto* a = std::get_if<SetBeatsEngineStateAction> (&action))
        return reduceSetBeatsEngineState (state, *a);
    // Reached when no test matched. The copy carries the old isDirty value too, so an action meant
    // for another reducer does not mark the state as changed.
    return state;
}
} // namespace VirodadStore
