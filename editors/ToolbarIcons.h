#pragma once

// The content editors' toolbar pieces: icon images and the thin divider
// between groups. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The embedded image with that resource identifier, else the image file of
// that name in the installation's resources folder, else an empty image.
juce::Image loadToolbarIcon (const juce::String& resourceId, const juce::String& fileName);
// The same with the folder given (the one above is this with `findResourcesFolder`).
juce::Image loadToolbarIcon (const juce::String& resourceId, const juce::String& fileName,
                             const juce::File& resourcesFolder);

// The icon as a one-colour mask: each pixel's alpha times its brightness
// against the icon's brightest pixel, so dark detail inside a glyph stays
// see-through. An empty image stays empty.
juce::Image tintToolbarIcon (const juce::Image& icon, juce::Colour colour);

// The icon on the button for normal, hover (0.8) and pressed (1.0) states,
// with no overlay colour and its proportions kept.
void setToolbarIconImages (juce::ImageButton& button, const juce::Image& image, float normalOpacity);
// An editor's play button: "Stop" and "Stop preview" with the stop icon while
// its clip previews, else "Play", the given tooltip and the play icon; the
// text stands in while the shell has given no icon.
void showPlayButtonState (juce::ImageButton& button, bool previewing, const juce::Image& playIcon,
                          const juce::Image& stopIcon, const juce::String& playTooltip);

// A 1-pixel vertical line at the horizontal centre, 2 pixels short of top
// and bottom, in the palette's divider colour.
void drawToolbarDivider (juce::Graphics&, const juce::Component& divider);
} // namespace Virodad
