#include "instruments/InstrumentElementMix.h"

#include "Common/JsonReaders.h"

namespace
{
struct Field
{
    const char* key;
    float InstrumentElementMix::*member;
};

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
    return juce::var (o);
}
