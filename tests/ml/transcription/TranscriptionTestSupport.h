#pragma once

// Signals and model files for the transcription tests.

#include "ml/transcription/EmbeddedModels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

const char* mlTestModelDir();
const char* mlTestFakeRuntime();

namespace TranscriptionTest
{
// A model file of the variants folder, kept loaded for the test's lifetime.
struct ModelFile
{
    explicit ModelFile (const char* name)
    {
        juce::File (mlTestModelDir()).getChildFile (name).loadFileAsData (bytes);
    }
    Virodad::Transcription::ModelBytes model() const { return {bytes.getData(), bytes.getSize()}; }
    juce::MemoryBlock bytes;
};

struct Tone
{
    int midi;
    double start, end; // seconds
};

inline double hzOf (int midi)
{
    return 440.0 * std::pow (2.0, (midi - 69) / 12.0);
}

// Sines with 5 ms ramps at both ends, the same in every channel.
inline std::shared_ptr<juce::AudioBuffer<float>> tones (const std::vector<Tone>& list, double seconds, double rate,
                                                       int channels, float amplitude = 0.2f)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, (int) (seconds * rate));
    buffer->clear();
    const double ramp = 0.005;
    for (const auto& t : list)
        for (int i = (int) (t.start * rate); i < (int) (t.end * rate) && i < buffer->getNumSamples(); ++i)
        {
            const double time = i / rate;
            const double gain = std::min ({1.0, (time - t.start) / ramp, (t.end - time) / ramp});
            const auto v = (float) (amplitude * gain * std::sin (2.0 * juce::MathConstants<double>::pi * hzOf (t.midi) * time));
            for (int c = 0; c < channels; ++c)
                buffer->addSample (c, i, v);
        }
    return buffer;
}
} // namespace TranscriptionTest
