/*
 * Puts a knob in a borderless host window and plays mouse events into that window's peer, so
 * presses, drags and wheel turns reach the knob through JUCE's own input handling before its value
 * is compared. The fixture builds window, knob and peer afresh for each of its tests, and its
 * helpers share one rising clock and JUCE's global modifier state. The sidechain, parameter
 * display, CC and name tests build a bare knob after preparing the desktop and call its methods
 * directly. A negative pending proportion stands for "no ghost".
 */
#include "widgets/MappedKnob.h"

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
using Link = MappedControlHelpers::ControllerLinkUiState;

// A knob on a real window, driven through the window's peer as the mouse would.
class KnobWindow : public ::testing::Test
{
protected:
    // A skip or a failed assertion in here leaves out the test body, but googletest still runs
    // TearDown, which therefore has to cope with a host that never reached the desktop.
    void SetUp() override
    {
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        knob = std::make_unique<MappedKnob>();
        host.setSize (200, 200);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The knob covers 50..150 of the host in both directions, so its centre is (100, 100).
        // dragUp and wheel aim at that fixed point; move the knob and they must follow.
        knob->setBounds (50, 50, 100, 100);
        host.addAndMakeVisible (*knob);
        host.addToDesktop (0);
        host.setVisible (true);
        peer = host.getPeer();
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        // The modifiers are a static of JUCE, not part of the fixture, so a Shift or Ctrl left set
        // here would still be held in the next test.
        juce::ModifierKeys::currentModifiers = {};
        if (host.isOnDesktop())
            host.removeFromDesktop();
        host.removeAllChildren();
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // The state is set twice on purpose: the event carries its own modifiers, while code that
        // asks JUCE for the current ones reads this global. Both must agree before the event is
        // delivered.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, ++time);
    }

