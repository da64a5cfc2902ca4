/*
 * Turns knob values into short texts with a unit, reads typed texts back into values, and sends
 * the line for the value read-out. Formatting and parsing both work from the knob's trimmed
 * suffix, and both return false when the knob has its own text function, leaving the output
 * argument as it was. The read-out tries the unit-aware text first and falls back to the slider's
 * own.
 */
#include "widgets/KnobValueText.h"

#include "widgets/MappedKnob.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace Virodad
{
namespace
{
// Trimmed so that " ms" and "ms" select the same unit in both directions.
juce::String suffixOf (const MappedKnob& knob)
{
    return knob.getTextValueSuffix().trim();
}

// Smaller magnitudes get more places, so the leading digits stay visible: 123.4 gets 0, 12.34 gets
// 1, 0.05 gets 4. The sign plays no part.
int automaticDecimals (double value)
{
    const double a = std::abs (value);
    if (a >= 100.0)
        return 0;
    if (a >= 10.0)
        return 1;
    if (a >= 1.0)
        return 2;
    if (a >= 0.1)
        return 3;
    if (a >= 0.01)
        return 4;
    return 5;
}

// juce::String's own conversion picks its format itself for 0 places.
juce::String fixedDecimals (double value, int places)
{
    // With 0 places, halves round away from zero: 2.5 gives "3" and -2.5 gives "-3".
    return places > 0 ? juce::String (value, places) : juce::String (std::llround (value));
}

// The number at the start of the text (after any plus signs), read from its
// leading digits, points, commas and minus signs; a comma reads as a point.
double numberIn (const juce::String& text)
{
    // "+ 12,5 %" loses the plus and the space after it, is cut to "12,5", and reads as 12.5. Text
    // with no leading number reads as 0.
    auto t = text.trim();
    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();
    return t.initialSectionContainingOnly ("0123456789.,-").replaceCharacter (',', '.').getDoubleValue();
}
} // namespace

juce::String formatCompactNumber (double value)
{
    const double a = std::abs (value);
    juce::String text;
    if (a >= 100.0)
    {
        // Large values keep six significant digits (123.456 in full, 1234567 as 1.23457e+06).
        std::ostringstream out;
        // The classic locale keeps the decimal sign a point and adds no digit grouping, whatever
        // the global locale is.
        out.imbue (std::locale::classic());
        out << value;
        text = out.str();
    }
    else
    {
        // The places follow the value before rounding, so 9.999 becomes "10.00" and then "10". At
        // least one place is written here, so there is always a point that stops the zero
        // trimming: "50.0" ends as "50", not "5".
        text = juce::String (value, a < 10.0 ? 2 : 1);
        text = text.trimCharactersAtEnd ("0");
        text = text.trimCharactersAtEnd (".");
    }
    // A small negative such as -0.001 is written "-0.00" and trimmed to "-0".
    if (text == "-0")
        text = "0";
    return text;
}
} // namespace Virodad

bool MappedKnob::formatValueWithUnit (double value, juce::String& text) const
{
    using namespace Virodad;
    const auto& knob = *this;
    if (knob.textFromValueFunction)
        return false;
    // Times switch unit at one second whichever unit the knob stores: 0.25 with "s" gives "250
    // ms", and 1500 with "ms" gives "1.5 s". A percent knob whose maximum is at most 1 holds a
    // fraction, so 0.5 shows as "50%".
    const auto suffix = suffixOf (knob);
    if (suffix == "s")
        text = std::abs (value) < 1.0 ? juce::String (juce::roundToInt (value * 1000.0)) + " ms"
                                      : formatCompactNumber (value) + " s";
    else if (suffix == "ms")
        text = std::abs (value) < 1000.0 ? formatCompactNumber (value) + " ms"
                                         : formatCompactNumber (value / 1000.0) + " s";
    else if (suffix == "%")
        text = formatCompactNumber (knob.getMaximum() <= 1.0 ? value * 100.0 : value) + "%";
    else if (suffix == "Hz")
        text = std::abs (value) >= 100.0 ? juce::String (juce::roundToInt (value)) + " Hz" : formatCompactNumber (value) + " Hz";
    else
    {
        const int places = knob.getNumDecimalPlacesToDisplay();
        // A place count of 7 hands the choice to automaticDecimals: 0.05 then reads "0.0500".
        text = fixedDecimals (value, places == 7 ? automaticDecimals (value) : places);
        const auto raw = knob.getTextValueSuffix();
        // Exactly one separating space is added when the suffix doesn't bring its own.
        if (raw.isNotEmpty())
            text += raw.startsWithChar (' ') ? raw : " " + raw;
    }
    return true;
}

bool MappedKnob::parseValueWithUnit (const juce::String& text, double& value) const
{
    using namespace Virodad;
    const auto& knob = *this;
    if (knob.textFromValueFunction)
        return false; // its own texts are read back by its own conversion
    const auto suffix = suffixOf (knob);
    // Other units, "Hz" included, are declined here with value untouched.
    if (suffix != "%" && suffix != "s" && suffix != "ms")
        return false;
    const double number = numberIn (text);
    if (suffix == "%")
    {
        // Reverses the scaling in formatValueWithUnit, so the same test on the maximum must stand
        // in both.
        value = knob.getMaximum() <= 1.0 ? number / 100.0 : number;
        return true;
    }
    const auto lower = text.trim().toLowerCase();
    // "ms" also contains an "s", so milliseconds are looked for first and rule out seconds.
    bool typedMs = lower.contains ("ms"), typedSeconds = !typedMs && lower.contains ("s");
    if (!typedMs && !typedSeconds)
    {
        // The unit the current value is shown in: milliseconds below one second.
        const double seconds = suffix == "s" ? knob.getValue() : knob.getValue() / 1000.0;
        typedMs = std::abs (seconds) < 1.0;
        typedSeconds = !typedMs;
    }
    // Goes through seconds, so either typed unit suits either knob: "2 s" on an "ms" knob gives
    // 2000, "250 ms" on an "s" knob gives 0.25.
    const double seconds = typedMs ? number / 1000.0 : number;
    value = suffix == "s" ? seconds : seconds * 1000.0;
    return true;
}
// The name comes from the slider's name, then its component ID, then the fallback, with its first
// letter raised: "cutoff" at 440 Hz gives "Cutoff: 440 Hz". With no name at all the value is sent
// alone, and an empty value text sends nothing.
void MappedControlHelpers::showValueReadout (juce::Slider& slider, const juce::String& fallbackName)
{
    const auto& readout = valueReadoutCallback();
    if (!readout)
        return;
    auto name = slider.getName();
    if (name.isEmpty())
        name = slider.getComponentID();
    if (name.isEmpty())
        name = fallbackName;
    if (name.isNotEmpty())
        name = name.substring (0, 1).toUpperCase() + name.substring (1);
    juce::String text;
    const auto* knob = dynamic_cast<const MappedKnob*> (&slider);
    if (knob == nullptr || !knob->formatValueWithUnit (slider.getValue(), text))
        text = slider.getTextFromValue (slider.getValue()).trim();
    if (text.isNotEmpty())
        readout (name.isNotEmpty() ? name + ": " + text : text);
}
