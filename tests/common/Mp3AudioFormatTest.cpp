// MP3 files as the program reads them: encoded by `lame` from a known tone,
// opened through the program's format registration, decoded and compared
// with the source; damaged files are refused or read as finite audio.

#include "Common/AudioFormats.h"
#include "Common/Mp3AudioFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Takes the first lame found in the PATH folders, in their order. Relative entries are skipped,
// since juce::File expects an absolute path. Gives an empty File when there is none.
juce::File findLame()
{
    for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File::isAbsolutePath (dir))
            if (const auto exe = juce::File (dir).getChildFile ("lame"); exe.existsAsFile())
                return exe;
    return {};
}

// Left a 440 Hz sine at 0.5, right (when stereo) 660 Hz at 0.3.
juce::AudioBuffer<float> tone (int channels, double rate, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        audio.setSample (0, i, (float)(0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t)));
        if (channels > 1)
            audio.setSample (1, i, (float)(0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 660.0 * t)));
    }
    return audio;
}

// Gives a test its own scratch folder and the steps from samples to reader: encode writes a WAV
// and runs lame on it, open goes through the program's registered formats, and openBytes hands raw
// bytes straight to the MP3 format.
struct Mp3Fixture : ::testing::Test
{
    // Supplies an unused path only; SetUp creates a folder there. It must stay declared before
    // folder, which is initialised from it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // The tone written as WAV and encoded at 192 kbit/s; an empty file when there is no encoder.
    juce::File encode (const juce::AudioBuffer<float>& audio, double rate, const juce::String& name)
    {
        const auto lame = findLame();
        if (lame == juce::File())
            return {};
        const auto wav = folder.getChildFile (name + ".wav");
        {
            // The inner scope matters: destroying the writer completes the WAV header and closes
            // the file, and both must happen before lame opens it.
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                wav.createOutputStream().release(), rate, (unsigned)audio.getNumChannels(), 16, {}, 0));
            if (writer == nullptr || !writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
                return {};
        }
        const auto mp3 = folder.getChildFile (name + ".mp3");
        juce::ChildProcess lameRun;
        // A failed start, a run of over a minute or a nonzero exit code all give an empty File,
        // which the tests treat like a missing encoder and skip.
        if (!lameRun.start (juce::StringArray {lame.getFullPathName(), "--quiet", "-b", "192", wav.getFullPathName(),
                                               mp3.getFullPathName()})
            || !lameRun.waitForProcessToFinish (60000) || lameRun.getExitCode() != 0)
            return {};
        return mp3;
    }

    // Null when no registered format accepts the file. The format manager is gone on return; the
    // reader doesn't need it and owns its stream.
    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    // The stream keeps its own copy of the bytes, because the reader outlives the block: the
    // damage test passes a temporary. The last argument has the stream deleted if no reader can be
    // made.
    static std::unique_ptr<juce::AudioFormatReader> openBytes (const juce::MemoryBlock& bytes)
    {
        Virodad::Mp3AudioFormat mp3;
        return std::unique_ptr<juce::AudioFormatReader> (
            // From the pointer: copying an empty block passes memcpy a null pointer.
            mp3.createReaderFor (new juce::MemoryInputStream (bytes.getData(), bytes.getSize(), true), true));
    }
};

struct ToneCase
{
    int channels;
    double rate;
    int frames;
};

