/*
 * Checks two small displays by their state and by the pixels they paint: a selector that steps
 * through wave pictures, and an envelope curve. The selector is driven through step(),
 * setPosition() and mouse handlers called directly, and its picture helpers are tested as plain
 * functions. For the envelope, the tests ask mappingFor() where a time and level should lie and
 * then look for the painted curve there. Pixel tests reset the palette first, because the colour
 * checks rely on the default accent.
 */
#include "instrumentpanels/zezarezozo/ZezarEzozoEnvelopeDisplay.h"
#include "instrumentpanels/zezarezozo/ZezarEzozoWaveSelector.h"

#include "PanelTestSupport.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace Virodad::ZezarEzozo;
using PanelTest::paint;

namespace
{
// Brightest pixel of a column between two rows: where a stroked curve runs.
int brightestRow (const juce::Image& image, int x, int fromY, int toY)
{
    // Ties go to the upper row because only a strictly brighter pixel replaces the best one. The
    // end row is excluded, and an empty range gives -1.
    int best = -1;
    float bestBrightness = -1.0f;
    for (int y = fromY; y < toY; ++y)
        if (const float b = image.getPixelAt (x, y).getPerceivedBrightness(); b > bestBrightness)
        {
            bestBrightness = b;
            best = y;
        }
    return best;
}

// Accent here means strong blue with little red, which leaves out greys and white since their
// channels are equal. The end row is excluded.
bool columnHasAccent (const juce::Image& image, int x, int fromY, int toY)
{
    for (int y = fromY; y < toY; ++y)
    {
        const auto c = image.getPixelAt (x, y);
        if (c.getBlue() > 160 && c.getRed() < 120)
            return true;
    }
    return false;
}
} // namespace

TEST (ZezarEzozoWaveSelector, StepsWrapClampAndNotifyAsTheHardwareCounts)
{
    ThemePalette::resetToDefaultsForTesting();
    struct Case
    {
        int kind, start, delta, expected;
        bool notifies;
    };
    // Steps wrap at both ends: kind 0 has six positions, so 5 + 1 gives 0 and 0 - 1 gives 5. Kind
    // 3 stays at 0 in either direction, and a step that changes nothing must not notify.
    const Case cases[] = {
        {0, 5, 1, 0, true},  {0, 0, -1, 5, true}, {1, 3, 1, 0, true},   {2, 2, 1, 3, true},
        {3, 0, 1, 0, false}, {3, 0, -1, 0, false}, {6, 0, -1, 3, true}, {4, 1, 2, 3, true},
    };
    for (const auto& c : cases)
    {
        WaveSelector s (c.kind);
        s.setPosition (c.start, false);
        int calls = 0, last = -1;
        s.onChange = [&] (int p) {
            ++calls;
            last = p;
        };
        s.step (c.delta);
        EXPECT_EQ (s.getPosition(), c.expected) << c.kind << " " << c.start;
        EXPECT_EQ (calls, c.notifies ? 1 : 0);
        if (c.notifies)
        {
            EXPECT_EQ (last, c.expected);
        }
    }
    WaveSelector pulse (1);
    int calls = 0;
    pulse.onChange = [&] (int) { ++calls; };
    // Setting a position limits it instead of wrapping: 9 becomes 3, the last position of kind 1.
    // The second argument decides whether onChange is called.
    pulse.setPosition (9, false);
    EXPECT_EQ (pulse.getPosition(), 3);
    EXPECT_EQ (calls, 0);
    pulse.setPosition (1, true);
    EXPECT_EQ (calls, 1);
}

