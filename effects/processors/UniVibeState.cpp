/*
 * Turns the Viber settings into a juce object and back. fromVar supplies a fallback for each
 * missing key and limits the numeric settings before they reach the processor; toVar writes the
 * same ten keys, so a saved state can be read back. A key renamed in one direction has to be
 * renamed in the other.
 */
#include "effects/processors/UniVibeState.h"

#include "Common/JsonReaders.h"
#include "Common/SyncDivision.h"
#include "effects/framework/StateValues.h"

UniVibeState UniVibeState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    UniVibeState s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.mode = limitInt (readJsonInt (v, "mode", 0), 0, 1);
    s.speed = limitFinite (readJsonFloat (v, "speed", 3.0f), 0.5f, 8.0f, 3.0f);
    s.depth = limitFinite (readJsonFloat (v, "depth", 0.7f), 0.0f, 1.0f, 0.7f);
    s.intensity = limitFinite (readJsonFloat (v, "intensity", 0.5f), 0.0f, 1.0f, 0.5f);
    s.stereoWidth = limitFinite (readJsonFloat (v, "stereoWidth", 0.3f), 0.0f, 1.0f, 0.3f);
    s.volume = limitFinite (readJsonFloat (v, "volume", 0.7f), 0.0f, 1.0f, 0.7f);
    s.vintage = limitFinite (readJsonFloat (v, "vintage", 0.0f), 0.0f, 1.0f, 0.0f);
    // This fallback differs from the member's initial value of true, so using the member default
    // here would change how a state lacking the key plays.
    s.tempoSync = readJsonBool (v, "tempoSync", false);
    s.syncDivision = readableSyncDivision (readJsonInt (v, "syncDivision", 8));
    return s;
}

juce::var UniVibeState::toVar() const
{
    // The returned var holds a counted reference to the object, so nothing has to delete it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("mode", mode.load());
    o->setProperty ("speed", (double)speed);
    o->setProperty ("depth", (double)depth);
    o->setProperty ("intensity", (double)intensity);
    o->setProperty ("stereoWidth", (double)stereoWidth);
    o->setProperty ("volume", (double)volume);
    o->setProperty ("vintage", (double)vintage);
    o->setProperty ("tempoSync", tempoSync.load());
    o->setProperty ("syncDivision", syncDivision.load());
    return juce::var (o);
}
