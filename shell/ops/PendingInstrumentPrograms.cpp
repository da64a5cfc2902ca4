/*
 * Holds program choices until the track's plug-in can take them. Calls to apply move an entry
 * along: it waits for a plug-in with programs, then for the wanted name, and is erased once the
 * name is found or the wait is over. The wait starts when the index is selected, not when the
 * choice is queued, so a slow load uses up none of it.
 */
#include "shell/ops/PendingInstrumentPrograms.h"

#include "shell/ops/PluginProgramStep.h"

namespace Virodad
{
// A name without letters or digits, such as "---", comes out empty and is treated by apply as no
// name.
juce::String normalisedProgramName (const juce::String& name)
{
    juce::String out;
    for (auto c : name)
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            out += juce::CharacterFunctions::toLowerCase (c);
    return out;
}

void PendingInstrumentPrograms::queue (int trackIndex, int programIndex, const juce::String& programName)
{
    // Overwrites the whole entry, so a newer choice also starts with indexSelected false and a
    // fresh wait.
    entries[trackIndex] = {programIndex, programName};
}

std::vector<int> PendingInstrumentPrograms::apply (
    const std::function<juce::AudioPluginInstance* (int trackIndex)>& instrumentOf, juce::uint32 nowMs)
{
    std::vector<int> done;
    for (auto it = entries.begin(); it != entries.end();)
    {
        auto* plugin = instrumentOf ? instrumentOf (it->first) : nullptr;
        const int count = plugin != nullptr ? plugin->getNumPrograms() : 0;
        if (count < 1)
        {
            ++it; // not loaded yet, or no programs: kept
            continue;
        }
        auto& entry = it->second;
        const auto wanted = normalisedProgramName (entry.programName);
        int named = -1;
        if (wanted.isNotEmpty())
            for (int p = 0; p < count && named < 0; ++p)
                if (normalisedProgramName (plugin->getProgramName (p)) == wanted)
                    named = p;
        if (named >= 0 || wanted.isEmpty())
        {
            // Without a name the index is final at once. The clamp turns index 200 of 128 programs
            // into 127.
            selectPluginProgram (*plugin, juce::jlimit (0, count - 1, named >= 0 ? named : entry.programIndex));
            done.push_back (it->first);
            it = entries.erase (it);
            continue;
        }
        // The name may show once the plug-in has loaded its bank.
        if (!entry.indexSelected)
        {
            selectPluginProgram (*plugin, juce::jlimit (0, count - 1, entry.programIndex));
            entry.indexSelected = true;
            entry.indexSelectedAtMs = nowMs;
        }
        // The unsigned difference stays right when the millisecond counter wraps: selected at
        // 4294967000 and now 704 gives 1000 ms.
        if (nowMs - entry.indexSelectedAtMs >= nameWaitMs)
        {
            done.push_back (it->first);
            it = entries.erase (it);
            continue;
        }
        ++it;
    }
    return done;
}
} // namespace Virodad
