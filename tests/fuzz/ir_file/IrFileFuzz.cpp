// Impulse-response files from a user's folder: whatever the bytes, loading
// them into a slot either gives a working convolution or none, and the effect
// renders finite audio either way.

#include "fuzz/FuzzInput.h"

#include "effects/processors/IREffectProcessor.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto file = VirodadFuzz::scratchFolder ("ir").getChildFile ("virodad_fuzz_ir.wav");
    VirodadFuzz::writeWholeFile (file, data, size);

    auto* slot = new juce::DynamicObject();
    slot->setProperty ("enabled", true);
    slot->setProperty ("irFilePath", file.getFullPathName());
    auto* state = new juce::DynamicObject();
    state->setProperty ("slots", juce::Array<juce::var>{juce::var (slot)});

    IREffectProcessor p;
    p.prepareToPlay (48000.0, 64);
    p.setState (juce::var (state));
    juce::AudioBuffer<float> b (2, 64);
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, (i % 9 == 0) ? 0.7f : -0.05f);
        p.processBlock (b);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            VirodadFuzz::check (std::isfinite (b.getSample (c, i)), "impulse-response output finite");
    p.drainRetireBins();
    return 0;
}
