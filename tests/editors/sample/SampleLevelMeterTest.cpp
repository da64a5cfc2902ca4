/*
 * Checks the sample editor's level meter from its numbers up to its pixels. The meter is fed
 * audio, a position and a gain, and shows the RMS and a peak that is held and then falls with each
 * tick. The tests drive it directly, through the editor's playhead and through a UiFrameClock with
 * made-up times. A shared one-second test signal makes the expected levels easy to work out: -60
 * dB at rest and -6.02 dB in its loud half.
 */
#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SampleLevelMeter.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using SampleLevelMeter = Virodad::SampleEditorContainer::SampleLevelMeter;

namespace
{
// Half a second of silence, then a half-scale square wave.
juce::AudioBuffer<float> silenceThenSquare()
{
    // At 8000 samples a second this is one second, with the sound starting at 0.5 s. A square wave
    // of +0.5 and -0.5 has the same RMS and peak, 20 * log10 (0.5) = -6.02 dB, so one number
    // serves for both readings.
    juce::AudioBuffer<float> b (2, 8000);
    b.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 4000; i < 8000; ++i)
            b.setSample (ch, i, (i / 20) % 2 == 0 ? 0.5f : -0.5f);
    return b;
}

// Paints straight into an image, so it works for a component that is not on screen.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (SampleLevelMeter, TheWindowBeforeThePositionGivesRmsAndAHeldPeak)
{
    SampleLevelMeter meter;
    meter.setSize (34, 200);
    const auto audio = silenceThenSquare();
    struct Case
    {
        const char* name;
        double seconds;
        float gain, rms, peak;
    };
    // The window ends at the given position: at 0.4 s it holds only silence, and at 0 there is
    // nothing before it, so both read the -60 dB floor. A gain of 2 lifts 0.5 to 1.0, which is 0
    // dB.
    for (const auto& c : std::vector<Case>{
             {"silence", 0.4, 1.0f, -60.0f, -60.0f},
             {"the square wave", 0.9, 1.0f, -6.02f, -6.02f},
             {"with the clip's gain", 0.9, 2.0f, 0.0f, 0.0f},
             {"at the very start", 0.0, 1.0f, -60.0f, -60.0f},
         })
    {
        // Without the reset the held peak would carry over: the last row would still show the 0 dB
        // of the row before it.
        meter.reset();
        meter.feed (&audio, 8000.0, c.seconds, c.gain);
        EXPECT_NEAR (meter.getRmsDb(), c.rms, 0.01f) << c.name;
        EXPECT_NEAR (meter.getPeakDb(), c.peak, 0.01f) << c.name;
    }

    // A quieter window keeps the held peak for 45 ticks, then it falls 0.5 dB a tick.
    meter.reset();
    meter.feed (&audio, 8000.0, 0.9, 1.0f);
    meter.feed (&audio, 8000.0, 0.4, 1.0f);
    EXPECT_FLOAT_EQ (meter.getRmsDb(), -60.0f);
    EXPECT_NEAR (meter.getPeakDb(), -6.02f, 0.01f);
    // These ticks use up the hold without moving the peak. The two after them take 0.5 dB each,
    // from -6.02 to -7.02.
    for (int i = 0; i < SampleLevelMeter::holdTicks; ++i)
        meter.tick();
    EXPECT_NEAR (meter.getPeakDb(), -6.02f, 0.01f) << "held";
    meter.tick();
    meter.tick();
    EXPECT_NEAR (meter.getPeakDb(), -7.02f, 0.01f);
    // The fall from -7.02 to -60 takes 106 ticks, so 200 are enough to run into the floor and show
    // that it stops there.
    for (int i = 0; i < 200; ++i)
        meter.tick();
    EXPECT_FLOAT_EQ (meter.getPeakDb(), -60.0f) << "never below rest";
    EXPECT_TRUE (meter.isAtRest());

    // No audio rests the meter; a reset at rest paints nothing.
    meter.feed (&audio, 8000.0, 0.9, 1.0f);
    // A null buffer drops the held peak at once, with no hold and no fall.
    meter.feed (nullptr, 8000.0, 0.9, 1.0f);
    EXPECT_TRUE (meter.isAtRest());
}

