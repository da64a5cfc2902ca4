/*
 * Checks the envelope and filter displays mostly by painting them to an image and finding the
 * curve as the brightest pixel in a column. The expected positions are computed here from the
 * plot's inset and its time or log-frequency axis, so a change to either display's margins or
 * scaling must be matched in these numbers. Levels, overlay values and title clicks are tested by
 * calling the display directly.
 */
#include "widgets/ADSRVisualizer.h"
#include "instrumentpanels/common/SynthFilterVisualizer.h"
#include "theme/ThemePalette.h"

#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PanelTest::paint;

// The brightest pixel of a column between two rows (the glow's white core).
int brightestRow (const juce::Image& image, int x, int fromY, int toY)
{
    // Starting below zero lets even a black pixel count as a first match. The strict comparison
    // keeps the topmost row on a tie, and an empty range returns -1.
    int best = -1;
    float bestBrightness = -1.0f;
    for (int y = fromY; y <= toY; ++y)
        if (const float b = image.getPixelAt (x, y).getPerceivedBrightness(); b > bestBrightness)
        {
            bestBrightness = b;
            best = y;
        }
    return best;
}

// The envelope's plot area inside a display of the given size.
struct Plot
{
    float L, T, W, H;
    // Maps a time in seconds to a column. With a 220 pixel plot, 0.01 s of 1.11 s gives 4 + 1.98,
    // which rounds to column 6.
    float x (float s, float total) const { return L + s / total * W; }
};
// The plot is inset by 4 pixels on each side, so a 228 by 108 display has a plot of 220 by 100.
Plot plotOf (int width, int height)
{
    return {4.0f, 4.0f, (float) width - 8.0f, (float) height - 8.0f};
}
} // namespace

TEST (ADSRVisualizer, TheCornersLieWhereTheTimesPlaceThem)
{
    ThemePalette::resetToDefaultsForTesting();
    ADSRVisualizer display;
    display.setBounds (0, 0, 228, 108);
    const auto image = paint (display);
    // Defaults: attack 0.01, decay 0.3, release 0.3; a hold of 0.5 s; 1.11 s in all.
    const auto p = plotOf (228, 108);
    const float total = 0.01f + 0.3f + 0.5f + 0.3f;
    const int peakX = juce::roundToInt (p.x (0.01f, total));
    EXPECT_NEAR (brightestRow (image, peakX, 0, 107), p.T, 2.0f);
    // The middle of the sustain plateau sits at 0.7 of the height.
    const int plateauX = juce::roundToInt (p.x (0.31f + 0.25f, total));
    EXPECT_NEAR (brightestRow (image, plateauX, 0, 107), p.T + p.H - 0.7f * p.H, 2.0f);
    // The release ends on the baseline at the right edge.
    EXPECT_NEAR (brightestRow (image, (int) (p.L + p.W) - 2, 0, 107), p.T + p.H, 3.0f);
}

TEST (ADSRVisualizer, InvertedDrawsFromTheTopAndTinyTimesStillDraw)
{
    ThemePalette::resetToDefaultsForTesting();
    ADSRVisualizer display;
    display.setBounds (0, 0, 228, 108);
    // Same times as the defaults but inverted, so the attack's peak should now touch the bottom of
    // the plot, row 104.
    display.setValues (0.01f, 0.3f, 0.7f, 0.3f, true);
    auto image = paint (display);
    const auto p = plotOf (228, 108);
    const float total = 1.11f;
    EXPECT_NEAR (brightestRow (image, juce::roundToInt (p.x (0.01f, total)), 0, 107), p.T + p.H, 2.0f);

    // The three times add up to only 0.0003 s beside the 0.5 s hold, so column 114 is well inside
    // the plateau, at row 54.
    display.setValues (0.0001f, 0.0001f, 0.5f, 0.0001f, false);
    image = paint (display);
    // The plateau runs over almost the whole width at half height.
    EXPECT_NEAR (brightestRow (image, 114, 0, 107), p.T + p.H * 0.5f, 2.0f);
}

