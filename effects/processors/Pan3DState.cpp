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
    lz = limitFinite (lz, 0.0f, 1.0f, 0.5f);
    rx = limitFinite (rx, -1.0f, 1.0f, 0.3f);
    ry = limitFinite (ry, -1.0f, 1.0f, 0.0f);
    rz = limitFinite (rz, 0.0f, 1.0f, 0.5f);
    strength = limitFinite (strength, 0.0f, 1.0f, 1.0f);
    syncDivision = Virodad::readableSyncDivision (syncDivision);
}

Pan3DState Pan3DState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    Pan3DState s;
    s.tempoSync = false;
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

Pan3DPositions pan3dPathPositions (int preset, float t, float lz, float rz) noexcept
{
    constexpr float pi = 3.1415927f;
    using std::cos, std::sin;
    switch (preset)
    {
    case 1:
        return {0.85f * sin (2 * t), 0.85f * cos (3 * t), lz, 0.7f * sin (3 * t + pi), 0.7f * cos (2 * t + pi / 2), rz};
    case 2:
        return {0.7f * sin (t),      0.7f * cos (t),      0.5f + 0.4f * sin (t / 2),
                0.7f * sin (pi - t), 0.7f * cos (pi - t), 0.5f - 0.4f * sin (t / 2)};
    case 3:
        return {0.9f * sin (t), 0.4f, lz, 0.9f * sin (t - pi / 2), 0.4f, rz};
    case 4:
        return {0.85f * sin (t), 0.6f * sin (2 * t), lz, 0.85f * sin (t + pi), 0.6f * sin (2 * (t + pi)), rz};
    case 5:
        return {0.5f * sin (t), 0.9f * cos (t), lz, -0.5f * sin (t), -0.9f * cos (t), rz};
    case 6:
        return {0.8f * sin (3 * t), 0.8f * cos (5 * t), lz, 0.75f * sin (4 * t + pi / 2), 0.75f * cos (7 * t), rz};
    case 7:
        return {0.75f * sin (t), 0.75f * cos (t), 0.8f, 0.75f * sin (t + pi), 0.75f * cos (t + pi), 0.15f};
    case 8:
        return {0.6f * sin (t) + 0.3f * sin (0.625f * t),
                0.25f * cos (1.25f * t) + 0.6f * cos (0.6875f * t),
                0.5f + 0.3f * sin (0.3125f * t),
                0.55f * sin (0.6875f * t + 2) + 0.3f * sin (1.25f * t),
                0.55f * cos (t + 1.5f) + 0.25f * cos (0.625f * t),
                0.5f - 0.3f * sin (0.3125f * t)};
    default:
        return {0.8f * sin (t), 0.8f * cos (t), lz, 0.8f * sin (t + pi), 0.8f * cos (t + pi), rz};
    }
}
