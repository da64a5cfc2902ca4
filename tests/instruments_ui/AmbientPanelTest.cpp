/*
 * Drives the ambient panel and its dots view against a real engine and checks what reaches each
 * side. A fixture binds the two and counts change notifications. Control edits are read back from
 * the engine, engine changes reach the panel through refresh or tickNow, and published dots reach
 * the view through timerCallback. The tests call these by hand instead of waiting for a timer, and
 * those that need the view to tick hold the panel on the desktop meanwhile.
 */
#include "instrumentpanels/ambient/AmbientInstrumentPanel.h"

#include "PanelTestSupport.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using PanelTest::paint;
using Dot = AmbientInstrumentEngine::DotState;

namespace
{
struct BoundAmbient
{
    BoundAmbient()
    {
        ThemePalette::resetToDefaultsForTesting();
        // Built here and not in a member initialiser, so that the palette is back at its defaults
        // before the panel is constructed.
        panel = std::make_unique<AmbientInstrumentPanel>();
        panel->setSize (AmbientInstrumentPanel::panelWidth, 300);
        // Set before binding, so a notification raised by bindEngine would be counted; the first
        // test's count of 1 after one edit shows there is none.
        panel->onParametersChanged = [this] { ++notifications; };
        panel->bindEngine (&engine);
    }
    void publish (std::vector<Dot> dots) { engine.getScene().publishDotStates (dots); }
    AmbientDotsView& view() { return *panel->getDotsView(); }
    // Declared before the panel and so destroyed after it, because the panel is bound to this
    // object by address.
    AmbientInstrumentEngine engine;
    std::unique_ptr<AmbientInstrumentPanel> panel;
    int notifications = 0;
};

// The dots view ticks only while on screen.
struct ShownView
{
    // Keeps a reference, so it has to be declared after the BoundAmbient whose panel it shows and
    // leave the desktop before that panel is destroyed.
    explicit ShownView (juce::Component& c) : component (c)
    {
        VirodadTest::prepareDesktopForWindows();
        component.addToDesktop (0);
        component.setVisible (true);
    }
    ~ShownView() { component.removeFromDesktop(); }
    juce::Component& component;
};

std::vector<Dot> ring (int count, float radius)
{
    std::vector<Dot> dots;
    for (int i = 0; i < count; ++i)
    {
        // Dot 0 sits at angle 0: ring (10, 8) starts at x 0, z 8, and the expected numbers below
        // build on that.
        const float a = (float) i / (float) count * juce::MathConstants<float>::twoPi;
        dots.push_back ({radius * std::sin (a), 1.0f, radius * std::cos (a), 0.8f, 0.3f});
    }
    return dots;
}
} // namespace

TEST (AmbientPanel, OneSliderWritesEveryValueAndRefreshNeverWritesBack)
{
    BoundAmbient b;
    b.panel->sliders[2].setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (b.notifications, 1);
    EXPECT_FLOAT_EQ (b.engine.base.motionRadius, 12.0f);
    EXPECT_EQ (b.engine.objectCount.load(), 10);
    EXPECT_FLOAT_EQ (b.engine.base.reverb, 0.45f);
    EXPECT_NEAR (b.engine.base.masterGainDb, -3.0982f, 0.01f); // the fader keeps tenths of a dB
    b.panel->sliders[0].setValue (30.0, juce::sendNotificationSync); // the slider stops at 24
    EXPECT_EQ (b.engine.objectCount.load(), 24);

    // Combo box ids are one above the theme numbers: theme 3 reads "Rain" here, and id 2 further
    // down selects theme 1.
    b.engine.setTheme (3);
    // Below the fader's minimum: the fader can show no less than -60, and the engine would lose
    // its -80 if refresh sent the clamped value back.
    b.engine.base.masterGainDb = -80.0f;
    const int before = b.notifications;
    b.panel->refresh();
    EXPECT_EQ (b.panel->theme.getText(), "Rain");
    EXPECT_DOUBLE_EQ (b.panel->gain.getSlider().getValue(), -60.0);
    EXPECT_FLOAT_EQ (b.engine.base.masterGainDb, -80.0f);
    EXPECT_EQ (b.notifications, before);
    b.panel->theme.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (b.engine.getTheme(), 1);
    b.panel->alwaysPlay.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (b.engine.alwaysPlay.load());
}

TEST (AmbientPanel, TheLoadersErrorShowsUnderTheViewWithinOneTick)
{
    BoundAmbient b;
    auto& loader = b.engine.getLoaderState();
    {
        const juce::ScopedLock guard (loader.lock);
        loader.message = "No recordings found for \"Rain\".";
    }
    // Raised after the text is in place, so a reader that sees the flag finds the message written.
    loader.failed.store (true);
    b.panel->tickNow();
    EXPECT_TRUE (b.panel->status.isVisible());
    EXPECT_EQ (b.panel->status.getText(), "No recordings found for \"Rain\".");
    EXPECT_GE (b.panel->status.getY(), b.view().getBottom());
    // The message stays in the loader; clearing the flag alone has to hide the label.
    loader.failed.store (false);
    b.panel->tickNow();
    EXPECT_FALSE (b.panel->status.isVisible());
}

