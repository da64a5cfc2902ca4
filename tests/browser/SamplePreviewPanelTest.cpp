/*
 * Writes WAV files with known levels and shows them in a SamplePreviewPanel, then checks the
 * peaks, the facts line, the cache, seeking, the download state and the painted waveform. A file
 * that is not cached is read in the background, so showFile returns first and the result arrives
 * while messages are pumped; showAndWait joins the two steps. A length above zero is the sign that
 * a waveform is there. Checks made directly after showFile, without pumping, tell a cached file
 * from one that is being read.
 */
#include "browser/BrowserPreviews.h"

#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using Virodad::Browser::SamplePreviewPanel;

class SamplePreviewPanelTest : public ::testing::Test
{
protected:
    // Used for its unused name only, which SetUp turns into a folder. folder is initialised from
    // it, so the order of the two members matters.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    SamplePreviewPanel panel;

    void SetUp() override
    {
        folder.createDirectory();
        panel.setSize (300, 110);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // A sine whose level differs per channel: channel c at 0.2 + 0.1 c.
    juce::File writeWav (const juce::String& name, int channels, int frames, int bits = 16, double rate = 44100.0)
    {
        const auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        // The writer owns the stream and completes the WAV header when it is destroyed. That
        // happens on return, so the file is whole before a panel opens it.
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int)channels, bits, {}, 0));
        juce::AudioBuffer<float> buffer (channels, frames);
        // The second half is at half level, so a peak tells which part of the file it came from.
        // In channel 0 the peaks are 0.2 and then 0.1.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (
                    c, i, (0.2f + 0.1f * (float)c) * std::sin (0.02f * (float)i) * (i < frames / 2 ? 1.0f : 0.5f));
        w->writeFromAudioSampleBuffer (buffer, 0, frames);
        return file;
    }

    bool showAndWait (const juce::File& file)
    {
        // The wait works because showing an uncached file sets the length back to 0. If the
        // previous file's length stayed, the condition would hold at once and the test would look
        // at old peaks.
        panel.showFile (file, {});
        return VirodadTest::pumpMessagesUntil ([&] { return panel.getLengthSeconds() > 0.0; });
    }

    static float maxOf (const std::vector<float>& v)
    {
        // max_element of an empty range returns end(), which must not be dereferenced. An empty
        // lane therefore counts as 0, the same as a silent one.
        return v.empty() ? 0.0f : *std::max_element (v.begin(), v.end());
    }
};

TEST_F (SamplePreviewPanelTest, MonoStereoAndWiderFilesShowTheirLanesAndFacts)
{
    ASSERT_TRUE (showAndWait (writeWav ("mono.wav", 1, 44100)));
    EXPECT_EQ (panel.getInfoText().upToFirstOccurrenceOf (" |", false, false), "Mono");
    EXPECT_FALSE (panel.showsStereo());
    ASSERT_EQ (panel.getPeaksLeft().size(), 512u);
    EXPECT_NEAR (maxOf (panel.getPeaksLeft()), 0.2f, 0.01f);
    EXPECT_EQ (maxOf (panel.getPeaksRight()), 0.0f);
    // With 512 peaks for 44100 frames, entry 400 covers roughly frames 34450 to 34540, well into
    // the second half. The sine has a negative crest there, so the expected +0.1 also shows that
    // peaks hold magnitudes.
    EXPECT_NEAR (panel.getPeaksLeft()[400], 0.1f, 0.01f) << "the quieter second half";
    EXPECT_DOUBLE_EQ (panel.getLengthSeconds(), 1.0);

    // Channel 0 is at 0.2 and channel 1 at 0.3, while channel 5 reaches 0.7. A right lane that
    // mixed in the further channels would exceed 0.3.
    ASSERT_TRUE (showAndWait (writeWav ("six.wav", 6, 4800, 24, 48000.0)));
    EXPECT_TRUE (panel.showsStereo());
    EXPECT_NEAR (maxOf (panel.getPeaksLeft()), 0.2f, 0.01f);
    EXPECT_NEAR (maxOf (panel.getPeaksRight()), 0.3f, 0.01f) << "channels 2 to 5 are not drawn";
    EXPECT_TRUE (panel.getInfoText().startsWith ("Stereo | 48.0 kHz | 24-bit | ")) << panel.getInfoText();
    // The size is in units of 1024 * 1024 bytes: 5315000 / 1048576 = 5.07.
    EXPECT_EQ (Virodad::BrowserPanelHelpers::waveformInfoText (2, 48000.0, 24, 5315000),
               "Stereo | 48.0 kHz | 24-bit | 5.07 MB");
}

TEST_F (SamplePreviewPanelTest, AFileSeenBeforeComesFromTheCacheUntilItChangesAndTheCacheKeeps64)
{
    const auto file = writeWav ("loop.wav", 2, 8000);
    ASSERT_TRUE (showAndWait (file));
    const auto info = panel.getInfoText();
    ASSERT_TRUE (showAndWait (writeWav ("other.wav", 1, 100)));
    // No messages are pumped between this call and the checks, so the length can come only from
    // the cache.
    panel.showFile (file, {});
    EXPECT_GT (panel.getLengthSeconds(), 0.0) << "at once, from the cache";
    EXPECT_EQ (panel.getInfoText(), info);

    // The contents stay the same and just the time moves, which is enough to make the cached entry
    // stale.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1)));
    panel.showFile (file, {});
    EXPECT_EQ (panel.getInfoText(), "Reading waveform...") << "a touched file is read again";
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getLengthSeconds() > 0.0; }));

    // 65 new files are one more than the cache holds. They push out loop.wav and other.wav, and
    // also the first of their own number.
    for (int i = 0; i < 65; ++i)
        ASSERT_TRUE (showAndWait (writeWav ("many " + juce::String (i) + ".wav", 1, 64)));
    EXPECT_EQ (panel.getCachedFileCount(), 64u);
    panel.showFile (file, {});
    EXPECT_EQ (panel.getLengthSeconds(), 0.0) << "the least recently used went first";
}

