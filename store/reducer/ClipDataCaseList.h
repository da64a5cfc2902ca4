/*
 * Gives the cases one common shape: the current state and one typed action go in by const
 * reference, and the next state comes out by value. A case therefore reports its result only
 * through the returned state, and a caller that drops it loses the edit. Clip cases find their
 * clip through the contentId in the action.
 */
#pragma once

// The cases behind reduceClipData, one per kind, grouped by what they edit:
// the data a clip shows (ClipContentCases.cpp), its audio (SampleCases.cpp),
// its pattern generator (GeneratorCases.cpp), the drum-step grid
// (BeatsClipCases.cpp) and a drum track's engine state (DrumEngineCases.cpp).
// Each returns the state unchanged when the case cannot apply.

#include "store/ActionFwd.h"
#include "store/AppState.h"

namespace VirodadStore
{
// This and the local path below go to the named clip alone; its aliases keep their own values.
AppState reduceSetContentSampleHash (const AppState& state, const SetContentSampleHashAction& action);
AppState reduceSetContentSamplePathLocal (const AppState& state, const SetContentSamplePathLocalAction& action);
// Besides the notes, this may change the length and start offset of each alias whose length is
// automatic.
AppState reduceSetContentNotes (const AppState& state, const SetContentNotesAction& action);
// Affects the named clip only, unlike the notes themselves.
AppState reduceSetContentSelectedNotes (const AppState& state, const SetContentSelectedNotesAction& action);
// May lengthen clips with an automatic length, but does not move their start offsets.
AppState reduceSetContentClipAutomation (const AppState& state, const SetContentClipAutomationAction& action);
AppState reduceSetContentSingerLyrics (const AppState& state, const SetContentSingerLyricsAction& action);
AppState reduceSetContentSingerLyricGroups (const AppState& state, const SetContentSingerLyricGroupsAction& action);
AppState reduceSetContentSingerPhonemeOverrides (const AppState& state,
                                                 const SetContentSingerPhonemeOverridesAction& action);
AppState reduceSetContentSingerPhonemeTiming (const AppState& state, const SetContentSingerPhonemeTimingAction& action);
AppState reduceSetContentSingerSubbank (const AppState& state, const SetContentSingerSubbankAction& action);
// The signature is stored only together with a non-empty audio path.
AppState reduceSetContentSingerRenderedAudio (const AppState& state, const SetContentSingerRenderedAudioAction& action);
AppState reduceSetSliceMarkers (const AppState& state, const SetSliceMarkersAction& action);
AppState reduceSetPitchEdits (const AppState& state, const SetPitchEditsAction& action);

AppState reduceSetSampleGain (const AppState& state, const SetSampleGainAction& action);
AppState reduceSetContentFades (const AppState& state, const SetContentFadesAction& action);
AppState reduceModifySampleBuffer (const AppState& state, const ModifySampleBufferAction& action);
AppState reduceReplaceSampleSource (const AppState& state, const ReplaceSampleSourceAction& action);
AppState reduceSetSamplePlaybackOptions (const AppState& state, const SetSamplePlaybackOptionsAction& action);

AppState reduceSetContentGeneratorConfig (const AppState& state, const SetContentGeneratorConfigAction& action);
AppState reduceRegenerateGeneratedContent (const AppState& state, const RegenerateGeneratedContentAction& action);
AppState reduceConvertGeneratedContentToManual (const AppState& state,
                                                const ConvertGeneratedContentToManualAction& action);

// Edits project-wide settings and needs no clip; the voice limit is kept within 1 to 8.
AppState reduceSetBeatsEditorSettings (const AppState& state, const SetBeatsEditorSettingsAction& action);
// Changes one cell of the grid, velocity and pan texts together; pan is limited to -1 to 1.
AppState reduceSetBeatsStep (const AppState& state, const SetBeatsStepAction& action);
// Replaces all three texts and the step count in one go, taking the texts as given. A manual clip
// length is respected as long as the pattern fits into it.
AppState reduceSetBeatsPattern (const AppState& state, const SetBeatsPatternAction& action);
// Sets the length from the step count even where the length is manual, which is where it differs
// from reduceSetBeatsPattern.
AppState reduceSetBeatsNumSteps (const AppState& state, const SetBeatsNumStepsAction& action);

AppState reduceSetBeatsDrumParam (const AppState& state, const SetBeatsDrumParamAction& action);
AppState reduceLoadBeatsKit (const AppState& state, const LoadBeatsKitAction& action);
AppState reduceSetBeatsEngineState (const AppState& state, const SetBeatsEngineStateAction& action);
} // namespace VirodadStore
