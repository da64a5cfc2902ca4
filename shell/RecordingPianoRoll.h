#pragma once

#include "editors/PianoRollContainer.h"
#include "shell/LiveMidiRecording.h"

namespace Virodad
{
// When the roll shows a clip of the take being recorded: the clip's range
// looped, its notes with the held ones growing to the playhead. Message thread.
void showRecordingTake (PianoRollContainer& pianoRoll, const LiveMidiRecording& live);
} // namespace Virodad
