#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Virodad::Browser
{
// The enlarged screenshot in a temporary window. Its click is posted, never
// acted on inside its own mouse handler (the owner deletes it then).
class ScreenshotPopup : public juce::Component
{
public:
    explicit ScreenshotPopup (const juce::Image& image);

    std::function<void()> onClick, onMouseEnter, onMouseExit;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::Image image;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScreenshotPopup)
};

// Lies over a preview panel's screenshot row and paints nothing: hovering
// opens the pop-up, which closes 200 ms after the mouse left both, or at
// once on a click into it. Message thread.
class ScreenshotHotspot : public juce::Component, private juce::Timer
{
public:
    static constexpr int closeDelayMs = 200;

    ScreenshotHotspot();
    ~ScreenshotHotspot() override;

    void setImage (const juce::Image& newImage);
    const juce::Image& getImage() const noexcept { return image; }
    void showPopup();
    ScreenshotPopup* getPopup() const noexcept { return popup.get(); }
    // The pop-up's size for an image: scaled to fit 540 x 360, plus an 8 px border.
    static juce::Point<int> popupSizeFor (const juce::Image& image);
    // Above the hotspot, below when the display's top is in the way, kept inside the user area.
    static juce::Point<int> popupPosition (juce::Rectangle<int> hotspotOnScreen, juce::Point<int> size,
                                           const juce::Rectangle<int>* userArea);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void timerCallback() override;
    void closePopup();

    juce::Image image;
    std::unique_ptr<ScreenshotPopup> popup;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScreenshotHotspot)
};
} // namespace Virodad::Browser
