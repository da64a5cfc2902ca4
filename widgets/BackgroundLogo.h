#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The faint watermark on the arrangement's empty lanes: the theme's artwork
// (theme/BackgroundArtwork) as an alpha mask, built once per artwork, cached
// at the screen's pixel size and painted centred in a theme colour.
// Message thread.
class BackgroundLogo
{
public:
    explicit BackgroundLogo (const char* defaultResource);

    void paint (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, float widthFraction,
                float heightFraction, int maxWidth, int minWidth);

    // The mask of an image: dark parts opaque, light parts (luma 245 up) clear.
    static juce::Image makeMask (const juce::Image& artwork);
    // The watermark's size in an area, or empty when it would be too small.
    static juce::Rectangle<int> placeLogo (juce::Rectangle<int> area, float aspect, float widthFraction,
                                           float heightFraction, int maxWidth, int minWidth);

    int getMaskBuildCount() const noexcept { return maskBuilds; }
    int getScaleBuildCount() const noexcept { return scaleBuilds; }

private:
    void resolve();

    juce::String defaultResource, currentResource;
    bool resolvedOnce = false;
    bool maskLoaded = false;
    juce::Image mask, scaled;
    int scaledWidth = -1, scaledHeight = -1;
    int maskBuilds = 0, scaleBuilds = 0;
};

// The artwork the theme asks for, by its file name (trimmed; empty for the
// default); kept with the theme's artwork setting.
void setBackgroundLogoName (const juce::String& name);
// The preference that switches the watermark off (on at start).
void setBackgroundLogoEnabled (bool enabled);
bool isBackgroundLogoEnabled();
