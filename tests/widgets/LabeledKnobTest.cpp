/*
 * Checks the labelled knob by sending mouse events straight to its inner slider and reading back
 * sensitivities, bounds, values and painted pixels. The layout is worked out when the bounds are
 * set, so options that affect it are chosen before that. The slider changes its drag sensitivity
 * for the length of a gesture, passes on wheel events that miss the knob, and can open a reset
 * menu on a right click. Tests whose knob needs a real window or a steady desktop prepare that
 * first.
 */
#include "widgets/LabeledKnob.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

// Records the wheel events its children pass up.
struct WheelParent : juce::Component
{
    int wheels = 0;
    // Does not call the base class, so the event ends here and the count shows exactly what the
    // child passed on.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
};

// Sets every field, because the JUCE structure leaves them uninitialised.
juce::MouseWheelDetails wheelUp()
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = 0.5f;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}
} // namespace

// Dragging: few steps make a whole turn shorter; Shift makes it ten times
// longer for the rest of the gesture; the release restores the slider's own.
TEST (LabeledKnob, DragSensitivityFollowsTheStepsAndShiftIsTenTimesFiner)
{
    VirodadTest::prepareDesktopForWindows();
    // Over a range of 0 to 1 an interval of 0.5 leaves two steps and gives the short turn of 60
    // px. Twenty steps (0.05) and no steps at all (0) both keep 250. Shift multiplies only the
    // applied value: 60 becomes 600, while the effective one stays.
    const struct
    {
        double interval;
        bool shift;
        int effective, applied;
    } cases[] = {{0.01, false, 250, 250}, {0.5, false, 60, 60}, {0.5, true, 60, 600}, {0.0, false, 250, 250},
                 {0.05, false, 250, 250}, {0.02, true, 250, 2500}};
    for (const auto& c : cases)
    {
        LabeledKnob knob;
        knob.setBounds (0, 0, 80, 100);
        knob.slider.setRange (0.0, 1.0, c.interval);
        // 250 is JUCE's own default; it must be the slider's value before the gesture and again
        // after it.
        ASSERT_EQ (knob.slider.getMouseDragSensitivity(), 250);
        auto& s = knob.slider;
        const auto mods = c.shift ? leftButton.withFlags (juce::ModifierKeys::shiftModifier) : leftButton;
        s.mouseDown (VirodadTest::mouseEventOn (s, {40.0f, 30.0f}, mods));
        EXPECT_EQ (s.effectiveSensitivity, c.effective) << c.interval;
        EXPECT_EQ (s.getMouseDragSensitivity(), c.applied) << c.interval;
        // Shift let go during the drag: back to the normal speed.
        s.mouseDrag (VirodadTest::dragEventOn (s, {40.0f, 30.0f}, {40.0f, 25.0f}, leftButton));
        EXPECT_EQ (s.getMouseDragSensitivity(), c.effective);
        EXPECT_FALSE (s.fineMode);
        s.mouseUp (VirodadTest::mouseEventOn (s, {40.0f, 25.0f}, leftButton));
        EXPECT_EQ (s.getMouseDragSensitivity(), 250);
    }
}

TEST (LabeledKnob, LayoutPutsTheTitleAboveTheKnobAndTheValueOnIt)
{
    // At height 100 a margin of 6 and a title of 15 leave 100 - 21 - 6 = 73 for the knob. At 20
    // the title shrinks to 8, and at 4 even the margin is cut to the height, so no size turns
    // negative.
    const struct
    {
        int height;
        juce::Rectangle<int> title, knob, value;
    } cases[] = {
        {100, {0, 6, 80, 15}, {0, 21, 80, 73}, {15, 50, 50, 14}},
        {20, {0, 6, 80, 8}, {0, 14, 80, 0}, {}}, // no room for the knob: the value label stays unplaced
        {4, {0, 4, 80, 0}, {0, 4, 80, 0}, {}},
    };
    for (const auto& c : cases)
    {
        // A new knob for each case, or a value label placed at one height would keep its bounds at
        // the next.
        LabeledKnob knob;
        knob.setBounds (0, 0, 80, c.height);
        EXPECT_EQ (knob.nameLabel.getBounds(), c.title) << c.height;
        EXPECT_EQ (knob.slider.getBounds(), c.knob) << c.height;
        EXPECT_EQ (knob.valueLabel.getBounds(), c.value) << c.height;
    }

    LabeledKnob knob;
    knob.showRangeLabels = true;
    knob.slider.setRange (0.0, 1.0, 0.01);
    knob.slider.textFromValueFunction = [] (double v) { return juce::String (juce::roundToInt (v * 100)) + "%"; };
    knob.setBounds (0, 0, 80, 100);
    // d = min(73 - 18, 80) * 0.5 * 0.6 = 16; the labels' row 19 above the knob's foot.
    EXPECT_EQ (knob.minLabel.getBounds(), juce::Rectangle<int> (-16, 65, 40, 10));
    // The inner edges lie 16 px either side of the middle at 40: the left label ends at 24 and the
    // right one starts at 56. Both are 40 wide and so reach beyond the knob's own bounds or close
    // to its edge.
    EXPECT_EQ (knob.maxLabel.getBounds(), juce::Rectangle<int> (56, 65, 40, 10));
    // Sent synchronously, so the label has its new text before the next line reads it.
    knob.slider.setValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ (knob.valueLabel.getText(), "25%") << "the owner's text function writes the value";
}

