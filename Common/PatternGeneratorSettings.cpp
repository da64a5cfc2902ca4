/*
 * Brings drummer and bassist settings into a known shape before the generators read them. Each
 * generator has a table of keys with kind, default and limits, and one template runs through a
 * table, reading each key from the caller's settings and storing the limited value in a new
 * object. The default states are the same pass over an empty value, so defaults live in the tables
 * alone.
 */
#include "Common/JsonReaders.h"
#include "Common/PatternGenerators.h"

#include <cmath>
#include <limits>

namespace Virodad::Generators
{
namespace
{
enum class SettingKind
{
    number,
    wholeNumber,
    flag
};

// lo and hi are inclusive. They are not read for a flag, whose default is true when it is not 0.
struct Setting
{
    const char* key;
    SettingKind kind;
    double defaultValue;
    double lo;
    double hi;
};

// A double holds the largest int exactly, so the cast back to int in sanitizedValue is in range.
// The pattern numbers need no tighter limit here, since the generators wrap those they read to
// 0..3.
constexpr double noLimit = std::numeric_limits<int>::max();

// In the stored key order.
constexpr Setting drummerSettings[] = {
    {"complexity", SettingKind::number, 0.45, 0.0, 1.0},
    {"intensity", SettingKind::number, 0.7, 0.0, 1.0},
    {"fills", SettingKind::number, 0.2, 0.0, 1.0},
    {"swing", SettingKind::number, 0.0, 0.0, 1.0},
    {"feel", SettingKind::number, 0.0, -1.0, 1.0},
    {"kickPattern", SettingKind::wholeNumber, 0.0, 0.0, noLimit},
    {"hihatPattern", SettingKind::wholeNumber, 0.0, 0.0, noLimit},
    {"percussionPattern", SettingKind::wholeNumber, 0.0, 0.0, noLimit},
    {"style", SettingKind::wholeNumber, 0.0, 0.0, noLimit},
    {"phraseBars", SettingKind::wholeNumber, 4.0, 1.0, 16.0},
    {"contextEnabled", SettingKind::flag, 1.0, 0.0, 1.0},
    {"contextAmount", SettingKind::number, 0.55, 0.0, 1.0},
    {"contextSource", SettingKind::wholeNumber, 0.0, 0.0, 1.0},
};

constexpr Setting bassistSettings[] = {
    {"complexity", SettingKind::number, 0.45, 0.0, 1.0},
    {"intensity", SettingKind::number, 0.7, 0.0, 1.0},
    {"rhythmDensity", SettingKind::number, 0.5, 0.0, 1.0},
    {"noteLength", SettingKind::number, 0.55, 0.05, 1.0},
    {"register", SettingKind::number, 0.35, 0.0, 1.0},
    {"swing", SettingKind::number, 0.0, 0.0, 1.0},
    {"feel", SettingKind::number, 0.0, -1.0, 1.0},
    {"style", SettingKind::wholeNumber, 0.0, 0.0, noLimit},
    {"pattern", SettingKind::wholeNumber, 0.0, 0.0, noLimit},
    {"phraseBars", SettingKind::wholeNumber, 4.0, 1.0, 16.0},
    {"fills", SettingKind::number, 0.2, 0.0, 1.0},
};

juce::var sanitizedValue (const juce::var& settings, const Setting& setting)
{
    switch (setting.kind)
    {
    case SettingKind::number:
        return juce::jlimit (setting.lo, setting.hi, readJsonDouble (settings, setting.key, setting.defaultValue));
    case SettingKind::wholeNumber:
        return juce::jlimit ((int)setting.lo, (int)setting.hi,
                             readJsonInt (settings, setting.key, (int)setting.defaultValue));
    case SettingKind::flag:
        return readJsonBool (settings, setting.key, setting.defaultValue != 0.0);
    }
    return {};
}

template <std::size_t count> juce::var sanitize (const juce::var& settings, const Setting (&table)[count])
{
    // A fresh object, so the caller's settings (possibly shared) stay as they were.
    auto* result = new juce::DynamicObject();
    // Takes the reference to the new object at once, so it is owned while it is being filled.
    const juce::var resultVar (result);

    // Copied before the table runs, so keys the table does not know survive, while a known key is
    // overwritten with its limited value: a "complexity" of 1.7 ends as 1.0.
    if (auto* given = settings.getDynamicObject())
        for (const auto& property : given->getProperties())
            result->setProperty (property.name, property.value);

    for (const auto& setting : table)
        result->setProperty (setting.key, sanitizedValue (settings, setting));

    return resultVar;
}
} // namespace

// Only tests call these two: the generators and the store start from the sanitised settings.
juce::var defaultDrummerState() { return sanitize ({}, drummerSettings); }

juce::var defaultBassistState() { return sanitize ({}, bassistSettings); }

juce::var normaliseDrummerState (const juce::var& state) { return sanitize (state, drummerSettings); }

juce::var normaliseBassistState (const juce::var& state) { return sanitize (state, bassistSettings); }
} // namespace Virodad::Generators
