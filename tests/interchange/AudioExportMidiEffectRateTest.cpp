#include "Common/AudioFormats.h"
#include "interchange/audio/AudioExportJob.h"

#include "app/headless/HeadlessProjectLoad.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A song whose notes come from a built-in MIDI effect, exported by the export
// job at rates other than the one the project was opened at: the effect
// counts its steps in samples, so it must count them at the export's rate.
namespace
{
juce::AudioBuffer<float> readAudio (const juce::File& file, double& fileRate)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    fileRate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

double goertzel (const float* x, int n, double hz, double rate)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate, c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The times (seconds) where the sound moves between the held note (220 Hz)
// and its octave (440 Hz), over the first `seconds`, in 10 ms windows a
// millisecond apart (within about 10 ms of the step: the two notes overlap
// in the window).
std::vector<double> octaveChanges (const juce::AudioBuffer<float>& audio, double rate, double seconds)
{
    const int window = (int) (0.01 * rate), hop = (int) (0.001 * rate);
    std::vector<double> changes;
    int last = -1;
    for (int at = 0; at + window < std::min (audio.getNumSamples(), (int) (seconds * rate)); at += hop)
    {
        const auto* x = audio.getReadPointer (0, at);
        const double low = goertzel (x, window, 220.0, rate), high = goertzel (x, window, 440.0, rate);
        if (low + high < 1e-6)
            continue;
        const int now = high > low ? 1 : 0;
        if (last >= 0 && now != last)
            changes.push_back ((at + window / 2) / rate);
        last = now;
    }
    return changes;
}
} // namespace

TEST (AudioExportMidiEffectRate, AnArpeggioExportedAtAnotherRateStepsAtTheSameTimes)
{
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();

    // One held A3 for two seconds through an arpeggiator over two octaves,
    // a step every 125 ms: A3, A4, A3, ... on a plain sine with short edges.
    const auto project = folder.getChildFile ("arp.kelv");
    ASSERT_TRUE (project.replaceWithText (R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0},
        "nextTrackId": 900, "nextContentId": 900,
        "tracks": [{"trackId": 4401, "index": 0, "type": 0, "name": "Arp", "internalInstrumentId": "synth",
                    "volume": 1.0, "contentIds": [7713],
                    "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "attack": 0.001,
                                                "decay": 0.1, "sustain": 1, "release": 0.003,
                                                "filterCutoff": 20000, "masterLevelDb": -6},
                    "midiEffects": [{"uid": "arp-q1", "internalPluginId": "midi_arpeggiator", "name": "Arp",
                                     "state": {"mode": 0, "tempoSync": false, "rateMs": 125.0, "octaveRange": 2}}]}],
        "contents": [{"id": 7713, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 4.0,
                      "lengthIsManual": true,
                      "notesData": [{"note": 57, "start": 0.0, "duration": 4.0, "velocity": 110}]}]})"));

    // Opened at the device's rate, as the running program has it.
    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (project, 44100.0, set), "");

    std::vector<double> expected;
    for (int k = 1; k < 16; ++k)
        expected.push_back (0.125 * k);

    std::vector<std::vector<double>> heard;
    for (const double exportRate : {48000.0, 96000.0})
    {
        SCOPED_TRACE (exportRate);
        Virodad::AudioExportSettings s;
        s.outputFile = folder.getChildFile ("arp_" + juce::String ((int) exportRate) + ".wav");
        s.bitsPerSample = 32;
        s.dither = false;
        s.sampleRate = exportRate;
        Virodad::AudioExportThread job (nullptr, set.engine, s, {});
        job.startThread();
        ASSERT_TRUE (job.waitForThreadToExit (30000));
        ASSERT_TRUE (job.succeeded) << job.resultMessage;

        double fileRate = 0.0;
        const auto audio = readAudio (s.outputFile, fileRate);
        ASSERT_EQ (fileRate, exportRate);
        ASSERT_GT (audio.getMagnitude (0, 0, (int) exportRate), 0.1f);

        const auto changes = octaveChanges (audio, exportRate, 1.99);
        ASSERT_EQ (changes.size(), expected.size()) << "the arpeggio took " << changes.size() << " steps in 2 s";
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR (changes[k], expected[k], 0.012) << "step " << k + 1;
        heard.push_back (changes);
    }
    ASSERT_EQ (heard.size(), 2u);
    for (size_t k = 0; k < heard[0].size() && k < heard[1].size(); ++k)
        EXPECT_NEAR (heard[0][k], heard[1][k], 0.012) << "step " << k + 1 << " at 48 and 96 kHz";
}
