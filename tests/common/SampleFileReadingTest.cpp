#include "Common/SampleFileReading.h"

#include "Common/GuardedWavAudioFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <vector>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
void appendTag (juce::MemoryOutputStream& out, const char* tag, juce::uint32 size)
{
    out.write (tag, 4);
    out.writeInt ((int)size);
}

// A PCM format chunk of one channel.
void appendFormat (juce::MemoryOutputStream& out, int sampleRate, int bytesPerSecond, short bitsPerSample)
{
    appendTag (out, "fmt ", 16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (sampleRate);
    out.writeInt (bytesPerSecond);
    out.writeShort (2);
    out.writeShort (bitsPerSample);
}

// A 16-bit mono WAV of `frames` frames; `extra` is written as one chunk of the
// given tag and declared size (its body holds only what `body` gives) before
// or after the audio.
juce::MemoryBlock makeWav (int frames, const char* tag, juce::uint32 declared, const juce::MemoryBlock& body,
                           bool extraBeforeData)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (0);
    out.write ("WAVE", 4);
    appendFormat (out, 44100, 44100 * 2, 16);
    auto extra = [&]
    {
        appendTag (out, tag, declared);
        out.write (body.getData(), body.getSize());
    };
    if (extraBeforeData)
        extra();
    appendTag (out, "data", (juce::uint32)frames * 2);
    for (int i = 0; i < frames; ++i)
        out.writeShort ((short)(i * 7));
    if (!extraBeforeData)
        extra();
    auto block = out.getMemoryBlock();
    const auto riffSize = (juce::uint32)block.getSize() - 8;
    block.copyFrom (&riffSize, 4, 4);
    return block;
}

struct Case
{
    const char* name;
    const char* tag;
    juce::uint32 declared;
    int bodyBytes;
    bool before;
    bool refused;
};

TEST (SampleFileReading, AChunkDeclaringMoreThanTheFileIsRefusedBeforeJuceReadsIt)
{
    const Case cases[] = {
        {"cue before the audio", "cue ", 0xfffffff0u, 8, true, true},
        {"smpl after the audio", "smpl", 0x7ffffff0u, 8, false, true},
        {"honest chunk after the audio", "junk", 8, 8, false, false},
        {"cut-off chunk after the audio", "junk", 1000, 8, false, false},
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock body ((size_t)c.bodyBytes, true);
        const auto bytes = makeWav (1000, c.tag, c.declared, body, c.before);
        juce::MemoryInputStream stream (bytes, false);
        const auto extent = Virodad::readWavDataExtent (stream);
        EXPECT_EQ (extent.refused(), c.refused) << c.name;
        EXPECT_TRUE (extent.found || c.before) << c.name;

        juce::TemporaryFile temp (".wav");
        ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize())) << c.name;
        Virodad::SampleFileAudio audio;
        juce::String why;
        const bool read = Virodad::readWholeSampleFile (temp.getFile(), audio, why);
        EXPECT_EQ (read, !c.refused) << c.name << ": " << why;
        if (c.refused)
        {
            EXPECT_TRUE (why.contains ("damaged WAV header")) << c.name << ": " << why;
        }
    }
}

TEST (SampleFileReading, ATextChunkJuceCannotReadIsSkippedAndTheAudioRead)
{
    struct TextCase
    {
        const char* name;
        const char* tag;
        std::vector<unsigned char> text;
        bool skipped;
    };
    const TextCase cases[] = {
        // even lengths: a chunk of odd length is followed by a pad byte the test would have to write
        {"iXML of plain text", "iXML", {'<', 'B', 'W', 'F', '>', 0xc3, 0xa9, '<', '/', 'B', 'W', 'F', '>', ' '}, false},
        {"iXML with an overlong slash", "iXML", {'<', 'a', 0xc0, 0xaf, '>', ' '}, true},
        {"axml cut inside a character", "axml", {'a', 'b', 0xe2, 0x82}, true},
        {"a junk chunk may hold anything", "junk", {0xc0, 0xaf, 0xff, 0xfe}, false},
        // JUCE's reader parses these as XML, and text after an instruction inside an element never ends it
        {"iXML its parser cannot finish", "iXML", {'<', 'a', '>', '<', '?', 'p', '?', '>', 't', ' '}, true},
        {"axml with a DOCTYPE", "axml", {'<', '!', 'D', 'O', 'C', 'T', 'Y', 'P', 'E', ' ', 'a', '>', '<', 'a', '/', '>'}, true},
    };
    for (const bool before : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (before ? "before the audio" : "after the audio");
            const juce::MemoryBlock body (c.text.data(), c.text.size());
            const auto bytes = makeWav (1000, c.tag, (juce::uint32) c.text.size(), body, before);
            juce::MemoryInputStream stream (bytes, false);
            const auto extent = Virodad::readWavDataExtent (stream);
            EXPECT_FALSE (extent.refused()) << c.name;
            ASSERT_EQ (extent.unreadableTextChunks.size(), c.skipped ? 1u : 0u) << c.name;
            if (c.skipped)
            {
                EXPECT_EQ (extent.unreadableTextChunks[0].position, before ? 36 : 44 + 2000) << c.name;
                EXPECT_EQ (extent.unreadableTextChunks[0].tag, c.tag) << c.name;
            }

            juce::TemporaryFile temp (".wav");
            ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize())) << c.name;
            Virodad::SampleFileAudio audio;
            juce::String why;
            ASSERT_TRUE (Virodad::readWholeSampleFile (temp.getFile(), audio, why)) << c.name << ": " << why;
            ASSERT_EQ (audio.audio.getNumSamples(), 1000) << c.name;
            for (const int i : {0, 1, 500, 999})
                EXPECT_NEAR (audio.audio.getSample (0, i), (float) (short) (i * 7) / 32768.0f, 1.0e-4f) << c.name << " frame " << i;
        }
}

