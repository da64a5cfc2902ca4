#pragma once

#include "realtime/RelaxedValue.h"

#include "effects/dsp/FastMath.h"

#include <juce_core/juce_core.h>

// The "overdrive" effect's state record; models 0 "TS", 1 "Fuzz", 2 "Tape", 3 "Diode", 4 "Tube".
struct OverdriveState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<int> model = 0;
    Virodad::RelaxedValue<float> drive = 0.2f;
    Virodad::RelaxedValue<float> tone = 0.5f;
    Virodad::RelaxedValue<float> gainDb = 0.0f;

    void limit() noexcept;
    static OverdriveState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// Each model's static transfer curve at drive 0..1, over either set of math
// functions of FastMath.h: 0 "TS" (whose processor adds filters around it),
// 1 "Fuzz", 2 "Tape", 3 "Diode", 4 "Tube"; any other model as "TS".
template <typename Math> float overdriveShapeWith (int model, float x, float drive) noexcept
{
    switch (model)
    {
    case 1:
        return juce::jlimit (-0.95f, 0.95f, (drive * drive * 150.0f + 1.0f) * x) * 0.5273684f;
    case 2:
    {
        const float bias = Math::tanh (0.12f);
        return (Math::tanh ((6.0f * drive + 1.0f) * x + 0.12f) - bias) / (1.0f + bias);
    }
    case 3:
        return Math::tanh ((drive * drive * 30.0f + 1.0f) * x * 2.5f) * 0.708f;
    case 4:
    {
        const float e = (drive * drive * 25.0f + 1.0f) * x;
        return e >= 0.0f ? Math::tanh (e) : 0.8f * Math::tanh (1.25f * e);
    }
    default:
        return Math::tanh ((drive * drive * 50.0f + 1.0f) * x);
    }
}

// The curve the editor draws: the processor's shapers with exact math.
inline float overdriveCurve (int model, float x, float drive) noexcept
{
    return overdriveShapeWith<ExactMathFunctions> (model, x, drive);
}
