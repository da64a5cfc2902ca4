#include "effects/processors/OverdriveState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <cmath>

void OverdriveState::limit() noexcept
{
    model = limitInt (model, 0, 4);
    drive = limitFinite (drive, 0.0f, 1.0f, 0.2f);
    tone = limitFinite (tone, 0.0f, 1.0f, 0.5f);
    gainDb = limitFinite (gainDb, -12.0f, 12.0f, 0.0f);
}

OverdriveState OverdriveState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    OverdriveState s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.model = readJsonInt (v, "model", 0);
    s.drive = readJsonFloat (v, "drive", 0.2f);
    s.tone = readJsonFloat (v, "tone", 0.5f);
    s.gainDb = readJsonFloat (v, "gainDb", 0.0f);
    s.limit();
    return s;
}

juce::var OverdriveState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("model", model);
    o->setProperty ("drive", drive);
    o->setProperty ("tone", tone);
    o->setProperty ("gainDb", gainDb);
    return juce::var (o);
}

float overdriveShape (int model, float x, float drive) noexcept
{
    const float d = juce::jlimit (-0.95f, 0.95f, (drive * drive * 150.0f + 1.0f) * x);
    switch (model)
    {
    case 1:
        return d * 0.5273684f;
    case 2:
    {
        const float bias = std::tanh (0.12f);
        return (std::tanh ((6.0f * drive + 1.0f) * x + 0.12f) - bias) / (1.0f + bias);
    }
    case 3:
        return std::tanh ((drive * drive * 30.0f + 1.0f) * x * 2.5f) * 0.708f;
    default:
    {
        const float e = (drive * drive * 25.0f + 1.0f) * x;
        return e >= 0.0f ? std::tanh (e) : 0.8f * std::tanh (1.25f * e);
    }
    }
}
