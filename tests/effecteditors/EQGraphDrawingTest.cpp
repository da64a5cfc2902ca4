#include "effecteditors/EQGraphDrawing.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (EQGraphDrawing, ColoursNotesAndHandlePositions)
{
    EXPECT_EQ (eqBandColour (10), eqBandColour (0));
    EXPECT_NE (eqBandColour (1), eqBandColour (0));
    struct Note
    {
        float hz;
        const char* name;
    };
    for (const auto& n : {Note{1000.0f, "B5 +21c"}, Note{440.0f, "A4"}, Note{7.9f, ""}, Note{14000.0f, ""},
                          Note{261.6256f, "C4"}})
        EXPECT_EQ (eqNoteNameForFrequency (n.hz), n.name) << n.hz;

    const juce::Rectangle<float> area (0, 0, 600, 240);
    EXPECT_FLOAT_EQ (eqFrequencyToX (area, 20.0f), 0.0f);
    EXPECT_NEAR (eqFrequencyToX (area, 20000.0f), 600.0f, 1e-3);
    EQBandState cut;
    cut.type = eqLowCut;
    for (float gain : {-12.0f, 0.0f, 12.0f})
    {
        cut.gain = gain;
        EXPECT_FLOAT_EQ (eqHandleY (area, cut), 240.0f - 240.0f * 0.4375f);
    }
    EQBandState notch;
    notch.type = eqNotch;
    notch.gain = 9.0f;
    EXPECT_FLOAT_EQ (eqHandleY (area, notch), 120.0f);
}

TEST (EQGraphDrawing, SpectrumHandlesAndIcons)
{
    ThemePalette::resetToDefaultsForTesting();
    juce::Image image (juce::Image::ARGB, 600, 240, true);
    const juce::Rectangle<float> area (0, 0, 600, 240);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff202024));
        EqSpectrumFrame frame;
        drawEqSpectrum (frame, g, area, 48000.0); // not valid: nothing
    }
    EXPECT_EQ (image.getPixelAt (300, 230).getARGB(), 0xff202024u);
    {
        juce::Graphics g (image);
        EqSpectrumFrame frame;
        frame.valid = true;
        for (int k = 0; k < EqSpectrumFrame::bins; ++k)
            frame.values[(size_t) k] = 0.55f + 0.2f * std::sin ((float) k * 0.3f);
        drawEqSpectrum (frame, g, area, 96000.0);
        const int types[] = {eqLowCut, eqPeak, eqHighShelf};
        for (int i = 0; i < 3; ++i)
        {
            EQBandState b;
            b.type = types[i];
            b.freq = 80.0f * std::pow (8.0f, (float) i);
            b.gain = i == 1 ? 9.0f : -6.0f;
            b.placement = i == 1 ? 1 : 0;
            b.dynOn = i == 1;
            b.dynRange = 8.0f;
            drawEqBandHandle (g, area, i, b, {i == 1, i == 1, false});
            g.setColour (eqBandColour (i));
            drawEqBandTypeIcon (g, types[i], {10.0f + 30.0f * (float) i, 10.0f, 24.0f, 16.0f}, 1.5f);
        }
    }
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("eq_graph_parts.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // Band 2's body sits at 640 Hz and +9 dB.
    const auto body = image.getPixelAt ((int) eqFrequencyToX (area, 640.0f) + 3, (int) eqGainToY (area, 9.0f) + 3);
    EXPECT_GT (body.getBrightness(), 0.3f);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden/eq_graph_parts.png")));
}

namespace
{
// How far a pixel is from a colour, channel by channel.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

juce::Colour over (juce::Colour top, juce::Colour under) { return under.interpolatedWith (top.withAlpha (1.0f), top.getFloatAlpha()); }

// The ink's bounds: pixels that are not the background.
juce::Rectangle<int> inkIn (const juce::Image& image, juce::Rectangle<int> region, juce::Colour background)
{
    juce::Rectangle<int> ink;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), background) > 40)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({x, y, 1, 1});
    return ink;
}
} // namespace

