#include "widgets/WidgetLooks.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
TEST (WidgetLooks, ARightDragLeavesTheZoomBarAlone)
{
    VirodadTest::prepareDesktopForWindows(); // a slider opens the display
    ZoomBarSlider zoom (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    zoom.setRange (0.0, 1.0);
    zoom.setValue (0.5);
    zoom.setBounds (0, 0, 200, 20);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    zoom.mouseDown (VirodadTest::mouseEventOn (zoom, {10.0f, 10.0f}, right));
    zoom.mouseDrag (VirodadTest::mouseEventOn (zoom, {190.0f, 10.0f}, right));
    zoom.mouseUp (VirodadTest::mouseEventOn (zoom, {190.0f, 10.0f}, right));
    EXPECT_DOUBLE_EQ (zoom.getValue(), 0.5);
}

TEST (WidgetLooks, TitleBarMenuItemsAreAtLeast22High)
{
    VirodadTest::prepareDesktopForWindows();
    TitleBarMenuLookAndFeel look;
    int w = 0, h = 0;
    look.getIdealPopupMenuItemSize ("Open", false, 10, w, h);
    EXPECT_EQ (h, 22);
    int tabbedW = 0, tabbedH = 0;
    look.getIdealPopupMenuItemSize ("Open\tCtrl+O", false, 10, tabbedW, tabbedH);
    EXPECT_EQ (tabbedH, 22);
    int plainW = 0, plainH = 0;
    look.juce::LookAndFeel_V4::getIdealPopupMenuItemSize ("Open\tCtrl+O", false, 10, plainW, plainH);
    EXPECT_EQ (tabbedW, plainW + 22);
}

// A 4 px fader has no track: only the unity line and the cap are drawn.
TEST (WidgetLooks, ANarrowFaderDrawsTheUnityLineAndCap)
{
    VirodadTest::prepareDesktopForWindows();
    VerticalDbVolumeSlider fader;
    fader.setBounds (0, 0, 4, 100);
    auto& slider = fader.getSlider();
    slider.setValue (0.0, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 4, 100, true);
    {
        juce::Graphics g (image);
        fader.getLook().drawLinearSlider (g, 0, 0, 4, 100, 60.0f, 97.0f, 3.0f, juce::Slider::LinearVertical, slider);
    }
    // The unity line sits at 0.8 of the travel: y = 3 + 94 x 0.2 = 21.8, one pixel tall.
    EXPECT_GT (image.getPixelAt (2, 21).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 40).getAlpha(), 0); // no track between the line and the cap
    EXPECT_GT (image.getPixelAt (2, 60).getAlpha(), 0); // the cap around pos 60
}
} // namespace
