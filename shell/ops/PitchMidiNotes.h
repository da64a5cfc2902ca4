#pragma once

#include "editors/sample/SampleEditorContainer.h"

namespace Virodad
{
// The notes clip that replays a sample clip's sung notes: each note's
// seconds in the clip's audio become beats from the clip's start (less the
// audio's start offset), cut to what the clip plays; notes wholly outside
// it are left out. The clip-notes JSON array.
juce::var pitchNotesToClipNotes (const std::vector<SampleEditorContainer::PitchMidiNoteSpec>& notes,
                                 double secondsPerBeat, double offsetBeats, double lengthBeats);
} // namespace Virodad
