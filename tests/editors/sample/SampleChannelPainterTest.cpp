/*
 * Paints sample lanes into an off-screen image and reads single pixels back. The tests cover clip
 * marks at the lane edges, the guide lines of a silent lane, very small lanes, the zoomed-in line
 * and the choice of summary level. Positions follow from the scale: sample index divided by
 * samples per pixel gives the column, since painting starts at sample 0.
 */
#include "editors/sample/SampleChannelPainter.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using Virodad::SampleChannelPainter;

namespace
{
const juce::Colour wave (0xff4a9fff);
const SampleChannelPainter::Lines lines{juce::Colour (0xff202020), juce::Colour (0xff303030), juce::Colour (0xff404040),
                                        juce::Colour (0xff505050)};

juce::Image paintOf (const juce::AudioBuffer<float>& audio, double samplesPerPixel, int width, int height,
                     const WaveformLevelCache::Level* level = nullptr, float gain = 1.0f)
{
    // The image is cleared on creation, so a pixel nothing was painted on reads as opaque black.
    // The tests rely on this to recognise empty areas.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    SampleChannelPainter{audio, 0.0, samplesPerPixel, gain, level, lines}.paint (g, width, height, 0, width, wave, false);
    return image;
}

bool isClipColour (juce::Colour c)
{
    return c == ThemePalette::instance().app.meters.clip;
}
} // namespace

TEST (SampleChannelPainter, TwoSamplesPastFullScaleMarkTheEdgeAndOneDoesNot)
{
    // Runs once with the samples alone and once with a summary level, because both routes must
    // agree on what counts as clipping.
    for (const bool cached : {false, true})
    {
        juce::AudioBuffer<float> audio (1, 4000);
        audio.clear();
        // At 20 samples per pixel, sample 1000 falls in column 50 and sample 3000 in column 150.
        // Both overshoots are positive, so only the top row, 0, may be marked and the bottom row,
        // 40, must stay clear.
        audio.setSample (0, 1000, 1.5f);                 // a lone spike
        audio.setSample (0, 3000, 1.4f);                 // two in a row
        audio.setSample (0, 3001, 1.3f);
        WaveformLevelCache cache;
        const WaveformLevelCache::Level* level = nullptr;
        if (cached)
            level = cache.ensureLevels (audio, 1000.0, 20.0, 1.0, 1 << 20, 8, true)->levelFor (10.0);
        const auto image = paintOf (audio, 20.0, 200, 41, level);
        EXPECT_FALSE (isClipColour (image.getPixelAt (50, 0))) << "the lone spike, cached " << cached;
        EXPECT_TRUE (isClipColour (image.getPixelAt (150, 0))) << "the pair, cached " << cached;
        EXPECT_FALSE (isClipColour (image.getPixelAt (150, 40))) << "only the side it went past";
    }
}

TEST (SampleChannelPainter, SilenceIsAFlatLineAndTinyLanesStillDraw)
{
    juce::AudioBuffer<float> audio (2, 4000);
    audio.clear();
    const auto flat = paintOf (audio, 20.0, 200, 80);
    // Lane 0 spans 0..40: outer lines at the edges of the half height, centre at 20.
    EXPECT_EQ (flat.getPixelAt (100, 0), lines.outer);
    EXPECT_EQ (flat.getPixelAt (100, 1), lines.inner);
    EXPECT_EQ (flat.getPixelAt (100, 20), lines.centre);
    EXPECT_EQ (flat.getPixelAt (100, 39), lines.outer);
    EXPECT_EQ (flat.getPixelAt (100, 10), juce::Colour (0xff000000)) << "no body away from the centre";

    // A full-scale square in lanes 3 pixels high: still drawn, marks a pixel thick.
    juce::AudioBuffer<float> loud (2, 4000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
            loud.setSample (ch, i, (i / 2) % 2 == 0 ? 1.2f : -1.2f); // pairs past full scale
    const auto tiny = paintOf (loud, 20.0, 200, 6);
    int marked = 0;
    for (int y = 0; y < 6; ++y)
        marked += isClipColour (tiny.getPixelAt (100, y)) ? 1 : 0;
    EXPECT_GE (marked, 2);

    // Zoomed in, the line passes through the samples.
    juce::AudioBuffer<float> ramp (1, 100);
    for (int i = 0; i < 100; ++i)
        ramp.setSample (0, i, i < 50 ? 0.0f : 0.5f);
    // Half a sample per pixel puts sample i in column 2 * i: column 20 shows sample 10 at zero,
    // column 180 shows sample 90 at 0.5. In a lane 101 pixels high these lie on rows 50 and 25,
    // and row 12 is above the line.
    const auto line = paintOf (ramp, 0.5, 200, 101);
    EXPECT_NE (line.getPixelAt (20, 50), juce::Colour (0xff000000)) << "on the centre line";
    EXPECT_NE (line.getPixelAt (180, 25), juce::Colour (0xff000000)) << "at half scale";
    EXPECT_EQ (line.getPixelAt (180, 12), juce::Colour (0xff000000));
}

// The body reads the coarsest summary level whose bins hold at most two
// pixels' worth of samples, and none when even the finest is coarser.
TEST (SampleChannelPainter, TheSummaryLevelIsTheCoarsestWithinTwoPixels)
{
    // The bucket sizes are deliberately out of order, so the choice cannot depend on where a level
    // sits in the list.
    std::vector<WaveformLevelCache::Level> levels (3);
    levels[0].bucketSize = 64;
    levels[1].bucketSize = 16;
    levels[2].bucketSize = 256;
    struct Case
    {
        double samplesPerPixel;
        int bucket; // 0 = none
    };
    // At 100 samples per pixel the limit is 200, so 64 fits and 256 does not. At 128 the limit is
    // exactly 256, which still counts. At 7.9 the limit is 15.8, below the finest bucket of 16, so
    // no level is returned.
    for (const auto c :
         {Case{100.0, 64}, Case{128.0, 256}, Case{20.0, 16}, Case{9.0, 16}, Case{7.9, 0}, Case{1000.0, 256}})
    {
        const auto* level = Virodad::summaryLevelFor (levels, c.samplesPerPixel);
        EXPECT_EQ (level != nullptr ? level->bucketSize : 0, c.bucket) << c.samplesPerPixel;
    }
}
