/*
 * Converts the gate settings to and from a juce::var and keeps the numbers in range. fromVar
 * limits what it reads, and the processor calls limit() again on the values it gathers from its
 * atomics.
 */
#include "effects/processors/GateState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

void GateState::limit() noexcept
{
    // The last argument of each call repeats the member's default, so a default changed in the
    // header must be changed here too.
    thresholdDb = limitFinite (thresholdDb, -80.0f, 0.0f, -45.0f);
    returnDb = limitFinite (returnDb, 0.0f, 24.0f, 6.0f);
    attackMs = limitFinite (attackMs, 0.1f, 250.0f, 5.0f);
    holdMs = limitFinite (holdMs, 0.0f, 500.0f, 60.0f);
    releaseMs = limitFinite (releaseMs, 5.0f, 2000.0f, 120.0f);
    floorDb = limitFinite (floorDb, -80.0f, 0.0f, -80.0f);
}

GateState GateState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    GateState s;
    s.presetName = readJsonString (v, "presetName", {});
    s.enabled = readJsonBool (v, "enabled", true);
    // A fresh record supplies its own members as fallbacks, so the numeric defaults aren't written
    // out again here.
    s.thresholdDb = readJsonFloat (v, "thresholdDb", s.thresholdDb);
    s.returnDb = readJsonFloat (v, "returnDb", s.returnDb);
    s.attackMs = readJsonFloat (v, "attackMs", s.attackMs);
    s.holdMs = readJsonFloat (v, "holdMs", s.holdMs);
    s.releaseMs = readJsonFloat (v, "releaseMs", s.releaseMs);
    s.floorDb = readJsonFloat (v, "floorDb", s.floorDb);
    s.limit();
    return s;
}

juce::var GateState::toVar() const
{
    auto* o = new juce::DynamicObject();
    // The property names must match those in fromVar, or a saved setting comes back as its
    // default.
    o->setProperty ("presetName", presetName);
    o->setProperty ("enabled", enabled);
    o->setProperty ("thresholdDb", thresholdDb);
    o->setProperty ("returnDb", returnDb);
    o->setProperty ("attackMs", attackMs);
    o->setProperty ("holdMs", holdMs);
    o->setProperty ("releaseMs", releaseMs);
    o->setProperty ("floorDb", floorDb);
    return juce::var (o);
}
