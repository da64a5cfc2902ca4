/*
 * Converts the Pan 3D record from JSON and back, with limit() as the one place that holds the
 * ranges. fromVar calls it after reading, and the processor calls it again on the record it
 * rebuilds from its atomics.
 */
#include "effects/processors/Pan3DState.h"

#include "Common/JsonReaders.h"
#include "Common/SyncDivision.h"
#include "effects/framework/StateValues.h"

#include <cmath>

void Pan3DState::limit() noexcept
{
    preset = limitInt (preset, 0, 8);
    speed = limitFinite (speed, 0.01f, 10.0f, 0.1f);
    lx = limitFinite (lx, -1.0f, 1.0f, -0.3f);
    ly = limitFinite (ly, -1.0f, 1.0f, 0.0f);
    // The z values keep to 0..1, while x and y span -1..1.
    lz = limitFinite (lz, 0.0f, 1.0f, 0.5f);
    rx = limitFinite (rx, -1.0f, 1.0f, 0.3f);
    ry = limitFinite (ry, -1.0f, 1.0f, 0.0f);
    rz = limitFinite (rz, 0.0f, 1.0f, 0.5f);
    strength = limitFinite (strength, 0.0f, 1.0f, 1.0f);
    // The processor hands the division to the tempo calculation without a further check, so it has
    // to be made readable here.
    syncDivision = Virodad::readableSyncDivision (syncDivision);
}

Pan3DState Pan3DState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    Pan3DState s;
    s.tempoSync = false;
    // A missing key keeps the field's initialiser. limit() repeats those numbers as its last
    // arguments, so a changed default has to change in both places.
    s.enabled = readJsonBool (v, "enabled", s.enabled);
    s.preset = readJsonInt (v, "preset", s.preset);
    s.speed = readJsonFloat (v, "speed", s.speed);
    s.lx = readJsonFloat (v, "lx", s.lx);
    s.ly = readJsonFloat (v, "ly", s.ly);
    s.lz = readJsonFloat (v, "lz", s.lz);
    s.rx = readJsonFloat (v, "rx", s.rx);
    s.ry = readJsonFloat (v, "ry", s.ry);
    s.rz = readJsonFloat (v, "rz", s.rz);
    s.monoInput = readJsonBool (v, "monoInput", s.monoInput);
    s.strength = readJsonFloat (v, "strength", s.strength);
    s.tempoSync = readJsonBool (v, "tempoSync", false);
    s.syncDivision = readJsonInt (v, "syncDivision", s.syncDivision);
    s.limit();
    return s;
}

juce::var Pan3DState::toVar() const
{
    // Owned by the returned var through its reference count.
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("preset", preset);
    o->setProperty ("speed", speed);
    o->setProperty ("lx", lx);
    o->setProperty ("ly", ly);
    o->setProperty ("lz", lz);
    o->setProperty ("rx", rx);
    o->setProperty ("ry", ry);
    o->setProperty ("rz", rz);
    o->setProperty ("monoInput", monoInput);
    o->setProperty ("strength", strength);
    o->setProperty ("tempoSync", tempoSync);
    o->setProperty ("syncDivision", syncDivision);
    return juce::var (o);
}
