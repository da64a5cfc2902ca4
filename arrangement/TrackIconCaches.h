#pragma once

#include "theme/TrackHeaderIcons.h"

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// A custom track icon read from its image file, kept by path for every header
// that shows it; a null image when the file cannot be read. Message thread.
juce::Image loadCustomTrackIcon (const juce::File& file);

// The resources folder whose "custom_icons" holds the users' track icons; the
// shell names it at start (until then nothing custom loads). Message thread.
void setTrackIconsFolder (const juce::File& resourcesFolder);
juce::File getTrackIconsFolder();

// The custom icon of that file name from "custom_icons", kept by name, a miss
// too, so a missing file is looked for once per run. A name saved without its
// extension (older projects) also finds its ".png".
juce::Image loadCustomIcon (const juce::String& fileName);

// The six images every header shares, loaded on first use.
const TrackHeaderIcons& loadBuiltInHeaderIcons();
// Drops them; the application calls this at shutdown.
void releaseBuiltInHeaderIcons();

// Empties the custom-icon caches and the six shared track-header images, so no
// image outlives the shutdown of the graphics it was made with.
void clearTrackIconCaches();
} // namespace Virodad
