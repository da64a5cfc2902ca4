// WAV bytes from anywhere, as a sample file on disk would give them: the
// data-extent walk stays inside the bytes and never runs away, the text
// chunks it skips lie inside them, and a reader made from the same bytes is
// asked for no more frames than they hold, so a header's declared size can
// never make the read allocate beyond the file.

#include "fuzz/FuzzInput.h"

#include "Common/GuardedWavAudioFormat.h"
#include "Common/SampleFileReading.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto bytes = (juce::int64)size;
    juce::MemoryInputStream headerStream (data, size, false);
    const auto extent = Virodad::readWavDataExtent (headerStream);
    if (extent.found)
    {
        VirodadFuzz::check (extent.dataStart >= 12 && extent.dataStart <= bytes, "the data starts inside the file");
        VirodadFuzz::check (extent.presentBytes >= 0 && extent.presentBytes <= extent.declaredBytes,
                            "no more bytes present than declared");
        VirodadFuzz::check (extent.dataStart + extent.presentBytes <= bytes, "the present bytes lie inside the file");
    }

    // The sample reader refuses these before JUCE's reader sees them.
    if (extent.refused())
        return 0;

    for (const auto& chunk : extent.unreadableTextChunks)
        VirodadFuzz::check (chunk.position >= 12 && chunk.position + 8 <= bytes, "a skipped chunk lies inside the file");

    // Through the program's WAV format, which hides the text chunks JUCE cannot read.
    Virodad::GuardedWavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr || reader->numChannels < 1)
        return 0;

    const auto frames = Virodad::framesPresent (*reader, bytes, &extent);
    const auto bytesPerFrame = (juce::int64)reader->numChannels * (reader->bitsPerSample / 8);
    VirodadFuzz::check (frames >= 0 && frames <= std::max<juce::int64> (reader->lengthInSamples, 0),
                        "frames within what the header declares");
    VirodadFuzz::check (frames == 0 || frames * bytesPerFrame <= bytes, "frames within what the bytes hold");
    if (frames > 0)
    {
        juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)frames);
        reader->read (&audio, 0, (int)frames, 0, true, true);
    }
    return 0;
}
