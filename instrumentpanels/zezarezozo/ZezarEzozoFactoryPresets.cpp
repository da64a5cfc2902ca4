#include "instrumentpanels/zezarezozo/ZezarEzozoFactoryPresets.h"

#include "instruments/zezarezozo/ToneImport.h"

namespace Virodad::ZezarEzozo
{
Tone initTone()
{
    Tone t;
    t.name = "Init";
    // In APR order: modes, waves, range and levels, then the 7-bit values.
    t.values = {0,  0, 0,   0,  1,  0, 1,   0, 0,  1,   0,  0,  0, 0,  0,   0,  110, 0,
                0, 24, 40, 0, 110, 0,  60, 0,  0, 127, 30, 100, 40, 90, 28, 0, 50,  2};
    return t;
}

juce::Array<std::pair<juce::String, juce::var>> factoryPresets()
{
    return {{"Init", makeToneState (initTone(), {})}};
}
} // namespace Virodad::ZezarEzozo