// Headers the program met from outside that JUCE's reader walks otherwise than a plain WAV, or
// divides by: each is judged as JUCE reads it, and none brings the reader down.
TEST (SampleFileReading, AHostileHeaderIsJudgedAlongTheWalkJuceMakes)
{
    // RF64 whose ds64 gives the audio's size while the data chunk declares another: JUCE takes the
    // ds64 size and so goes on to the text chunk after the audio.
    juce::MemoryOutputStream rf64;
    rf64.write ("RF64", 4);
    rf64.writeInt (-1);
    rf64.write ("WAVE", 4);
    appendTag (rf64, "ds64", 28);
    rf64.writeInt64 (0); // RIFF size, set below
    rf64.writeInt64 (2000);
    rf64.writeInt64 (1000);
    rf64.writeInt (0);
    appendFormat (rf64, 44100, 44100 * 2, 16);
    appendTag (rf64, "data", 0xffff7fffu);
    for (int i = 0; i < 1000; ++i)
        rf64.writeShort ((short)(i * 7));
    const char doctype[] = "<!DOCTYPE a>";
    appendTag (rf64, "iXML", 12);
    rf64.write (doctype, 12);
    auto rf64Bytes = rf64.getMemoryBlock();
    const auto riffSize = (juce::int64)rf64Bytes.getSize() - 8;
    rf64Bytes.copyFrom (&riffSize, 20, 8);
    {
        juce::MemoryInputStream stream (rf64Bytes, false);
        const auto extent = Virodad::readWavDataExtent (stream);
        EXPECT_FALSE (extent.refused());
        EXPECT_EQ (extent.declaredBytes, 2000);
        ASSERT_EQ (extent.unreadableTextChunks.size(), 1u);
        EXPECT_EQ (extent.unreadableTextChunks[0].position, 72 + 8 + 2000);

        juce::TemporaryFile temp (".wav");
        ASSERT_TRUE (temp.getFile().replaceWithData (rf64Bytes.getData(), rf64Bytes.getSize()));
        Virodad::SampleFileAudio audio;
        juce::String why;
        ASSERT_TRUE (Virodad::readWholeSampleFile (temp.getFile(), audio, why)) << why;
        ASSERT_EQ (audio.audio.getNumSamples(), 1000);
        EXPECT_NEAR (audio.audio.getSample (0, 999), (float)(short)(999 * 7) / 32768.0f, 1.0e-4f);
    }

    // A cue list cut off with the file: JUCE's reader walks its entries until the list's declared
    // end, which lies past the end of the file.
    {
        // declared: far past the end, and one byte short of it (the pad byte of an odd list)
        const char cutList[] = {'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 0, 0, 0, 0, 0};
        for (const juce::uint32 declared : {100u, 13u})
        {
            SCOPED_TRACE (declared);
            const auto bytes = makeWav (1000, "LIST", declared, juce::MemoryBlock (cutList, sizeof (cutList)), false);
            juce::TemporaryFile temp (".wav");
            ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
            Virodad::SampleFileAudio audio;
            juce::String why;
            ASSERT_TRUE (Virodad::readWholeSampleFile (temp.getFile(), audio, why)) << why;
            EXPECT_EQ (audio.audio.getNumSamples(), 1000);
        }
    }

    // A RIFF size that ends inside the first chunk's header: JUCE's reader still reads that chunk,
    // here one declaring over a gigabyte.
    {
        juce::MemoryOutputStream early;
        early.write ("RIFF", 4);
        early.writeInt (5);
        early.write ("WAVE", 4);
        appendTag (early, "smpl", 0x4c4d5869u);
        early.write ("<!DOCTYPEBBB", 12);
        const auto bytes = early.getMemoryBlock();
        juce::MemoryInputStream stream (bytes, false);
        EXPECT_TRUE (Virodad::readWavDataExtent (stream).refused());
    }

    // A 64-bit RIFF size with its top bit set: the reader walks the whole file, to a "bext" chunk
    // declaring 4 GB.
    {
        juce::MemoryOutputStream wide;
        wide.write ("RF64", 4);
        wide.writeInt (-1);
        wide.write ("WAVE", 4);
        appendTag (wide, "ds64", 28);
        wide.writeInt64 ((juce::int64)0xff0000fffff60000ull);
        wide.writeInt64 (0);
        wide.writeInt64 (0);
        wide.writeInt (0);
        appendTag (wide, "bext", 0xffffffeau);
        wide.writeInt64 (0);
        const auto bytes = wide.getMemoryBlock();
        juce::MemoryInputStream stream (bytes, false);
        EXPECT_TRUE (Virodad::readWavDataExtent (stream).refused());
    }

    // A format chunk of more than 64 bits a sample: JUCE divides the byte rate by the sample rate,
    // which at -1 with the lowest byte rate is a fault.
    juce::MemoryOutputStream divided;
    divided.write ("RIFF", 4);
    divided.writeInt (0);
    divided.write ("WAVE", 4);
    appendFormat (divided, -1, std::numeric_limits<int>::min(), -1);
    appendTag (divided, "data", 8);
    divided.writeInt64 (0);
    auto dividedBytes = divided.getMemoryBlock();
    const auto dividedSize = (juce::uint32)dividedBytes.getSize() - 8;
    dividedBytes.copyFrom (&dividedSize, 4, 4);
    {
        juce::MemoryInputStream stream (dividedBytes, false);
        EXPECT_TRUE (Virodad::readWavDataExtent (stream).refused());
        juce::TemporaryFile temp (".wav");
        ASSERT_TRUE (temp.getFile().replaceWithData (dividedBytes.getData(), dividedBytes.getSize()));
        Virodad::SampleFileAudio audio;
        juce::String why;
        EXPECT_FALSE (Virodad::readWholeSampleFile (temp.getFile(), audio, why));
        EXPECT_TRUE (why.contains ("damaged WAV header")) << why;
        juce::AudioFormatManager formats;
        formats.registerFormat (new Virodad::GuardedWavAudioFormat(), true);
        EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (
                       formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (dividedBytes, false))),
                   nullptr);
    }
}
} // namespace

