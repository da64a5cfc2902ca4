/*
 * Converts the Pan 2D settings from JSON to a record and back. fromVar gives each missing key a
 * fallback and passes the finished record through limited(), so what it returns has its numbers in
 * range; toVar writes the same keys unchecked.
 */
#include "effects/processors/Pan2DState.h"

#include "Common/JsonReaders.h"
#include "Common/SyncDivision.h"
#include "effects/framework/StateValues.h"

Pan2DState Pan2DState::limited() const noexcept
{
    // Starts from a copy so that enabled and tempoSync, which have no range, carry over unchanged.
    Pan2DState s = *this;
    s.mode = limitInt (mode, 0, 1);
    s.spread = limitFinite (spread, 0.0f, 1.0f, 1.0f);
    s.speed = limitFinite (speed, 0.1f, 10.0f, 0.5f);
    s.roundness = limitFinite (roundness, 0.0f, 1.0f, 0.33f);
    s.phase = limitFinite (phase, 0.0f, 1.0f, 0.0f);
    s.syncDivision = Virodad::readableSyncDivision (syncDivision);
    return s;
}

Pan2DState Pan2DState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    Pan2DState s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.mode = readJsonInt (v, "mode", 0);
    s.spread = readJsonFloat (v, "spread", 1.0f);
    s.speed = readJsonFloat (v, "speed", 0.5f);
    s.roundness = readJsonFloat (v, "roundness", 0.33f);
    s.phase = readJsonFloat (v, "phase", 0.0f);
    // The fallback is off although the struct starts with sync on: a stored state without this key
    // runs free.
    s.tempoSync = readJsonBool (v, "tempoSync", false);
    s.syncDivision = readJsonInt (v, "syncDivision", 8);
    return s.limited();
}

juce::var Pan2DState::toVar() const
{
    // The var built at the end holds the object by reference count, so nothing here deletes it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("mode", mode);
    o->setProperty ("spread", (double)spread);
    o->setProperty ("speed", (double)speed);
    o->setProperty ("roundness", (double)roundness);
    o->setProperty ("phase", (double)phase);
    o->setProperty ("tempoSync", tempoSync);
    o->setProperty ("syncDivision", syncDivision);
    return juce::var (o);
}
