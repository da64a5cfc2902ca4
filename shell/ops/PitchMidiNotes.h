#pragma once

#include "Common/MusicalTime.h"
#include "editors/sample/SampleEditorContainer.h"

namespace Virodad
{
// The notes clip that replays a sample clip's sung notes, placed on the
// tempo map: a point t seconds into the audio plays at the clip start's time
// plus t less the audio's start offset (in seconds at the clip start's tempo).
// Notes ending before that offset are left out; every note lasts at least a
// 1/32 beat. The clip starts at its first note and lasts at least 0.25 beat.
struct VoiceNotesClip
{
    juce::var notes; // the clip-notes JSON array, empty when no note is left
    double startBeat = 0.0;
    double lengthBeats = 0.0;
};
VoiceNotesClip voiceNotesClip (const std::vector<SampleEditorContainer::PitchMidiNoteSpec>& notes, const TempoMap& tempo,
                               double clipStartBeat, double offsetBeats);
} // namespace Virodad
