// The fuzz build has no resource table: a new sampler's default sample is a
// short generated WAV here, so its first layer loads as it does in the program.

#include "instruments/sampler/SamplerDefaultSample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

const char* getSamplerDefaultSampleBytes (int& size)
{
    static const juce::MemoryBlock bytes = [] {
        juce::MemoryBlock block;
        juce::AudioBuffer<float> tone (1, 256);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin (0.0627f * (float)i));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0, 1, 16, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        return block;
    }();
    size = (int)bytes.getSize();
    return static_cast<const char*> (bytes.getData());
}