namespace
{
// What may be copied in or placed as a sample, by what the file holds.
TEST (SampleFileReading, ASampleFileIsARegularAudioFileWithFramesWithinTheDecodedCap)
{
    const auto folder = juce::File::createTempFile ("sample-check");
    ASSERT_TRUE (folder.createDirectory());
    const std::vector<unsigned char> badText {'<', 'B', 'W', 'F', 0xc0, 0xaf, '>', ' '};
    const juce::MemoryBlock badIxml (badText.data(), badText.size());
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        Virodad::SampleFileCheck expected;
    };
    const auto bytes = [] (const juce::MemoryBlock& b) { return [b] (const juce::File& f) { return f.replaceWithData (b.getData(), b.getSize()); }; };
    const Case cases[] = {
        {"take.wav", bytes (makeWav (1000, "LIST", 0, {}, true)), Virodad::SampleFileCheck::usable},
        {"unreadable-ixml.wav", bytes (makeWav (1000, "iXML", (juce::uint32) badIxml.getSize(), badIxml, true)),
         Virodad::SampleFileCheck::usable},
        {"no-frames.wav", bytes (makeWav (0, "LIST", 0, {}, true)), Virodad::SampleFileCheck::notAudio},
        {"users.wav", [] (const juce::File& f) { return f.replaceWithText ("root:x:0:0:root:/root:/bin/sh\n"); },
         Virodad::SampleFileCheck::notAudio},
        {"folder.wav", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, Virodad::SampleFileCheck::notRegular},
        {"missing.wav", [] (const juce::File&) { return true; }, Virodad::SampleFileCheck::notRegular},
        // Sparse: no disk is filled to prove the cap.
        {"huge.wav",
         [] (const juce::File& f)
         {
             std::error_code error;
             return f.create().wasOk()
                    && (std::filesystem::resize_file (f.getFullPathName().toStdString(),
                                                      (std::uintmax_t) Virodad::maxDecodedSampleBytes + 1, error),
                        ! error);
         },
         Virodad::SampleFileCheck::tooLarge},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (c.make (file));
        EXPECT_EQ (Virodad::checkSampleFile (file), c.expected);
    }
    folder.deleteRecursively();
}
} // namespace
