#include "effecteditors/EQGraphDrawing.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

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
