/*
 * Answers which name and colour a built-in effect slot gets, and computes a colour from a position
 * in the chain. One table of type ids decides what counts as known, and both lookups consult it,
 * so an id has either a name and a colour or neither. The table is keyed by stored ids, so an
 * "eq3" has to pass through storedEffectTypeId before a lookup can find it.
 */
#include "store/reducer/BuiltInEffectSlots.h"

#include "Common/SlotColours.h"

#include <cmath>
#include <map>

namespace VirodadStore
{
namespace
{
const std::map<juce::String, juce::String>& knownNames()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid and no
    // other static object can meet the table before it exists.
    static const std::map<juce::String, juce::String> names{{"eqcurve3", "EQ Curve"},
                                                            {"limiter", "Limiter"},
                                                            {"compressor", "Compressor"},
                                                            {"maximize", "Maximize"},
                                                            {"exciter", "Exciter"},
                                                            {"jchorus", "J-Chorus"},
                                                            {"filter", "Filter"},
                                                            {"pan2d", "Pan 2D"},
                                                            {"overdrive", "Overdrive"},
                                                            {"tube", "Tube"},
                                                            {"bitcrusher", "Bitcrusher"},
                                                            {"phaser", "Phaser"},
                                                            {"ir", "IR"},
                                                            {"tape", "Tape"},
                                                            {"vinyl", "Vinyl"},
                                                            {"visualizer", "Visualizer"},
                                                            {"tuner", "Tuner"},
                                                            {"feedbacker", "Feedbacker"}};
    return names;
}

// The proportion must lie within 0 to 1, or the result could leave the range of a byte. From 10 to
// 20 at 3/7 gives 14.29, rounded to 14.
juce::uint8 blendChannel (juce::uint8 from, juce::uint8 to, double proportion)
{
    return (juce::uint8)std::lround ((double)from + ((double)to - (double)from) * proportion);
}
} // namespace

juce::String storedEffectTypeId (const juce::String& typeId)
{
    return typeId == "eq3" ? juce::String ("eqcurve3") : typeId;
}

std::optional<juce::String> knownEffectSlotName (const juce::String& typeId)
{
    const auto it = knownNames().find (typeId);
    if (it == knownNames().end())
        return std::nullopt;
    return it->second;
}

std::optional<juce::Colour> knownEffectSlotColour (const juce::String& typeId)
{
    if (knownNames().count (typeId) == 0)
        return std::nullopt;
    return Virodad::SlotColours::effectColour (typeId);
}

juce::Colour accentBlendColour (int position)
{
    const auto from = Virodad::SlotColours::primaryAccent();
    const auto to = Virodad::SlotColours::secondaryAccent();
    // The remainder of a negative number is negative in C++, hence the added 7 and second modulo:
    // position -1 gives 6/7 and position 9 gives 2/7. The proportion never reaches 1, so the pure
    // secondary accent is not returned for differing accents.
    const double proportion = (double)(((position % 7) + 7) % 7) / 7.0;

    return juce::Colour (blendChannel (from.getRed(), to.getRed(), proportion),
                         blendChannel (from.getGreen(), to.getGreen(), proportion),
                         blendChannel (from.getBlue(), to.getBlue(), proportion),
                         blendChannel (from.getAlpha(), to.getAlpha(), proportion));
}
} // namespace VirodadStore