TEST_F (Mp3Fixture, ALameFileDecodesToItsSourceLengthRateChannelsAndSound)
{
    // Stereo, mono and a low sample rate. None of the lengths is a multiple of the 1152 or 576
    // samples in an MP3 frame, so an exact length can't come from counting whole frames.
    const ToneCase cases[] = {{2, 44100.0, 66150}, {1, 48000.0, 50000}, {2, 22050.0, 30000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels at " + juce::String (c.rate));
        const auto source = tone (c.channels, c.rate, c.frames);
        const auto mp3 = encode (source, c.rate, "tone" + juce::String ((int)c.rate));
        if (mp3 == juce::File())
            GTEST_SKIP() << "no lame encoder here";

        const auto reader = open (mp3);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), "MP3 file");
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ ((int)reader->numChannels, c.channels);
        EXPECT_TRUE (reader->usesFloatingPointData);
        // The encoder's delay and padding are not part of the sound.
        EXPECT_EQ (reader->lengthInSamples, (juce::int64)c.frames);

        juce::AudioBuffer<float> decoded (c.channels, c.frames);
        ASSERT_TRUE (reader->read (&decoded, 0, c.frames, 0, true, true));
        for (int ch = 0; ch < c.channels; ++ch)
        {
            // The decoded sound against the source read `lag` samples later, in dB.
            const auto errorDb = [&] (int lag)
            {
                // Energy of the difference over energy of the source. Leaving out 100 samples at
                // both ends keeps i + lag inside the buffer for lags of -1 and 1 and keeps the
                // edges of the tone out of the sum. The limit of -25 dB allows an error of about
                // 0.3 % of the source's energy.
                double error = 0.0, power = 0.0;
                for (int i = 100; i < c.frames - 100; ++i)
                {
                    const double d = decoded.getSample (ch, i + lag) - source.getSample (ch, i);
                    error += d * d;
                    power += (double)source.getSample (ch, i) * source.getSample (ch, i);
                }
                return 10.0 * std::log10 (error / power);
            };
            // Close to the source, and aligned to the sample: one sample either
            // way is clearly worse (the encoder's delay would be hundreds).
            EXPECT_LT (errorDb (0), -25.0) << "channel " << ch;
            // For 440 Hz at 44.1 kHz a shift of one sample alone gives an error of 2 sin(pi * 440
            // / 44100), about 0.063 of the amplitude or -24 dB. Being 5 dB better then takes
            // roughly -29 dB, so this can be stricter than the limit above.
            EXPECT_LT (errorDb (0), errorDb (-1) - 5.0) << "channel " << ch;
            EXPECT_LT (errorDb (0), errorDb (1) - 5.0) << "channel " << ch;
        }
    }
}

TEST_F (Mp3Fixture, AReadFromTheMiddleMatchesTheSameSpanOfAWholeRead)
{
    const auto source = tone (2, 44100.0, 88200);
    const auto mp3 = encode (source, 44100.0, "seek");
    if (mp3 == juce::File())
        GTEST_SKIP() << "no lame encoder here";
    const auto reader = open (mp3);
    ASSERT_NE (reader, nullptr);
    // The whole read comes first and serves as the reference. It also leaves the reader at the end
    // of the file, so the next read has to seek back.
    juce::AudioBuffer<float> whole (2, 88200), part (2, 3000), tail (2, 500);
    ASSERT_TRUE (reader->read (&whole, 0, 88200, 0, true, true));
    // Backwards, then forwards, then across the end (the rest reads as silence).
    ASSERT_TRUE (reader->read (&part, 0, 3000, 40001, true, true));
    // Sample 40001 falls inside an MP3 frame, so the seek must decode from an earlier point and
    // discard what comes before. The match is to within 0.001, not bit for bit.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            ASSERT_NEAR (part.getSample (ch, i), whole.getSample (ch, 40001 + i), 1.0e-3) << ch << " " << i;
    // Another jump back, from the end of the last span at 43001 to 1000, near the start of the
    // file.
    ASSERT_TRUE (reader->read (&part, 0, 3000, 1000, true, true));
    for (int i = 0; i < 3000; ++i)
        ASSERT_NEAR (part.getSample (0, i), whole.getSample (0, 1000 + i), 1.0e-3) << i;
    // 88000 + 500 runs past the 88200 samples: 200 come from the file and the other 300 must be
    // zero.
    ASSERT_TRUE (reader->read (&tail, 0, 500, 88000, true, true));
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR (tail.getSample (1, i), i < 200 ? whole.getSample (1, 88000 + i) : 0.0f, 1.0e-3) << i;
}

