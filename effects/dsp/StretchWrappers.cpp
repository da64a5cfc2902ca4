#include "effects/dsp/StretchWrappers.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Runs the whole input through an offline stretcher and writes exactly
// output.getNumSamples() samples (the stretcher's own count may differ by a
// few; a short tail is filled with silence). False when it produced nothing.
bool runStretcher (const juce::AudioBuffer<float>& input, double sampleRate, double timeRatio, double pitchScale,
                   juce::AudioBuffer<float>& output)
{
    using Stretcher = RubberBand::RubberBandStretcher;

    // The stretcher's lowest rate; below it the callers' plain methods serve.
    // A failed run leaves silence, never whatever the buffer held.
    if (sampleRate < 8000.0)
    {
        output.clear();
        return false;
    }

    const int channels = input.getNumChannels();
    const int inSamples = input.getNumSamples();
    const int outSamples = output.getNumSamples();

    // Aligned output needs half a 0.12 s block of input plus half a block of
    // output at the playback rate; shorter input gives silence and false.
    const int block = (int)((float)sampleRate * 0.12f);
    const int inputLatency = block / 2, outputLatency = block - inputLatency;
    if ((double)inSamples < (double)inputLatency + (double)outputLatency / timeRatio)
    {
        output.clear();
        return false;
    }

    Stretcher stretcher ((size_t)std::lround (sampleRate), (size_t)channels,
                         Stretcher::OptionProcessOffline | Stretcher::OptionEngineFiner, timeRatio, pitchScale);
    stretcher.setExpectedInputDuration ((size_t)inSamples);

    // Hands the input over chunk by chunk, the last one flagged final.
    std::vector<const float*> in ((size_t)channels);
    auto forEachChunk = [&] (auto&& hand)
    {
        constexpr int chunk = 4096;
        for (int pos = 0; pos < inSamples; pos += chunk)
        {
            const int n = std::min (chunk, inSamples - pos);
            for (int c = 0; c < channels; ++c)
                in[(size_t)c] = input.getReadPointer (c, pos);
            hand ((size_t)n, pos + n >= inSamples);
        }
    };

    forEachChunk ([&] (size_t n, bool final) { stretcher.study (in.data(), n, final); });

    std::vector<float*> out ((size_t)channels);
    int written = 0;
    forEachChunk (
        [&] (size_t n, bool final)
        {
            stretcher.process (in.data(), n, final);
            for (int available = stretcher.available(); available > 0 && written < outSamples;
                 available = stretcher.available())
            {
                const int wanted = std::min (available, outSamples - written);
                for (int c = 0; c < channels; ++c)
                    out[(size_t)c] = output.getWritePointer (c, written);
                written += (int)stretcher.retrieve (out.data(), (size_t)wanted);
            }
        });

    if (written == 0)
    {
        output.clear();
        return false;
    }

    for (int c = 0; c < channels; ++c)
        output.clear (c, written, outSamples - written);
    return true;
}
} // namespace

bool timeStretchBuffer (const juce::AudioBuffer<float>& input, double sampleRate, int targetSamples,
                          juce::AudioBuffer<float>& output)
{
    if (input.getNumChannels() <= 0 || input.getNumSamples() <= 0 || targetSamples <= 0 || !(sampleRate > 0.0))
        return false;

    output.setSize (input.getNumChannels(), targetSamples, false, true, false);
    const double ratio = (double)targetSamples / (double)input.getNumSamples();
    return runStretcher (input, sampleRate, ratio, 1.0, output);
}

bool pitchShiftBuffer (const juce::AudioBuffer<float>& input, double sampleRate, double semitones,
                          juce::AudioBuffer<float>& output)
{
    if (input.getNumChannels() <= 0 || input.getNumSamples() <= 0 || !(sampleRate > 0.0) || !std::isfinite (semitones))
        return false;

    output.setSize (input.getNumChannels(), input.getNumSamples(), false, true, false);
    return runStretcher (input, sampleRate, 1.0, std::pow (2.0, semitones / 12.0), output);
}
