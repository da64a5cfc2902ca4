/*
 * Checks the editor of a single slice against a real engine that has loaded a generated loop.
 * Edits go from the panel's controls straight into the engine's per-slice values, and each one is
 * announced through onSliceEdited, which the fixture counts. The panel needs its engine reference
 * and slice index set before it is refreshed.
 */
#include "instrumentpanels/slicer/SliceDetailPanel.h"

#include "PanelTestSupport.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using PanelTest::paint;

namespace
{
// One second of mono sound with a decaying burst every 11025 samples, so four clear onsets to
// slice at.
juce::File writeLoop (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // A FileOutputStream continues at the end of an existing file, so an old one has to go first.
    // The writer owns the stream and completes the file when it is destroyed on return.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> b (1, 44100);
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, 0.8f * std::exp (-(float) (i % 11025) / 800.0f) * std::sin ((float) i * 0.3f));
    writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    return file;
}

struct Detail
{
    Detail()
    {
        ThemePalette::resetToDefaultsForTesting();
        engine.prepare (44100.0, 256);
        EXPECT_TRUE (engine.loadSample (writeLoop (temp.getFile())));
        panel.setSize (300, 90);
        panel.engine = makeInstrumentEngineRef (&engine);
        // The second slice, so that a write to the wrong index, such as 0, does not pass
        // unnoticed.
        panel.sliceIndex = 1;
        panel.onSliceEdited = [this] { ++edits; };
        panel.refreshFromEngine();
    }
    juce::TemporaryFile temp{".wav"};
    SlicerEngine engine;
    SliceDetailPanel panel;
    int edits = 0;
};
} // namespace

TEST (SliceDetailPanel, KnobsWriteTheSliceAndResetClearsEverything)
{
    Detail d;
    d.panel.gain.setValue (0.4, juce::sendNotificationSync);
    d.panel.pitch.setValue (5.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (d.engine.sliceGain[1], 0.4f);
    EXPECT_FLOAT_EQ (d.engine.slicePitch[1], 5.0f);
    d.panel.reverse.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (d.engine.isSliceReversed (1));
    EXPECT_EQ (d.edits, 3);
    d.panel.reset.onClick();
    EXPECT_FLOAT_EQ (d.engine.sliceGain[1], 1.0f);
    EXPECT_FLOAT_EQ (d.engine.slicePitch[1], 0.0f);
    EXPECT_FALSE (d.engine.isSliceReversed (1));
    EXPECT_FALSE (d.panel.reverse.getToggleState());
    EXPECT_DOUBLE_EQ (d.panel.gain.getValue(), 1.0);
    // Reset restores three values but counts as one edit, from 3 to 4.
    EXPECT_EQ (d.edits, 4);
}

TEST (SliceDetailPanel, AGoneEngineIsNeverWritten)
{
    Detail d;
    // Only the reference is emptied. The engine itself lives on, so a stray write would be visible
    // in its gain.
    d.panel.engine = {};
    d.panel.gain.setValue (0.2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (d.engine.sliceGain[1], 1.0f);
    EXPECT_EQ (d.edits, 0);
}

TEST (SliceDetailPanel, TheZoomedWaveformShowsTheSlicesBinsAndGoldenImage)
{
    Detail d;
    d.panel.updateZoomedWaveform();
    const auto markers = d.engine.getNormalisedMarkers();
    // The whole sample is 1024 bins wide: markers at 0.25 and 0.5, for example, would give 256 to
    // 512 and so 256 bins. A slice narrower than a bin still gets one.
    const int from = (int) (1024.0f * markers[1]), to = (int) (1024.0f * markers[2]);
    EXPECT_EQ ((int) d.panel.zoomed.maximum.size(), juce::jmax (1, to - from));
    d.panel.title.setText ("Slice 2", juce::dontSendNotification);
    const auto image = paint (d.panel);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, PanelTest::goldenFile ("sliceDetailPanel.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("sliceDetailPanel.png"));
        // The stream opens at the end of an existing file, so it is rewound and cut to replace an
        // earlier picture.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