// Beside: a square knob at the left with 4 px for its ring, the title and
// value stacked at its right around the middle, never over the knob.
TEST (LabeledKnob, BesideLayoutKeepsTheTitleAndValueOffTheKnob)
{
    // In the first case the labels start at 4 + 56 + 4 + 4 = 68, past the ring's margin and a gap,
    // and take the remaining 72 px. At height 20 they share it as 10 each instead of 15. At 6 x 4
    // the knob and the label widths shrink to 0.
    const struct
    {
        int width, height;
        juce::Rectangle<int> knob, title, value;
    } cases[] = {
        {140, 75, {4, 9, 56, 56}, {68, 22, 72, 15}, {68, 37, 72, 15}},
        {140, 40, {4, 4, 32, 32}, {44, 5, 96, 15}, {44, 20, 96, 15}},
        {60, 20, {4, 4, 12, 12}, {24, 0, 36, 10}, {24, 10, 36, 10}},
        {6, 4, {4, 2, 0, 0}, {6, 0, 0, 2}, {6, 2, 0, 2}},
    };
    for (const auto& c : cases)
    {
        // Names the size in any failure, since the checks below don't print it.
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        LabeledKnob knob;
        knob.labelsBeside = true;
        knob.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (knob.slider.getBounds(), c.knob);
        EXPECT_EQ (knob.nameLabel.getBounds(), c.title);
        EXPECT_EQ (knob.valueLabel.getBounds(), c.value);
        // Rectangles that merely touch do not intersect, so the title and value may share an edge.
        EXPECT_FALSE (knob.slider.getBounds().intersects (knob.valueLabel.getBounds()));
        EXPECT_FALSE (knob.nameLabel.getBounds().intersects (knob.valueLabel.getBounds()));
    }
}

// The ring's sweep starts at 216 degrees and runs 288 degrees clockwise, so
// only a ring past 0.5 covers twelve o'clock; values outside 0..1 draw none.
TEST (LabeledKnob, TheRingArcShowsASecondValueInTheRingColour)
{
    // 216 + 288 * 0.6 = 388.8 degrees passes the top at 360, while 0.4 ends at 331.2. The values
    // -1 and 1.5 lie outside the range and draw nothing.
    const struct
    {
        float ring;
        bool overTop;
    } cases[] = {{1.0f, true}, {0.6f, true}, {0.4f, false}, {-1.0f, false}, {1.5f, false}};
    for (const auto& c : cases)
    {
        LabeledKnob knob;
        knob.setBounds (0, 0, 100, 100);
        knob.ringValue = c.ring;
        const auto image = knob.createComponentSnapshot (knob.getLocalBounds(), false);
        // The slider is (0, 21, 100, 73): centre (50, 57.5), radius 33.5 + 6.
        const auto top = image.getPixelAt (50, 18);
        EXPECT_EQ (top.getAlpha() > 100, c.overTop) << c.ring;
        if (c.overTop)
        {
            EXPECT_GT (top.getBlue(), top.getRed()) << "the theme's ring colour, with a white core";
        }
        // Nine o'clock is 270 degrees, reached from a ring value of 0.19, so both 0.4 and the
        // larger valid values cover it. This tells a short arc from no arc at all.
        const auto left = image.getPixelAt (11, 57);
        EXPECT_EQ (left.getAlpha() > 100, c.ring >= 0.0f && c.ring <= 1.0f) << c.ring;
    }
}

