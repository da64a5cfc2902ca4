// The toolbar's master output view in its spectrum mode, in the running
// window while a hand-written project plays a steady tone: once the display
// has settled, its bands are the 48 tilted bands of what the master plays.

#include "effects/editors/OutputVisualizerAnalysis.h"
#include "shell/ProjectWindowFixture.h"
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

    juce::String project() const
    {
        return R"({"version": 1, "projectTitle": "Tone", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
          "nextContentId": 80, "nextTrackId": 70,
          "tracks": [{"trackId": 63, "index": 0, "type": 1, "name": "Tone", "volume": 1.0,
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
} // namespace
