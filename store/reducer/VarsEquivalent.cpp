/*
 * Compares cheaply first and falls back to JSON text, because juce::var compares objects by
 * identity: two separate objects with equal properties differ under == but match as text.
 */
#include "store/reducer/VarsEquivalent.h"

namespace VirodadStore
{
bool varsEquivalent (const juce::var& a, const juce::var& b)
{
    if (a.isVoid() && b.isVoid())
        return true;
    if (a == b)
        return true;

    const bool bothArrays = a.isArray() && b.isArray();
    const bool bothObjects = a.isObject() && b.isObject();
    if (!bothArrays && !bothObjects)
        return false;

    constexpr bool oneLine = true;
    constexpr int decimalPlaces = 15;
    return juce::JSON::toString (a, oneLine, decimalPlaces) == juce::JSON::toString (b, oneLine, decimalPlaces);
}
} // namespace VirodadStore
