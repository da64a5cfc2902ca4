/*
 * Limits the equaliser's settings and converts them from and to JSON. Values read by fromVar pass
 * through limit before they are returned.
 */
#include "effects/processors/ThreeBandEQState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

void ThreeBandEQState::limit() noexcept
{
    // The limits repeat the ranges table in ThreeBandEQProcessorBase.cpp and the last arguments
    // repeat the defaults in the header, so a change must be made in each place. Neighbouring
    // frequency ranges overlap: the low band reaches 500 Hz while the middle one starts at 200 Hz.
    lowFreq = limitFinite (lowFreq, 20.0f, 500.0f, 200.0f);
    lowGain = limitFinite (lowGain, -12.0f, 12.0f, 0.0f);
    lowQ = limitFinite (lowQ, 0.1f, 10.0f, 0.707f);
    midFreq = limitFinite (midFreq, 200.0f, 5000.0f, 1000.0f);
    midGain = limitFinite (midGain, -12.0f, 12.0f, 0.0f);
    midQ = limitFinite (midQ, 0.1f, 10.0f, 1.0f);
    highFreq = limitFinite (highFreq, 2000.0f, 16000.0f, 5000.0f);
    highGain = limitFinite (highGain, -12.0f, 12.0f, 0.0f);
    highQ = limitFinite (highQ, 0.1f, 10.0f, 0.707f);
    vizExtraWidth = limitInt (vizExtraWidth, 0, 600);
}

ThreeBandEQState ThreeBandEQState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    ThreeBandEQState s;
    s.enabled = readJsonBool (v, "enabled", true);
    // The freshly built record supplies the fallback, which keeps the defaults for these fields
    // out of this function.
    s.lowFreq = readJsonFloat (v, "lowFreq", s.lowFreq);
    s.lowGain = readJsonFloat (v, "lowGain", s.lowGain);
    s.lowQ = readJsonFloat (v, "lowQ", s.lowQ);
    s.midFreq = readJsonFloat (v, "midFreq", s.midFreq);
    s.midGain = readJsonFloat (v, "midGain", s.midGain);
    s.midQ = readJsonFloat (v, "midQ", s.midQ);
    s.highFreq = readJsonFloat (v, "highFreq", s.highFreq);
    s.highGain = readJsonFloat (v, "highGain", s.highGain);
    s.highQ = readJsonFloat (v, "highQ", s.highQ);
    s.vizExtraWidth = readJsonInt (v, "vizExtraWidth", 0);
    s.limit();
    return s;
}

juce::var ThreeBandEQState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("lowFreq", lowFreq);
    o->setProperty ("lowGain", lowGain);
    o->setProperty ("lowQ", lowQ);
    o->setProperty ("midFreq", midFreq);
    o->setProperty ("midGain", midGain);
    o->setProperty ("midQ", midQ);
    o->setProperty ("highFreq", highFreq);
    o->setProperty ("highGain", highGain);
    o->setProperty ("highQ", highQ);
    // Zero is left out, and fromVar reads a missing key as 0, so the value survives saving and
    // loading.
    if (vizExtraWidth > 0)
        o->setProperty ("vizExtraWidth", vizExtraWidth);
    return juce::var (o);
}
