#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
// Where short read-outs of a drag go (the shell's hint line shows them for a
// few seconds); empty until the shell installs its handler. Message thread.
std::function<void (const juce::String&)>& statusHintHandler();

// Hands the text to the installed handler, if any.
void showStatusHint (const juce::String& text);
} // namespace Virodad
