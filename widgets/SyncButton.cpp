/*
 * Puts the sync wording on a button, translated with the language mappings in use at the time of
 * the call.
 */
#include "widgets/SyncButton.h"

namespace Virodad
{
void configureSyncButton (juce::Button& button)
{
    button.setButtonText (TRANS ("Sync"));
    if (button.getTooltip().isEmpty())
        button.setTooltip (TRANS ("Lock the rate to the project tempo instead of setting it in hertz."));
}
} // namespace Virodad
