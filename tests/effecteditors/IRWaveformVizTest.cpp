/*
 * Writes short WAV files with a known level and decay, feeds them to the waveform view as slot
 * states, and checks what it derives from them: summary points, time axis, zoom and pixels. The
 * view reads the files inside updateFromState, so each file must be complete before that call. A
 * repeated call with the same state must keep both the summaries and the user's zoom, unless the
 * file has changed on disk.
 */
#include "effecteditors/IRWaveformViz.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Folder
{
    juce::TemporaryFile dir;
    Folder() { dir.getFile().createDirectory(); }
    ~Folder() { dir.getFile().deleteRecursively(); }
    // A decaying noise burst: full level for `loudMs`, then 0.001 of it.
    juce::File write (const juce::String& name, int samples, double loudMs, double rate = 44100.0)
    {
        auto file = dir.getFile().getChildFile (name);
        // The output stream would append to a file left under the same name.
        file.deleteFile();
        juce::AudioBuffer<float> b (1, samples);
        // The fixed seed gives the same noise on each run, which the golden picture needs.
        juce::Random r (7);
        for (int i = 0; i < samples; ++i)
            b.setSample (0, i, (r.nextFloat() * 2.0f - 1.0f) * (i * 1000.0 / rate < loudMs ? 0.9f : 0.0009f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
        // The samples are handed over here, but the header is completed and the file closed when
        // the writer goes out of scope on return.
        w->writeFromAudioSampleBuffer (b, 0, samples);
        return file;
    }
};

// Puts the files into the slots from index 0 in list order and switches these slots on; the others
// keep their defaults. The list must not be longer than the state's slots.
IRState stateWith (std::initializer_list<juce::File> files)
{
    IRState s;
    int i = 0;
    for (const auto& f : files)
    {
        s.slots[(size_t) i].enabled = true;
        s.slots[(size_t) i].irFilePath = f.getFullPathName();
        ++i;
    }
    return s;
}
} // namespace

TEST (IRWaveformViz, PointsPerResponseLength)
{
    struct Case
    {
        int samples, points;
    };
    // The counts fit a stride of samples / 4000 rounded down, with the last part-filled point
    // kept: 44100 gives stride 11 and 4010 points, 7999 still has stride 1, and 8000 is the first
    // to halve.
    for (const auto& c : {Case{44100, 4010}, Case{5000, 5000}, Case{7999, 7999}, Case{8000, 4000}})
    {
        std::vector<float> v ((size_t) c.samples, 0.25f);
        IRWaveformViz::Summary s;
        IRWaveformViz::summarise (v.data(), c.samples, s);
        EXPECT_EQ ((int) s.maxima.size(), c.points) << c.samples;
        EXPECT_FLOAT_EQ (s.minima[0], 0.0f); // a point's minimum never above 0
    }
}

TEST (IRWaveformViz, ReadsTwoSecondsAndZoomsToTheDecay)
{
    Folder folder;
    IRWaveformViz view;
    view.setSize (400, 160);
    // The file holds 3 s, 132300 samples, of which the view keeps the first 2 s, 88200.
    view.updateFromState (stateWith ({folder.write ("long.wav", 3 * 44100, 30.0)}));
    EXPECT_EQ (view.getSummary (0).sampleCount, 88200);
    EXPECT_NEAR (view.getTotalLengthMs(), 2000.0, 1e-6);
    // Falls below 1 % of its peak after 30 ms: 35 ms shown.
    EXPECT_NEAR (view.getTotalLengthMs() / view.getZoom(), 35.0, 0.5);

    IRWaveformViz whole;
    // 176 samples are about 4 ms, shorter than the loud part, so there is no decay to zoom to and
    // the whole length is shown.
    whole.updateFromState (stateWith ({folder.write ("short.wav", 176, 10.0)}));
    EXPECT_NEAR (whole.getTotalLengthMs(), 176 * 1000.0 / 44100.0, 1e-6);
    EXPECT_DOUBLE_EQ (whole.getZoom(), 1.0);

    IRWaveformViz empty;
    // With no file to read, the time axis still gets a length of 50 ms rather than zero.
    empty.updateFromState (IRState());
    EXPECT_DOUBLE_EQ (empty.getTotalLengthMs(), 50.0);
    EXPECT_DOUBLE_EQ (empty.getZoom(), 1.0);
}

TEST (IRWaveformViz, RebuildsOnlyWhenAFileOrSwitchChanged)
{
    Folder folder;
    // The loud part is set to 2 s but the file is only 1 s long, so the level never drops and the
    // zoom starts at 1.
    const auto file = folder.write ("a.wav", 44100, 2000.0);
    IRWaveformViz view;
    view.setSize (400, 160);
    const auto state = stateWith ({file});
    view.updateFromState (state);
    EXPECT_DOUBLE_EQ (view.getZoom(), 1.0); // never decays
    const juce::MouseWheelDetails up{0.0f, 1.0f, false, false, false};
    const auto inside = VirodadTest::mouseEventOn (view, {200.0f, 60.0f});
    // Each wheel step multiplies the zoom by 1.2, so ten steps give about 6.19.
    for (int i = 0; i < 10; ++i)
        view.mouseWheelMove (inside, up);
    EXPECT_NEAR (view.getZoom(), std::pow (1.2, 10), 1e-9);
    // Neither the file nor the switch has changed, so the count stays at 1 and the user's zoom
    // survives.
    view.updateFromState (state);
    EXPECT_EQ (view.getRebuildCount(), 1);
    EXPECT_NEAR (view.getZoom(), std::pow (1.2, 10), 1e-9);
    // Fifty steps in all would give about 9100; the zoom stops at 200.
    for (int i = 0; i < 40; ++i)
        view.mouseWheelMove (inside, up);
    EXPECT_DOUBLE_EQ (view.getZoom(), 200.0);
    const juce::MouseWheelDetails down{0.0f, -1.0f, false, false, false};
    // About 30 steps lead from 200 back to 1; the remaining ones must not go below it.
    for (int i = 0; i < 80; ++i)
        view.mouseWheelMove (inside, down);
    EXPECT_DOUBLE_EQ (view.getZoom(), 1.0);

    // Re-saved on disk: rebuilt, zoom reset.
    for (int i = 0; i < 3; ++i)
        view.mouseWheelMove (inside, up);
    // Five seconds ahead, the time stamp differs from the first one even where file times are
    // coarse. Path and samples are the same, so the time alone triggers the rebuild.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    view.updateFromState (state);
    EXPECT_EQ (view.getRebuildCount(), 2);
    EXPECT_DOUBLE_EQ (view.getZoom(), 1.0);
}

TEST (IRWaveformViz, TwoSlotsDrawnWithTheirColoursAndLegend)
{
    ThemePalette::resetToDefaultsForTesting();
    Folder folder;
    IRWaveformViz view;
    view.setSize (480, 180);
    view.updateFromState (stateWith ({folder.write ("a.wav", 4410, 40.0), folder.write ("b.wav", 8820, 80.0)}));
    EXPECT_EQ (IRWaveformViz::slotColour (1), juce::Colour (0xff44cc88));
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("ir_waveform.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // Legend: slot 2's dot at the right end, slot 1's 28 px left of it.
    const auto plot = view.getPlotArea();
    const int dotY = plot.getY() + 5;
    EXPECT_EQ (image.getPixelAt (plot.getRight() - 4 - 28 + 4, dotY).getGreen(), juce::uint8 (0xcc));
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden/ir_waveform_two_slots.png")));
}

// A spike train (one 0.9 sample in every 11) peaks at 0.9 but has an RMS of
// about 0.27: the RMS band is drawn up to 0.27 only, so the envelope above
// it is dimmer than the band below it.
TEST (IRWaveformViz, TheRmsBandStaysInsideTheEnvelope)
{
    ThemePalette::resetToDefaultsForTesting();
    Folder folder;
    auto file = folder.dir.getFile().getChildFile ("spikes.wav");
    juce::AudioBuffer<float> b (1, 44100);
    b.clear();
    // At 44100 samples a point covers 11 of them, so each point holds exactly one spike and the
    // picture is the same across its width.
    for (int i = 0; i < 44100; i += 11)
        b.setSample (0, i, 0.9f);
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 24, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, 44100);
    }
    IRWaveformViz view;
    view.setSize (480, 180);
    view.updateFromState (stateWith ({file}));
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    const auto plot = view.getPlotArea();
    const int x = plot.getCentreX();
    // Amplitude 1 maps to the top of the plot and 0 to its middle. 0.15 lies inside the RMS band,
    // 0.6 between the band and the 0.9 peak.
    const auto yAt = [&plot] (float amplitude) { return juce::roundToInt (plot.getY() + plot.getHeight() / 2.0f * (1.0f - amplitude)); };
    const auto inBand = image.getPixelAt (x, yAt (0.15f)).getBrightness();
    const auto aboveBand = image.getPixelAt (x, yAt (0.6f)).getBrightness();
    EXPECT_GT (inBand, aboveBand + 0.05f);
}
