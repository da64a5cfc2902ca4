/*
 * Recognises a line of pip output by its opening words and turns it into a short status, or into
 * an empty string when no case fits.
 */
#include "ml/stems/PipProgressLines.h"

namespace Virodad
{
namespace
{
juce::String firstAfter (const juce::String& line, const juce::String& word)
{
    return line.fromFirstOccurrenceOf (word, false, false);
}
} // namespace

juce::String describePipProgressLine (const juce::String& line)
{
    if (line.startsWith ("Downloading ") || line.startsWith ("  Downloading "))
    {
        // "Downloading a/torch-2.4.0-py3.whl (9 MB)" loses everything up to the last "/", takes
        // "torch" before the first "-" and "(9 MB)" from the last "(", giving "Downloading torch
        // (9 MB)...".
        auto rest = firstAfter (line, "Downloading ").trim();
        if (rest.containsChar ('/'))
            rest = rest.fromLastOccurrenceOf ("/", false, false);
        const auto name = rest.upToFirstOccurrenceOf ("-", false, false).trim();
        const auto size = rest.containsChar ('(') ? rest.fromLastOccurrenceOf ("(", true, false).trim() : juce::String();
        if (name.isEmpty())
            return "Downloading files...";
        return "Downloading " + name + (size.isNotEmpty() ? " " + size : juce::String()) + "...";
    }
    if (line.startsWith ("Collecting ") || line.startsWith ("  Collecting "))
    {
        // The name ends at the first space, so a version limit stays: "Collecting numpy<2 (from
        // x)" gives "Resolving numpy<2...".
        const auto name = firstAfter (line, "Collecting ").upToFirstOccurrenceOf (" ", false, false).trim();
        return name.isNotEmpty() ? "Resolving " + name + "..." : juce::String();
    }
    if (line.startsWith ("Installing collected packages"))
        return "Installing packages...";
    if (line.startsWith ("Building wheel") || line.startsWith ("  Building wheel"))
        return "Building packages...";
    return {};
}
} // namespace Virodad
