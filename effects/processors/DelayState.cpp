/*
 * Reads and writes the delay's JSON record. fromVar works in two passes: it fills the fields from
 * their keys or fallbacks, then limits the numbers, so a missing or out-of-range value still gives
 * a usable record. toVar writes every field, defaults included.
 */
#include "effects/processors/DelayState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

DelayState DelayState::fromVar (const juce::var& v)
{
    DelayState s;
    if (v.isObject())
    {
        using namespace Virodad;
        s.enabled = readJsonBool (v, "enabled", true);
        s.time = readJsonFloat (v, "time", 500.0f);
        // Keys fall back on one another, so the reading order matters: time before timeR, mix
        // before the two levels, left division before right. A record with only time 300 and mix
        // 0.3 gives 300 ms on both sides and 0.3 for both echoVolume and dryWet.
        s.timeR = readJsonFloat (v, "timeR", s.time);
        const float mix = readJsonFloat (v, "mix", 0.5f);
        s.echoVolume = readJsonFloat (v, "echoVolume", mix);
        s.dryWet = readJsonFloat (v, "dryWet", mix);
        s.attack = readJsonFloat (v, "attack", 0.0f);
        s.decay = readJsonFloat (v, "decay", 200.0f);
        s.sustain = readJsonFloat (v, "sustain", 0.5f);
        s.release = readJsonFloat (v, "release", 1000.0f);
        s.tone = readJsonFloat (v, "tone", 1.0f);
        s.drift = readJsonFloat (v, "drift", 0.0f);
        s.tempoSync = readJsonBool (v, "tempoSync", false);
        s.syncDivision = readJsonInt (v, "syncDivision", 2);
        s.syncDivisionR = readJsonInt (v, "syncDivisionR", s.syncDivision);
        s.stereoLinked = readJsonBool (v, "stereoLinked", true);
        s.presetName = readJsonString (v, "presetName", {});
        // The version is read but does not change how the record is interpreted.
        juce::ignoreUnused (readJsonInt (v, "stateVersion", 1));
    }

    s.time = limitFinite (s.time, 10.0f, 2000.0f, 500.0f);
    // time is limited first because it is the fallback here. A record with only time 5 ends up
    // with 10 on both sides.
    s.timeR = limitFinite (s.timeR, 10.0f, 2000.0f, s.time);
    s.echoVolume = limitFinite (s.echoVolume, 0.0f, 1.0f, 0.5f);
    s.dryWet = limitFinite (s.dryWet, 0.0f, 1.0f, 0.5f);
    s.attack = limitFinite (s.attack, 0.0f, 5000.0f, 0.0f);
    s.decay = limitFinite (s.decay, 0.0f, 5000.0f, 200.0f);
    s.sustain = limitFinite (s.sustain, 0.0f, 1.0f, 0.5f);
    s.release = limitFinite (s.release, 0.0f, 5000.0f, 1000.0f);
    s.tone = limitFinite (s.tone, 0.0f, 1.0f, 1.0f);
    s.drift = limitFinite (s.drift, 0.0f, 1.0f, 0.0f);
    s.syncDivision = limitInt (s.syncDivision, 0, 5);
    s.syncDivisionR = limitInt (s.syncDivisionR, 0, 5);
    return s;
}

juce::var DelayState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("time", (double)time);
    o->setProperty ("timeR", (double)timeR);
    // Both newer keys are written as well, so fromVar does not fall back on mix when it reads this
    // record.
    o->setProperty ("mix", (double)dryWet);
    o->setProperty ("echoVolume", (double)echoVolume);
    o->setProperty ("dryWet", (double)dryWet);
    o->setProperty ("attack", (double)attack);
    o->setProperty ("decay", (double)decay);
    o->setProperty ("sustain", (double)sustain);
    o->setProperty ("release", (double)release);
    o->setProperty ("tone", (double)tone);
    o->setProperty ("drift", (double)drift);
    o->setProperty ("tempoSync", tempoSync);
    o->setProperty ("syncDivision", syncDivision);
    o->setProperty ("syncDivisionR", syncDivisionR);
    o->setProperty ("stereoLinked", stereoLinked);
    o->setProperty ("presetName", presetName);
    o->setProperty ("stateVersion", 1);
    return juce::var (o);
}
