#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// A custom track icon read from its image file, kept by path for every header
// that shows it; a null image when the file cannot be read. Message thread.
juce::Image loadCustomTrackIcon (const juce::File& file);

// Empties the custom-icon cache and the six shared track-header images, so no
// image outlives the shutdown of the graphics it was made with.
void clearTrackIconCaches();
} // namespace Virodad
