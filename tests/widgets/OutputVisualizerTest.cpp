/*
 * Checks how the output view changes mode by click and menu, what it paints, and that it can be
 * destroyed in the middle of a clock pass, then the fade and layout of the MIDI lights. The
 * painting tests render into an off-screen image that starts transparent and read its pixels back.
 * They reset the shared theme palette first, so that colours do not depend on earlier tests. The
 * clock test passes its own times to tick, so it does not wait for real time.
 */
#include "widgets/OutputVisualizer.h"

#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::mouseEventOn;

// The window-manager atoms must exist before the first test reaches the
// display, or a later test's window stops the process with an X error.
struct DesktopAtoms : ::testing::Environment
{
    // The result is ignored here, so a run without a display goes on; the test that needs a window
    // asks again and skips itself.
    void SetUp() override { VirodadTest::prepareDesktopForWindows(); }
};
// Registered while globals are initialised, before the tests run. GoogleTest takes ownership of
// the object, so it must not be deleted here; the variable exists only to make the call happen.
[[maybe_unused]] auto* const desktopAtoms = ::testing::AddGlobalTestEnvironment (new DesktopAtoms);

TEST (OutputVisualizer, LeftClicksStepThroughTheModesAndOnlyTheScopeShowsItsView)
{
    OutputVisualizer view;
    view.setBounds (0, 0, 160, 48);
    auto* scope = view.getScopeView();
    ASSERT_NE (scope, nullptr);
    // A border of 3 pixels on each side: 160 - 6 = 154 and 48 - 6 = 42.
    EXPECT_EQ (scope->getBounds(), juce::Rectangle<int> (3, 3, 154, 42));

    // A new view is in mode 0, so the first click gives 1. The fifth wraps round to 0 and the
    // sixth shows that the cycle starts again.
    const int expected[] = {1, 2, 3, 4, 0, 1};
    for (const int mode : expected)
    {
        view.mouseDown (mouseEventOn (view, {10, 10}, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (view.getMode(), mode);
        EXPECT_EQ (scope->isVisible(), mode == OutputVisualizer::scopeMode) << mode;
    }
}

TEST (OutputVisualizer, MenuResultsPickAModeAndADismissedMenuChangesNothing)
{
    OutputVisualizer view;
    view.setMode (OutputVisualizer::scopeMode);
    // Menu results are the mode plus one, because 0 means the menu was dismissed: 2 picks mode 1.
    view.applyMenuResult (2); // "Oscilloscope" while already in it
    EXPECT_EQ (view.getMode(), 1);
    EXPECT_TRUE (view.getScopeView()->isVisible());
    view.applyMenuResult (0);
    EXPECT_EQ (view.getMode(), 1);
    view.applyMenuResult (5);
    EXPECT_EQ (view.getMode(), OutputVisualizer::loudnessMode);
    EXPECT_FALSE (view.getScopeView()->isVisible());
    // 6 would be mode 5, one past the last, so the mode must stay as it was.
    view.applyMenuResult (6);
    EXPECT_EQ (view.getMode(), OutputVisualizer::loudnessMode);
}

TEST (OutputVisualizer, HoverDrawsTheOutlineAndEveryModePaints)
{
    ThemePalette::resetToDefaultsForTesting();
    OutputVisualizer view;
    view.setBounds (0, 0, 160, 48);
    view.mouseEnter (mouseEventOn (view, {5, 5}));
    EXPECT_TRUE (view.isHovered());
    for (int mode = 0; mode < OutputVisualizer::modeCount; ++mode)
    {
        view.setMode (mode);
        juce::Image image (juce::Image::ARGB, 160, 48, true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        // Row 0 lies outside the 3 pixel border of the content, so any alpha there comes from the
        // hover outline and not from the mode's picture.
        EXPECT_GT (image.getPixelAt (80, 0).getAlpha(), 0) << "outline in mode " << mode;
    }
    view.mouseExit (mouseEventOn (view, {5, 5}));
    EXPECT_FALSE (view.isHovered());
    EXPECT_EQ (OutputVisualizer::modeTag (3), "VU");
    // A mode out of range gives an empty tag.
    EXPECT_EQ (OutputVisualizer::modeTag (9), "");
}

// A sample rate provider that answers 0 counts as 1 Hz (no frequency to mark),
// not as the 44.1 kHz used when there is no provider at all.
TEST (OutputVisualizer, TheSpectrumTakesTheProvidersRateAtLeastOneHertz)
{
    ThemePalette::resetToDefaultsForTesting();
    auto paintWith = [] (std::function<double()> provider)
    {
        // Each call paints a fresh view, so two pictures can differ only through the provider. The
        // image outlives the view because its pixels are reference counted.
        OutputVisualizer view;
        view.setBounds (0, 0, 160, 48);
        view.setMode (OutputVisualizer::spectrumMode);
        view.sampleRateProvider = std::move (provider);
        juce::Image image (juce::Image::ARGB, 160, 48, true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        return image;
    };
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        // Compares pixel by pixel with no tolerance; both images must have the same size, as those
        // from paintWith do.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    const auto zero = paintWith ([] { return 0.0; });
    EXPECT_TRUE (same (zero, paintWith ([] { return 1.0; })));
    // A null function leaves the provider empty. This check also shows that the comparison above
    // can fail, so the equal pictures mean something.
    EXPECT_FALSE (same (zero, paintWith (nullptr))) << "without a provider the grid of 44.1 kHz shows";
}

TEST (OutputVisualizer, DestroyedWhileItsClockEntryIsDueItNeverRunsAgain)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    Virodad::animationDivider = 1;
    Virodad::UiFrameClock clock;
    juce::Component window;
    window.setBounds (0, 0, 200, 100);

    // Declared before the killer so that its callback can capture it, but filled only afterwards,
    // which puts the view's own entry behind the killer's.
    std::unique_ptr<OutputVisualizer> view;
    // Registered first, so it runs first in the pass where the view is due too.
    auto killer = clock.addEntry (1000 / OutputVisualizer::tickHz, nullptr, false, [&] { view.reset(); });
    view = std::make_unique<OutputVisualizer>();
    // The counters live outside the views, so they can still be read after the view is gone.
    int ticks = 0, witnessTicks = 0;
    view->onAnalysisTick = [&ticks] (OutputVisualizer&) { ++ticks; };
    OutputVisualizer witness; // the same entry kind, left alive: it does run in that pass
    witness.onAnalysisTick = [&witnessTicks] (OutputVisualizer&) { ++witnessTicks; };
    window.addAndMakeVisible (*view);
    window.addAndMakeVisible (witness);
    window.addToDesktop (0);
    window.setVisible (true);

    // Gives the clock its starting time; no analysis tick is counted yet.
    clock.tick (0);
    // One period and 1 ms later the entries are due. The killer destroys the view before its turn
    // comes.
    clock.tick (1000.0 / OutputVisualizer::tickHz + 1.0);
    EXPECT_EQ (view, nullptr);
    EXPECT_EQ (ticks, 0);
    // Exactly one tick for the witness proves that the pass went on after the killer, so the zero
    // above is not just a pass that ran nothing.
    EXPECT_EQ (witnessTicks, 1);
    // A later pass would reveal an entry that had survived its view.
    clock.tick (200);
    EXPECT_EQ (ticks, 0);
    window.removeChildComponent (&witness);
    window.removeFromDesktop();
}

TEST (MidiActivityLeds, LightsFadeAndGlowAboveThreeTenths)
{
    MidiActivityLeds leds;
    leds.setBounds (0, 0, 40, 24);
    leds.flashIn();
    EXPECT_EQ (leds.inLevel, 1.0f);
    for (int i = 0; i < 7; ++i)
        leds.tick();
    // Seven ticks take the level from 1 to zero within float rounding; the eighth must land on
    // exactly 0, neither below it nor a trace above.
    EXPECT_NEAR (leds.inLevel, 0.0f, 1e-5f);
    leds.tick();
    EXPECT_EQ (leds.inLevel, 0.0f);

    ThemePalette::resetToDefaultsForTesting();
    auto glowAlpha = [&leds] (float level)
    {
        // Sets the level directly, since fading by ticks would not stop at the exact values
        // wanted.
        leds.inLevel = level;
        juce::Image image (juce::Image::ARGB, 40, 24, true);
        juce::Graphics g (image);
        leds.paintEntireComponent (g, false);
        const auto light = MidiActivityLeds::layoutLights (leds.getLocalBounds()).in;
        // The light is at x 32, y 2 and 8 pixels square, so this reads (31, 6), one pixel left of
        // its edge.
        return image.getPixelAt (light.getX() - 1, light.getCentreY()).getAlpha(); // in the glow ring only
    };
    // The threshold itself does not glow; only a level above 0.3 does.
    EXPECT_EQ (glowAlpha (0.3f), 0);
    // 0.093 is 0.3 of the level 0.31, an alpha of about 24 out of 255.
    EXPECT_NEAR (glowAlpha (0.31f), juce::roundToInt (0.093f * 255.0f), 4);
}

TEST (MidiActivityLeds, NarrowWidthsShrinkTheLabelAndShiftTheLight)
{
    // Each 8 pixel light is centred in its 12 pixel half, at y 2 and y 14, and touches the right
    // edge: 40 - 8 = 32. The label ends 3 pixels before it.
    const auto wide = MidiActivityLeds::layoutLights ({0, 0, 40, 24});
    EXPECT_EQ (wide.in, juce::Rectangle<int> (32, 2, 8, 8));
    EXPECT_EQ (wide.out, juce::Rectangle<int> (32, 14, 8, 8));
    EXPECT_EQ (wide.labelWidth, 29);
    const auto narrow = MidiActivityLeds::layoutLights ({0, 0, 5, 24});
    EXPECT_EQ (narrow.labelWidth, 0);
    // Integer division rounds towards zero, so -3 / 2 is -1 and not -2.
    EXPECT_EQ (narrow.in.getX(), 0 + 5 - 5 + (5 - 8) / 2); // -1: shifted left by half the missing width
}
} // namespace

namespace
{
// The mode's name sits in the bottom-right corner, light enough to read over the picture.
TEST (OutputVisualizerLabel, TheModeNameSitsBottomRight)
{
    ThemePalette::resetToDefaultsForTesting();
    OutputVisualizer view;
    view.setBounds (0, 0, 160, 48);
    view.setMode (OutputVisualizer::vuMode);
    juce::Image image (juce::Image::ARGB, 160, 48, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    const auto label = ThemePalette::instance().app.visualizer.modeLabel.brighter (0.5f);
    const auto count = [&] (juce::Rectangle<int> area) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Matches on brightness alone, within 0.12 of the label's. The floor of 0.3 keeps
                // dark background from counting even under a dark label colour.
                n += std::abs (p.getBrightness() - label.getBrightness()) < 0.12f && p.getBrightness() > 0.3f ? 1 : 0;
            }
        return n;
    };
    // The area ends 2 pixels short of the right and bottom edges: 130 + 28 = 158 and 34 + 12 = 46.
    EXPECT_GT (count ({130, 34, 28, 12}), 3) << "no label in the bottom-right corner";
    // An area of the same size in the opposite corner must match less often, so a picture that is
    // bright all over does not pass for a label.
    EXPECT_LT (count ({2, 2, 28, 12}), count ({130, 34, 28, 12}));
}
} // namespace
