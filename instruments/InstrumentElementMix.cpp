/*
 * Converts an element's mix to and from JSON and to and from the five-band EQ record. Both JSON
 * directions walk one table of keys and member pointers, so they cannot drift apart. The EQ
 * conversions instead pair fields with band positions by hand, and the two functions must use the
 * same order.
 */
#include "instruments/InstrumentElementMix.h"

#include "Common/JsonReaders.h"

namespace
{
struct Field
{
    const char* key;
    float InstrumentElementMix::*member;
};

// A member left out of this table is neither saved nor loaded. The keys are the stored format, so
// renaming one makes older data fall back to the default.
constexpr Field fields[] = {{"gain", &InstrumentElementMix::gain},         {"pan", &InstrumentElementMix::pan},
                            {"eqHpFreq", &InstrumentElementMix::eqHpFreq}, {"eqHpQ", &InstrumentElementMix::eqHpQ},
                            {"eqLpFreq", &InstrumentElementMix::eqLpFreq}, {"eqLpQ", &InstrumentElementMix::eqLpQ},
                            {"eq1Freq", &InstrumentElementMix::eq1Freq},   {"eq1Gain", &InstrumentElementMix::eq1Gain},
                            {"eq1Q", &InstrumentElementMix::eq1Q},         {"eq2Freq", &InstrumentElementMix::eq2Freq},
                            {"eq2Gain", &InstrumentElementMix::eq2Gain},   {"eq2Q", &InstrumentElementMix::eq2Q},
                            {"eq3Freq", &InstrumentElementMix::eq3Freq},   {"eq3Gain", &InstrumentElementMix::eq3Gain},
                            {"eq3Q", &InstrumentElementMix::eq3Q}};
} // namespace

InstrumentElementMix instrumentElementMixFromVar (const juce::var& value)
{
    InstrumentElementMix mix;
    // Anything but an object yields the defaults. Each member's current value doubles as its
    // fallback.
    if (value.isObject())
        for (const auto& f : fields)
            mix.*(f.member) = Virodad::readJsonFloat (value, f.key, mix.*(f.member));
    return mix;
}

juce::var instrumentElementMixToVar (const InstrumentElementMix& mix)
{
    auto* o = new juce::DynamicObject();
    for (const auto& f : fields)
        o->setProperty (f.key, (double)(mix.*(f.member)));
    // The var takes a counted reference to the new object and frees it with the last one.
    return juce::var (o);
}

InstrumentEqSettings eqSettingsOf (const InstrumentElementMix& m)
{
    InstrumentEqSettings s;
    s.bands[0] = {0, m.eqHpFreq, 0.0f, m.eqHpQ};
    s.bands[1] = {1, m.eq1Freq, m.eq1Gain, m.eq1Q};
    s.bands[2] = {1, m.eq2Freq, m.eq2Gain, m.eq2Q};
    s.bands[3] = {1, m.eq3Freq, m.eq3Gain, m.eq3Q};
    // Low-pass goes last here, although the struct declares it before the peaks.
    s.bands[4] = {2, m.eqLpFreq, 0.0f, m.eqLpQ};
    return s;
}

// Bands are matched by index and their type is not read, so the record must keep the order
// eqSettingsOf writes.
void setEqFrom (InstrumentElementMix& m, const InstrumentEqSettings& s)
{
    m.eqHpFreq = s.bands[0].frequency, m.eqHpQ = s.bands[0].q;
    m.eq1Freq = s.bands[1].frequency, m.eq1Gain = s.bands[1].gain, m.eq1Q = s.bands[1].q;
    m.eq2Freq = s.bands[2].frequency, m.eq2Gain = s.bands[2].gain, m.eq2Q = s.bands[2].q;
    m.eq3Freq = s.bands[3].frequency, m.eq3Gain = s.bands[3].gain, m.eq3Q = s.bands[3].q;
    m.eqLpFreq = s.bands[4].frequency, m.eqLpQ = s.bands[4].q;
}