TEST (SampleLevelMeter, TheEditorFeedsItFromThePlayheadAndPaintsTheBars)
{
    SampleEditorFixture f (2);
    f.clip.setSourceAudio (silenceThenSquare(), fixtureRate);
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    auto& meter = f.editor.getLevelMeter();
    EXPECT_EQ (meter.getWidth(), Virodad::SampleEditorContainer::meterWidth);
    EXPECT_EQ (meter.getRight(), f.editor.getWidth());
    EXPECT_LE (f.editor.getWaveViewport().getRight(), meter.getX()) << "beside the waveform, not over it";
    // Both start as true, so the false below can only come from the call.
    bool self = true, children = true;
    meter.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self) << "clicks pass to the editor";

    const auto resting = paintOf (meter);
    // The same position as the direct feed above, so the editor must arrive at the same -6.02 dB.
    f.editor.setPlayheadPosition (0.9);
    EXPECT_NEAR (meter.getRmsDb(), -6.02f, 0.01f);
    const auto playing = paintOf (meter);
    // The bars fill from the bottom to about nine tenths of their height.
    const int barHeight = meter.getHeight() - 8;
    // The bars have a 4-px margin at the top and bottom and span 60 dB. In a meter 200 px high the
    // bar is 192 px, the fill is 192 * 53.98 / 60 = 173 px, and its top is at y = 23.
    const int fillTop = 4 + barHeight - juce::roundToInt (barHeight * (60.0f - 6.02f) / 60.0f);
    for (const int x : {5, meter.getWidth() - 20}) // the RMS bar, the PEAK bar
    {
        // Looks a few pixels to either side of the computed edge, which leaves room for rounding.
        EXPECT_NE (playing.getPixelAt (x, fillTop + 3), resting.getPixelAt (x, fillTop + 3)) << "filled below the level";
        EXPECT_NE (playing.getPixelAt (x, meter.getHeight() - 6), resting.getPixelAt (x, meter.getHeight() - 6));
        EXPECT_EQ (playing.getPixelAt (x, fillTop - 4), resting.getPixelAt (x, fillTop - 4)) << "empty above it";
    }
    // The meter's own colours: the outline 2 px in, the bar background, green at the foot of the fill.
    EXPECT_EQ (resting.getPixelAt (2, meter.getHeight() / 2), juce::Colour (0xff1a1a1a));
    EXPECT_EQ (resting.getPixelAt (5, meter.getHeight() / 2), juce::Colour (0xff101010));
    // Height - 5 is the lowest row of the bar, just above the 4-px margin.
    const auto foot = playing.getPixelAt (5, meter.getHeight() - 5);
    EXPECT_NEAR (foot.getRed(), 0x2e, 6);
    EXPECT_NEAR (foot.getGreen(), 0xa0, 6);
    EXPECT_NEAR (foot.getBlue(), 0x4a, 6);

    // Taken after the paintOf calls, so only a paint caused by the steps below could change it.
    const int paints = meter.getPaintCount();
    // A negative position rests the meter at once, although the peak was still held.
    f.editor.setPlayheadPosition (-1.0);
    EXPECT_TRUE (meter.isAtRest());
    meter.repaint();
    f.editor.setPlayheadPosition (-1.0);
    f.editor.setContent (0);
    EXPECT_EQ (meter.getPaintCount(), paints) << "nothing painted off screen";

    const auto golden = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden/sampleLevelMeter.png");
    EXPECT_TRUE (matchesGolden (playing, golden));
}

// On the 60 Hz UI clock a held peak stays 0.75 s, then falls 30 dB a second.
TEST (SampleLevelMeter, HoldsThreeQuartersOfASecondOnTheClock)
{
    if (! prepareDesktopForWindows())
        GTEST_SKIP() << "needs a display";
    Virodad::UiFrameClock clock;
    SampleLevelMeter meter;
    meter.setSize (34, 200);
    meter.addToDesktop (0); // the clock skips it while it is not showing
    meter.setVisible (true);
    const auto audio = silenceThenSquare();
    meter.feed (&audio, 8000.0, 0.9, 1.0f);
    double now = 0.0;
    // Gives the clock its starting time; the frames counted below come after it.
    clock.tick (now);
    auto runFor = [&] (double ms) {
        // Steps in whole 60 Hz frames, and now carries on from one call to the next. The small
        // allowance absorbs the rounding of repeated additions, which could otherwise drop the
        // last frame: 750 ms must give exactly 45.
        for (const double end = now + ms; now + 1000.0 / 60.0 <= end + 1e-6;)
            clock.tick (now += 1000.0 / 60.0);
    };
    // 700 ms are 42 frames, three short of the 45-tick hold; the next 50 ms supply those three.
    runFor (700.0);
    EXPECT_GT (meter.getHoldTicksLeft(), 0) << "still held at 0.7 s";
    runFor (50.0);
    EXPECT_EQ (meter.getHoldTicksLeft(), 0) << "released at 0.75 s";
    EXPECT_NEAR (meter.getPeakDb(), -6.02f, 0.01f);
    // One second is 60 ticks of 0.5 dB, so the peak falls 30 dB from -6.02. The tolerance of 0.6
    // allows for one tick more or less.
    runFor (1000.0);
    EXPECT_NEAR (meter.getPeakDb(), -36.02f, 0.6f) << "30 dB in the next second";
}

// The scale's "0" sits where the rule puts it: its 9-px box starts 2 px above
// the meter's top, so the top label is not pushed down.
TEST (SampleLevelMeter, TheTopScaleLabelIsPlacedByTheRule)
{
    SampleLevelMeter meter;
    meter.setSize (34, 200);
    const auto painted = paintOf (meter);
    // Returns the largest y in the area with a pixel that passes lit, or -1 if there is none. The
    // right and bottom limits are not included.
    auto lowestLitRow = [] (const juce::Image& im, int x0, int x1, int y0, int y1, auto lit) {
        int lowest = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (lit (im.getPixelAt (x, y)))
                    lowest = y;
        return lowest;
    };
    // Draws the same "0" alone, in a box whose top is at y = 196 - 196 - 2 = -2, so the expected
    // row comes from the font in use and not from a fixed number.
    juce::Image reference (juce::Image::RGB, 34, 200, true);
    {
        juce::Graphics g (reference);
        g.setColour (juce::Colours::white);
        g.setFont (8.0f);
        g.drawText ("0", 34 - 16, 196 - 196 - 2, 13, 9, juce::Justification::centredRight, false);
    }
    const int expected = lowestLitRow (reference, 18, 31, 0, 14, [] (juce::Colour c) { return c.getBrightness() > 0.3f; });
    // If no digit were found in the reference, -1 could equal -1 below and the test would pass
    // without comparing anything.
    ASSERT_GT (expected, 0);
    // The label is drawn in the meter's own colours here, so it needs a different threshold from
    // the white reference. Only the lowest lit row is compared, so starting at row 3 instead of 0
    // does no harm.
    const int got = lowestLitRow (painted, 18, 31, 3, 14, [] (juce::Colour c) { return c.getGreen() > 0x50; });
    EXPECT_EQ (got, expected);
}
