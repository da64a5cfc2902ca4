/*
 * Converts the chorus settings to and from a keyed object, with a fallback for each key and limits
 * on the numeric settings.
 */
#include "effects/processors/JChorusState.h"

#include "Common/JsonReaders.h"
#include "Common/SyncDivision.h"
#include "effects/framework/StateValues.h"

JChorusState JChorusState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    JChorusState s;
    s.enabled = readJsonBool (v, "enabled", true);
    const int mode = readJsonInt (v, "mode", 1);
    // Zero or less becomes 1 and anything above 4 becomes 4, so -3 reads as 1 and 9 as 4.
    s.mode = mode <= 0 ? 1 : mode > 4 ? 4 : mode;
    s.rate = limitFinite (readJsonFloat (v, "rate", 2.5f), 0.1f, 5.0f, 2.5f);
    s.depth = limitFinite (readJsonFloat (v, "depth", 0.5f), 0.0f, 1.0f, 0.5f);
    s.mix = limitFinite (readJsonFloat (v, "mix", 0.5f), 0.0f, 1.0f, 0.5f);
    s.width = limitFinite (readJsonFloat (v, "width", 0.5f), 0.0f, 1.0f, 0.5f);
    // The sync fallbacks differ from the member initialisers: they stand for a stored record
    // without these keys, not for a new processor, which starts with sync on and division 16.
    s.tempoSync = readJsonBool (v, "tempoSync", false);
    s.syncDivision = readableSyncDivision (readJsonInt (v, "syncDivision", 8));
    return s;
}

juce::var JChorusState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("mode", mode.load());
    o->setProperty ("rate", (double)rate);
    o->setProperty ("depth", (double)depth);
    o->setProperty ("mix", (double)mix);
    o->setProperty ("width", (double)width);
    o->setProperty ("tempoSync", tempoSync.load());
    o->setProperty ("syncDivision", syncDivision.load());
    return juce::var (o);
}
