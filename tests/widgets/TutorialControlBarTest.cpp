/*
 * Exercises the lesson's control bar and input shield by calling their mouse, key and timer
 * handlers directly, then checking callbacks, layout, text and painted pixels. BarRig turns the
 * bar's callbacks into recorded lists and feeds its time and pause providers from plain fields, so
 * a test sets the fields first and then presses. Only the speed menu test puts the bar in a real
 * window and pumps messages, because a menu opens and closes asynchronously. The shield test steps
 * the fade by hand, one timer callback at a time.
 */
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "widgets/tutorial/TutorialControlBar.h"
#include "widgets/tutorial/TutorialInputShield.h"
#include "widgets/tutorial/TutorialPopupHost.h"

#include <gtest/gtest.h>

// The lesson's control bar and input shield as a user meets them: presses,
// the forward-only seek, the speed steps, the time text, the shield's flash.
namespace
{
using namespace Virodad;
using VirodadTest::mouseEventOn;

// The callbacks and providers capture this, so a rig must stay where it was built: a copied or
// moved rig would still write into the old one.
struct BarRig
{
    TutorialControlBar bar;
    // A total of 10 s keeps seek fractions easy to check: 0.75 stands for 7.5 s.
    double elapsed = 0.0, total = 10000.0;
    bool paused = false;
    juce::StringArray calls;
    std::vector<double> seeks, speeds;

