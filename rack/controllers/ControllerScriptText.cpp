// Reading what controller drivers leave as text: a driver script's header
// and the digest of a driver's log. Text only, so the readers of outside
// bytes can be tried on their own.

#include "rack/controllers/ControllerRuntimeManager.h"

#include "Common/OutsideText.h"

#include <algorithm>
#include <vector>

namespace Virodad
{
DriverScriptHeader parseDriverScriptHeader (const juce::String& scriptText)
{
    DriverScriptHeader header;
    juce::StringArray lines;
    lines.addLines (wellFormedText (scriptText).substring (0, 16384));
    for (int i = 0; i < juce::jmin (30, lines.size()); ++i)
    {
        auto line = lines[i].trim();
        if (i == 0 && line.startsWithChar ((juce::juce_wchar) 0xfeff))
            line = line.substring (1).trim();
        if (line.isEmpty())
            continue;
        if (!line.startsWithChar ('#'))
            break;
        const auto body = line.substring (1).trimStart();
        const auto key = body.upToFirstOccurrenceOf ("=", false, false).trim();
        if (!body.containsChar ('='))
            continue;
        const auto value = body.fromFirstOccurrenceOf ("=", false, false).trim();
        if (key.equalsIgnoreCase ("name"))
            header.name = value;
        else if (key.equalsIgnoreCase ("supportedHardwareIds"))
            header.supportedHardwareIds = value;
        // An empty value leaves its key open for a later line.
        if (header.name.isNotEmpty() && header.supportedHardwareIds.isNotEmpty())
            break;
    }
    return header;
}

DriverScriptHeader readDriverScriptHeader (const juce::File& script)
{
    // The header is at the top: 16 KiB is far more than 30 lines need.
    juce::FileInputStream in (script);
    if (!in.openedOk())
        return {};
    juce::MemoryBlock head;
    in.readIntoMemoryBlock (head, 16384);
    return parseDriverScriptHeader (wellFormedText (head.getData(), head.getSize()));
}

juce::String ControllerRuntimeManager::extractCompatLogLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (wellFormedText (text));
    while (!lines.isEmpty() && lines[lines.size() - 1].trim().isEmpty())
        lines.remove (lines.size() - 1);

    std::vector<bool> chosen ((size_t) lines.size(), false);
    int marked = 0;
    for (int i = lines.size() - 1; i >= 0 && marked < 25; --i)
        if (lines[i].startsWith ("[FL-Compat]"))
        {
            chosen[(size_t) i] = true;
            ++marked;
        }
    for (int i = std::max (0, lines.size() - 10); i < lines.size(); ++i)
        chosen[(size_t) i] = true;

    juce::StringArray taken;
    for (int i = 0; i < lines.size(); ++i)
        if (chosen[(size_t) i])
            if (const auto line = lines[i].trimEnd(); line.isNotEmpty())
                taken.add (line);

    juce::StringArray folded;
    for (int i = 0; i < taken.size();)
    {
        int k = 1;
        while (i + k < taken.size() && taken[i + k] == taken[i])
            ++k;
        folded.add (k == 1 ? taken[i] : taken[i] + " (x" + juce::String (k) + ")");
        i += k;
    }
    return folded.joinIntoString (" | ");
}
} // namespace Virodad