TEST_F (Mp3Fixture, DamagedFilesAreRefusedOrReadAsFiniteAudio)
{
    // One second at 192 kbit/s makes about 24000 bytes, which gives the offsets below their scale.
    const auto source = tone (2, 44100.0, 44100);
    const auto mp3 = encode (source, 44100.0, "damage");
    if (mp3 == juce::File())
        GTEST_SKIP() << "no lame encoder here";
    juce::MemoryBlock good;
    ASSERT_TRUE (mp3.loadFileAsData (good));

    // With mayOpen true, both a refusal and a reader that gives finite samples pass; with false,
    // only a refusal does.
    struct Damage
    {
        const char* name;
        std::function<juce::MemoryBlock (juce::MemoryBlock)> apply;
        bool mayOpen;
    };
    // Overwrites up to count bytes, stopping at the end of the block. The fixed seed gives the
    // same damage on every run.
    const auto scramble = [] (juce::MemoryBlock b, size_t from, size_t count, int seed)
    {
        juce::Random random (seed);
        for (size_t i = from; i < std::min (b.getSize(), from + count); ++i)
            b[i] = (char)random.nextInt (256);
        return b;
    };
    // A 192 kbit/s frame at 44.1 kHz takes about 626 bytes, so the cut after 300 leaves less than
    // one frame. The scrambled 4000 bytes cover several frames in the middle and leave the start
    // and the end intact.
    const Damage damages[] = {
        {"cut in half", [] (juce::MemoryBlock b) { b.setSize (b.getSize() / 2); return b; }, true},
        {"cut after 300 bytes", [] (juce::MemoryBlock b) { b.setSize (300); return b; }, true},
        {"scrambled middle", [&] (juce::MemoryBlock b) { return scramble (b, b.getSize() / 3, 4000, 7); }, true},
        {"scrambled every 97th byte", [] (juce::MemoryBlock b)
         {
             // XOR with a nonzero value changes every byte it hits. Starting at 400 leaves the
             // beginning of the file as it was, and a step of 97 puts several hits into one frame.
             for (size_t i = 400; i < b.getSize(); i += 97)
                 b[i] = (char)(b[i] ^ 0x5a);
             return b;
         }, true},
        {"only zeros", [] (juce::MemoryBlock b) { b.fillWith (0); return b; }, false},
        {"text", [] (juce::MemoryBlock) { return juce::MemoryBlock ("not an mp3 at all", 17); }, false},
        {"empty", [] (juce::MemoryBlock) { return juce::MemoryBlock(); }, false},
    };
    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.name);
        const auto reader = openBytes (damage.apply (good));
        if (!damage.mayOpen)
        {
            EXPECT_EQ (reader, nullptr);
            continue;
        }
        if (reader == nullptr)
            continue;
        // Damaged audio data may change the sound, but not the rate that the reader reports.
        EXPECT_EQ (reader->sampleRate, 44100.0);
        ASSERT_GT (reader->lengthInSamples, 0);
        // Twice the source length is the most a damaged file may claim. The bound also keeps the
        // cast to int and the buffer below within reason.
        ASSERT_LE (reader->lengthInSamples, 44100 * 2);
        const int frames = (int)reader->lengthInSamples;
        juce::AudioBuffer<float> decoded ((int)reader->numChannels, frames);
        reader->read (&decoded, 0, frames, 0, true, true);
        // Broken data can decode to infinities or NaN, and one such sample would spread through
        // later processing; the check therefore covers every sample of every channel.
        for (int ch = 0; ch < decoded.getNumChannels(); ++ch)
            for (int i = 0; i < frames; ++i)
                ASSERT_TRUE (std::isfinite (decoded.getSample (ch, i)));
    }
}

TEST (AudioFormats, TheProgramReadsWavAiffFlacOggAndItsOwnMp3Reader)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    juce::StringArray names;
    // The list is compared in registration order, so an added, missing or moved format fails.
    for (auto* format : formats)
        names.add (format->getFormatName());
    EXPECT_EQ (names.joinIntoString ("|"), "WAV file|AIFF file|FLAC file|Ogg-Vorbis file|MP3 file");
    // The extension must lead to the program's own class; a different reader that also calls
    // itself "MP3 file" would pass the name check but not this one.
    EXPECT_NE (dynamic_cast<Virodad::Mp3AudioFormat*> (formats.findFormatForFileExtension (".mp3")), nullptr);
    EXPECT_EQ (formats.getDefaultFormat()->getFormatName(), "WAV file");
}
} // namespace
