/*
 * Builds the user-facing texts for the outcome of a stem separation.
 */
#include "shell/ops/StemImport.h"

namespace Virodad
{
juce::String stemsImportedStatus (int count)
{
    // Only a count of 1 takes the singular; 0 gives "Extracted 0 stems."
    return "Extracted " + juce::String (count) + " stem" + (count == 1 ? "" : "s") + ".";
}

juce::String stemFailureMessage (const juce::String& error, const juce::String& details)
{
    auto message = error.isNotEmpty() ? error : juce::String ("Stem extraction failed.");
    if (details.isNotEmpty())
        message << "\n\n" << details;
    return message;
}
} // namespace Virodad
