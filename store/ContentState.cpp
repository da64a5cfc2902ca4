/*
 * Decides whether two clips count as equal, which AppState relies on when it compares contents
 * maps whose storage is not shared. Counts, flags and text must match exactly, fractional values
 * go through nearlyEqual, and juce::var data goes through varDeepEquals.
 */
#include "store/ContentState.h"

#include "Common/VarDeepEquals.h"
#include "store/StateCompare.h"

namespace VirodadStore
{
using Virodad::varDeepEquals;

// Groups are compared in list order by the vector comparison below, so the same groups in another
// order make the clips differ.
bool operator== (const SingerLyricGroup& a, const SingerLyricGroup& b)
{
    return a.noteStartIndex == b.noteStartIndex && a.noteCount == b.noteCount && a.displayLyric == b.displayLyric;
}

// Every field of ContentState takes part, and a new one must be added here by hand; otherwise a
// change to that field alone would go unnoticed by AppState::differsFrom. Comparing resolved
// source ids makes id 7 with sourceContentId 0 equal to id 7 with sourceContentId 7, since both
// resolve to 7, whereas a source of 5 differs. The var fields avoid plain ==, because juce::var
// compares held objects by pointer and would report separately built objects as different whatever
// they contain. Selection counts as well, including the order of selectedNoteIndices.
bool operator== (const ContentState& a, const ContentState& b)
{
    // An alias of itself and an ordinary clip are the same clip.
    return a.id == b.id && a.resolvedSourceId() == b.resolvedSourceId() && a.trackIndex == b.trackIndex &&
           a.type == b.type && a.name == b.name && nearlyEqual (a.startBeat, b.startBeat) &&
           nearlyEqual (a.lengthBeats, b.lengthBeats) && a.lengthIsManual == b.lengthIsManual &&
           nearlyEqual (a.contentStartOffset, b.contentStartOffset) &&
           nearlyEqual (a.loopLengthBeats, b.loopLengthBeats) && a.loopDisabled == b.loopDisabled &&
           varDeepEquals (a.notesData, b.notesData) && varDeepEquals (a.clipAutomationData, b.clipAutomationData) &&
           a.sampleFilePath == b.sampleFilePath && a.sampleHash == b.sampleHash &&
           nearlyEqual (a.sampleRate, b.sampleRate) && nearlyEqual (a.sampleLengthSeconds, b.sampleLengthSeconds) &&
           nearlyEqual (a.sampleGain, b.sampleGain) && a.sampleLoaded == b.sampleLoaded &&
           varDeepEquals (a.sampleEditOpsData, b.sampleEditOpsData) &&
           varDeepEquals (a.slicePointsData, b.slicePointsData) && varDeepEquals (a.pitchEditsData, b.pitchEditsData) &&
           nearlyEqual (a.fadeInBeats, b.fadeInBeats) && nearlyEqual (a.fadeOutBeats, b.fadeOutBeats) &&
           nearlyEqual (a.fadeInCurveY, b.fadeInCurveY) && nearlyEqual (a.fadeOutCurveY, b.fadeOutCurveY) &&
           a.fadeInIsAuto == b.fadeInIsAuto && a.fadeOutIsAuto == b.fadeOutIsAuto &&
           a.fadeInUserSized == b.fadeInUserSized && a.fadeOutUserSized == b.fadeOutUserSized &&
           a.sampleReverse == b.sampleReverse && a.sampleRemoveDc == b.sampleRemoveDc &&
           a.sampleReversePolarity == b.sampleReversePolarity && a.sampleNormalize == b.sampleNormalize &&
           a.beatsGridData == b.beatsGridData && a.beatsVelocityData == b.beatsVelocityData &&
           a.beatsPanData == b.beatsPanData && a.beatsNumSteps == b.beatsNumSteps &&
           a.generatorType == b.generatorType && a.generatorMode == b.generatorMode &&
           varDeepEquals (a.generatorState, b.generatorState) && a.singerLyrics == b.singerLyrics &&
           a.singerLyricGroups == b.singerLyricGroups && a.singerPhonemeOverrides == b.singerPhonemeOverrides &&
           a.singerPhonemeTiming == b.singerPhonemeTiming && a.singerSubbank == b.singerSubbank &&
           a.singerRenderedAudioPath == b.singerRenderedAudioPath &&
           a.singerRenderedSignature == b.singerRenderedSignature && a.selected == b.selected &&
           a.selectedNoteIndices == b.selectedNoteIndices;
}
} // namespace VirodadStore
