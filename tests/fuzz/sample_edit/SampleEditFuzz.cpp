// Sample edit JSON: a clip's edit list read and applied to a short stereo
// source, as a clip rebuilds the audio that plays. The result must be finite.

#include "fuzz/FuzzInput.h"

#include "effects/dsp/SampleEditApply.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    SampleEditOpList ops;
    sampleEditOpsFromVar (ops, VirodadFuzz::jsonFromBytes (data, size));
    sampleEditOpsToVar (ops);

    constexpr double rate = 8000.0;
    juce::AudioBuffer<float> source (2, 2000);
    for (int i = 0; i < source.getNumSamples(); ++i)
    {
        source.setSample (0, i, 0.5f * std::sin (0.05f * (float)i));
        source.setSample (1, i, 0.25f * std::cos (0.03f * (float)i));
    }

    juce::AudioBuffer<float> output;
    double outputRate = 0.0, outputSeconds = 0.0;
    bool hasAudio = false;
    applySampleEditOps (source, rate, ops, true, true, false, false, output, outputRate, outputSeconds, hasAudio, 1.0f);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (!std::isfinite (output.getSample (channel, i)))
                VirodadFuzz::fail ("a sample that is not finite at " + juce::String (i));
    return 0;
}
