#pragma once

#include "instruments/durediv/D50Patch.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad::DURediv
{
class Engine;

struct SummaryLine
{
    juce::String text;
    int indent = 0;
    bool isHeader = false;
    bool isMuted = false;
};

juce::String describeKeyMode (const Patch& patch);
juce::String describeChorus (const PatchTone& tone);
// The summary of a patch: always 11 lines.
std::vector<SummaryLine> summarisePatch (const Patch& patch, bool hasPcmLibrary);
// The engine's selected patch; empty without an engine.
std::vector<SummaryLine> buildSummary (const Engine* engine);

// The names the panel's boxes show for the engine's choices.
juce::String partialGeneratorName (int generator);
juce::String ringModModeName (int mode);

// The debug report; the two box texts are what the panel shows.
juce::String buildDebugReport (const Engine* engine, const juce::String& oscText, const juce::String& ringText,
                               const std::vector<SummaryLine>& lines);
} // namespace Virodad::DURediv
