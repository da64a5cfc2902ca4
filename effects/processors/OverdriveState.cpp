/*
 * Limits the overdrive settings and converts them to and from JSON, with the same defaults for
 * reading as in the record.
 */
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
    // Runs after all fields are read, so values from JSON leave here within range; a model of 9,
    // for example, becomes 4.
    s.limit();
    return s;
}

// Writes every field, including those at their default.
juce::var OverdriveState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("model", model.load());
    o->setProperty ("drive", drive.load());
    o->setProperty ("tone", tone.load());
    o->setProperty ("gainDb", gainDb.load());
    return juce::var (o);
}
