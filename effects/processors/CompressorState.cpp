/*
 * Converts the compressor's settings to JSON and back, with the reader's fallbacks and the
 * writer's omitted keys matched so that a limited record survives the round trip.
 */
#include "effects/processors/CompressorState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

void CompressorState::limit() noexcept
{
    mode = limitInt (mode, 0, 1);
    optoVersion = limitInt (optoVersion, 1, 2);
    peakReduction = limitFinite (peakReduction, 0.0f, 1.0f, 0.45f);
    gainDb = limitFinite (gainDb, 0.0f, 40.0f, 10.0f);
    colour = limitFinite (colour, 0.0f, 1.0f, 0.5f);
    vcaColour = limitFinite (vcaColour, 0.0f, 1.0f, 0.0f);
}

CompressorState CompressorState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    CompressorState s;
    // Anything but an object gives the struct's own defaults, with optoVersion 2; an object
    // lacking that key gets 1 below.
    if (v.getDynamicObject() == nullptr)
        return s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.mode = readJsonInt (v, "mode", 0);
    s.peakReduction = readJsonFloat (v, "peakReduction", 0.45f);
    s.gainDb = readJsonFloat (v, "gainDb", 10.0f);
    s.optoVersion = readJsonInt (v, "optoVersion", 1);
    s.colour = readJsonFloat (v, "colour", 0.5f);
    s.vcaColour = readJsonFloat (v, "vcaColour", 0.0f);
    s.limit();
    return s;
}

juce::var CompressorState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("mode", mode);
    o->setProperty ("peakReduction", (double)peakReduction);
    o->setProperty ("gainDb", (double)gainDb);
    // An omitted key must equal fromVar's fallback. That is 1 here, not the member default 2, so a
    // record for the current opto engine has to write its 2.
    if (optoVersion != 1)
        o->setProperty ("optoVersion", optoVersion);
    if (colour != 0.5f)
        o->setProperty ("colour", (double)colour);
    if (vcaColour != 0.0f)
        o->setProperty ("vcaColour", (double)vcaColour);
    return juce::var (o);
}
