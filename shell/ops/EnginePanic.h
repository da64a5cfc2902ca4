#pragma once

// Silences everything the engine sounds: every instrument gets all-notes-off
// and all-sound-off and is reset, every plug-in and effect is reset (tails
// cleared), and the next block starts from a position jump. Message thread.

#include "engine/HostAudioProcessor.h"

namespace Virodad
{
void silenceEverything (HostAudioProcessor& engine);
} // namespace Virodad