TEST (EQGraphDrawing, HandleRingsLetterBoxAndDynamicHandleSitAtTheirRadii)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto black = juce::Colour (0xff000000);
    // Each handle's centre on a pixel's centre: x = 100.5 or 300.5, y = 100.5.
    const juce::Rectangle<float> area (0.0f, 4.5f, 400.0f, 192.0f);
    const auto hzAt = [&] (float x) { return 20.0f * std::pow (1000.0f, (x - area.getX()) / area.getWidth()); };
    const float gainAt100 = (area.getBottom() - 100.5f) / area.getHeight() * 48.0f - 24.0f;

    struct Case
    {
        const char* what;
        bool emphasised, selected, enabled;
        float bodyR; // the Part's R
    };
    for (const auto& c : {Case{"selected", true, true, true, 7.5f}, Case{"plain", false, false, true, 5.8f},
                          Case{"disabled", false, false, false, 5.8f}})
    {
        SCOPED_TRACE (c.what);
        const auto draw = [&] (int placement)
        {
            juce::Image image (juce::Image::ARGB, 400, 200, true);
            juce::Graphics g (image);
            g.fillAll (black);
            EQBandState b;
            b.type = eqPeak;
            b.freq = hzAt (100.5f);
            b.gain = gainAt100;
            b.enabled = c.enabled;
            b.placement = placement;
            drawEqBandHandle (g, area, 0, b, {c.emphasised, c.selected, false});
            return image;
        };
        const auto image = draw (1); // Mid
        const auto col = eqBandColour (0);
        const float k = c.enabled ? 1.0f : 0.35f;
        const auto halo = over (col.withAlpha (0.3f * k), black);
        const auto body = over (col.withAlpha (k), halo);
        // Straight down from the centre: pixel 100 + d has its centre d px away.
        const auto at = [&] (int d) { return image.getPixelAt (100, 100 + d); };
        const float R = c.bodyR;
        EXPECT_LE (distance (at ((int) R - 1), body), 6);
        // The rim (brightened) peaks on R.
        const auto sum = [] (juce::Colour x) { return x.getRed() + x.getGreen() + x.getBlue(); };
        int rim = (int) R - 1;
        for (int d = (int) R - 1; d <= (int) R + 1; ++d)
            if (sum (at (d)) > sum (at (rim)))
                rim = d;
        if (c.enabled) // at 35 % the rim hardly stands out
        {
            EXPECT_NEAR ((float) rim, R, 0.6f);
            EXPECT_GT (sum (at (rim)), sum (body));
        }
        // Between the rim and R + 3 only the halo (the selection ring at R + 2.5 aside).
        EXPECT_LE (distance (at ((int) std::lround (R + 1.5f)), halo), 40);
        if (c.selected)
        {
            EXPECT_LE (distance (at ((int) std::lround (R + 2.5f)), over (juce::Colours::white.withAlpha (0.8f * k), halo)), 40);
        }
        EXPECT_EQ (distance (at ((int) R + 5), black), 0);
        // "M" (what a Stereo band lacks) in its 12 x 10 box: left edge R + 4 right of the centre, top R + 3 above it.
        const auto stereo = draw (0);
        juce::Rectangle<int> ink;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (distance (image.getPixelAt (x, y), stereo.getPixelAt (x, y)) > 40)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({x, y, 1, 1});
        const float boxX = 100.5f + R + 4.0f, boxY = 100.5f - R - 3.0f;
        EXPECT_GE ((float) ink.getX(), boxX - 1.0f);
        EXPECT_LE ((float) ink.getX(), boxX + 2.0f);
        EXPECT_GE ((float) ink.getY(), boxY - 1.0f);
        EXPECT_LE ((float) ink.getBottom(), boxY + 10.0f + 1.0f);
        EXPECT_LE ((float) ink.getRight(), boxX + 12.0f + 1.0f);
    }

    // A dynamic peak at +20 dB with range +8: the small handle sits at +24 dB (the area's top), radius 4,
    // joined to the body by a line.
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics g (image);
        g.fillAll (black);
        EQBandState b;
        b.type = eqPeak;
        b.freq = hzAt (300.5f);
        b.gain = 20.0f;
        b.dynOn = true;
        b.dynRange = 8.0f;
        drawEqBandHandle (g, area.translated (0.0f, 16.0f), 1, b, {});
    }
    const float top = area.getY() + 16.0f; // +24 dB
    const auto ring = inkIn (image, {280, 0, 40, (int) top + 7}, black);
    EXPECT_NEAR (ring.getCentreX(), 300.5f, 1.0f);
    EXPECT_NEAR ((float) ring.getY(), top - 4.0f - 0.6f, 1.0f); // radius 4 + half the 1.2 px circle
    const auto col = eqBandColour (1);
    // The joining line between the small handle's rim and the body's halo, at 0.45.
    const int lineY = (int) (top + 5.5f);
    EXPECT_LE (distance (image.getPixelAt (300, lineY), over (col.withAlpha (0.45f), black)), 30);
}

// The dynamic handle is drawn last: where it overlaps its band's handle its ring
// crosses the body and the number, which a handle drawn over it would hide.
TEST (EQGraphDrawing, TheDynamicHandleIsDrawnOverItsBandHandle)
{
    ThemePalette::resetToDefaultsForTesting();
    const juce::Rectangle<float> area (0.0f, 4.5f, 400.0f, 192.0f); // 4 px per dB
    const auto draw = [&] (bool dynamic)
    {
        juce::Image image (juce::Image::ARGB, 400, 200, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        EQBandState b;
        b.type = eqPeak;
        b.freq = 20.0f * std::pow (1000.0f, 100.5f / 400.0f);
        b.gain = 0.0f;
        b.dynOn = dynamic;
        b.dynRange = 1.0f; // the small handle 4 px above the centre
        drawEqBandHandle (g, area, 0, b, {});
        return image;
    };
    const auto plain = draw (false), withDynamic = draw (true);
    const juce::Point<float> centre (100.5f, area.getCentreY());
    int differing = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 80; x < 120; ++x)
            if (centre.getDistanceFrom ({x + 0.5f, y + 0.5f}) < 5.8f - 1.0f && plain.getPixelAt (x, y) != withDynamic.getPixelAt (x, y))
                ++differing;
    EXPECT_GT (differing, 3);
}