TEST (ADSRVisualizer, TheSustainHighlightDrawsItsHandleAndADestroyedKnobIsIgnored)
{
    ThemePalette::resetToDefaultsForTesting();
    ADSRVisualizer display;
    display.setBounds (0, 0, 228, 108);
    const auto plain = paint (display);
    display.highlightedSegment = 2;
    const auto handle = paint (display);
    const auto p = plotOf (228, 108);
    // The handle sits where the decay meets the sustain level: 0.31 s gives column 65, and 30
    // percent down gives row 34.
    const int hx = juce::roundToInt (p.x (0.31f, 1.11f)), hy = juce::roundToInt (p.T + p.H * 0.3f);
    // The curve already passes through this point and may be at full brightness, so the handle
    // only has to be no darker, within 0.01.
    EXPECT_GT (handle.getPixelAt (hx, hy).getPerceivedBrightness(), plain.getPixelAt (hx, hy).getPerceivedBrightness() - 0.01f);
    // The handle's line crosses the whole plot at the sustain level.
    EXPECT_NE (handle.getPixelAt (10, hy), plain.getPixelAt (10, hy));

    auto knob = std::make_unique<juce::Slider>();
    display.highlightedSegment = -1;
    display.attachSliders (nullptr, knob.get(), nullptr, nullptr);
    // The knob dies while still attached. The update that follows must notice this and leave the
    // highlight at none instead of reading the dead slider.
    knob.reset();
    display.updateHighlight();
    EXPECT_EQ (display.highlightedSegment, -1);
}

TEST (ADSRVisualizer, TheTitleSwitchClicksOnlyOverItsText)
{
    ADSRVisualizer display;
    display.setBounds (0, 0, 200, 80);
    display.title.title = "AMP ENV";
    display.title.switchable = true;
    int clicks = 0;
    display.title.onClick = [&] { ++clicks; };
    // The title's hit area is empty until it has been painted once, so the click position cannot
    // be read before this.
    paint (display); // places the title's text
    const auto hit = display.title.hitRect.getCentre();
    ASSERT_GT (display.title.hitRect.getWidth(), 0.0f);
    juce::MouseEvent down (juce::Desktop::getInstance().getMainMouseSource(), hit, {}, 1.0f, 0, 0, 0, 0, &display,
                           &display, juce::Time::getCurrentTime(), hit, juce::Time::getCurrentTime(), 1, false);
    display.mouseDown (down);
    display.mouseUp (down);
    EXPECT_EQ (clicks, 1);
    // This point is near the lower left corner, away from the title, so the count must remain at
    // 1.
    const juce::Point<float> away (10.0f, 70.0f);
    juce::MouseEvent miss (juce::Desktop::getInstance().getMainMouseSource(), away, {}, 1.0f, 0, 0, 0, 0, &display,
                           &display, juce::Time::getCurrentTime(), away, juce::Time::getCurrentTime(), 1, false);
    display.mouseDown (miss);
    display.mouseUp (miss);
    EXPECT_EQ (clicks, 1);
}

struct FilterCase
{
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    int mode;
    float resonance, expectedDb;
};

class FilterResponse : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P (FilterResponse, TheLevelAtTheCutoffFollowsTheMode)
{
    const auto& c = GetParam();
    SynthFilterVisualizer display;
    display.setValues (1000.0f, c.resonance, c.mode);
    EXPECT_NEAR (display.levelAt (1000.0f), c.expectedDb, 0.05f) << c.name;
}