TEST (AmbientPanel, ANarrowPanelLeavesTheMiddleEmpty)
{
    BoundAmbient b;
    b.panel->setSize (300, 300);
    EXPECT_EQ (b.panel->gain.getWidth(), 14);
    EXPECT_EQ (b.panel->sliders[0].getRight(), 10 + 258);
    EXPECT_EQ (b.view().getWidth(), 0);
}

TEST (AmbientDotsView, DotsSmoothJumpOnANewCountAndOnlyWhatIsInFrontIsDrawn)
{
    BoundAmbient b;
    ShownView shown (*b.panel);
    b.publish (ring (10, 8.0f));
    b.view().timerCallback();
    ASSERT_EQ (b.view().getShownDots().size(), 10u);
    // 10 dots: a drop line, a halo and a point each.
    EXPECT_EQ (b.view().getMesh()->points.size(), 20u);
    auto moved = ring (10, 8.0f);
    // Dot 0 was at x 0 and now aims for 10; one tick covers 23 percent of the gap, hence 2.3.
    moved[0].x += 10.0f;
    b.publish (moved);
    b.view().timerCallback();
    EXPECT_NEAR (b.view().getShownDots()[0].x, ring (10, 8.0f)[0].x + 2.3f, 1.0e-4f);
    // With a new count the view must jump: z is 4 at once, where smoothing from 8 would have shown
    // 7.08.
    b.publish (ring (6, 4.0f));
    b.view().timerCallback();
    ASSERT_EQ (b.view().getShownDots().size(), 6u);
    EXPECT_FLOAT_EQ (b.view().getShownDots()[0].z, 4.0f);

    // One dot ahead of the camera, one behind it.
    b.publish ({{0.0f, 0.0f, 10.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -60.0f, 1.0f, 0.0f}});
    b.view().timerCallback();
    b.view().timerCallback(); // count 2 again: smoothed from the same values
    const auto image = paint (b.view());
    // Keeps the divisor at 1 or more. The view's scaling is repeated here so that project is asked
    // for the spot where the dot was drawn: z 10 becomes 10 / 22 * 11.5 = 5.23.
    const float h = juce::jmax (b.engine.base.heightRange.load(), 1.0f);
    const auto front = b.view().project ({0.0f, 0.0f / h, 10.0f / 22.0f * 11.5f});
    ASSERT_TRUE (front.has_value());
    const auto pixel = image.getPixelAt (juce::roundToInt (front->x), juce::roundToInt (front->y));
    const auto accent = ThemePalette::instance().accent.primary;
    EXPECT_GT (pixel.getBlue(), 150);
    EXPECT_NEAR (pixel.getBlue(), accent.getBlue(), 60);
    EXPECT_FALSE (b.view().project ({0.0f, 0.0f, -60.0f / 22.0f * 11.5f - 30.0f}).has_value());
}

TEST (AmbientDotsView, DragsOrbitFromInsideOnlyAndTheWheelZoomsBetweenLimits)
{
    BoundAmbient b;
    auto& v = b.view();
    const auto vp = v.getViewport();
    const float yaw = v.getYaw();
    // The place of the press decides: (2, 2) misses the viewport, so dragging on to (60, 60) must
    // not orbit.
    v.mouseDown (VirodadTest::mouseEventOn (v, {2.0f, 2.0f}));
    v.mouseDrag (VirodadTest::mouseEventOn (v, {60.0f, 60.0f}));
    EXPECT_FLOAT_EQ (v.getYaw(), yaw);
    const juce::Point<float> start ((float) vp.getX() + 5.0f, (float) vp.getY() + 5.0f);
    v.mouseDown (VirodadTest::mouseEventOn (v, start));
    v.mouseDrag (VirodadTest::mouseEventOn (v, start + juce::Point<float> (0.0f, 100.0f)));
    // 100 px add 0.65, which is 0.0065 per pixel. At 200 px the sum would be 0.28 + 1.3 = 1.58,
    // and the limit holds it at 1.1.
    EXPECT_NEAR (v.getPitch(), 0.28f + 0.65f, 1.0e-5f);
    v.mouseDrag (VirodadTest::mouseEventOn (v, start + juce::Point<float> (0.0f, 200.0f)));
    EXPECT_FLOAT_EQ (v.getPitch(), 1.1f);
    // The vertical offset stays at 200, so the change is the 10 px sideways: 10 * 0.0065 = 0.065,
    // and dragging right lowers the yaw.
    v.mouseDrag (VirodadTest::mouseEventOn (v, start + juce::Point<float> (10.0f, 200.0f)));
    EXPECT_NEAR (v.getYaw(), yaw - 0.065f, 1.0e-5f);
    v.mouseUp (VirodadTest::mouseEventOn (v, start));

    juce::MouseWheelDetails wheel {};
    // Both wheel amounts overshoot on purpose and so land on the limits, 6 when zooming in and 60
    // when zooming out.
    wheel.deltaY = 10.0f;
    v.mouseWheelMove (VirodadTest::mouseEventOn (v, start), wheel);
    EXPECT_FLOAT_EQ (v.getDistance(), 6.0f);
    wheel.deltaY = -20.0f;
    v.mouseWheelMove (VirodadTest::mouseEventOn (v, start), wheel);
    EXPECT_FLOAT_EQ (v.getDistance(), 60.0f);
}

