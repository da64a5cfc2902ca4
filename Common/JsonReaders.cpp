#include "Common/JsonReaders.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace Virodad
{
namespace
{
// The property, or void when the object is no JSON object or lacks it.
juce::var fetchProperty (const juce::var& object, juce::StringRef key)
{
    auto* dynamicObject = object.getDynamicObject();

    // An Identifier cannot be empty, and no property is named by one.
    if (dynamicObject == nullptr || key.isEmpty())
        return {};

    // A scan of the object's few names: building an Identifier would look the
    // key up in the global string pool on every read.
    const auto* wanted = key.text.getAddress();
    for (const auto& property : dynamicObject->getProperties())
        if (const auto* name = property.name.getCharPointer().getAddress();
            name[0] == wanted[0] && std::strcmp (name, wanted) == 0)
            return property.value;
    return {};
}

bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

// Out-of-range doubles would be undefined behaviour in a plain cast, so they
// saturate; NaN and the infinities are unusable, as in the floating readers.
template <typename IntType>
std::optional<IntType> integerFromDouble (double value)
{
    if (! std::isfinite (value))
        return std::nullopt;

    constexpr auto lowest = std::numeric_limits<IntType>::lowest();
    constexpr auto highest = std::numeric_limits<IntType>::max();

    // -2^63 and 2^63 are exact doubles; the int64 maximum is not.
    if (value <= (double) lowest)
        return lowest;
    if (value >= -(double) lowest)
        return highest;

    return (IntType) value; // truncates toward zero
}

template <typename IntType>
std::optional<IntType> integerFromNumber (const juce::var& value)
{
    if (value.isDouble())
        return integerFromDouble<IntType> ((double) value);

    const auto wide = (juce::int64) value;
    return (IntType) juce::jlimit ((juce::int64) std::numeric_limits<IntType>::lowest(),
                                   (juce::int64) std::numeric_limits<IntType>::max(), wide);
}

struct ParsedInteger
{
    juce::int64 value = 0;
    bool hasDigits = false;
};

// Leading white space and one sign, then decimal digits up to the first other
// character. Saturates instead of wrapping on overflow.
ParsedInteger parseInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // Accumulate as a negative number: its range is one wider.
    constexpr auto lowest = std::numeric_limits<juce::int64>::lowest();
    juce::int64 accumulated = 0;
    bool saturated = false;
    ParsedInteger result;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        result.hasDigits = true;
        const auto digit = (juce::int64) (*p - '0');

        if (accumulated < (lowest + digit) / 10)
            saturated = true;
        else if (! saturated)
            accumulated = accumulated * 10 - digit;
    }

    if (saturated)
        accumulated = lowest;

    if (negative)
        result.value = accumulated;
    else
        result.value = accumulated == lowest ? std::numeric_limits<juce::int64>::max() : -accumulated;

    return result;
}

// A finite number, or nothing when the text is unusable: it reads as zero
// without being plainly zero, or it reads as a NaN or an infinity.
std::optional<double> parseDouble (const juce::String& text)
{
    const auto value = text.getDoubleValue();

    if (! std::isfinite (value))
        return std::nullopt;

    if (value == 0.0 && text != "0" && text != "0.0")
        return std::nullopt;

    return value;
}

std::optional<double> doubleFrom (const juce::var& value)
{
    if (value.isString())
        return parseDouble (value.toString());

    if (! isNumber (value))
        return std::nullopt;

    const auto number = (double) value;

    if (! std::isfinite (number))
        return std::nullopt;

    return number;
}
} // namespace

bool readJsonBool (const juce::var& object, juce::StringRef key, bool defaultValue)
{
    const auto value = fetchProperty (object, key);

    if (value.isBool())
        return (bool) value;

    if (value.isDouble())
        return (double) value != 0.0;

    if (value.isInt() || value.isInt64())
        return (juce::int64) value != 0;

    return defaultValue;
}

int readJsonInt (const juce::var& object, juce::StringRef key, int defaultValue)
{
    const auto value = fetchProperty (object, key);

    if (isNumber (value))
        return integerFromNumber<int> (value).value_or (defaultValue);

    if (value.isString())
    {
        const auto text = value.toString();
        const auto parsed = parseInteger (text);

        if (parsed.value != 0)
            return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::lowest(),
                                       (juce::int64) std::numeric_limits<int>::max(), parsed.value);

        return text == "0" ? 0 : defaultValue;
    }

    return defaultValue;
}

juce::int64 readJsonInt64 (const juce::var& object, juce::StringRef key, juce::int64 defaultValue)
{
    const auto value = fetchProperty (object, key);

    if (isNumber (value))
        return integerFromNumber<juce::int64> (value).value_or (defaultValue);

    // Text is trusted as it reads, zero included.
    if (value.isString())
        return parseInteger (value.toString()).value;

    return defaultValue;
}

float readJsonFloat (const juce::var& object, juce::StringRef key, float defaultValue)
{
    const auto number = doubleFrom (fetchProperty (object, key));

    if (! number.has_value())
        return defaultValue;

    // Beyond the float range the narrowing has no value to give.
    if (std::abs (*number) > (double) std::numeric_limits<float>::max())
        return defaultValue;

    return (float) *number;
}

float readJsonFloatInRange (const juce::var& object, juce::StringRef key, float defaultValue, float minimum, float maximum)
{
    const auto v = readJsonFloat (object, key, defaultValue);
    return std::isfinite (v) ? juce::jlimit (minimum, maximum, v) : defaultValue;
}

double readJsonDouble (const juce::var& object, juce::StringRef key, double defaultValue)
{
    return doubleFrom (fetchProperty (object, key)).value_or (defaultValue);
}

juce::String readJsonString (const juce::var& object, juce::StringRef key, const juce::String& defaultValue)
{
    const auto value = fetchProperty (object, key);
    // An object or array has no text of its own ("Object 0x..." is its address).
    if (value.isVoid() || value.isObject() || value.isArray())
        return defaultValue;
    return value.toString();
}
} // namespace Virodad
