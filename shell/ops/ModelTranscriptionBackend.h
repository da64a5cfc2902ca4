#pragma once

// The shell's transcription back end over the embedded note and drum models
// (ml/transcription): the shell's requests and results translated to the
// conversions' own. The functions run on the job's worker thread.

#include "shell/ops/ClipTranscription.h"

namespace Virodad
{
TranscriptionBackend modelTranscriptionBackend();
} // namespace Virodad
