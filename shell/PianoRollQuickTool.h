#pragma once

namespace Virodad
{
class PianoRollComponent;

// Ends the tool lent while a key is held: the roll gets back the tool from
// before, unless the user picked another one meanwhile. Message thread.
void returnLentPianoRollTool (PianoRollComponent& roll, bool& lent, int previousTool);
} // namespace Virodad