TEST_F (SamplePreviewPanelTest, OnlyTheNewestFileDeliversItsWaveform)
{
    // The slow file has 2000000 frames, about 45 seconds of stereo, so its reading is likely to be
    // under way when the quick one is asked for. The quick one has 441 frames: 0.01 s.
    const auto slow = writeWav ("slow.wav", 2, 2000000), quick = writeWav ("quick.wav", 1, 441);
    panel.showFile (slow, {});
    panel.showFile (quick, {});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getLengthSeconds() > 0.0; }));
    // Pumping on gives a late result for the slow file time to arrive; it must not replace the
    // waveform on show.
    VirodadTest::pumpMessages (200);
    EXPECT_DOUBLE_EQ (panel.getLengthSeconds(), 0.01);
    EXPECT_EQ (panel.getTitle(), "quick.wav");
}

TEST_F (SamplePreviewPanelTest, ClicksOnTheWaveformSeekAndTheDownloadShowsItsProgress)
{
    ASSERT_TRUE (showAndWait (writeWav ("two.wav", 1, 88200)));
    double sought = -1.0;
    panel.onSeek = [&] (double seconds) { sought = seconds; };
    const auto area = panel.getWaveformArea();
    panel.mouseDown (VirodadTest::mouseEventOn (panel, {(float)area.getCentreX(), (float)area.getCentreY()}));
    // The file lasts 2 seconds, so its middle is 1.0. The tolerance of 0.02 s is one hundredth of
    // the width and covers the rounding to whole pixels.
    EXPECT_NEAR (sought, 1.0, 0.02);
    sought = -1.0;
    panel.mouseDown (VirodadTest::mouseEventOn (panel, {(float)area.getCentreX(), 3.0f}));
    EXPECT_EQ (sought, -1.0) << "the title row does not seek";

    panel.setPlayheadSeconds (0.5);
    EXPECT_DOUBLE_EQ (panel.getPlayheadFraction(), 0.25);
    panel.setPlayheadSeconds (9.0);
    EXPECT_DOUBLE_EQ (panel.getPlayheadFraction(), 1.0);

    // A download drops the duration of the file shown before, so a playhead position has nothing
    // to relate to and the fraction turns negative. An error ends the download and clears the
    // pending key.
    panel.showDownloading ("cloud kick.wav", "Kits/cloud kick.wav");
    EXPECT_EQ (panel.getDownloadProgress(), 0.0f);
    EXPECT_EQ (panel.getPendingCloudKey(), "Kits/cloud kick.wav");
    EXPECT_FALSE (panel.playButton.isEnabled());
    panel.setPlayheadSeconds (0.5);
    EXPECT_LT (panel.getPlayheadFraction(), 0.0) << "no duration: no playhead";
    panel.showError ("cloud kick.wav", "Download failed.");
    EXPECT_EQ (panel.getErrorText(), "Download failed.");
    EXPECT_TRUE (panel.getPendingCloudKey().isEmpty());
}

// Silence draws no waveform line: only the lane's centre line shows there.
TEST_F (SamplePreviewPanelTest, ASilentStretchShowsOnlyTheCentreLine)
{
    // The first 22050 frames are silent and the sine fills the rest. The inner block destroys the
    // writer, and with it completes the file, before the panel reads it.
    const auto file = folder.getChildFile ("late.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1u, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 44100);
        for (int i = 0; i < 44100; ++i)
            buffer.setSample (0, i, i < 22050 ? 0.0f : 0.5f * std::sin (0.02f * (float)i));
        w->writeFromAudioSampleBuffer (buffer, 0, 44100);
    }
    ASSERT_TRUE (showAndWait (file));
    ASSERT_EQ (panel.getPeaksLeft()[10], 0.0f);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    const auto area = panel.getWaveformArea();
    const int centre = juce::roundToInt (area.toFloat().getCentreY());
    const auto& vis = ThemePalette::instance().app.visualizer;
    // The expected colour is built up as on screen: the slightly darkened background with the
    // centre line at half opacity over it.
    const auto expected =
        ThemePalette::instance().browser.background.darker (0.05f).overlaidWith (vis.centerLine.withAlpha (0.5f));
    // Six pixels from the left edge lies deep in the silent half, so a waveform line drawn at zero
    // height would show up here as a different colour.
    const auto seen = image.getPixelAt (area.getX() + 6, centre);
    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
               std::abs (a.getBlue() - b.getBlue());
    };
    // The distance sums the differences of the three channels; up to 6 is left for rounding in the
    // blending.
    EXPECT_LE (distance (seen, expected), 6)
        << seen.toDisplayString (true) << " vs " << expected.toDisplayString (true);
}

TEST_F (SamplePreviewPanelTest, TheStereoWaveformWithItsPlayheadLooksAsDrawn)
{
    ASSERT_TRUE (showAndWait (writeWav ("Pad Stereo.wav", 2, 44100)));
    panel.setPlayheadSeconds (0.4);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden/samplePreviewPlaying.png")));
}
} // namespace
