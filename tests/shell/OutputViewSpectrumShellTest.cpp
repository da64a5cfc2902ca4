// The toolbar's master output view in its spectrum mode, in the running
// window while a hand-written project plays a steady tone: once the display
// has settled, its bands are the 48 tilted bands of what the master plays,
// and its scope mode holds both channels still on a rising edge.

#include "effects/editors/OutputVisualizerAnalysis.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
#include "theme/ThemePalette.h"
#include "widgets/TriggeredScope.h"
#include "widgets/OutputVisualizer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class OutputViewSpectrum : public VirodadTest::ProjectWindowFixture
{
protected:
    // A test may change the theme's accents; the next one starts from the built-in palette.
    void TearDown() override
    {
        VirodadTest::ProjectWindowFixture::TearDown();
        ThemePalette::resetToDefaultsForTesting();
    }

    juce::TemporaryFile sampleName{".wav"};
    juce::File sample = sampleName.getFile();

    // Ten seconds of a steady tone at 48 kHz.
    void writeTone (double hz, float amplitude)
    {
        juce::AudioBuffer<float> tone (1, 480000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (sample.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    juce::String project (float pan = 0.0f) const
    {
        return R"({"version": 1, "projectTitle": "Tone", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
          "nextContentId": 80, "nextTrackId": 70,
          "tracks": [{"trackId": 63, "index": 0, "type": 1, "name": "Tone", "volume": 1.0, "pan": )"
               + juce::String (pan) + R"(,
                      "contentIds": [71]}],
          "contents": [{"id": 71, "trackIndex": 0, "type": 1, "name": "Tone", "startBeat": 0.0, "lengthBeats": 20.0,
                        "lengthIsManual": true, "sampleFilePath": ")"
               + sample.getFullPathName() + R"(", "sampleRate": 48000.0}]})";
    }
};

TEST_F (OutputViewSpectrum, TheSpectrumModeShowsTheTiltedBandsOfWhatPlays)
{
    {
        writeTone (700.0, 0.25f);
        ASSERT_TRUE (openWindow (project()));
        engine.prepareToPlay (48000.0, 480);

        // Clicked on, the view steps through its modes: waveform, scope, spectrum.
        auto& view = *shell->getToolbar().outputVisualizer;
        ASSERT_TRUE (view.isShowing());
        for (int i = 0; i < OutputVisualizer::modeCount && view.getMode() != OutputVisualizer::spectrumMode; ++i)
            click (view);
        ASSERT_EQ (view.getMode(), OutputVisualizer::spectrumMode);

        click (shell->getToolbar().playPauseButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));

        // What the master plays, read from the same tap the view reads.
        int64_t position = std::numeric_limits<int64_t>::max();
        std::array<float, 4096> left{}, right{};
        engine.readOutputTap (position, left.data(), right.data(), 1);
        std::vector<float> mono;
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int tick = 0; tick < 60; ++tick)
        {
            for (int b = 0; b < 4; ++b)
            {
                buffer.clear();
                engine.processBlock (buffer, midi);
            }
            for (int n; (n = engine.readOutputTap (position, left.data(), right.data(), (int) left.size())) > 0;)
                for (int i = 0; i < n; ++i)
                    mono.push_back (0.5f * (left[(size_t) i] + right[(size_t) i]));
            pumpMessages (40);
        }
        ASSERT_GE (mono.size(), (size_t) OutputSpectrumBands::blockSize);

        OutputSpectrumBands bands;
        std::array<float, OutputSpectrumBands::numBands> expected{};
        bands.computeSpectrumBands (mono.data() + mono.size() - OutputSpectrumBands::blockSize, 48000.0, expected.data());
        const auto loudest = (size_t) (std::max_element (expected.begin(), expected.end()) - expected.begin());
        ASSERT_GT (expected[loudest], 0.3f) << "the tone reaches the master";
        for (size_t i = loudest >= 2 ? loudest - 2 : 0; i <= std::min (loudest + 2, expected.size() - 1); ++i)
            EXPECT_NEAR (view.spectrum[i], expected[i], 0.03f) << "band " << i;

        click (shell->getToolbar().stopButton);
    }
}

// One click from the waveform: the scope, a triggered two-channel trace of
// the master, the right channel first in the theme's second accent, the left
// in the first; a track panned left shows the left trace the larger.
TEST_F (OutputViewSpectrum, TheScopeModeTriggersOnBothChannelsOfWhatPlays)
{
    writeTone (220.0, 0.4f);
    ASSERT_TRUE (openWindow (project (-0.6f)));
    engine.prepareToPlay (48000.0, 480);
    auto& view = *shell->getToolbar().outputVisualizer;
    ASSERT_EQ (view.getMode(), OutputVisualizer::waveformMode);
    // What the window's tooltip shows over the view.
    auto* tip = dynamic_cast<juce::TooltipClient*> (static_cast<juce::Component*> (&view));
    ASSERT_NE (tip, nullptr) << "the view gives no tooltip";
    EXPECT_EQ (tip->getTooltip(), "Left-click to cycle mode, right-click to select");
    click (view);
    ASSERT_EQ (view.getMode(), OutputVisualizer::scopeMode);
    auto* scope = dynamic_cast<TriggeredScope*> (view.getScopeView());
    ASSERT_NE (scope, nullptr) << "the scope mode shows no triggered scope";
    EXPECT_TRUE (scope->isShowing());
    EXPECT_EQ (scope->getSamplesPerPixel(), 4);
    EXPECT_FLOAT_EQ (scope->getVerticalZoom(), 1.0f);
    const auto& accent = ThemePalette::instance().accent;
    EXPECT_EQ (scope->getTraceColour (0), accent.secondary.withAlpha (0.6f));
    EXPECT_EQ (scope->getTraceColour (1), accent.primary.withAlpha (0.9f));

    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int tick = 0; tick < 40; ++tick)
    {
        for (int b = 0; b < 4; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
        pumpMessages (40);
    }
    float peak[2] = {0.0f, 0.0f};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < TriggeredScope::ringSize; ++i)
            peak[c] = std::max (peak[c], std::abs (scope->sampleAt (c, i)));
    ASSERT_GT (peak[1], 0.05f) << "the scope never heard the master";
    EXPECT_GT (peak[1], peak[0] * 1.3f) << "channel 1 is the left side, channel 0 the right";
    const int start = scope->findTrigger();
    EXPECT_LE (scope->sampleAt (0, start - 1), 0.0f);
    EXPECT_GT (scope->sampleAt (0, start), 0.0f) << "the trace does not start on a rising edge";

    // An accent colour the user picks reaches the trace at the next tick.
    shell->setThemeColour (0, juce::Colour (0xffaa3300));
    pumpMessagesUntil ([&] { return scope->getTraceColour (1) == juce::Colour (0xffaa3300).withAlpha (0.9f); }, 2000);
    EXPECT_EQ (scope->getTraceColour (1), juce::Colour (0xffaa3300).withAlpha (0.9f)) << "the trace kept the old theme";

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); shots.isNotEmpty())
    {
        const auto file = juce::File (shots).getChildFile ("outputViewScope.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (view.createComponentSnapshot (view.getLocalBounds(), true, 4.0f), out);
    }
    click (shell->getToolbar().stopButton);
}
} // namespace
