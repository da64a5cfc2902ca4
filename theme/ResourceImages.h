#pragma once

#include "theme/ResourcesFolder.h"

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{

// The image of a resource path ("refresh.png", "icons/star.png"): embedded
// under the identifier of its last part, else the file at the path below the
// resources folder. Every answer, a null image too, is kept in a process-wide
// cache for the rest of the run. Message thread.
juce::Image loadResourceImage (const juce::String& path);

// The embedded-resource identifier of a path's last part: blanks and dots
// become "_", other characters but ASCII letters, digits and "_" are dropped.
juce::String resourceIdentifier (const juce::String& path);

// A browser icon: the image's alpha in the theme accent (its saturation
// times 0.7, then its brightness times 0.8); tinted once per accent colour
// and kept. A null image when there is none. Message thread.
juce::Image loadTintedBrowserIcon (const juce::String& path);
juce::Colour browserIconTint();

// Empties both caches (images they handed out stay valid).
void clearResourceImageCache();
} // namespace Virodad
