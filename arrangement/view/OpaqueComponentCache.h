#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A component's picture, children included, drawn over the colour its parent
// paints behind it and blitted opaquely; only what the component or a child
// repaints is drawn again, and everything when the theme changes. For a
// translucent component over a plain parent, such as a track header over
// its column. The component owns it (setCachedComponentImage).
class OpaqueComponentCache : public juce::CachedComponentImage
{
public:
    OpaqueComponentCache (juce::Component& owner, std::function<juce::Colour()> behind);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    std::function<juce::Colour()> behind;
    juce::Image image;
    juce::RectangleList<int> validArea;
    juce::uint64 themeGeneration = 0;
};
