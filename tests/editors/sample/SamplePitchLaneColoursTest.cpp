/*
 * Paints the pitch lane into an off-screen image and compares single pixels with fixed colours, so
 * a changed tone, row order or overlay shows up without a window. Each test builds a contour, a
 * geometry that maps 6 s to 600 px and MIDI 48 to 72 to 240 px, and a picture of settings, then
 * hands geometry and picture to paintPitchLane. Under a translucent overlay the tests accept a
 * blend with either row tone.
 */
#include "editors/sample/SamplePitchLane.h"

#include <gtest/gtest.h>

using namespace Virodad;

// The lane's fixed colours: dark rows for the black keys, row lines a shade
// lighter under C, the key gutter and its labels, the stale banner in amber.
TEST (SamplePitchLaneColours, RowsGutterAndBannerUseTheirFixedColours)
{
    PitchContour contour;
    contour.sampleRate = 44100.0;
    contour.hopSize = 256;
    contour.windowSize = 2048;
    contour.frames.resize (100);
    const int width = 600, height = 240; // 24 semitones: 10 px a row
    const PitchLaneGeometry geo (&contour, [] (double s) { return (float) (s * 100.0); }, height, 72.0, 48.0);
    PitchLanePicture in;
    in.visibleSeconds = { 0.0, 6.0 };
    in.width = width;
    in.height = height;
    in.waveColour = juce::Colour (0xff4a9fff);
    in.stale = true;

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        // The inner scope closes the context before a pixel is read, so the drawing is complete in
        // the image.
        juce::Graphics g (image);
        paintPitchLane (g, geo, in);
    }
    // Row m lies between yOf (m + 1) and yOf (m), and the probe is taken 0.3 of the way down to
    // stay off the line at the row's foot. For 61 that is 100 to 110, so y 103.
    const auto rowPixel = [&] (int midi, float from = 0.3f)
    { return image.getPixelAt (300, (int) (geo.yOf (midi + 1) + (geo.yOf (midi) - geo.yOf (midi + 1)) * from)); };
    EXPECT_EQ (rowPixel (61), juce::Colour (0xff0c0c0c)) << "C#4 is a black key";
    EXPECT_EQ (rowPixel (62), juce::Colour (0xff121212));
    // yOf (60) is 120, the foot of C4's row, so its line is the pixel row above, 119. The line
    // under 62 is at 99 in the same way.
    EXPECT_EQ (image.getPixelAt (300, (int) std::round (geo.yOf (60)) - 1), juce::Colour (0xff2e2e2e)) << "under C4";
    EXPECT_EQ (image.getPixelAt (300, (int) std::round (geo.yOf (62)) - 1), juce::Colour (0xff1b1b1b));
    EXPECT_EQ (image.getPixelAt (33, height - 2), juce::Colour (0xff2a2a2a)) << "the gutter's right line";
    // Blending rounds each channel, so translucent layers are compared with 2 steps of slack; the
    // opaque colours above must match exactly.
    const auto near = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2; };
    EXPECT_TRUE (near (image.getPixelAt (10, (int) geo.yOf (61.5)), juce::Colour (0xff0c0c0c).overlaidWith (juce::Colour (0xf01a1a1a))));
    EXPECT_TRUE (near (image.getPixelAt (300, 30), juce::Colour (0xff121212).overlaidWith (juce::Colour (0xee1a1408)))
                 || near (image.getPixelAt (300, 30), juce::Colour (0xff0c0c0c).overlaidWith (juce::Colour (0xee1a1408))))
        << "the banner's ground";
    // The banner's ground has red only about 18 above blue, so a gap over 80 can come only from
    // the outline. Five columns are searched, which leaves room for the line's exact place and its
    // soft edges.
    bool amber = false;
    for (int x = 40; x <= 44; ++x)
        amber = amber || image.getPixelAt (x, 20).getRed() - image.getPixelAt (x, 20).getBlue() > 80;
    EXPECT_TRUE (amber) << "the banner's outline, 42 px from the gutter's left";
    EXPECT_TRUE (near (image.getPixelAt (55, 20), juce::Colour (0xff121212).overlaidWith (juce::Colour (0xee1a1408)))
                 || near (image.getPixelAt (55, 20), juce::Colour (0xff0c0c0c).overlaidWith (juce::Colour (0xee1a1408))))
        << "the banner's ground reaches back over the rows right of the gutter";
}

// The progress track is white at 0.12 whatever the theme's text colour; the
// faint waveform spans each column's own lowest to highest sample.
TEST (SamplePitchLaneColours, ProgressTrackAndFaintWaveform)
{
    PitchContour contour;
    contour.sampleRate = 1000.0;
    contour.hopSize = 100;
    contour.windowSize = 200;
    contour.frames.resize (60);
    const int width = 600, height = 240;
    const PitchLaneGeometry geo (&contour, [] (double s) { return (float) (s * 100.0); }, height, 72.0, 48.0);
    juce::AudioBuffer<float> audio (1, 6000);
    // With every sample at 0.5 a column's lowest and highest value are the same, so the wave is a
    // thin line at y 120 - 54 = 66. A wave filled from the middle would also tint y 90, which is
    // probed below.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f); // only positive samples
    PitchLanePicture in;
    in.audio = &audio;
    in.sampleRate = 1000.0;
    in.visibleSeconds = { 0.0, 6.0 };
    in.width = width;
    in.height = height;
    in.waveColour = juce::Colour (0xff4a9fff);
    in.progress = 0.25f;

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        paintPitchLane (g, geo, in);
    }
    const auto near = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1 && std::abs (a.getBlue() - b.getBlue()) <= 1; };
    // Mid-height 120: the track's top is 14 px below, the bar covers its left quarter.
    const auto row = image.getPixelAt (100, 90); // 0.5 x 0.45 x 240 = 54 px above the middle is where the wave is
    // x 380 is past the filled quarter, so the bare track is read, 3 px below its top at y 134.
    EXPECT_TRUE (near (image.getPixelAt (380, 137), juce::Colour (0xff121212).overlaidWith (juce::Colours::white.withAlpha (0.12f)))
                 || near (image.getPixelAt (380, 137), juce::Colour (0xff0c0c0c).overlaidWith (juce::Colours::white.withAlpha (0.12f))))
        << "track " << image.getPixelAt (380, 137).toDisplayString (true);
    EXPECT_TRUE (near (row, juce::Colour (0xff121212)) || near (row, juce::Colour (0xff0c0c0c)))
        << "nothing of the wave between the middle and its samples: " << row.toDisplayString (true);
    const auto wave = image.getPixelAt (100, 66);
    // The two row tones differ by exactly 6 in blue (0x12 and 0x0c), so a gain of more than 6
    // cannot come from a change of row and must be the wave.
    EXPECT_GT ((int) wave.getBlue(), (int) row.getBlue() + 6) << "the wave at its samples' height";
}
