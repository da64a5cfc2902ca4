/*
 * Checks the lesson overlay's highlights, captions, ripples, key caps and pointer against a clock
 * that the test moves by hand. OverlayRig replaces the overlay's time source and its system
 * pointer calls, so no real time has to pass and the real mouse is left alone. A test usually
 * starts an effect, jumps the clock, ticks once, and then reads a getter or the rendered pixels.
 * Tests that depend on the window really showing put it on the desktop, and skip when there is no
 * display.
 */
#include "widgets/tutorial/TutorialOverlay.h"
#include "widgets/UiFrameClock.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Virodad::TutorialOverlay;

// An overlay on a plain window-sized parent, on a clock the test moves.
struct OverlayRig
{
    // Declared before the overlay so that it outlives it: members are destroyed in reverse order,
    // and the child leaves a parent that still exists.
    juce::Component window;
    TutorialOverlay overlay;
    // Starts above zero because a time of 0.0 is used for "not started", as with the caption's
    // fade start.
    double clock = 1000.0;
    std::vector<juce::Point<int>> systemMoves;
    int systemClicks = 0;

    OverlayRig()
    {
        // These hooks capture this, so the rig must not be copied or moved.
        overlay.now = [this] { return clock; };
        overlay.moveSystemPointer = [this] (juce::Point<int> p) { systemMoves.push_back (p); };
        overlay.clickSystemPointer = [this] { ++systemClicks; };
        // Added before the window gets its size, so the overlay takes its bounds from the parent's
        // resize.
        window.addAndMakeVisible (overlay);
        window.setSize (480, 320);
    }
    // Jumps straight to t and ticks once; the times in between are never seen by the overlay.
    void at (double t)
    {
        clock = t;
        overlay.tick();
    }
    // Draws at the current clock without ticking first. The context is gone by the time the caller
    // reads the image.
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2b2f36)); // stands in for the window below
        overlay.paintEntireComponent (g, false);
        return image;
    }
};

juce::File golden (const char* name)
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden").getChildFile (name);
}

TEST (TutorialOverlay, FollowsItsParentsSize)
{
    OverlayRig rig;
    EXPECT_EQ (rig.overlay.getBounds(), rig.window.getLocalBounds());
    rig.window.setSize (900, 500);
    EXPECT_EQ (rig.overlay.getBounds(), juce::Rectangle<int> (0, 0, 900, 500));
    EXPECT_FALSE (rig.overlay.hitTest (10, 10)) << "clicks pass through";
}

TEST (TutorialOverlay, GoldenImages)
{
    // Each set-up gets a new rig, so a picture shows only what its own case switched on.
    struct Case
    {
        const char* name;
        std::function<void (OverlayRig&)> setUp;
    };
    const Case cases[] = {
        {"tutorialOverlayHighlight.png",
         [] (OverlayRig& r) {
             r.overlay.setHighlight ({140, 60, 200, 90}, true, 0);
             r.overlay.setCaption ("Drag the note's right edge to make it longer", 0);
         }},
        {"tutorialOverlayPress.png",
         [] (OverlayRig& r) {
             r.overlay.placePointerAt ({120, 120});
             r.overlay.setPointerVisible (true);
             r.overlay.setGesturePointerActive (true);
             r.overlay.showPressMarker ({120, 120}, true);
             // The pointer moves on after the press, so the picture shows the marker at the press
             // point and the arrow elsewhere.
             r.overlay.placePointerAt ({300, 160});
             r.overlay.setKeyCaps ({"Ctrl", "Shift"});
             r.clock += 100.0;
         }},
        {"tutorialOverlayDrag.png",
         [] (OverlayRig& r) {
             r.overlay.startDrag ({80, 240}, {380, 100}, "Move clip", 900);
             r.overlay.startClickRipple ({400, 260}, 3, r.clock + 650.0, false);
             // 700 ms on, the ripple due at 650 ms is 50 ms old. With rings 150 ms apart, only the
             // first of its three has begun.
             r.clock += 250.0 + 450.0;
         }},
    };
    for (const auto& c : cases)
    {
        OverlayRig rig;
        c.setUp (rig);
        EXPECT_TRUE (VirodadTest::matchesGolden (rig.render(), golden (c.name))) << c.name;
    }
}

