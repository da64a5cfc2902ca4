/*
 * Drags sliders with synthetic mouse events, with and without Shift, and compares how far the
 * value moves. The first test checks exact values on a bar; the second compares a plain and a
 * Shift run for several styles. The press is always made without Shift, so both runs begin from
 * the same value.
 */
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
        // The inner area starts at pixel 1, so x = 120 gives 119 / 198 = 0.601010. With Shift the
        // value starts at 99 / 198 = 0.5 and gains 2 / 198, giving 0.510101.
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
        // Four moves of 5 pixels rather than one jump, so the slowed steps have to add up to the
        // right total.
        for (float x = 105.0f; x <= 120.0f; x += 5.0f)
            bar.mouseDrag (VirodadTest::mouseEventOn (bar, {x, 10.0f}, mods));
        bar.mouseUp (VirodadTest::mouseEventOn (bar, {120.0f, 10.0f}, mods));
        EXPECT_NEAR (bar.getValue(), c.expected, 1e-5) << (c.shift ? "shift" : "plain");
    }
}

// Shift slows only the styles that follow the pointer's position (the linear
// styles that snap to the mouse, and the two- and three-value ones). A rotary
// knob or a linear slider dragged relative to its thumb moves as JUCE moves it.
TEST (FineDragSlider, OnlyStylesThatFollowThePointerDragFinely)
{
    VirodadTest::prepareDesktopForWindows();
    const struct
    {
        const char* what;
        juce::Slider::SliderStyle style;
        // snaps is passed to the slider; fine says whether Shift is expected to slow that
        // combination.
        bool snaps, fine;
    } cases[] = {{"bar", juce::Slider::LinearBar, true, true},
                 {"horizontal", juce::Slider::LinearHorizontal, true, true},
                 {"horizontal, relative", juce::Slider::LinearHorizontal, false, false},
                 {"rotary", juce::Slider::RotaryHorizontalVerticalDrag, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each run gets its own slider, so nothing carries over from the plain drag to the Shift
        // drag. Returns the value after the press and the value after the release.
        const auto drag = [&c] (bool shift)
        {
            Virodad::FineDragSlider slider;
            slider.setSliderStyle (c.style);
            slider.setSliderSnapsToMousePosition (c.snaps);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setRange (0.0, 1.0);
            // Styles that move relative to the thumb keep this value on the press, and the middle
            // leaves room to move either way.
            slider.setValue (0.5, juce::dontSendNotification);
            slider.setBounds (0, 0, 200, 200);
            const auto button = juce::ModifierKeys::leftButtonModifier;
            const auto mods = shift ? juce::ModifierKeys::shiftModifier | button : juce::ModifierKeys (button);
            slider.mouseDown (VirodadTest::mouseEventOn (slider, {100.0f, 100.0f}, button));
            // Read after the press, because a style that follows the pointer may jump to it; the
            // comparison should cover the drag alone.
            const double start = slider.getValue();
            for (float x = 105.0f; x <= 140.0f; x += 5.0f)
                slider.mouseDrag (VirodadTest::mouseEventOn (slider, {x, 100.0f}, mods));
            slider.mouseUp (VirodadTest::mouseEventOn (slider, {140.0f, 100.0f}, mods));
            return std::pair<double, double> (start, slider.getValue());
        };
        const auto plain = drag (false), slow = drag (true);
        // A 40 pixel drag on the bar moves about 0.202 plainly and 0.020 with Shift. Half the
        // plain distance is thus a loose limit that also suits styles with other track lengths,
        // while styles without fine dragging must match almost exactly.
        if (c.fine)
            EXPECT_LT (std::abs (slow.second - slow.first), std::abs (plain.second - plain.first) * 0.5);
        else
            EXPECT_NEAR (slow.second - slow.first, plain.second - plain.first, 1e-9);
    }
}
