/*
 * Reads and writes the exciter's two settings under matching keys, passing the amount through
 * limitFinite with bounds 0 to 1 and 0.2 as the fallback.
 */
#include "effects/processors/ExciterState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

ExciterState ExciterState::fromVar (const juce::var& v)
{
    ExciterState s;
    s.enabled = Virodad::readJsonBool (v, "enabled", true);
    s.amount = limitFinite (Virodad::readJsonFloat (v, "amount", 0.2f), 0.0f, 1.0f, 0.2f);
    return s;
}

juce::var ExciterState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("amount", (double)amount);
    return juce::var (o);
}
