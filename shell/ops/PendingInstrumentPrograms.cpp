#include "shell/ops/PendingInstrumentPrograms.h"

#include "shell/ops/PluginProgramStep.h"

namespace Virodad
{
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
    entries[trackIndex] = {programIndex, programName};
}

std::vector<int> PendingInstrumentPrograms::apply (
    const std::function<juce::AudioPluginInstance* (int trackIndex)>& instrumentOf)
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
        const auto wanted = normalisedProgramName (it->second.programName);
        int chosen = it->second.programIndex;
        if (wanted.isNotEmpty())
            for (int p = 0; p < count; ++p)
                if (normalisedProgramName (plugin->getProgramName (p)) == wanted)
                {
                    chosen = p;
                    break;
                }
        selectPluginProgram (*plugin, juce::jlimit (0, count - 1, chosen));
        const int current = plugin->getCurrentProgram();
        if (wanted.isNotEmpty() && (current < 0 || normalisedProgramName (plugin->getProgramName (current)) != wanted))
        {
            ++it; // the name may show once the plug-in has loaded its bank
            continue;
        }
        done.push_back (it->first);
        it = entries.erase (it);
    }
    return done;
}
} // namespace Virodad