TEST (ZezarEzozoWaveSelector, OnlyTheLeftZoneStepsBackAndTheWheelFollowsItsSign)
{
    WaveSelector s (0);
    s.setSize (160, 36);
    s.setPosition (2, false);
    // The clicks build on each other from position 2: x = 10 and x = 21 each step back, to 1 and
    // then 0, while the middle and the right side step forward, to 1 and then 2.
    const std::pair<float, int> clicks[] = {{10.0f, 1}, {21.0f, 0}, {80.0f, 1}, {150.0f, 2}};
    for (const auto& [x, expected] : clicks)
    {
        s.mouseDown (VirodadTest::mouseEventOn (s, {x, 18.0f}));
        EXPECT_EQ (s.getPosition(), expected) << x;
    }
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    s.mouseWheelMove (VirodadTest::mouseEventOn (s, {80.0f, 18.0f}), wheel);
    EXPECT_EQ (s.getPosition(), 3);
    wheel.deltaY = 0.0f; // no positive delta steps back
    s.mouseWheelMove (VirodadTest::mouseEventOn (s, {80.0f, 18.0f}), wheel);
    EXPECT_EQ (s.getPosition(), 2);
    // Hovering tells three regions apart although a click has only two directions; leaving the
    // selector resets the region to -1.
    const std::pair<float, int> hovers[] = {{5.0f, 0}, {80.0f, 1}, {140.0f, 2}};
    for (const auto& [x, region] : hovers)
    {
        s.mouseMove (VirodadTest::mouseEventOn (s, {x, 18.0f}));
        EXPECT_EQ (s.getHoverRegion(), region);
    }
    s.mouseExit (VirodadTest::mouseEventOn (s, {0.0f, 0.0f}));
    EXPECT_EQ (s.getHoverRegion(), -1);
}

TEST (ZezarEzozoWaveSelector, OnlySawThreeAndPulseThreeUsePwm)
{
    // Goes through every position of kinds 0 to 6, so a picture that wrongly uses the pulse width
    // is caught as well as one that fails to.
    for (int kind = 0; kind <= 6; ++kind)
        for (int p = 0; p < positionsForKind (kind); ++p)
            EXPECT_EQ (pictureUsesPwm (kind, p), (kind == 0 || kind == 1) && p == 3) << kind << " " << p;
    // A kind outside the table uses the sub oscillator's pictures, positions limited.
    EXPECT_EQ (pictureFor (9, 4).cornerCaption, "-2");
    // A negative position is limited to 0, the "off" picture of this kind.
    EXPECT_TRUE (pictureFor (0, -3).off);
    EXPECT_EQ (pictureFor (5, 3).centreCaption, "VEL");
}

TEST (ZezarEzozoWaveSelector, SegmentPathsStepBetweenTopAndBottom)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 100.0f, 30.0f);
    // The path spans the full width, 10 to 110, but stays 1 pixel inside the top and bottom: 20 to
    // 50 becomes 21 to 49.
    const auto path = buildPicturePath (2, 0, area, 0); // 0.5 low, 0.5 high
    const auto b = path.getBounds();
    EXPECT_FLOAT_EQ (b.getX(), 10.0f);
    EXPECT_FLOAT_EQ (b.getRight(), 110.0f);
    EXPECT_FLOAT_EQ (b.getY(), 21.0f);
    EXPECT_FLOAT_EQ (b.getBottom(), 49.0f);
    EXPECT_TRUE (buildPicturePath (2, 0, area, 1).isEmpty());
    // An area only 1.5 wide is too narrow for a picture and gives an empty path.
    EXPECT_TRUE (buildPicturePath (2, 0, {0, 0, 1.5f, 10}, 0).isEmpty());
}

TEST (ZezarEzozoWaveSelector, ALowerLevelDrawsAShorterPictureAndTinySelectorsDrawLittle)
{
    ThemePalette::resetToDefaultsForTesting();
    WaveSelector s (2);
    s.setSize (160, 36);
    s.setLevel (1.0f);
    const auto full = paint (s);
    s.setLevel (0.0f);
    const auto flat = paint (s);
    // Full level: the high half of the square wave reaches the top of the picture area.
    EXPECT_TRUE (columnHasAccent (full, 120, 4, 8));
    // Column 120 lies in the high half of the wave. At level 0 that half sinks to the base line,
    // so the accent is missing from the upper rows and found only in rows 28 to 32.
    EXPECT_FALSE (columnHasAccent (flat, 120, 4, 26));
    EXPECT_TRUE (columnHasAccent (flat, 120, 28, 33));

    WaveSelector tiny (0);
    tiny.setSize (8, 30);
    const auto nothing = paint (tiny);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ (nothing.getPixelAt (x, 15).getAlpha(), 0);
    WaveSelector narrow (1);
    narrow.setSize (44, 30); // picture area 4 wide: box and arrows only
    narrow.setPosition (1, false);
    const auto boxOnly = paint (narrow);
    EXPECT_GT (boxOnly.getPixelAt (22, 15).getAlpha(), 0);
    EXPECT_FALSE (columnHasAccent (boxOnly, 22, 2, 28));
    // Column 9 crosses the left arrow at mid height, so row 15 is brighter than the plain box at
    // row 4.
    EXPECT_GT (boxOnly.getPixelAt (9, 15).getBrightness(), boxOnly.getPixelAt (9, 4).getBrightness());
}