TEST (LabeledKnob, TheWheelTurnsTheKnobOnlyOverItsSquareAndScrollsTheParentElsewhere)
{
    VirodadTest::prepareDesktopForWindows();
    WheelParent parent;
    LabeledKnob knob;
    parent.addAndMakeVisible (knob);
    parent.setBounds (0, 0, 140, 100);
    knob.setBounds (0, 0, 140, 100); // the slider is 140 x 73: its square spans x 33..105
    knob.slider.setRange (0.0, 1.0, 0.001);
    knob.slider.setValue (0.5);
    auto& s = knob.slider;

    // x = 5 is left of the square, so the parent gets the event and the value stays.
    s.mouseWheelMove (VirodadTest::mouseEventOn (s, {5.0f, 36.0f}), wheelUp());
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_DOUBLE_EQ (s.getValue(), 0.5);

    s.mouseWheelMove (VirodadTest::mouseEventOn (s, {70.0f, 36.0f}), wheelUp());
    EXPECT_EQ (parent.wheels, 1);
    const double plain = s.getValue() - 0.5;
    EXPECT_GT (plain, 0.0);
    // The flag lasts only for the event itself.
    EXPECT_FALSE (s.wheelActive);

    // Back to the same start, so that both turns can be compared by their distance.
    s.setValue (0.5);
    juce::Thread::sleep (5); // the slider takes one wheel event per time stamp
    s.mouseWheelMove (VirodadTest::mouseEventOn (s, {70.0f, 36.0f}, juce::ModifierKeys::shiftModifier), wheelUp());
    // The tolerance allows for the value snapping to steps of 0.001.
    EXPECT_NEAR (s.getValue() - 0.5, plain * 0.1, 0.0015) << "Shift turns it a tenth as far";
}

TEST (LabeledKnob, ARightClickOffersResetUnlessTheOwnerTurnedTheMenuOff)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    LabeledKnob knob;
    auto& s = knob.slider;
    s.setRange (-1.0, 1.0, 0.01);
    // The reset value is chosen in order: the owner's own if one is set, then the double-click
    // value, then the middle of the range. The next lines add them one at a time.
    EXPECT_DOUBLE_EQ (s.chooseResetValue(), 0.0) << "the middle of the range";
    s.setDoubleClickReturnValue (true, 0.5);
    EXPECT_DOUBLE_EQ (s.chooseResetValue(), 0.5);
    s.hasResetValue = true;
    s.resetValue = -0.25;
    EXPECT_DOUBLE_EQ (s.chooseResetValue(), -0.25);

    juce::DocumentWindow window ("knob", juce::Colours::black, 0, true);
    // The window does not take ownership, because the knob lives on the stack.
    window.setContentNonOwned (&knob, false);
    window.setBounds (100, 100, 120, 140);
    window.setVisible (true);
    knob.setBounds (0, 0, 80, 100);
    s.setValue (0.8);
    // An open popup menu is a desktop component of its own, so a higher count means that a menu is
    // showing.
    const int windows = juce::Desktop::getInstance().getNumComponents();

    s.resetMenuEnabled = false;
    s.mouseDown (VirodadTest::mouseEventOn (s, {40.0f, 30.0f}, rightButton));
    // Gives a menu that opens through the message queue time to appear before the count is read.
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windows) << "no menu";
    EXPECT_DOUBLE_EQ (s.getValue(), 0.8);
    EXPECT_FALSE (s.isMouseButtonDown());

    s.resetMenuEnabled = true;
    s.mouseDown (VirodadTest::mouseEventOn (s, {40.0f, 30.0f}, rightButton));
    VirodadTest::pumpMessages (20);
    EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windows) << "the Reset menu";
    EXPECT_DOUBLE_EQ (s.getValue(), 0.8);
    // Closes the menu without a choice, and the pumping below lets that finish while the knob
    // still exists.
    juce::PopupMenu::dismissAllActiveMenus();
    VirodadTest::pumpMessages (20);
    // Takes the knob out of the window while both are alive.
    window.setContentNonOwned (nullptr, false);
}
