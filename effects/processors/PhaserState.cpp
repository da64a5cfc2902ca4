/*
 * Reads the phaser settings from JSON, limiting each value before it enters the record, and writes
 * them back under the same keys.
 */
#include "effects/processors/PhaserState.h"

#include "Common/JsonReaders.h"
#include "Common/SyncDivision.h"
#include "effects/framework/StateValues.h"

PhaserState PhaserState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    PhaserState s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.mode = limitInt (readJsonInt (v, "mode", 0), 0, 2);
    s.rate = limitFinite (readJsonFloat (v, "rate", 0.5f), 0.05f, 10.0f, 0.5f);
    s.depth = limitFinite (readJsonFloat (v, "depth", 0.5f), 0.0f, 1.0f, 0.5f);
    s.feedback = limitFinite (readJsonFloat (v, "feedback", 0.3f), -1.0f, 1.0f, 0.3f);
    const int stages = readJsonInt (v, "stages", 6);
    // Only these four counts are accepted, and another number falls back to 6 instead of the
    // nearest one: 10 gives 6, not 12. A plain range limit would let 5 through.
    s.stages = (stages == 4 || stages == 6 || stages == 8 || stages == 12) ? stages : 6;
    s.stereoWidth = limitFinite (readJsonFloat (v, "stereoWidth", 0.5f), 0.0f, 1.0f, 0.5f);
    s.tempoSync = readJsonBool (v, "tempoSync", false);
    s.syncDivision = readableSyncDivision (readJsonInt (v, "syncDivision", 8));
    return s;
}

juce::var PhaserState::toVar() const
{
    auto* o = new juce::DynamicObject();
    // load() and the casts unwrap the RelaxedValue fields, since juce::var is built from plain
    // types.
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("mode", mode.load());
    o->setProperty ("rate", (double)rate);
    o->setProperty ("depth", (double)depth);
    o->setProperty ("feedback", (double)feedback);
    o->setProperty ("stages", stages.load());
    o->setProperty ("stereoWidth", (double)stereoWidth);
    o->setProperty ("tempoSync", tempoSync.load());
    o->setProperty ("syncDivision", syncDivision.load());
    return juce::var (o);
}
