/*
 * Converts the arpeggiator's settings to and from a JSON-style var. Reading starts from a
 * default-constructed record whose values serve as fallbacks, then limits each number to its
 * range; writing uses the same property names, so a saved state can be read back.
 */
#include "effects/processors/ArpeggiatorMidiState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

ArpeggiatorMidiState ArpeggiatorMidiState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    ArpeggiatorMidiState s;
    s.mode = limitInt (readJsonInt (v, "mode", s.mode), 0, 3);
    s.rateMs = limitFinite (readJsonFloat (v, "rateMs", s.rateMs), 10.0f, 1000.0f, 150.0f);
    s.tempoSync = readJsonBool (v, "tempoSync", s.tempoSync);
    // The range 0..7 matches the eight entries of arpSyncDivisions, so the two must change
    // together.
    s.syncDivision = limitInt (readJsonInt (v, "syncDivision", s.syncDivision), 0, 7);
    s.octaveRange = limitInt (readJsonInt (v, "octaveRange", s.octaveRange), 1, 4);
    s.groove = limitInt (readJsonInt (v, "groove", s.groove), 0, 36);
    return s;
}

juce::var ArpeggiatorMidiState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("mode", mode);
    o->setProperty ("rateMs", (double)rateMs);
    o->setProperty ("tempoSync", tempoSync);
    o->setProperty ("syncDivision", syncDivision);
    o->setProperty ("octaveRange", octaveRange);
    o->setProperty ("groove", groove);
    return juce::var (o);
}
