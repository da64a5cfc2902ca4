#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// An embedded image by its file name ("icon.png"), decoded once and kept in a
// process-wide cache; a null image when there is no such resource. Message thread.
juce::Image loadResourceImage (const juce::String& path);

// Empties that cache (images it handed out stay valid).
void clearResourceImageCache();
} // namespace Virodad
