#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
// What the test state server asks of the program; any may be empty.
struct TestStateProviders
{
    std::function<juce::String()> state;
    std::function<juce::String (int track)> track;
    std::function<juce::String (int track, int content)> content;
    std::function<juce::String (int track)> trackCoords;
    std::function<juce::String()> uiState;
    std::function<juce::String (const juce::String& request)> otherCommand;
};

// A client's one read as its request: cut at the first NUL, decoded as
// UTF-8 (each byte of a malformed sequence reads as U+FFFD) and trimmed.
juce::String testRequestText (const char* data, int size);

// The reply to one request, without its line end.
juce::String answerTestRequest (const juce::String& request, const TestStateProviders& providers);
} // namespace Virodad
