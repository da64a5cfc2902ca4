/*
 * Builds the messages shown after a project import or export that lost something. The dawproject
 * import sorts its warnings into classes by their wording and lists the classes that occur; the
 * other two texts only need a count.
 */
#include "shell/ops/ProjectInterchangeTexts.h"

#include <array>

namespace Virodad
{
namespace
{
juce::String counted (int n, const juce::String& noun) { return juce::String (n) + " " + noun + (n == 1 ? "" : "s"); }
} // namespace

juce::String dawProjectImportNotes (const juce::StringArray& warnings)
{
    // Classes in the order they are listed: device, automation lane, media file, other item.
    std::array<int, 4> counts{};
    for (const auto& w : warnings)
    {
        const auto text = w.toLowerCase();
        // The first match wins, so the order matters: a media warning that also names an
        // instrument or mentions automation counts once, as a media file. Lower-casing makes the
        // match independent of case, so the patterns must stay lower case and follow the wording
        // of the warnings.
        if (text.contains ("could not extract media"))
            ++counts[2];
        else if (text.contains ("instrument '") || text.contains ("effect '") || text.contains ("device '"))
            ++counts[0];
        else if (text.contains ("automation"))
            ++counts[1];
        else
            ++counts[3];
    }
    // Same order as the counts above, since the loop pairs them by index.
    static const char* const nouns[] = {"device", "automation lane", "media file", "other item"};
    juce::StringArray parts;
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] > 0)
            parts.add (counted (counts[i], nouns[i]));
    return counted (warnings.size(), "item") + " could not be fully imported (" + parts.joinIntoString (", ")
           + ").\nNotes, audio, matched plugins and automation were imported; anything unmatched loads at a default.";
}

juce::String reaperImportNotes (int warningCount)
{
    return juce::String (warningCount)
           + " item(s) were not fully imported. Notes, audio, tempo, markers and volume/pan automation were imported; "
             "FX chains load at defaults.";
}

juce::String dawProjectExportNotes (int warningCount)
{
    return juce::String (warningCount)
           + " item(s) were not fully exported. Internal instruments/effects and plugin state have no dawproject "
             "equivalent.";
}
} // namespace Virodad
