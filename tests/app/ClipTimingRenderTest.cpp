#include "Common/AudioFormats.h"
#include "support/AudioFileReading.h"
#include "app/headless/HeadlessProjectLoad.h"
#include "effects/dsp/SampleInterpolation.h"
#include "effects/framework/BlockSizeFreeEffects.h"
#include "engine/export/ExportSession.h"
#include "engine/export/SongExport.h"
#include "support/ChildRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Sample clips placed between two samples, loops whose repeats end inside a
// block and a clip's stored edits, in projects written by hand (track and
// clip ids nothing like the program's own), loaded and rendered the way the
// headless render does it.
namespace
{
using Virodad::HeadlessRender::EngineSet;
using Virodad::HeadlessRender::loadProjectHeadless;

constexpr double rate = 44100.0;
constexpr double bpm = 117.0; // 22615.38... samples a beat: no beat of interest lies on a sample
constexpr double samplesPerBeat = rate * 60.0 / bpm;
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

struct Sample
{
    const char* file;
    double rate;
    juce::AudioBuffer<float> audio;
};

// Sines, a sweep and a little noise: anything but a signal a sample's shift leaves alike.
Sample makeSample (const char* file, double sampleRate, int channels, double hz, int seed)
{
    Sample s{file, sampleRate, juce::AudioBuffer<float> (channels, (int)(sampleRate * 3.0))};
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < s.audio.getNumSamples(); ++i)
        {
            const double t = i / sampleRate;
            s.audio.setSample (ch, i,
                               (float)(0.3 * std::sin (twoPi * hz * (1 + ch) * t) +
                                       0.15 * std::sin (twoPi * (200.0 + 900.0 * t) * t) +
                                       0.02 * (random.nextDouble() - 0.5)));
        }
    return s;
}

// Written as 32-bit float, so the engine reads exactly these samples.
void writeSample (const juce::File& folder, const Sample& s)
{
    juce::WavAudioFormat wav;
    const auto file = folder.getChildFile (s.file);
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), s.rate, (unsigned int)s.audio.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (s.audio, 0, s.audio.getNumSamples());
}

struct ClipFile
{
    int id;
    const char* sample;
    double sampleRate, startBeat, lengthBeats, loopBeats, offsetBeats, fadeInBeats, fadeOutBeats;
};

struct TrackFile
{
    juce::int64 trackId;
    std::vector<ClipFile> clips;
};

juce::String projectJson (const std::vector<TrackFile>& tracks)
{
    juce::StringArray trackTexts, contentTexts;
    for (size_t t = 0; t < tracks.size(); ++t)
    {
        juce::StringArray ids;
        for (const auto& c : tracks[t].clips)
        {
            ids.add (juce::String (c.id));
            contentTexts.add (R"({"id": )" + juce::String (c.id) + R"(, "trackIndex": )" + juce::String ((int)t) +
                              R"(, "type": 1, "name": "Clip", "startBeat": )" + juce::String (c.startBeat, 6) +
                              R"(, "lengthBeats": )" + juce::String (c.lengthBeats, 6) +
                              R"(, "lengthIsManual": true, "loopLengthBeats": )" + juce::String (c.loopBeats, 6) +
                              R"(, "contentStartOffset": )" + juce::String (c.offsetBeats, 6) +
                              R"(, "fadeInBeats": )" + juce::String (c.fadeInBeats, 6) + R"(, "fadeOutBeats": )" +
                              juce::String (c.fadeOutBeats, 6) + R"(, "sampleFilePath": "project:)" + c.sample +
                              R"(", "sampleRate": )" + juce::String (c.sampleRate, 1) + "}");
        }
        trackTexts.add (R"({"trackId": )" + juce::String (tracks[t].trackId) + R"(, "index": )" + juce::String ((int)t) +
                        R"(, "type": 1, "name": "T)" + juce::String ((int)t) + R"(", "volume": 0.8, "contentIds": [)" +
                        ids.joinIntoString (", ") + "]}");
    }
    return R"({"version": 1, "projectTitle": "", "global": {"bpm": )" + juce::String (bpm, 1) +
           R"(}, "tracks": [)" + trackTexts.joinIntoString (",\n") + R"(], "contents": [)" +
           contentTexts.joinIntoString (",\n") + "]}";
}

