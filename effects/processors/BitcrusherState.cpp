/*
 * Limits the crusher's settings and moves them between the record and its JSON form. A var that is
 * not an object yields the defaults, and both paths in fromVar end in limit before the record is
 * returned.
 */
#include "effects/processors/BitcrusherState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

void BitcrusherState::limit() noexcept
{
    bitDepth = limitFinite (bitDepth, 1.0f, 16.0f, 8.0f);
    sampleRate = limitFinite (sampleRate, 1000.0f, 48000.0f, 5000.0f);
    noise = limitFinite (noise, 0.0f, 1.0f, 0.0f);
    jitter = limitFinite (jitter, 0.0f, 1.0f, 0.0f);
}

BitcrusherState BitcrusherState::fromVar (const juce::var& v)
{
    BitcrusherState s;
    if (auto* o = v.getDynamicObject())
    {
        using namespace Virodad;
        s.enabled = readJsonBool (v, "enabled", true);
        s.bitDepth = readJsonFloat (v, "bitDepth", 8.0f);
        s.sampleRate = readJsonFloat (v, "sampleRate", 5000.0f);
        s.preventAliasing = readJsonBool (v, "preventAliasing", false);
        const bool hasNoise = o->hasProperty ("noise"), hasJitter = o->hasProperty ("jitter");
        // With only "jitter": 0.4 stored, noise becomes 0.4 and jitter 0. With both present each
        // is read under its own name, and with "noise" alone jitter is 0.
        s.noise = readJsonFloat (v, hasNoise ? "noise" : "jitter", 0.0f);
        s.jitter = hasNoise && hasJitter ? readJsonFloat (v, "jitter", 0.0f) : 0.0f;
    }
    s.limit();
    return s;
}

juce::var BitcrusherState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("bitDepth", bitDepth.load());
    o->setProperty ("sampleRate", sampleRate.load());
    o->setProperty ("noise", noise.load());
    o->setProperty ("jitter", jitter.load());
    o->setProperty ("preventAliasing", preventAliasing.load());
    return juce::var (o);
}
