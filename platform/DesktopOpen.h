#pragma once

// Hands a path or a web address to the desktop's opener as one argument of
// its command, never through a shell: no character of an address that came
// from outside (a news item, a document, a server's answer) can start a
// command of its own. Returns at once; openers that have finished are reaped
// at the next call. Message thread.

#include <juce_core/juce_core.h>

namespace Virodad::Platform
{
// False when the opener could not be started. `opener` is the program run;
// tests give another.
bool openWithDesktop (const juce::String& pathOrAddress, const juce::String& opener = "xdg-open");
} // namespace Virodad::Platform