// At the cutoff, a second-order low-pass or high-pass has a gain equal to its q. The -6.02 dB
// cases mean a gain of 0.5, and q = 20 gives 20 * log10(20) = 26.02 dB. A notch has no gain there
// at all, which has no finite level in decibels, so the display's floor of -80 is expected.
INSTANTIATE_TEST_SUITE_P (
    Modes, FilterResponse,
    ::testing::Values (FilterCase{"lowPassFlat", 0, 0.0f, -6.0206f}, FilterCase{"bandPassPeak", 1, 0.0f, 0.0f},
                       FilterCase{"highPassFlat", 2, 0.0f, -6.0206f}, FilterCase{"notchFloor", 3, 0.0f, -80.0f},
                       // Resonance above 1 draws as 1: q = 20, the low-pass peaks at +26 dB.
                       FilterCase{"lowPassResonant", 0, 3.0f, 26.0206f}),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SynthFilterVisualizer, TheCurveMeetsTheCutoffAtItsLevelAndCutoffsBelow20HzDrawAt20)
{
    ThemePalette::resetToDefaultsForTesting();
    SynthFilterVisualizer display;
    display.setBounds (0, 0, 176, 90);
    display.setValues (1000.0f, 0.0f, SynthFilterVisualizer::bandPass);
    const auto image = paint (display);
    // Plot: 4 px in; the curve at the cutoff's column lies at 0 dB, a quarter down.
    const float L = 4.0f, T = 4.0f, W = 168.0f, H = 82.0f;
    // The axis is logarithmic from 20 Hz to 20 kHz, a ratio of 1000. For 1 kHz that is log 50 /
    // log 1000 = 0.566 of 168 pixels, so column 99.
    const int x = juce::roundToInt (L + std::log (1000.0f / 20.0f) / std::log (1000.0f) * W);
    EXPECT_NEAR (brightestRow (image, x + 1, 0, 89), T + H / 4.0f, 2.0f);

    SynthFilterVisualizer low;
    // Compared at 500 Hz, far from either cutoff, where an unclamped 5 Hz cutoff would give a much
    // lower level than 20 Hz.
    low.setValues (5.0f, 0.0f, 0);
    SynthFilterVisualizer at20;
    at20.setValues (20.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ (low.levelAt (500.0f), at20.levelAt (500.0f));
}

TEST (SynthFilterVisualizer, TheOverlayAddsInLogFrequency)
{
    SynthFilterVisualizer display;
    // 1 kHz is halfway between these points on a log scale, hence 6 dB; linear interpolation would
    // give about 1.1. Beyond the ends the nearest point's value holds.
    display.overlay = {{100.0f, 0.0f}, {10000.0f, 12.0f}};
    EXPECT_FLOAT_EQ (display.overlayAt (50.0f), 0.0f);
    EXPECT_NEAR (display.overlayAt (1000.0f), 6.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (display.overlayAt (20000.0f), 12.0f);
}

TEST (SynthFilterVisualizer, ANarrowPlotShowsNoFrequencyLabels)
{
    ThemePalette::resetToDefaultsForTesting();
    SynthFilterVisualizer narrow;
    narrow.setBounds (0, 0, 88, 60); // an 80 px plot
    narrow.setValues (20000.0f, 0.0f, 0); // the curve stays on the 0 dB line, away from the labels
    auto image = paint (narrow);
    SynthFilterVisualizer wide;
    wide.setBounds (0, 0, 176, 60);
    wide.setValues (20000.0f, 0.0f, 0);
    auto wideImage = paint (wide);
    // The "1k" label's box: centred on 1 kHz, 9 px above the bottom.
    auto labelInk = [] (const juce::Image& img, float W) {
        // Finds the column of 1 kHz for either plot width, about 99 in the wide one and 49 in the
        // narrow one, then takes the brightest pixel in a box 9 by 9 around the label.
        const float x = 4.0f + std::log (50.0f) / std::log (1000.0f) * W;
        float most = 0.0f;
        for (int y = 60 - 4 - 9; y < 60 - 4; ++y)
            for (int dx = -4; dx <= 4; ++dx)
                most = juce::jmax (most, img.getPixelAt ((int) x + dx, y).getPerceivedBrightness());
        return most;
    };
    // Compares the two pictures instead of testing for black, since the background has some
    // brightness of its own; the 0.05 margin keeps small shading differences from passing as a
    // label.
    EXPECT_GT (labelInk (wideImage, 168.0f), labelInk (image, 80.0f) + 0.05f);
}