TEST (TutorialOverlay, RipplesCaptionsAndKeyCapsExpire)
{
    OverlayRig rig;
    // Starts at 1000 with a count of 7, cut to 3. The last ring begins at 1300 and the ripple ends
    // at 1540, so the ticks at 1539 and 1541 lie on either side.
    rig.overlay.startClickRipple ({50, 50}, 7, rig.clock, false);
    EXPECT_TRUE (rig.overlay.isClickRippleActive());
    // Three rings (the count is limited), 150 ms apart: the ripple ends 540 ms after its start.
    rig.at (1539.0);
    EXPECT_TRUE (rig.overlay.isClickRippleActive());
    rig.at (1541.0);
    EXPECT_FALSE (rig.overlay.isClickRippleActive());

    // A duration of 0 means no expiry: the caption is still there more than 98 s later.
    rig.overlay.setCaption ("stays", 0);
    rig.at (100000.0);
    EXPECT_TRUE (rig.overlay.isCaptionVisible());
    // Set at 100000 for 2000 ms. The end is inclusive, so the tick at exactly 102000 already
    // removes it.
    rig.overlay.setCaption ("goes", 2000);
    rig.at (101999.0);
    EXPECT_TRUE (rig.overlay.isCaptionVisible());
    rig.at (102000.0);
    EXPECT_FALSE (rig.overlay.isCaptionVisible());

    rig.overlay.setKeyCaps ({"Ctrl", "Z"});
    // An empty list does not drop the caps at once. Both stay counted while they fade, for 450 ms
    // from 102000.
    rig.overlay.setKeyCaps ({}); // the gesture finished: the caps fade
    rig.at (102449.0);
    EXPECT_EQ (rig.overlay.getKeyCapCount(), 2);
    rig.at (102450.0);
    EXPECT_EQ (rig.overlay.getKeyCapCount(), 0);
    rig.at (102451.0);
    EXPECT_FALSE (rig.overlay.isClockRunning()) << "the clock stops when nothing animates";
}

