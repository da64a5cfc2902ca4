/*
 * Shows an enlarged screenshot in its own desktop window while the mouse is over a hotspot or over
 * that window. The hotspot owns the window and a timer: leaving either one starts the countdown,
 * entering either one stops it, and its end deletes the window. The window knows nothing of its
 * owner and reports through three callbacks, which hold weak references to the hotspot.
 */
#include "browser/ScreenshotHotspot.h"

namespace Virodad::Browser
{
ScreenshotPopup::ScreenshotPopup (const juce::Image& i) : image (i)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ScreenshotPopup::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xee101010));
    g.fillRoundedRectangle (b, 6.0f);
    if (image.isValid())
        g.drawImage (image, b.reduced (8.0f), juce::RectanglePlacement::centred);
    g.setColour (juce::Colour (0xff404040));
    // Half a pixel inwards puts the 1 px outline wholly inside the bounds.
    g.drawRoundedRectangle (b.reduced (0.5f), 6.0f, 1.0f);
}

void ScreenshotPopup::mouseDown (const juce::MouseEvent&)
{
    // The handler may delete this pop-up: run it on a later turn, if still here.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<ScreenshotPopup> (this)]
                                     {
                                         if (safe != nullptr && safe->onClick)
                                             safe->onClick();
                                     });
}

void ScreenshotPopup::mouseEnter (const juce::MouseEvent&)
{
    if (onMouseEnter)
        onMouseEnter();
}

void ScreenshotPopup::mouseExit (const juce::MouseEvent&)
{
    if (onMouseExit)
        onMouseExit();
}

ScreenshotHotspot::ScreenshotHotspot() = default;

ScreenshotHotspot::~ScreenshotHotspot() { closePopup(); }

void ScreenshotHotspot::setImage (const juce::Image& newImage)
{
    image = newImage;
    setMouseCursor (image.isValid() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Without an image nothing may stay open. Replacing one valid image with another leaves an
    // open pop-up showing the one it was made with.
    if (!image.isValid())
    {
        stopTimer();
        closePopup();
    }
}

juce::Point<int> ScreenshotHotspot::popupSizeFor (const juce::Image& i)
{
    // The tighter limit wins: 1920 x 1080 gives 0.28125, hence 540 x 303 and 556 x 319 with the
    // border. Small images grow, as 180 x 90 is scaled by 3. jmax() avoids dividing by zero for a
    // null image.
    const double scale = juce::jmin (360.0 / juce::jmax (1, i.getHeight()), 540.0 / juce::jmax (1, i.getWidth()));
    return {(int) (scale * i.getWidth()) + 16, (int) (scale * i.getHeight()) + 16};
}

juce::Point<int> ScreenshotHotspot::popupPosition (juce::Rectangle<int> s, juce::Point<int> size,
                                                   const juce::Rectangle<int>* userArea)
{
    int x = s.getX(), y = s.getY() - size.y - 6;
    if (userArea != nullptr)
    {
        const auto& u = *userArea;
        if (y < u.getY())
            y = s.getBottom() + 6;
        if (s.getX() + size.x > u.getRight())
            x = u.getRight() - size.x;
        // Done last, so a pop-up wider than the area keeps its left edge visible.
        x = juce::jmax (x, u.getX());
    }
    return {x, y};
}

void ScreenshotHotspot::showPopup()
{
    // An open pop-up is left alone, so entering and clicking can both call this.
    if (!image.isValid() || popup != nullptr)
        return;
    popup = std::make_unique<ScreenshotPopup> (image);
    const auto size = popupSizeFor (image);
    const auto onScreen = getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (onScreen);
    const auto position = popupPosition (onScreen, size, display != nullptr ? &display->userArea : nullptr);
    popup->setBounds (position.x, position.y, size.x, size.y);

    const juce::WeakReference<ScreenshotHotspot> safe (this);
    popup->onClick = [safe]
    {
        if (safe != nullptr)
        {
            safe->stopTimer();
            // Deletes the pop-up and this very handler with it, so nothing may follow.
            safe->closePopup();
        }
    };
    popup->onMouseEnter = [safe]
    {
        // Crossing the 6 px gap from the hotspot has already started the countdown.
        if (safe != nullptr)
            safe->stopTimer();
    };
    popup->onMouseExit = [safe]
    {
        if (safe != nullptr)
            safe->startTimer (closeDelayMs);
    };
    popup->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    popup->setVisible (true);
    popup->toFront (false);
}

void ScreenshotHotspot::closePopup() { popup.reset(); }

void ScreenshotHotspot::mouseEnter (const juce::MouseEvent&)
{
    stopTimer();
    showPopup();
}

void ScreenshotHotspot::mouseDown (const juce::MouseEvent&)
{
    stopTimer();
    showPopup();
}

void ScreenshotHotspot::mouseExit (const juce::MouseEvent&) { startTimer (closeDelayMs); }

void ScreenshotHotspot::timerCallback()
{
    // JUCE timers repeat until stopped.
    stopTimer();
    closePopup();
}
} // namespace Virodad::Browser
