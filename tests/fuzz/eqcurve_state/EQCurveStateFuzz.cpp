// The curve EQ's state as a project, a preset or the editor hands it over:
// whatever reads must write back to an equal state, and a block rendered
// with it stays finite.

#include "fuzz/FuzzInput.h"

#include "effects/eqcurve/EQCurveEffectProcessor.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto json = VirodadFuzz::jsonFromBytes (data, size);
    const auto state = EQCurveState::fromVar (json);
    const auto again = EQCurveState::fromVar (juce::JSON::parse (juce::JSON::toString (state.toVar())));
    if (!(static_cast<const EQCurveDspState&> (again) == state))
        VirodadFuzz::fail ("curve EQ state writes back differently: " + juce::JSON::toString (state.toVar(), true));

    // Built once (its analyser's tables cost more than the read); each input
    // leaves it with the state it was built with.
    static EQCurveEffectProcessor eq;
    static const auto fresh = eq.getState();
    eq.setState (json);
    eq.setListenBand (size > 0 ? (int) (data[0] % 10) - 1 : -1);
    eq.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, std::sin (0.05f * (float) (i + 7 * c)));
    for (int n = 0; n < 4; ++n)
        eq.processBlock (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            VirodadFuzz::check (std::isfinite (buffer.getSample (c, i)), "the output stays finite");
    eq.setState (fresh);
    eq.setListenBand (-1);
    eq.applyPendingState();
    return 0;
}
