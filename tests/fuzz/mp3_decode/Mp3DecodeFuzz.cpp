// MP3 bytes from anywhere, decoded the way a clip's file is: the reader is
// refused or gives a sane format, every sample it decodes is finite, and a
// read from the middle and past the end stays inside its buffers.

#include "fuzz/FuzzInput.h"

#include "Common/Mp3AudioFormat.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Virodad::Mp3AudioFormat mp3;
    std::unique_ptr<juce::AudioFormatReader> reader (
        mp3.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr)
        return 0;
    VirodadFuzz::check (reader->numChannels == 1 || reader->numChannels == 2, "one or two channels");
    VirodadFuzz::check (reader->sampleRate >= 8000.0 && reader->sampleRate <= 48000.0, "an MPEG sample rate");
    VirodadFuzz::check (reader->lengthInSamples > 0, "a length");

    // Decoding is capped so that a long stream of tiny frames stays quick.
    const int frames = (int)std::min<juce::int64> (reader->lengthInSamples, 1 << 16);
    juce::AudioBuffer<float> audio ((int)reader->numChannels, frames);
    reader->read (&audio, 0, frames, 0, true, true);
    const auto middle = reader->lengthInSamples / 2;
    juce::AudioBuffer<float> tail ((int)reader->numChannels, 2048);
    reader->read (&tail, 0, 2048, middle, true, true);
    reader->read (&tail, 0, 2048, reader->lengthInSamples - 100, true, true);
    for (const auto* buffer : {&audio, &tail})
        for (int c = 0; c < buffer->getNumChannels(); ++c)
            for (int i = 0; i < buffer->getNumSamples(); ++i)
                VirodadFuzz::check (std::isfinite (buffer->getSample (c, i)), "finite samples");
    return 0;
}
