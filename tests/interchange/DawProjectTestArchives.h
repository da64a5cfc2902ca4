#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <utility>
#include <vector>

// Archives written by the tests: entries from memory, and a ZIP's central
// directory patched to mark an entry as a symbolic link (JUCE's builder cannot).
namespace DawProjectTest
{
struct Entry
{
    juce::String name;
    juce::MemoryBlock bytes;
};

inline juce::MemoryBlock textBytes (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A short mono WAV: a constant level for the given number of samples.
inline juce::MemoryBlock wavBytes (float level = 0.5f, int samples = 4410, double rate = 44100.0)
{
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat wav;
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, 1, 24, {}, 0));
        juce::AudioBuffer<float> audio (1, samples);
        for (int i = 0; i < samples; ++i)
            audio.setSample (0, i, level);
        writer->writeFromAudioSampleBuffer (audio, 0, samples);
    }
    return block;
}

// `claimed`: entries whose stored (uncompressed) size is rewritten, as a hostile archive may state it.
inline void writeZip (const juce::File& file, const std::vector<Entry>& entries, const juce::StringArray& links = {},
                      const std::vector<std::pair<juce::String, uint32_t>>& claimed = {})
{
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
        // The builder reads the streams only in writeToStream below, while `entries` still holds the bytes.
        builder.addEntry (new juce::MemoryInputStream (e.bytes, false), 0, e.name, juce::Time::getCurrentTime());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    juce::MemoryBlock zip = out.getMemoryBlock();
    // Central directory headers: the uncompressed size at offset 24, external attributes at 38, the name at 46.
    auto* bytes = static_cast<uint8_t*> (zip.getData());
    for (size_t i = 0; i + 46 < zip.getSize(); ++i)
    {
        if (!(bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2))
            continue;
        const int nameLength = bytes[i + 28] | (bytes[i + 29] << 8);
        const juce::String name (juce::CharPointer_UTF8 ((const char*) bytes + i + 46), (size_t) nameLength);
        for (const auto& [claimedName, size] : claimed)
            if (claimedName == name)
                for (int b = 0; b < 4; ++b)
                    bytes[i + 24 + (size_t) b] = (uint8_t) (size >> (8 * b));
        if (links.contains (name))
        {
            const uint32_t attributes = 0xA1FFu << 16; // a link, rwx for all
            for (int b = 0; b < 4; ++b)
                bytes[i + 38 + (size_t) b] = (uint8_t) (attributes >> (8 * b));
        }
    }
    file.replaceWithData (zip.getData(), zip.getSize());
}
} // namespace DawProjectTest
