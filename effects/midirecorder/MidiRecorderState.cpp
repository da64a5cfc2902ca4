/*
 * Converts the recorder's slot state to and from a JSON-like var, so that toVar's output can be
 * handed back to fromVar, which replaces missing keys with defaults and forces numbers into range.
 */
#include "effects/midirecorder/MidiRecorderState.h"

#include "Common/JsonReaders.h"

#include <cmath>

MidiRecorderMidiState MidiRecorderMidiState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    MidiRecorderMidiState s;
    // A var that holds no object, such as a string or void, yields the plain defaults.
    if (v.getDynamicObject() == nullptr)
        return s;
    s.name = readJsonString (v, "name", s.name);
    s.recordMode = juce::jlimit (0, 2, readJsonInt (v, "recordMode", 0));
    s.maxSeconds = juce::jlimit (0, 3600, readJsonInt (v, "maxSeconds", 600));
    s.extraWidth = juce::jlimit (0, 900, readJsonInt (v, "extraWidth", 0));
    s.loopPlayback = readJsonBool (v, "loopPlayback", false);
    const double start = readJsonDouble (v, "recordStartBeat", -1.0);
    // NaN, infinity and negatives all become -1, the value toVar leaves out.
    s.recordStartBeat = std::isfinite (start) && start >= 0.0 ? start : -1.0;
    s.takeData = readJsonString (v, "takeData", {});
    return s;
}

juce::var MidiRecorderMidiState::toVar() const
{
    // The reference-counted object is owned by the returned var, so nothing deletes it here.
    auto* o = new juce::DynamicObject();
    o->setProperty ("name", name);
    o->setProperty ("recordMode", recordMode);
    o->setProperty ("maxSeconds", maxSeconds);
    o->setProperty ("extraWidth", extraWidth);
    if (loopPlayback)
        o->setProperty ("loopPlayback", true);
    if (recordStartBeat >= 0.0)
        o->setProperty ("recordStartBeat", recordStartBeat);
    if (takeData.isNotEmpty())
        o->setProperty ("takeData", takeData);
    return juce::var (o);
}
