/*
 * Converts the state to and from JSON, limiting what it reads so that the processor gets a known
 * mode and an amount from 0 to 1.
 */
#include "effects/processors/MaximizeState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

MaximizeState MaximizeState::fromVar (const juce::var& v)
{
    MaximizeState s;
    s.enabled = Virodad::readJsonBool (v, "enabled", true);
    // Anything but 2 becomes 1, so a stored 7 selects the contour.
    s.mode = Virodad::readJsonInt (v, "mode", 1) == 2 ? 2 : 1;
    s.amount = limitFinite (Virodad::readJsonFloat (v, "amount", 0.2f), 0.0f, 1.0f, 0.2f);
    return s;
}

juce::var MaximizeState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("amount", (double)amount);
    o->setProperty ("mode", mode);
    return juce::var (o);
}