// The song's first `frames` as the export runs it: loaded for `block`, an
// export session in that block, block after block to the position after each.
juce::AudioBuffer<float> renderInBlocks (const juce::File& project, int block, int frames)
{
    EngineSet set;
    EXPECT_EQ (loadProjectHeadless (project, rate, set, block), "");
    Virodad::ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = block;
    Virodad::ExportSession session (set.engine, options);
    EXPECT_EQ (session.getBlockSize(), block);

    juce::AudioBuffer<float> out (2, frames), buffer (2, block);
    juce::MidiBuffer midi;
    for (int at = 0; at < frames; at += block)
    {
        const int n = std::min (block, frames - at);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        midi.clear();
        session.renderBlock (buffer, midi, at + n);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, at, buffer, ch, 0, n);
    }
    return out;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int frames)
{
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

class ClipTimingRender : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    juce::File project = folder.getChildFile ("timing.kelv");
    std::vector<Sample> samples;

    void SetUp() override
    {
        folder.createDirectory();
        folder.getChildFile ("home").createDirectory();
        samples.push_back (makeSample ("keys.wav", 44100.0, 1, 437.3, 1));
        samples.push_back (makeSample ("pad48.wav", 48000.0, 2, 151.7, 2));
        samples.push_back (makeSample ("low22.wav", 22050.0, 1, 97.1, 3));
        for (const auto& s : samples)
            writeSample (folder, s);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Clips between samples at the engine's rate, above it and below it;
    // loops of fractional sample lengths (the shortest loop among them),
    // content offsets and fades. It ends before 8 beats (4.1 s).
    void writeSong()
    {
        project.replaceWithText (projectJson ({
            {9001,
             {{77, "keys.wav", 44100.0, 0.37, 1.6, 0.0, 0.0, 0.1, 0.2},
              {31, "pad48.wav", 48000.0, 2.0831, 3.9, 0.7, 0.13, 0.0, 0.0}}},
            {42,
             {{5, "keys.wav", 44100.0, 0.5123, 4.0, 0.3125, 0.0, 0.0, 0.0},
              {600, "keys.wav", 44100.0, 5.0, 2.2, 0.45, 0.02, 0.0, 0.3},
              {12, "pad48.wav", 48000.0, 4.7771, 1.1, 0.0625, 0.4, 0.0, 0.0}}},
            {7, {{1000, "low22.wav", 22050.0, 6.61, 1.0, 0.0, 0.0, 0.05, 0.05}}},
        }));
    }
};
} // namespace

// The song at every block size from 32 samples to the offline render's: every
// pair the same within float rounding (-120 dBFS).
TEST_F (ClipTimingRender, EveryBlockSizeRendersTheSameSamples)
{
    writeSong();
    const int frames = (int)(4.5 * rate);
    const std::vector<int> blocks{32, 64, 128, 256, 512, 1024, 4096, Virodad::largeOfflineBlock};
    std::vector<juce::AudioBuffer<float>> renders;
    for (const int block : blocks)
        renders.push_back (renderInBlocks (project, block, frames));
    ASSERT_GT (renders[0].getMagnitude (0, 0, frames), 0.1f);
    ASSERT_GT (renders[0].getMagnitude (1, (int)(6.7 * samplesPerBeat), (int)(0.5 * samplesPerBeat)), 0.05f)
        << "the last clip sounds";

    for (size_t a = 0; a < blocks.size(); ++a)
        for (size_t b = a + 1; b < blocks.size(); ++b)
            EXPECT_LE (largestDifference (renders[a], renders[b], frames), 1.0e-6f)
                << blocks[a] << " against " << blocks[b];
}

// One looped clip alone: before its exact start nothing sounds; output sample
// n of repeat k reads the source at n's exact time since the repeat began,
// (n - start - k x loop) x ratio + offset, from the first sample at or after
// the repeat's start to the last before its end, in any block.
TEST_F (ClipTimingRender, EveryRepeatStartsAndEndsAtItsExactTime)
{
    struct Case
    {
        const char* name;
        size_t sample;
        double startBeat, lengthBeats, loopBeats, offsetBeats;
    };
    const Case cases[] = {
        {"at the engine's rate", 0, 0.37, 2.0, 0.31, 0.01},
        {"48 kHz", 1, 0.6137, 1.7, 0.2519, 0.02},
        {"a loop of 1/16 beat", 0, 0.2001, 0.5, 0.0625, 0.03},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& s = samples[c.sample];
        project.replaceWithText (
            projectJson ({{3, {{44, s.file, s.rate, c.startBeat, c.lengthBeats, c.loopBeats, c.offsetBeats, 0.0, 0.0}}}}));

        const double ratio = s.rate / rate;
        const double start = c.startBeat * samplesPerBeat, loop = c.loopBeats * samplesPerBeat;
        const double offset = c.offsetBeats * 60.0 / bpm * s.rate;
        const int frames = (int)((c.startBeat + c.lengthBeats + 0.2) * samplesPerBeat);
        juce::AudioBuffer<float> expected (1, frames);
        expected.clear();
        for (int n = 0; n < frames; ++n)
        {
            const double sinceStart = n - start;
            if (sinceStart < -1.0e-6 || sinceStart >= c.lengthBeats * samplesPerBeat - 1.0e-6)
                continue;
            const double k = std::floor ((sinceStart + 1.0e-6) / loop);
            expected.setSample (0, n,
                                Virodad::interpolateSample (s.audio.getReadPointer (0), s.audio.getNumSamples(),
                                                            (sinceStart - k * loop) * ratio + offset, ratio));
        }

        for (const int block : {64, 1024})
        {
            SCOPED_TRACE (block);
            const auto rendered = renderInBlocks (project, block, frames);
            // The track's gain: the ratio of the two over everything that sounds.
            double cross = 0.0, energy = 0.0;
            for (int n = 0; n < frames; ++n)
            {
                cross += (double)rendered.getSample (0, n) * expected.getSample (0, n);
                energy += (double)expected.getSample (0, n) * expected.getSample (0, n);
            }
            ASSERT_GT (energy, 1.0);
            const float gain = (float)(cross / energy);
            ASSERT_GT (gain, 0.3f);
            for (int n = 0; n < frames; ++n)
                ASSERT_NEAR (rendered.getSample (0, n), gain * expected.getSample (0, n), 2.0e-6f)
                    << "sample " << n << ", " << (n - start) / loop << " loops after the start";
        }
    }
}

