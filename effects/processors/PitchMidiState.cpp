/*
 * Turns the settings of two note effects into juce vars and back: reading gives a missing key its
 * default and limits the numbers, while writing stores the fields as they stand.
 */
#include "effects/processors/PitchMidiState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

PitchMidiState PitchMidiState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    PitchMidiState s;
    // Everything but 1 becomes 0, so a stored 2 or -1 reads as semitone mode.
    s.mode = readJsonInt (v, "mode", 0) == 1 ? 1 : 0;
    s.semitones = limitInt (readJsonInt (v, "semitones", 0), -128, 128);
    s.scaleDegrees = limitInt (readJsonInt (v, "scaleDegrees", 0), -30, 30);
    return s;
}

juce::var PitchMidiState::toVar() const
{
    // A raw new is enough here: the object is reference counted, and the returned var holds it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("mode", mode);
    o->setProperty ("semitones", semitones);
    o->setProperty ("scaleDegrees", scaleDegrees);
    return juce::var (o);
}

RandomMidiState RandomMidiState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    RandomMidiState s;
    s.probability = limitFinite (readJsonFloat (v, "probability", 25.0f), 0.0f, 100.0f, 25.0f);
    s.interval = limitInt (readJsonInt (v, "interval", 7), 1, 48);
    s.scaleMode = readJsonBool (v, "scaleMode", true);
    return s;
}

juce::var RandomMidiState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("probability", (double)probability);
    o->setProperty ("interval", interval);
    o->setProperty ("scaleMode", scaleMode);
    return juce::var (o);
}
