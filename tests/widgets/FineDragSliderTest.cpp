#include "widgets/FineDragSlider.h"

#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

// A 200 pixel bar that follows the pointer over its 198 inner pixels: a
// 20 pixel move is 20 / 198 of the range, or 2 / 198 while Shift is held.
TEST (FineDragSlider, ShiftDragsAtATenthOfThePointerSpeed)
{
    VirodadTest::prepareDesktopForWindows();
    const struct
    {
        bool shift;
        double expected;
    } cases[] = {{false, 0.601010}, {true, 0.510101}};
    for (const auto& c : cases)
    {
        Virodad::FineDragSlider bar;
        bar.setSliderStyle (juce::Slider::LinearBar);
        bar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        bar.setRange (0.0, 1.0);
        bar.setBounds (0, 0, 200, 20);
        const auto mods = c.shift ? juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier
                                  : juce::ModifierKeys::leftButtonModifier;
        bar.mouseDown (VirodadTest::mouseEventOn (bar, {100.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
        EXPECT_NEAR (bar.getValue(), 0.5, 1e-9);
        for (float x = 105.0f; x <= 120.0f; x += 5.0f)
            bar.mouseDrag (VirodadTest::mouseEventOn (bar, {x, 10.0f}, mods));
        bar.mouseUp (VirodadTest::mouseEventOn (bar, {120.0f, 10.0f}, mods));
        EXPECT_NEAR (bar.getValue(), c.expected, 1e-5) << (c.shift ? "shift" : "plain");
    }
}
