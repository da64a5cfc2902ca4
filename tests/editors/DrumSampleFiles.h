#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <utility>
#include <vector>

namespace EditorsTest
{
// A mono drum sample of `frames` frames at `rate`: silent but for the given
// (frame, value) clicks, or a constant level when `level` is not 0.
inline juce::AudioBuffer<float> clickSample (int frames, std::vector<std::pair<int, float>> clicks, float level = 0.0f)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, level);
    for (const auto& [frame, value] : clicks)
        audio.setSample (0, frame, value);
    return audio;
}

// Writes the sample as 24-bit WAV, or FLAC when the file name ends ".flac".
inline bool writeSample (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate = 48000.0)
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> format;
    if (file.hasFileExtension ("flac"))
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned)audio.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace EditorsTest
