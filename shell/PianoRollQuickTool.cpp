/*
 * Gives back a lent pencil at most once, since the flag is cleared before the tool changes.
 */
#include "shell/PianoRollQuickTool.h"

#include "editors/PianoRollComponent.h"

namespace Virodad
{
void returnLentPianoRollTool (PianoRollComponent& roll, bool& lent, int previousTool)
{
    if (!lent)
        return;
    lent = false;
    if (roll.getTool() == PianoRollComponent::pencilTool)
        roll.setTool (previousTool);
}
} // namespace Virodad
