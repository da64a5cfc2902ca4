/*
 * Converts the MicroShift settings to and from JSON. fromVar limits each number to the range the
 * processor works with, and toVar writes the same keys back.
 */
#include "effects/processors/MicroShiftState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

MicroShiftState MicroShiftState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    MicroShiftState s;
    s.enabled = readJsonBool (v, "enabled", true);
    // The default appears twice, for the reader and for the limiter, and equals the member's
    // initial value in the struct; all three have to agree, here and for the numbers below.
    s.mix = limitFinite (readJsonFloat (v, "mix", 0.35f), 0.0f, 1.0f, 0.35f);
    s.detune = limitFinite (readJsonFloat (v, "detune", 9.0f), 0.0f, 50.0f, 9.0f);
    s.delayMs = limitFinite (readJsonFloat (v, "delayMs", 16.0f), 1.0f, 40.0f, 16.0f);
    s.width = limitFinite (readJsonFloat (v, "width", 1.0f), 0.0f, 1.5f, 1.0f);
    s.mod = limitFinite (readJsonFloat (v, "mod", 0.15f), 0.0f, 1.0f, 0.15f);
    s.modRate = limitFinite (readJsonFloat (v, "modRate", 0.18f), 0.05f, 2.0f, 0.18f);
    s.feedback = limitFinite (readJsonFloat (v, "feedback", 0.1f), 0.0f, 0.6f, 0.1f);
    s.tone = limitFinite (readJsonFloat (v, "tone", 0.65f), 0.0f, 1.0f, 0.65f);
    s.presetName = readJsonString (v, "presetName", {});
    return s;
}

juce::var MicroShiftState::toVar() const
{
    auto* o = new juce::DynamicObject();
    // Loaded explicitly, since C++ allows one user-defined conversion in an implicit chain and
    // going from the wrapper through bool to var would take two.
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("mix", (double)mix);
    o->setProperty ("detune", (double)detune);
    o->setProperty ("delayMs", (double)delayMs);
    o->setProperty ("width", (double)width);
    o->setProperty ("mod", (double)mod);
    o->setProperty ("modRate", (double)modRate);
    o->setProperty ("feedback", (double)feedback);
    o->setProperty ("tone", (double)tone);
    o->setProperty ("presetName", presetName);
    return juce::var (o);
}