    BarRig()
    {
        bar.onRestartClicked = [this] { calls.add ("restart"); };
        bar.onPlayPauseClicked = [this] { calls.add ("play"); };
        bar.onNextSceneClicked = [this] { calls.add ("next"); };
        bar.onStopClicked = [this] { calls.add ("stop"); };
        bar.onSeek = [this] (double f) { seeks.push_back (f); };
        bar.onSpeedChanged = [this] (double s) { speeds.push_back (s); };
        bar.elapsedMsProvider = [this] { return elapsed; };
        bar.totalMsProvider = [this] { return total; };
        bar.isPausedProvider = [this] { return paused; };
        // The layout numbers in the tests hold for this width. Buttons 34 wide with gaps of 6
        // start at 8, 48, 88 and 128, the track runs from 168 to 648, the time text from 656 to
        // 752, and the speed button ends at 824, 8 short of the edge.
        bar.setSize (832, 46);
    }
    // Positions are in the bar's own coordinates. The handler is called without JUCE's hit
    // testing, so a point outside the bar still reaches it.
    void press (juce::Point<float> p) { bar.mouseDown (mouseEventOn (bar, p)); }
    void drag (juce::Point<float> p) { bar.mouseDrag (mouseEventOn (bar, p)); }
    void release (juce::Point<float> p) { bar.mouseUp (mouseEventOn (bar, p)); }
};

TEST (TutorialControlBar, LayoutAndButtonsActOnThePress)
{
    BarRig rig;
    EXPECT_EQ (rig.bar.getRestartArea(), juce::Rectangle<float> (8, 6, 34, 34));
    EXPECT_EQ (rig.bar.getPlayPauseArea().getX(), 48.0f);
    EXPECT_EQ (rig.bar.getNextSceneArea().getX(), 88.0f);
    EXPECT_EQ (rig.bar.getStopArea().getX(), 128.0f);
    EXPECT_EQ (rig.bar.getTrackArea(), juce::Rectangle<float> (168, 20, 480, 6));
    EXPECT_EQ (rig.bar.getTimeTextArea(), juce::Rectangle<int> (656, 6, 96, 34));
    EXPECT_EQ (rig.bar.getSpeedButton().getBounds(), juce::Rectangle<int> (760, 10, 64, 26));
    EXPECT_FALSE (rig.bar.getSpeedButton().getWantsKeyboardFocus());
    EXPECT_TRUE (rig.bar.isAlwaysOnTop());

    for (const auto& area : {rig.bar.getRestartArea(), rig.bar.getPlayPauseArea(), rig.bar.getNextSceneArea(), rig.bar.getStopArea()})
    {
        rig.press (area.getCentre());
        rig.release ({400, 100}); // released elsewhere: still done
    }
    // The exact list shows one call per press, in press order, with nothing added by the releases.
    EXPECT_EQ (rig.calls, (juce::StringArray{"restart", "play", "next", "stop"}));
    EXPECT_TRUE (rig.seeks.empty());

    // A tiny bar still lays out without negative sizes.
    rig.bar.setSize (30, 10);
    // At 30 px the fixed widths alone exceed the bar, so what is left for the track and the text
    // has to be clamped at zero.
    EXPECT_GE (rig.bar.getTrackArea().getWidth(), 0.0f);
    EXPECT_GE (rig.bar.getTimeTextArea().getWidth(), 0);
}

TEST (TutorialControlBar, TheKnobDragsForwardOnly)
{
    BarRig rig;
    rig.elapsed = 5000.0; // the knob at the track's middle, x = 408
    const auto track = rig.bar.getTrackArea();
    // x = 300 is fraction (300 - 168) / 480 = 0.275, which lies before the knob at 0.5, so the
    // drag begins but holds at 0.5.
    rig.press ({300, track.getCentreY()});
    EXPECT_TRUE (rig.bar.isDragging());
    EXPECT_DOUBLE_EQ (rig.bar.getDragFraction(), 0.5) << "behind the knob it stays";
    // (528 - 168) / 480 = 0.75, ahead of the knob, so the drag fraction follows the mouse.
    rig.drag ({528, track.getCentreY()});
    EXPECT_DOUBLE_EQ (rig.bar.getDragFraction(), 0.75);
    // 0.75 of 10000 ms is 7500 ms. The text cuts to whole seconds, hence 0:07 and not 0:08.
    EXPECT_EQ (rig.bar.getTimeText(), "0:07 / 0:10") << "the time follows the drag";
    rig.release ({528, 30});
    // A single entry means the press and the drag reported nothing; the seek goes out once, on the
    // release, with the last fraction.
    EXPECT_EQ (rig.seeks, (std::vector<double>{0.75}));

    // 10 px above the track starts a drag, 13 px above does not.
    rig.press ({600, track.getY() - 10.0f});
    EXPECT_TRUE (rig.bar.isDragging());
    rig.release ({600, 0});
    rig.press ({600, track.getY() - 13.0f});
    EXPECT_FALSE (rig.bar.isDragging());
    // One seek from each of the two finished drags; the press that missed the track added none.
    EXPECT_EQ (rig.seeks.size(), 1u + 1u);
}

TEST (TutorialControlBar, TimeTextAndSpeedSteps)
{
    BarRig rig;
    // A lesson of zero length must still give a readable time.
    rig.elapsed = 0.0;
    rig.total = 0.0;
    EXPECT_EQ (rig.bar.getTimeText(), "0:00 / 0:00");
    // 61500 ms cuts to 61 s, shown as 1:01. Seconds take two digits, minutes as many as they need.
    rig.elapsed = 61500.0;
    rig.total = 600000.0;
    EXPECT_EQ (rig.bar.getTimeText(), "1:01 / 10:00");

    rig.bar.setSpeed (0.75);
    EXPECT_EQ (rig.bar.getSpeedButton().getButtonText(), "0.75x");
    rig.bar.setSpeed (2.0);
    EXPECT_EQ (rig.bar.getSpeedButton().getButtonText(), "2x");
    EXPECT_TRUE (rig.speeds.empty()) << "showing a speed calls nothing";

    // The starting speed need not be a listed step: 1.1 counts as 1, so one step up gives 1.25. At
    // either end the step is clamped, and as the speed stays the same no callback follows.
    struct Case
    {
        double from;
        int steps;
        const char* label;
        double called; // 0: no call
    };
    // 0.375 lies midway between 0.25 and 0.5: the slower one is the nearest.
    const Case cases[] = {{5.0, 1, "5x", 0.0}, {1.0, -1, "0.5x", 0.5}, {1.1, 1, "1.25x", 1.25}, {0.375, 1, "0.5x", 0.5},
                          {0.25, -3, "0.25x", 0.0}};
    for (const auto& c : cases)
    {
        // One rig serves all the cases, so calls left from the case before would spoil the
        // comparison.
        rig.speeds.clear();
        rig.bar.setSpeed (c.from);
        rig.bar.stepSpeed (c.steps);
        EXPECT_EQ (rig.bar.getSpeedButton().getButtonText(), c.label) << c.from << " " << c.steps;
        EXPECT_EQ (rig.speeds, c.called == 0.0 ? std::vector<double>{} : std::vector<double>{c.called}) << c.from;
    }

    // The wheel upwards over the speed button goes one slower.
    rig.speeds.clear();
    rig.bar.setSpeed (1.0);
    juce::MouseWheelDetails up{};
    // Half a unit of wheel travel still moves one whole step, from 1 to 0.5.
    up.deltaY = 0.5f;
    rig.bar.mouseWheelMove (mouseEventOn (rig.bar, rig.bar.getSpeedButton().getBounds().getCentre().toFloat()), up);
    EXPECT_EQ (rig.speeds, (std::vector<double>{0.5}));
}

TEST (TutorialControlBar, TheSpeedMenuSetsASpeedAndAlwaysReportsItsClosing)
{
    BarRig rig;
    int closed = 0;
    rig.bar.onMenuClosed = [&] { ++closed; };
    juce::DocumentWindow window ("bar", juce::Colours::black, 0, true);
    // The window sizes itself to the bar but does not own it; the rig does.
    window.setContentNonOwned (&rig.bar, true);
    window.setTopLeftPosition (1300, 40); // clear of other test windows on the display
    window.setVisible (true);
    namespace Host = Virodad::TutorialPopupHost;

    rig.bar.showSpeedMenu();
    // The menu's rows exist only after messages have run. The wait is an assertion because the row
    // is dereferenced below.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return Host::findPopupMenuItem (nullptr, "1.5x") != nullptr; }, 3000));
    EXPECT_NE (Host::findPopupMenuItem (nullptr, "playback speed"), nullptr) << "under its header";
    Host::pressMenuRow (*Host::findPopupMenuItem (nullptr, "1.5x"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return closed == 1; }, 3000));
    EXPECT_EQ (rig.speeds, (std::vector<double>{1.5}));
    EXPECT_EQ (rig.bar.getSpeedButton().getButtonText(), "1.5x");