TEST (AmbientDotsView, TheSpinnerTurnsWhileLoadingAndNothingMovesWhileMuted)
{
    BoundAmbient b;
    ShownView shown (*b.panel);
    b.engine.getLoaderState().loading.store (true);
    b.view().timerCallback();
    EXPECT_NEAR (b.view().getSpinnerAngle(), 0.17f, 1.0e-6f);
    const auto loading = paint (b.view());
    const auto centre = b.view().getLocalBounds().getCentre();
    EXPECT_LT (loading.getPixelAt (centre.x - 40, centre.y).getBrightness(), 0.2f);

    // Loading is still set, so without the mute this tick would turn the spinner to 0.34 and take
    // over the five dots.
    b.panel->setMuted (true);
    b.publish (ring (5, 6.0f));
    b.view().timerCallback();
    EXPECT_NEAR (b.view().getSpinnerAngle(), 0.17f, 1.0e-6f);
    EXPECT_TRUE (b.view().getShownDots().empty());
    b.engine.getLoaderState().loading.store (false);
}

TEST (AmbientPanel, GoldenImagesFreshAndEdited)
{
    BoundAmbient b;
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.panel), PanelTest::goldenFile ("ambientPanelFresh.png")));
    {
        ShownView shown (*b.panel);
        b.publish (ring (12, 9.0f));
        b.view().timerCallback();
    }
    b.panel->sliders[2].setValue (14.0, juce::sendNotificationSync);
    b.panel->theme.setSelectedId (4, juce::sendNotificationSync);
    b.panel->alwaysPlay.setToggleState (true, juce::sendNotificationSync);
    auto& loader = b.engine.getLoaderState();
    {
        const juce::ScopedLock guard (loader.lock);
        loader.message = "The \"Rain\" recordings are not installed.";
    }
    loader.failed.store (true);
    b.panel->tickNow();
    const auto edited = paint (*b.panel);
    EXPECT_TRUE (VirodadTest::matchesGolden (edited, PanelTest::goldenFile ("ambientPanelEdited.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("ambientPanel.png"));
        // juce::FileOutputStream opens an existing file at its end; without these two calls a
        // second run would append its picture to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (edited, out);
    }
    loader.failed.store (false);
}

// The panel draws no ground of its own: the rack's shows through its margins.
TEST (AmbientPanel, ThePanelPaintsNoGroundOfItsOwn)
{
    BoundAmbient b;
    const auto image = paint (*b.panel);
    for (const auto& at : {juce::Point<int> (4, 4), juce::Point<int> (b.panel->getWidth() / 2, 4),
                           juce::Point<int> (4, b.panel->getHeight() - 4)})
        EXPECT_EQ (image.getPixelAt (at.x, at.y).getAlpha(), 0) << at.toString();
}

// The knobs write the stored values on the message thread while the audio thread renders;
// a sanitizer build sees a race here unless both sides go through atomics.
TEST (AmbientPanel, KnobsTurnedWhileTheEngineRendersLeaveTheLastValueStored)
{
    BoundAmbient b;
    b.engine.prepare (48000.0, 256);
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    // No ASSERT_ may stand between here and the join: it would return from the test, and
    // destroying a joinable std::thread terminates the program.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // Goes on until four blocks are done even when the edits finish first, so the block count
        // checked below is certain.
        while (! stop.load() || blocks.load() < 4)
        {
            buffer.clear();
            b.engine.syncParameters(); // what the track does before each block
            b.engine.render (buffer, midi);
            ++blocks;
        }
    });
    // The last pass, i = 199, leaves the gain at -30 + 199 % 30 = -11, which is the value expected
    // in the final state.
    for (int i = 0; i < 200; ++i)
    {
        b.panel->sliders[2].setValue (2.0 + (i % 16), juce::sendNotificationSync);
        b.panel->gain.getSlider().setValue (-30.0 + (i % 30), juce::sendNotificationSync);
    }
    b.panel->sliders[2].setValue (15.0, juce::sendNotificationSync);
    stop = true;
    audio.join();
    EXPECT_GE (blocks.load(), 4);
    const auto state = b.engine.getState();
    EXPECT_FLOAT_EQ ((float) state["motionRadius"], 15.0f);
    EXPECT_NEAR ((float) state["masterGainDb"], -11.0f, 0.06f);
}
