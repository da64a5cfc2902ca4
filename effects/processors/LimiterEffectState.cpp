/*
 * Reads and writes the limiter's stored settings and brings them into range. Reading fills in
 * missing keys and then passes the result through the same limiting step that the processor uses
 * before it writes a state out.
 */
#include "effects/processors/LimiterEffectState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

LimiterEffectState LimiterEffectState::limited() const noexcept
{
    LimiterEffectState s = *this;
    s.threshold = limitFinite (threshold, 0.0f, 1.0f, 0.5f);
    s.gain = limitFinite (gain, 0.0f, 40.0f, 15.0f);
    s.ceiling = limitFinite (ceiling, -24.0f, 0.0f, 0.0f);
    s.lookaheadMs = limitFinite (lookaheadMs, 0.5f, 5.0f, 1.5f);
    s.releaseMs = limitFinite (releaseMs, 10.0f, 1000.0f, 100.0f);
    // Only 1 and 2 can come out: zero or less becomes 1, and 3 or more becomes 2.
    s.optoVersion = optoVersion <= 0 ? 1 : optoVersion >= 3 ? 2 : optoVersion;
    s.colour = limitFinite (colour, 0.0f, 1.0f, 0.5f);
    return s;
}

LimiterEffectState LimiterEffectState::fromVar (const juce::var& v)
{
    LimiterEffectState s;
    // Anything but an object gives the default-constructed state, without the per-key fallbacks
    // below.
    if (!v.isObject())
        return s;

    using namespace Virodad;
    s.enabled = readJsonBool (v, "enabled", true);
    s.threshold = readJsonFloat (v, "threshold", 0.5f);
    s.gain = readJsonFloat (v, "gain", 15.0f);
    s.ceiling = readJsonFloat (v, "ceiling", 0.0f);
    s.brickwall = readJsonBool (v, "brickwall", false);
    s.lookaheadMs = readJsonFloat (v, "lookaheadMs", 1.5f);
    s.releaseMs = readJsonFloat (v, "releaseMs", 100.0f);
    s.truePeak = readJsonBool (v, "truePeak", true);
    // A record without this key counts as version 1, which is why toVar can leave it out for that
    // version.
    s.optoVersion = readJsonInt (v, "optoVersion", 1);
    s.colour = readJsonFloat (v, "colour", 0.5f);
    return s.limited();
}

juce::var LimiterEffectState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("threshold", (double)threshold);
    o->setProperty ("gain", (double)gain);
    o->setProperty ("ceiling", (double)ceiling);
    o->setProperty ("brickwall", brickwall);
    o->setProperty ("lookaheadMs", (double)lookaheadMs);
    o->setProperty ("releaseMs", (double)releaseMs);
    o->setProperty ("truePeak", truePeak);
    if (optoVersion != 1)
        o->setProperty ("optoVersion", optoVersion);
    // Left out at 0.5, the value fromVar falls back to, so a round trip still restores it. The two
    // must change together.
    if (colour != 0.5f)
        o->setProperty ("colour", (double)colour);
    return juce::var (o);
}