TEST (ZezarEzozoEnvelopeDisplay, TheCurvePassesEachStageAndTheReleaseLineSitsAtTheHold)
{
    ThemePalette::resetToDefaultsForTesting();
    EnvelopeDisplay d;
    d.setSize (240, 60);
    // The stages end at 0.5, 1.0 and 2.0. A hold of 1.0 follows, which puts the release at 3.0,
    // and t4 brings the whole span to 4.0.
    Engine::EnvelopeShape s;
    s.t1 = 0.5;
    s.t2 = 0.5;
    s.t3 = 1.0;
    s.t4 = 1.0;
    s.l1 = 1.0;
    s.l2 = 0.5;
    s.l3 = 0.25;
    s.valid = true;
    d.setShape (s);
    const auto image = paint (d);
    // The inset of 4 has to match the one the display paints with, or the probes below would look
    // beside the curve.
    const auto m = EnvelopeDisplay::mappingFor (s, d.getLocalBounds().toFloat().reduced (4.0f));
    EXPECT_DOUBLE_EQ (m.release, 3.0);
    EXPECT_DOUBLE_EQ (m.span, 4.0);
    struct Probe
    {
        double t, level;
    };
    // The peak, the break, the sustain plateau; the curve's brightest pixel is on it.
    for (const auto& p : {Probe {0.5, 1.0}, Probe {1.0, 0.5}, Probe {2.5, 0.25}})
    {
        const int x = juce::roundToInt (m.x (p.t));
        // The search skips the outermost rows so that the frame is not taken for the curve; 2
        // pixels allow for the width of the stroke.
        EXPECT_NEAR (brightestRow (image, x, 5, 55), m.y (p.level), 2.0) << p.t;
    }

    // With no stage times the hold alone remains, 0.5 long, so the span is not zero and the
    // release falls on the right edge. Levels outside 0 to 1 are limited to the top and bottom.
    Engine::EnvelopeShape zero;
    zero.valid = true;
    const auto z = EnvelopeDisplay::mappingFor (zero, {0, 0, 100, 10});
    EXPECT_DOUBLE_EQ (z.span, 0.5);
    EXPECT_FLOAT_EQ (z.x (z.release), 100.0f);
    EXPECT_FLOAT_EQ (z.y (2.0), 0.0f);
    EXPECT_FLOAT_EQ (z.y (-1.0), 10.0f);
}

TEST (ZezarEzozoEnvelopeDisplay, TheHighlightMarksTheSlidersStageAndRepaintsOnlyOnChange)
{
    ThemePalette::resetToDefaultsForTesting();
    EnvelopeDisplay d;
    d.setSize (240, 60);
    Engine::EnvelopeShape s;
    s.t1 = 1.0;
    s.t2 = 1.0;
    s.t3 = 1.0;
    s.t4 = 1.0;
    s.l1 = 1.0;
    s.l2 = 0.8;
    s.l3 = 0.6;
    s.valid = true;
    d.setShape (s);
    const auto plain = paint (d);
    const auto m = EnvelopeDisplay::mappingFor (s, d.getLocalBounds().toFloat().reduced (4.0f));
    d.setHighlightedSlider (6); // T4: the release band
    const auto released = paint (d);
    // The release lasts t4 = 1.0, so this is the middle of its band. The other column, at time
    // 0.5, is in the first stage and must stay unchanged.
    const int inBand = juce::roundToInt ((m.x (m.release) + m.x (m.release + 1.0)) / 2.0);
    const int outside = juce::roundToInt (m.x (0.5));
    EXPECT_NE (released.getPixelAt (inBand, 8), plain.getPixelAt (inBand, 8));
    EXPECT_EQ (released.getPixelAt (outside, 8), plain.getPixelAt (outside, 8));

    // No shape was ever given, so there is no curve; the display still has to draw something
    // brighter in its middle than at the side.
    EnvelopeDisplay invalid;
    invalid.setSize (240, 60);
    const auto empty = paint (invalid);
    EXPECT_GT (empty.getPixelAt (120, 30).getBrightness(), empty.getPixelAt (20, 30).getBrightness());
}