// A clip's stored edits play as edited: a cut of its first half second, a
// -6.02 dB scale over the next second of what is left, a fade-in over the
// first quarter second, then the whole clip reversed; sample n of the render
// is sample n of that buffer (times the track's gain), in any block.
TEST_F (ClipTimingRender, AClipsStoredEditsPlayInTheirOrderThenTheReverse)
{
    const auto& s = samples[0];
    auto text = projectJson ({{8, {{29, s.file, s.rate, 0.0, 4.8, 0.0, 0.0, 0.0, 0.0}}}});
    const juce::String plainEnd = R"("sampleRate": 44100.0})";
    ASSERT_TRUE (text.contains (plainEnd));
    text = text.replace (plainEnd, R"("sampleRate": 44100.0, "sampleReverse": true, "sampleEditOpsData": [
        {"type": "cut", "startSec": 0.5, "endSec": 0.0},
        {"type": "scale", "startSec": 1.0, "endSec": 2.0, "value": -6.0206},
        {"type": "fadeIn", "startSec": 0.0, "endSec": 0.25}]})");
    project.replaceWithText (text);

    // The edits, one after another, on the source.
    const int cut = 22050, n = s.audio.getNumSamples() - cut;
    std::vector<float> work ((size_t)n);
    for (int i = 0; i < n; ++i)
        work[(size_t)i] = s.audio.getSample (0, cut + i);
    const float half = std::pow (10.0f, -6.0206f * 0.05f);
    for (int i = 44100; i < 88200; ++i)
        work[(size_t)i] *= half;
    for (int i = 0; i < 11025; ++i)
        work[(size_t)i] *= (float)i / 11025.0f;
    std::reverse (work.begin(), work.end());

    const int frames = (int)(5.0 * samplesPerBeat);
    const int sounding = (int)(4.8 * samplesPerBeat);
    for (const int block : {128, 2048})
    {
        SCOPED_TRACE (block);
        const auto rendered = renderInBlocks (project, block, frames);
        double cross = 0.0, energy = 0.0;
        for (int i = 0; i < sounding; ++i)
        {
            cross += (double)rendered.getSample (0, i) * work[(size_t)i];
            energy += (double)work[(size_t)i] * work[(size_t)i];
        }
        ASSERT_GT (energy, 1.0);
        const float gain = (float)(cross / energy);
        ASSERT_GT (gain, 0.3f);
        for (int i = 0; i < sounding - 1; ++i)
            ASSERT_NEAR (rendered.getSample (0, i), gain * work[(size_t)i], 2.0e-6f) << "sample " << i;
        EXPECT_EQ (rendered.getMagnitude (0, sounding + 1, frames - sounding - 1), 0.0f) << "the clip ends at its length";
    }
}

// The program's own render of the song: the samples of the smallest block,
// the progress from 0% to 100% at least every ten points.
TEST_F (ClipTimingRender, TheRenderWritesTheSamplesOfTheSmallestBlock)
{
    writeSong();

    const auto output = folder.getChildFile ("timing.wav");
    juce::StringPairArray environment;
    environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
    environment.set ("DISPLAY", "");
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "render", project.getFullPathName(), "--output",
                                                output.getFullPathName(), "--bit-depth", "32", "--no-dither"},
                                               120000, environment);
    ASSERT_EQ (result.code, 0) << result.output << result.error;
    juce::StringArray lines, progress;
    lines.addLines (result.output);
    for (const auto& line : lines)
        if (line.startsWith ("Progress: "))
            progress.add (line.fromFirstOccurrenceOf ("Progress: ", false, false));
    // 0% first, then each line at least ten points on, and 100% at the end.
    ASSERT_GE (progress.size(), 2) << result.output;
    EXPECT_EQ (progress[0], "0%");
    EXPECT_EQ (progress[progress.size() - 1], "100%");
    for (int i = 1; i < progress.size(); ++i)
        EXPECT_TRUE (progress[i].getIntValue() == 100 || progress[i].getIntValue() >= progress[i - 1].getIntValue() + 10)
            << progress.joinIntoString (" ");

    const auto written = readWholeAudioFile (output);
    const int frames = (int)(4.5 * rate);
    ASSERT_EQ (written.getNumChannels(), 2);
    ASSERT_GE (written.getNumSamples(), frames);
    const auto smallest = renderInBlocks (project, 32, frames);
    ASSERT_GT (smallest.getMagnitude (0, 0, frames), 0.1f);
    EXPECT_LE (largestDifference (written, smallest, frames), 1.0e-6f);
}
