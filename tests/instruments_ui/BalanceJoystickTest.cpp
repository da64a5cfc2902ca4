/*
 * Drives the joystick with synthetic mouse and key events, then compares the reported balances,
 * the gesture count and the drawn knob with values worked out by hand. A small fixture owns the
 * control and records what its two callbacks deliver, so a test can tell a value change from the
 * end of a gesture. Geometry is asked from the control's own static bounds function, which keeps
 * the tests independent of the pad's placement.
 */
#include "instrumentpanels/durediv/BalanceJoystick.h"

#include "PanelTestSupport.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using Virodad::DURediv::BalanceJoystick;
using PanelTest::paint;

namespace
{
struct Joystick
{
    Joystick()
    {
        // The palette is shared by the whole process, so it is reset before the control paints;
        // colours left by another test would change the golden image.
        ThemePalette::resetToDefaultsForTesting();
        j.setSize (200, 180);
        j.onBalanceChanged = [this] (int t, int u, int l) {
            ++changes;
            last = {t, u, l};
        };
        j.onGestureEnded = [this] { ++gestures; };
    }
    juce::Point<float> centre() const { return BalanceJoystick::getJoystickBounds (j.getLocalBounds().toFloat()).centre(); }
    float radius() const { return BalanceJoystick::getJoystickBounds (j.getLocalBounds().toFloat()).radius; }
    // Sends one press, one move and one release. The press lands on the start point, so a start
    // outside the disc tests whether the whole drag is refused.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        j.mouseDown (VirodadTest::mouseEventOn (j, from));
        j.mouseDrag (VirodadTest::dragEventOn (j, from, to));
        j.mouseUp (VirodadTest::mouseEventOn (j, to));
    }
    BalanceJoystick j;
    int changes = 0, gestures = 0;
    std::array<int, 3> last {};
};
} // namespace

TEST (BalanceJoystick, DragsArePinnedToTheTravelCircle)
{
    Joystick s;
    const auto c = s.centre();
    s.drag (c, c + juce::Point<float> (0.0f, -500.0f));
    EXPECT_EQ (s.last, (std::array<int, 3> {100, 50, 50}));
    EXPECT_EQ (s.gestures, 1);
    // A diagonal pull ends on the rim at 45 degrees, so each axis gets 50 + 50 * 0.707 = 85.4,
    // stored as 85, rather than 100.
    s.drag (c, c + juce::Point<float> (400.0f, -400.0f));
    EXPECT_EQ (s.j.getToneBalance(), 85);
    EXPECT_EQ (s.j.getUpperPartialBalance(), 85);
    // The knob is drawn on the rim for a corner value.
    s.j.setValues (100, 100, 50);
    EXPECT_NEAR (s.j.knobCentre().getDistanceFrom (c), s.radius(), 1.0e-3f);
}

TEST (BalanceJoystick, APressOutsideTheDiscChangesNothing)
{
    Joystick s;
    const auto pad = BalanceJoystick::getJoystickBounds (s.j.getLocalBounds().toFloat()).pad;
    // Two pixels in from the pad's corner is inside the square but outside the disc. The release
    // at the centre must not revive the refused press.
    const juce::Point<float> corner (pad.getX() + 2.0f, pad.getY() + 2.0f);
    s.drag (corner, s.centre());
    EXPECT_EQ (s.changes, 0);
    EXPECT_EQ (s.gestures, 0);
    EXPECT_EQ (s.j.getToneBalance(), 50);
}

TEST (BalanceJoystick, TheLowerToneEditsOnlyItsOwnPartialBalance)
{
    Joystick s;
    // The upper balance starts off centre at 30, so both a stray write and a stray reset of it
    // would show.
    s.j.setValues (50, 30, 50);
    s.j.setUpperToneSelected (false);
    const auto c = s.centre();
    s.drag (c, c + juce::Point<float> (s.radius(), 0.0f));
    EXPECT_EQ (s.last, (std::array<int, 3> {50, 30, 100}));
    s.j.mouseDoubleClick (VirodadTest::mouseEventOn (s.j, c));
    EXPECT_EQ (s.last, (std::array<int, 3> {50, 30, 50}));
    EXPECT_EQ (s.gestures, 2);
}

TEST (BalanceJoystick, ArrowKeysStepAndReportEvenAtTheLimits)
{
    Joystick s;
    struct Case
    {
        int key;
        std::array<int, 3> from, to;
    };
    // The first and third cases already sit at a limit. Their expected triple differs from the one
    // recorded before, so the check on the last report passes only if the callback really ran.
    const Case cases[] = {{juce::KeyPress::upKey, {100, 50, 50}, {100, 50, 50}},
                          {juce::KeyPress::downKey, {10, 50, 50}, {9, 50, 50}},
                          {juce::KeyPress::leftKey, {50, 0, 50}, {50, 0, 50}},
                          {juce::KeyPress::rightKey, {50, 20, 50}, {50, 21, 50}}};
    for (const auto& c : cases)
    {
        s.j.setValues (c.from[0], c.from[1], c.from[2]);
        const int before = s.gestures;
        EXPECT_TRUE (s.j.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (s.last, c.to);
        EXPECT_EQ (s.gestures, before + 1);
    }
    EXPECT_FALSE (s.j.keyPressed (juce::KeyPress ('a')));
    const int changes = s.changes;
    // Setting values from code clamps them to 0..100 and stays silent, unlike a key press or a
    // drag.
    s.j.setValues (150, -3, 50);
    EXPECT_EQ (s.j.getToneBalance(), 100);
    EXPECT_EQ (s.j.getUpperPartialBalance(), 0);
    EXPECT_EQ (s.changes, changes);
}

TEST (BalanceJoystick, ATinyControlStillGetsAPad)
{
    const auto g = BalanceJoystick::getJoystickBounds ({0.0f, 0.0f, 30.0f, 25.0f});
    EXPECT_FLOAT_EQ (g.pad.getWidth(), 20.0f);
    EXPECT_FLOAT_EQ (g.radius, 1.0f);
}

TEST (BalanceJoystick, TheKnobIsDrawnAtTheBalanceAndGoldenImage)
{
    Joystick s;
    s.j.setValues (80, 25, 50);
    const auto image = paint (s.j);
    const auto k = s.j.knobCentre();
    const auto accent = ThemePalette::instance().accent.primary;
    EXPECT_EQ (image.getPixelAt ((int) k.x, (int) k.y).getARGB(), accent.getARGB());
    const auto c = s.centre();
    // Tone 80 lies above the middle and partial balance 25 lies left of it, so the knob belongs in
    // the upper left quarter.
    EXPECT_LT (k.x, c.x);
    EXPECT_LT (k.y, c.y);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, PanelTest::goldenFile ("balanceJoystick.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("balanceJoystick.png"));
        // JUCE opens an existing file for appending, so without the rewind and truncation a second
        // run would leave the old picture in front.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