TEST (TutorialOverlay, AHighlightOfAComponentEndsWhenItHides)
{
    OverlayRig rig;
    juce::Component row;
    rig.window.addAndMakeVisible (row);
    row.setBounds (10, 20, 100, 24);
    // A parent that is not on the desktop shows nothing; a desktop window stands in for the menu.
    if (! VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    rig.window.addToDesktop (0);
    rig.window.setVisible (true);
    // The rectangle is left empty; the highlight is tied to the row and lasts only as long as the
    // row is showing.
    rig.overlay.setHighlight ({}, false, 0, &row);
    rig.at (1100.0);
    EXPECT_TRUE (rig.overlay.isHighlightActive());
    // Hiding the row does not need to call the overlay: the next tick finds it hidden and ends the
    // highlight.
    row.setVisible (false);
    rig.at (1200.0);
    EXPECT_FALSE (rig.overlay.isHighlightActive());
    rig.window.removeFromDesktop();
}

// The overlay's clock is bound to it: behind a hidden window nothing expires.
TEST (TutorialOverlay, ItsClockRestsWhileItsWindowIsHidden)
{
    if (! VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // Created before the rig, so the overlay finds a current clock and the clock outlives it.
    Virodad::UiFrameClock frames;
    OverlayRig rig;
    rig.overlay.setCaption ("Look here", 100);
    // The caption ran out at 1100, so a single run of the overlay's tick would remove it. That it
    // stays proves the tick was held back.
    rig.clock = 2000.0;
    // These times belong to the frame clock and are separate from the rig's clock, which stands
    // still at 2000.
    for (double t = 0.0; t <= 200.0; t += 40.0)
        frames.tick (t);
    EXPECT_TRUE (rig.overlay.isCaptionVisible()) << "the window is not on the screen";
    rig.window.addToDesktop (0);
    rig.window.setVisible (true);
    // Continues from where the first loop ended, as the frame clock expects time to go forward.
    for (double t = 240.0; t <= 400.0; t += 40.0)
        frames.tick (t);
    EXPECT_FALSE (rig.overlay.isCaptionVisible());
    rig.window.removeFromDesktop();
}

// The system pointer stands in for the arrow only in test mode, and never leaves the window.
TEST (TutorialOverlay, TheSystemPointerFollowsOnlyWhereAllowed)
{
    if (! VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // The system pointer is driven only when both flags are set; each of the other two cases
    // leaves one of them out.
    struct Case
    {
        bool remote, allowed, drives;
    };
    for (const auto& c : {Case {true, true, true}, Case {true, false, false}, Case {false, true, false}})
    {
        OverlayRig rig;
        rig.window.addToDesktop (0);
        // Away from the screen's origin, so window and screen coordinates differ and mixing them
        // up would show.
        rig.window.setTopLeftPosition (100, 100);
        rig.window.setVisible (true);
        rig.overlay.setRemoteMark (c.remote);
        rig.overlay.setSystemInputAllowed (c.allowed);
        rig.overlay.placePointerAt ({40, 40});
        rig.overlay.movePointer ({240, 140}, 400);
        // Halfway through the 400 ms move that began at 1000; the next tick, at 1400, is its end.
        rig.at (1200.0);
        rig.at (1400.0);
        // The last argument asks for a real click with the ripple; the tests that only look at the
        // drawing pass false.
        rig.overlay.startClickRipple ({240, 140}, 1, rig.clock, true);
        rig.overlay.armDwellZoom (rig.clock);
        rig.at (1401.0);
        EXPECT_EQ (rig.overlay.drivesSystemPointer(), c.drives);
        EXPECT_EQ (rig.systemMoves.empty(), ! c.drives);
        EXPECT_EQ (rig.systemClicks, c.drives ? 2 : 0) << "the ripple's click and the dwell click";
        EXPECT_EQ (rig.overlay.isInterceptingClicks(), c.drives);
        if (c.drives)
        {
            // The moves are sent in screen coordinates, so the window's own screen position has to
            // be added before checking that they stay inside.
            const auto screen = rig.overlay.getScreenPosition();
            for (const auto& p : rig.systemMoves)
                EXPECT_TRUE (juce::Rectangle<int> (screen.x, screen.y, 480, 320).contains (p));
        }
        // The arrow is drawn exactly when the system pointer does not stand in for it.
        const auto image = rig.render();
        // The arrow's tip is at the pointer position; 3 right and 12 down is well inside its white
        // body, where no edge smoothing changes the colour.
        const auto arrowBody = image.getPixelAt (240 + 3, 140 + 12);
        EXPECT_EQ (arrowBody == juce::Colours::white, ! c.drives);

        // A point outside the window is never sent.
        rig.systemMoves.clear();
        // Outside the 480 by 320 window, and the 1 ms move is long over at the next tick, so its
        // end point would have been sent if it were allowed.
        rig.overlay.movePointer ({900, 900}, 1);
        rig.at (1500.0);
        EXPECT_TRUE (rig.systemMoves.empty());
        rig.window.removeFromDesktop();
    }
}
} // namespace

namespace
{
TEST (TutorialOverlayGlide, EasingAndTheCursorsGlide)
{
    using Virodad::easeInOutQuad;
    EXPECT_FLOAT_EQ (easeInOutQuad (0.0f), 0.0f);
    // The first half is 2t², so 0.25 gives 0.125. The second half mirrors it, so 0.75 gives 1 -
    // 0.125 = 0.875.
    EXPECT_FLOAT_EQ (easeInOutQuad (0.25f), 0.125f);
    EXPECT_FLOAT_EQ (easeInOutQuad (0.5f), 0.5f);
    EXPECT_FLOAT_EQ (easeInOutQuad (0.75f), 0.875f);
    EXPECT_FLOAT_EQ (easeInOutQuad (1.0f), 1.0f);
    // Input outside 0 to 1 is clamped, so a late or early frame cannot overshoot the target.
    EXPECT_FLOAT_EQ (easeInOutQuad (-3.0f), 0.0f);
    EXPECT_FLOAT_EQ (easeInOutQuad (7.0f), 1.0f);

    OverlayRig rig;
    rig.overlay.movePointer ({10.0f, 20.0f}, 1); // a shown pointer glides from where it stands
    rig.clock += 10.0;
    rig.overlay.updateCursorGlide();
    rig.overlay.movePointer ({110.0f, 220.0f}, 400);
    // Half of the 400 ms has passed and the easing gives 0.5 there, so the pointer is midway: 10 +
    // 50 = 60 and 20 + 100 = 120.
    rig.clock += 200.0;
    EXPECT_EQ (rig.overlay.updateCursorGlide(), juce::Point<float> (60.0f, 120.0f));
    EXPECT_EQ (rig.overlay.getPointerPosition(), juce::Point<float> (60.0f, 120.0f));
    rig.clock += 1000.0;
    EXPECT_EQ (rig.overlay.updateCursorGlide(), juce::Point<float> (110.0f, 220.0f));
}

// The press ring grows 16 px and the release ring 22 px from 5 px, both gone after 360 ms.
TEST (TutorialOverlayGlide, ClickRingsFadeAndGrow)
{
    OverlayRig rig;
    // Draws one ring round (50, 50) and walks right from the centre. Returns the distance of the
    // last pixel with visible ink and the strongest alpha found, or -1 when nothing was drawn.
    const auto ringAt = [&rig] (double startMs, float growth, float opacity) {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        rig.overlay.drawClickRipple (g, startMs, {50.0f, 50.0f}, growth, opacity);
        int outermost = -1;
        float strongest = 0.0f;
        for (int x = 50; x < 100; ++x)
            if (const auto a = image.getPixelAt (x, 50).getFloatAlpha(); a > 0.02f)
            {
                outermost = x - 50;
                strongest = juce::jmax (strongest, a);
            }
        return std::pair (outermost, strongest);
    };
    const auto [fresh, freshAlpha] = ringAt (rig.clock, 16.0f, 0.7f);
    EXPECT_NEAR (fresh, 6, 1);
    EXPECT_NEAR (freshAlpha, 0.7f, 0.08f);
    // At 180 of 360 ms half the growth is done: radius 5 + 8, plus about 1 for the line's
    // thickness. The opacity has halved from 0.7 to 0.35.
    const auto [half, halfAlpha] = ringAt (rig.clock - 180.0, 16.0f, 0.7f);
    EXPECT_NEAR (half, 5 + 8 + 1, 1);
    EXPECT_NEAR (halfAlpha, 0.35f, 0.06f);
    const auto [release, releaseAlpha] = ringAt (rig.clock - 180.0, 22.0f, 0.6f);
    EXPECT_NEAR (release, 5 + 11 + 1, 1);
    EXPECT_NEAR (releaseAlpha, 0.3f, 0.06f);
    // At exactly 360 ms the ring is already gone.
    EXPECT_EQ (ringAt (rig.clock - 360.0, 16.0f, 0.7f).first, -1);
    EXPECT_EQ (ringAt (0.0, 16.0f, 0.7f).first, -1);
}

TEST (TutorialOverlayGlide, EndingAGestureFadesItsCaptionAndClearingRemovesEverything)
{
    OverlayRig rig;
    EXPECT_TRUE (rig.overlay.isAlwaysOnTop());
    EXPECT_FALSE (rig.overlay.getWantsKeyboardFocus());
    rig.overlay.endGesture();
    EXPECT_EQ (rig.overlay.getCaptionFadeStart(), 0.0) << "no caption: no fade time";

    rig.overlay.setCaptionLines ({"Drag the clip", "to the right"});
    rig.overlay.showPressMarker ({40.0f, 40.0f}, true);
    // The lines are dropped at once, but the fade start is set to the current time and keeps the
    // clock running and the overlay busy until the fade is over.
    rig.overlay.endGesture();
    EXPECT_TRUE (rig.overlay.getCaptionLines().isEmpty());
    EXPECT_EQ (rig.overlay.getCaptionFadeStart(), rig.clock);
    EXPECT_TRUE (rig.overlay.isClockRunning());
    EXPECT_TRUE (rig.overlay.isBusy());
    rig.at (rig.clock + 500.0);
    EXPECT_EQ (rig.overlay.getCaptionFadeStart(), 0.0);

    // Switches on many kinds of effect together, so that one left behind by clearAll would show in
    // the state or the picture.
    rig.overlay.setCaption ("Caption", 0);
    rig.overlay.setHighlight ({10.0f, 10.0f, 50.0f, 20.0f}, true, 0);
    rig.overlay.startDrag ({10.0f, 10.0f}, {200.0f, 100.0f}, "Move", 900);
    rig.overlay.setCaptionLines ({"Line"});
    rig.overlay.startArrivalPulse();
    rig.overlay.showHoverMark ({30.0f, 30.0f});
    rig.overlay.startClickRipple ({20.0f, 20.0f}, 2, rig.clock, false);
    rig.overlay.clearAll();
    EXPECT_FALSE (rig.overlay.isBusy());
    EXPECT_FALSE (rig.overlay.isClockRunning());
    EXPECT_FALSE (rig.overlay.isArrivalPulseActive() || rig.overlay.isHoverMarkShown() || rig.overlay.isPressShown());
    const auto image = rig.render();
    // Every sampled pixel must be the bare background. The assertion stops at the first stray one
    // instead of reporting hundreds.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0xff2b2f36)) << x << "," << y;
}
} // namespace

namespace
{
// The caption is lifted just above what it would cover, past anything in the
// way, and stays put when it covers nothing or no free place is left.
TEST (TutorialOverlayCaption, LiftsAboveWhatItWouldCoverOrStays)
{
    using R = juce::Rectangle<float>;
    // The stack spans x 100 to 500, so a control at x = 600 is clear of it even at the same
    // height.
    const R stack (100.0f, 700.0f, 400.0f, 56.0f); // 700..756
    struct Case
    {
        const char* name;
        juce::Array<R> avoid;
        float lift;
    };
    // The stack's bottom goes 10 px above the obstacle's top: for a knob at 730 that is 720, a
    // lift of 36. The lifted stack, 664 to 720, would then cover the row at 660, so it moves on
    // until its bottom is at 650.
    const Case cases[] = {
        {"nothing pointed at", {}, 0.0f},
        {"a control clear of it", {R (100.0f, 500.0f, 40.0f, 40.0f), R (600.0f, 720.0f, 40.0f, 40.0f)}, 0.0f},
        {"a knob under it", {R (200.0f, 730.0f, 40.0f, 40.0f)}, 756.0f - 720.0f},
        {"the knob and the pointer on it", {R (200.0f, 730.0f, 40.0f, 40.0f), R (210.0f, 740.0f, 34.0f, 42.0f)}, 36.0f},
        {"a knob under it and a row just above that", {R (200.0f, 730.0f, 40.0f, 40.0f), R (300.0f, 660.0f, 60.0f, 20.0f)},
         756.0f - 650.0f},
        {"a highlight as tall as the window", {R (0.0f, 0.0f, 600.0f, 900.0f)}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (TutorialOverlay::captionLift (stack, c.avoid, 8.0f), c.lift) << c.name;
    // Clearing an obstacle that starts at 60 would put the bottom at 50 and the top at -6, above
    // the margin of 8, so the caption stays.
    EXPECT_FLOAT_EQ (TutorialOverlay::captionLift (stack, {R (200.0f, 60.0f, 40.0f, 700.0f)}, 8.0f), 0.0f)
        << "no room above the top margin";
}

// The drawn caption follows the highlight: over a control at its resting
// place it goes above it, and back when the highlight goes.
TEST (TutorialOverlayCaption, TheShownCaptionAvoidsTheHighlight)
{
    OverlayRig rig;
    rig.window.setSize (800, 600);
    rig.overlay.setCaption ("A longer attack lets each chord swell in", 0);
    const auto resting = rig.overlay.getCaptionBounds();
    EXPECT_EQ (resting.getY(), 600.0f - 128.0f);
    // Placed inside the caption's resting bounds, 10 px below their top, so the two overlap
    // whatever width the text takes.
    const juce::Rectangle<float> knob (resting.getCentreX() - 15.0f, resting.getY() + 10.0f, 30.0f, 30.0f);
    rig.overlay.setHighlight (knob, false, 0);
    const auto lifted = rig.overlay.getCaptionBounds();
    EXPECT_FALSE (lifted.intersects (knob.expanded (6.0f)));
    EXPECT_LT (lifted.getBottom(), knob.getY());
    // Clears the caption too, so it has to be set again before its resting place can be checked.
    rig.overlay.clearHighlightAndCaption();
    rig.overlay.setCaption ("Again", 0);
    EXPECT_EQ (rig.overlay.getCaptionBounds().getY(), 600.0f - 128.0f);
}
} // namespace
