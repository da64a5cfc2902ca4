/*
 * Converts the Humanizer's amounts to and from a JSON-style object of named properties. Reading
 * passes each number through a range limit, and both directions have to use the same property
 * names for a state to survive a round trip.
 */
#include "effects/processors/HumanizerMidiState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

HumanizerMidiState HumanizerMidiState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    HumanizerMidiState s;
    // These bounds repeat the ranges written beside the fields, so change both together. The
    // fallback for a missing property is 0, which lies inside every range.
    s.timingAmount = limitFinite (readJsonFloat (v, "timingAmount", 0.0f), 0.0f, 1000.0f, 0.0f);
    s.timingShift = limitFinite (readJsonFloat (v, "timingShift", 0.0f), 0.0f, 1000.0f, 0.0f);
    s.velocityAmount = limitFinite (readJsonFloat (v, "velocityAmount", 0.0f), 0.0f, 100.0f, 0.0f);
    s.velocityShift = limitInt (readJsonInt (v, "velocityShift", 0), -64, 64);
    s.lengthAmount = limitFinite (readJsonFloat (v, "lengthAmount", 0.0f), 0.0f, 1000.0f, 0.0f);
    s.lengthShift = limitFinite (readJsonFloat (v, "lengthShift", 0.0f), 0.0f, 1000.0f, 0.0f);
    s.seed = limitInt (readJsonInt (v, "seed", 0), 0, 99);
    return s;
}

juce::var HumanizerMidiState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("timingAmount", (double)timingAmount);
    o->setProperty ("timingShift", (double)timingShift);
    o->setProperty ("velocityAmount", (double)velocityAmount);
    o->setProperty ("velocityShift", velocityShift);
    o->setProperty ("lengthAmount", (double)lengthAmount);
    o->setProperty ("lengthShift", (double)lengthShift);
    o->setProperty ("seed", seed);
    return juce::var (o);
}