    rig.bar.showSpeedMenu();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return Host::findPopupMenuItem (nullptr, "0.25x") != nullptr; }, 3000));
    // Closes the menu without a choice, so the closing callback has to come although no speed was
    // picked.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return closed == 2; }, 3000));
    EXPECT_EQ (rig.speeds.size(), 1u) << "dismissed: only the closing is told";
    window.clearContentComponent();
}

TEST (TutorialInputShield, TakesClicksAndKeysAndFlashesAroundTheSparedArea)
{
    TutorialInputShield shield;
    shield.setSize (400, 300);
    int escapes = 0;
    shield.onEscape = [&] { ++escapes; };
    EXPECT_TRUE (shield.hitTest (10, 10)) << "no pass-through rule: everything is taken";
    shield.passesThrough = [] (juce::Point<int> p) { return p.y < 20; };
    EXPECT_FALSE (shield.hitTest (10, 10));
    EXPECT_TRUE (shield.hitTest (10, 30));

    // Returning true marks the key as used, so it does not travel on to other components; only
    // Escape also calls back.
    EXPECT_TRUE (shield.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (escapes, 0);
    EXPECT_TRUE (shield.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (escapes, 1);

    // The area covers x 100 to 300 and y 240 to 280. With the margin of 8 the clear part begins at
    // x = 92, which is why the pixels at 91 and 93 are compared below.
    shield.sparedAreaProvider = [] { return juce::Rectangle<int> (100, 240, 200, 40); };
    shield.mouseDown (mouseEventOn (shield, {50, 50}));
    EXPECT_FLOAT_EQ (shield.getFlashAlpha(), 1.0f);
    EXPECT_TRUE (shield.isTimerRunning());
    juce::Image image (juce::Image::ARGB, 400, 300, true);
    {
        // The graphics context ends with this scope, so the drawing is complete before pixels are
        // read.
        juce::Graphics g (image);
        shield.paint (g);
    }
    EXPECT_NEAR (image.getPixelAt (50, 50).getFloatAlpha(), 0.5f, 0.01f) << "the window dims";
    EXPECT_EQ (image.getPixelAt (200, 260).getAlpha(), 0) << "the spared area stays clear";
    EXPECT_EQ (image.getPixelAt (93, 260).getAlpha(), 0) << "with a margin of 8";
    EXPECT_GT (image.getPixelAt (91, 260).getAlpha(), 100);
    // x = 95 lies between the clear edge at 92 and the area itself at 100: the outline is drawn
    // inside the margin.
    const auto outline = image.getPixelAt (95, 260);
    EXPECT_GT (outline.getAlpha(), 100);
    EXPECT_GT (outline.getBlue(), outline.getRed()) << "a light-blue outline";

    // Each tick takes 0.05 off, so ten ticks bring 1.0 down to 0.5.
    for (int i = 0; i < 10; ++i)
        shield.timerCallback();
    EXPECT_NEAR (shield.getFlashAlpha(), 0.5f, 0.001f);
    shield.mouseDoubleClick (mouseEventOn (shield, {50, 50}));
    EXPECT_FLOAT_EQ (shield.getFlashAlpha(), 1.0f) << "a second click flashes again at full strength";
    // The double click started again from 1.0, so the full 20 ticks are needed, not the 10 that
    // were left.
    for (int i = 0; i < 20; ++i)
        shield.timerCallback();
    EXPECT_EQ (shield.getFlashAlpha(), 0.0f);
    EXPECT_FALSE (shield.isTimerRunning()) << "gone after 20 ticks";
}

TEST (TutorialControlBar, Golden)
{
    BarRig rig;
    rig.elapsed = 61500.0;
    rig.total = 180000.0;
    rig.bar.setSpeed (1.5);
    // The bar's 832 by 46 plus a border of 20 on each side, so anything painted past its edges
    // would show too.
    juce::Image image (juce::Image::ARGB, 872, 86, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff3a4048));
        g.setOrigin (20, 20);
        // Paints the child components as well, so the speed button and its 1.5x label are in the
        // picture.
        rig.bar.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden/tutorialControlBar.png")));
}
} // namespace