    // Press at the knob's centre, move up by `pixels` in steps, release.
    void dragUp (float pixels, juce::ModifierKeys extra = {})
    {
        const juce::Point<float> start (100.0f, 100.0f);
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra.getRawFlags());
        // A move without a button puts the pointer over the knob first, so that the next event, at
        // the same place but with the left button, counts as a press there.
        send (start, extra);
        send (start, left);
        for (int i = 1; i <= 10; ++i)
            send (start - juce::Point<float> (0.0f, pixels * (float)i / 10.0f), left);
        // The same position as the last drag step, now without the left button, which makes it the
        // release. The extra modifier stays held until after it.
        send (start - juce::Point<float> (0.0f, pixels), extra);
    }

    void wheel (float deltaY, juce::ModifierKeys mods = {})
    {
        // handleMouseWheel takes no modifiers, so the global state is the way a Shift or Ctrl
        // reaches the wheel event.
        juce::ModifierKeys::currentModifiers = mods;
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, {100.0f, 100.0f}, ++time, details);
    }

    juce::Component host;
    std::unique_ptr<MappedKnob> knob; // made in SetUp, after the desktop is ready
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// The sensitivity is the number of pixels for the whole range: 50 of 250 pixels move a 0..1 knob
// by 0.2. With Shift held the same drag covers a tenth of that, 0.02.
TEST_F (KnobWindow, DragMovesBySensitivityAndShiftMakesItFine)
{
    knob->setRange (0.0, 1.0);
    knob->setMouseDragSensitivity (250);
    knob->setValue (0.0);

    dragUp (50.0f);
    EXPECT_NEAR (knob->getValue(), 0.2, 0.01);
    EXPECT_EQ (knob->getMouseDragSensitivity(), 250);

    knob->setValue (0.0);
    dragUp (50.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (knob->getValue(), 0.02, 0.002);
    EXPECT_EQ (knob->getMouseDragSensitivity(), 250); // restored after the release
}

// A drag of 60 pixels at 30 a step gives two steps, from 0 to 2.
TEST_F (KnobWindow, SteppedKnobDragsThirtyPixelsPerStep)
{
    knob->setRange (0.0, 4.0, 1.0); // 4 steps: 120 pixels for the whole range
    knob->setMouseDragSensitivity (250);
    knob->setValue (0.0);
    dragUp (60.0f);
    EXPECT_DOUBLE_EQ (knob->getValue(), 2.0);

    struct Case
    {
        double max, interval;
        int expected;
    };
    // 0..1 by 0.5 has two steps, hence 60 pixels. 0..10 by 1 would need 300 pixels, more than the
    // 250 set above, so there the set sensitivity is expected.
    for (auto c : {Case{4.0, 1.0, 120}, Case{1.0, 0.5, 60}, Case{10.0, 1.0, 250}})
    {
        knob->setRange (0.0, c.max, c.interval);
        EXPECT_EQ (knob->dragSensitivityForPress(), c.expected) << c.max << "/" << c.interval;
    }
}

// With an interval of 1 over 0..10 a proportional notch would be about 0.35 and snap straight
// back, so one notch has to move one whole interval. The fine range further down has 1000 steps
// and takes the proportional way.
TEST_F (KnobWindow, WheelStepsWholeIntervalsOrProportionally)
{
    knob->setRange (0.0, 10.0, 1.0);
    knob->setValue (5.0);
    wheel ((float)MappedKnob::wheelNotch);
    EXPECT_DOUBLE_EQ (knob->getValue(), 6.0);
    wheel ((float)MappedKnob::wheelNotch);
    EXPECT_DOUBLE_EQ (knob->getValue(), 7.0);
    wheel (-0.1f); // a reversal drops the fraction, which is too small to step
    EXPECT_DOUBLE_EQ (knob->getValue(), 7.0);
    wheel (-(float)MappedKnob::wheelNotch);
    EXPECT_DOUBLE_EQ (knob->getValue(), 6.0);

    knob->setRange (0.0, 1.0, 0.001);
    knob->setValue (0.0);
    wheel ((float)MappedKnob::wheelNotch); // 0.234375 x 0.15 = 0.035 of the range
    EXPECT_NEAR (knob->getValue(), 0.035, 1e-9);

    knob->setValue (0.0);
    wheel ((float)MappedKnob::wheelNotch, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (knob->getValue(), 0.004, 1e-9); // a tenth: 0.0035 snapped to the step
}

TEST_F (KnobWindow, CtrlDragEditsTheOwnedModulatorDepthOnly)
{
    knob->setRange (0.0, 1.0);
    knob->setValue (0.5);
    dragUp (40.0f, juce::ModifierKeys::ctrlModifier); // no owned modulation: an ordinary drag
    EXPECT_GT (knob->getValue(), 0.5);

    // The first drag moved the value, so it is put back to 0.5 before the owned modulation is
    // switched on; from here the value must stay exactly there.
    knob->setValue (0.5);
    knob->hasOwnedModulator = true;
    knob->setOwnedModulatorDepth (0.2f);
    float reported = 0.0f;
    auto alive = std::make_shared<std::atomic<bool>> (true);
    knob->setOwnedModulatorDepthCallback (alive, [&] (float d) { reported = d; });
    // 100 pixels add 0.5 to the depth, 0.005 a pixel: 0.2 becomes 0.7. The same drag again would
    // reach 1.2, which is what the clamp below is tested with.
    dragUp (100.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
    EXPECT_NEAR (knob->getOwnedModulatorDepth(), 0.7f, 1e-4f);
    EXPECT_NEAR (reported, 0.7f, 1e-4f);

    alive->store (false);
    reported = 0.0f;
    dragUp (100.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_FLOAT_EQ (knob->getOwnedModulatorDepth(), 1.0f); // clamped
    EXPECT_FLOAT_EQ (reported, 0.0f);                       // the expired flag drops the callback
}

// Ctrl (or Alt) with the wheel turns the owned modulator's depth, 0.05 a unit
// of wheel delta, and leaves the value; without owned modulation it is an
// ordinary wheel step.
TEST_F (KnobWindow, CtrlWheelTurnsTheOwnedModulatorDepthOnly)
{
    struct Case
    {
        const char* what;
        bool owned;
        float depth, delta;
        juce::ModifierKeys::Flags key;
        float expectedDepth;
        double expectedValue;
    };
    // At 0.05 a unit, 0.2 goes to 0.25 for a delta of 1 and to 0.1 for a delta of -2, while 0.99
    // would reach 1.04 and stops at 1. The last row is one notch on an interval of 1, so the value
    // goes from 5 to 6 and the depth stays.
    const Case cases[]{
        {"ctrl, owned", true, 0.2f, 1.0f, juce::ModifierKeys::ctrlModifier, 0.25f, 5.0},
        {"alt, owned, down", true, 0.2f, -2.0f, juce::ModifierKeys::altModifier, 0.1f, 5.0},
        {"clamped at 1", true, 0.99f, 1.0f, juce::ModifierKeys::ctrlModifier, 1.0f, 5.0},
        {"not owned: the value steps", false, 0.2f, (float) MappedKnob::wheelNotch, juce::ModifierKeys::ctrlModifier, 0.2f, 6.0},
    };
    for (const auto& c : cases)
    {
        knob->setRange (0.0, 10.0, 1.0);
        knob->setValue (5.0);
        knob->hasOwnedModulator = c.owned;
        knob->setOwnedModulatorDepth (c.depth);
        // No depth in the table is negative, so finding -5 afterwards proves that the callback did
        // not run.
        float reported = -5.0f;
        auto alive = std::make_shared<std::atomic<bool>> (true);
        knob->setOwnedModulatorDepthCallback (alive, [&] (float d) { reported = d; });
        wheel (c.delta, juce::ModifierKeys (c.key));
        EXPECT_NEAR (knob->getOwnedModulatorDepth(), c.expectedDepth, 1e-5f) << c.what;
        EXPECT_DOUBLE_EQ (knob->getValue(), c.expectedValue) << c.what;
        EXPECT_NEAR (reported, c.owned ? c.expectedDepth : -5.0f, 1e-5f) << c.what;
        // The callback refers to this round's local variable and the knob outlives the round, so
        // it is taken out before the variable goes.
        knob->clearOwnedModulatorDepthCallback (alive);
    }
}

// A step of "0" still moves the knob, here by 0.05 on a range of 10, and 5 percent of that range
// is 0.5: 5 goes to 5.05 and then to 4.55. The shortcut texts differ in case and spacing from each
// other and still match their keys. A key without its modifier, or any key press on the hidden
// knob, is returned as not handled.
TEST_F (KnobWindow, KeyLinksStepAShowingKnob)
{
    knob->setRange (0.0, 10.0);
    knob->setValue (5.0);
    Link up;
    up.linkType = Link::keyboardShortcut;
    up.shortcut = "ctrl + K";
    up.formula = Link::increment;
    up.step = "0";
    Link down = up;
    down.shortcut = "Shift+J";
    down.formula = Link::decrement;
    down.step = "5";
    down.stepIsPercent = true;
    knob->applyLinksFromDialog ({up, down});

    EXPECT_TRUE (knob->handleKeyPress (juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_DOUBLE_EQ (knob->getValue(), 5.05);
    EXPECT_TRUE (knob->handleKeyPress (juce::KeyPress ('j', juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_DOUBLE_EQ (knob->getValue(), 4.55);
    EXPECT_FALSE (knob->handleKeyPress (juce::KeyPress ('k', {}, 0)));

    knob->setVisible (false);
    EXPECT_FALSE (knob->handleKeyPress (juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 0)));
}

TEST (MappedKnob, SidechainMovesOnlyTheGhost)
{
    VirodadTest::prepareDesktopForWindows(); // a slider opens the display
    MappedKnob knob;
    knob.setRange (0.0, 100.0);
    knob.setValue (10.0);
    Link sc;
    sc.linkType = Link::sidechain;
    sc.sidechainTrackIndex = 0;
    knob.applyLinksFromDialog ({sc});

    // The first argument matches the link's track index 0. A level of 0.5 on 0..100 puts the
    // effective value at 50 while the knob's own value stays at 10.
    ASSERT_TRUE (knob.handleSidechainLevel (0, 0.5f, false));
    EXPECT_DOUBLE_EQ (knob.getValue(), 10.0);
    EXPECT_NEAR (knob.getEffectiveValue(), 50.0, 1e-6);
    EXPECT_EQ (knob.getPendingMode(), 1);

    // A CC or a key returns the ghost to nothing.
    knob.applyRelativeChange (1.0, false);
    EXPECT_LT (knob.getPendingProportion(), 0.0f);
}

TEST (MappedKnob, ParameterDisplayAtTheOwnValueShowsNoGhost)
{
    VirodadTest::prepareDesktopForWindows(); // a slider opens the display
    MappedKnob knob;
    knob.setRange (0.0, 1.0);
    knob.setValue (0.25);
    // A displayed value equal to the knob's own would draw a ghost exactly on the pointer, so none
    // is expected. 0.75 differs and appears with mode 2, where the sidechain ghost had mode 1.
    knob.showParameterDisplayValue (0.25f);
    EXPECT_LT (knob.getPendingProportion(), 0.0f);
    knob.showParameterDisplayValue (0.75f);
    EXPECT_FLOAT_EQ (knob.getPendingProportion(), 0.75f);
    EXPECT_EQ (knob.getPendingMode(), 2);
}

TEST (MappedKnob, CcLinkWithAFrequencyRangeSetsHertz)
{
    VirodadTest::prepareDesktopForWindows(); // a slider opens the display
    MappedKnob knob;
    knob.setRange (20.0, 20000.0);
    knob.setSkewFactorFromMidPoint (1000.0);
    // This link keeps its default channel and controller number, which CC 1 on channel 1 reaches.
    // The second link listens to CC 2, so it stays out of the two changes sent below. The output
    // limits are in hertz: 127 gives 20000 and 0 gives 20, the exact ends of the range.
    Link hz;
    hz.outputMin = "20";
    hz.outputMax = "20000";
    Link own;
    own.ccNumber = "2";
    knob.applyLinksFromDialog ({hz, own});

    knob.handleMidiCc (1, 1, 127);
    EXPECT_DOUBLE_EQ (knob.getValue(), 20000.0);
    knob.handleMidiCc (1, 1, 0);
    EXPECT_DOUBLE_EQ (knob.getValue(), 20.0);
    // The default 0..1 range goes through the knob's skew: the middle is 1 kHz.
    knob.setValue (1000.0);
    EXPECT_TRUE (knob.hasSkewedRange());
}

// The last part of the id after the slash is used with its first letter in upper case. A
// parameterId set later wins over the target id, and a knob with neither answers "Value".
TEST (MappedKnob, DisplayNameFallsBackToTheTargetId)
{
    VirodadTest::prepareDesktopForWindows(); // a slider opens the display
    MappedKnob knob;
    knob.setControllerTargetId ("instrument/sub/portamento");
    EXPECT_EQ (knob.getDisplayName(), "Portamento");
    knob.parameterId = "cutoff";
    EXPECT_EQ (knob.getDisplayName(), "Cutoff");
    MappedKnob plain;
    EXPECT_EQ (plain.getDisplayName(), "Value");
}
} // namespace
