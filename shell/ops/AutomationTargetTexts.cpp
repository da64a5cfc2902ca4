/*
 * Maps automation target ids to display names, turns normalised 0 to 1 values into texts, and
 * reads typed text back into that range. fixedTargetValueText and parseFixedTargetText sort ids
 * with the same helpers and use the same scale factors, so a change in one direction needs the
 * matching change in the other. Typed text goes through extractFirstNumber first, then the rules
 * for the target scale and clamp the number.
 */
#include "shell/ops/AutomationTargetTexts.h"

#include "widgets/NoteNaming.h"

#include <cmath>
#include <cstdio>

namespace Virodad::AutomationTargetTexts
{
namespace
{
// Does not match master:volume, whose full scale is a gain of 1.5 where these ids reach 2.0. Pan
// has one scale everywhere, so isPanId takes the master id too.
bool isVolumeId (const juce::String& id) { return id == "volume" || id == "track:volume"; }
bool isPanId (const juce::String& id) { return id == "master:pan" || id == "pan" || id == "track:pan"; }
bool isMidiValueId (const juce::String& id)
{
    return id == "instrument:midi:modwheel" || id == "instrument:midi:aftertouch"
           || id.startsWith ("instrument:midi:poly_aftertouch:") || id.startsWith ("instrument:midi:cc:");
}
int numberAfterLastColon (const juce::String& id)
{
    // Text that is no number reads as 0, and the clamp keeps the result a MIDI number, so the name
    // lookup by n % 12 stays inside its table.
    return juce::jlimit (0, 127, id.fromLastOccurrenceOf (":", false, false).getIntValue());
}
// Ties go to the even neighbour, as the value texts expect.
int roundEven (double x) { return (int) std::nearbyint (x); }
float clamp01 (double x) { return (float) juce::jlimit (0.0, 1.0, x); }
} // namespace

float interpolateParameterValue (float t, float minimum, float maximum, int scaleKind) noexcept
{
    // The logarithmic form needs a positive minimum for the division and the power; other ranges
    // fall back to linear. From 20 to 20000, t = 0.5 gives 20 * 1000^0.5, about 632.
    if (scaleKind == 1 && minimum > 0.0f && minimum < maximum)
        return minimum * std::pow (maximum / minimum, t);
    return minimum + (maximum - minimum) * t;
}

float normaliseParameterValue (float x, float minimum, float maximum, int scaleKind) noexcept
{
    // Inverse of interpolateParameterValue under the same condition, so both pick the same curve.
    // Only this branch clamps x; the linear one lets values outside the range leave 0 to 1 and
    // needs minimum and maximum to differ.
    if (scaleKind == 1 && minimum > 0.0f && minimum < maximum)
        return std::log (juce::jlimit (minimum, maximum, x) / minimum) / std::log (maximum / minimum);
    return (x - minimum) / (maximum - minimum);
}

juce::String formatGainDb (float gain)
{
    if (gain <= 0.0001f)
        return "-inf dB";
    const float db = juce::jmax (-100.0f, 20.0f * std::log10 (gain));
    // Values that would round to zero become a plain 0.0, so a gain of 0.999 (about -0.009 dB)
    // does not show as -0.0.
    return (std::abs (db) < 0.05f ? juce::String ("0.0") : juce::String (db, 1)) + " dB";
}

juce::String formatPercent (float normalised)
{
    return juce::String (roundEven (juce::jlimit (0.0f, 1.0f, normalised) * 100.0)) + "%";
}

juce::String formatParameterNumber (double x)
{
    const double a = std::abs (x);
    const int decimals = a >= 100.0 ? 0 : a >= 10.0 ? 1 : a >= 1.0 ? 2 : 3;
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, x);
    juce::String text (buffer);
    // Testing for the point keeps the zeros of whole numbers: 100 stays 100, while 2.50 becomes
    // 2.5.
    while (text.containsChar ('.') && text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    // A small negative such as -0.0001 prints as -0.000 and is stripped to -0 by the steps above.
    return text == "-0" ? juce::String ("0") : text;
}

std::optional<double> extractFirstNumber (const juce::String& text)
{
    std::string collected;
    bool digit = false, dot = false;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // A sign counts only as the first character collected; after a digit it ends the number,
        // so "3-4" gives 3.
        if ((c == '-' || c == '+') && collected.empty())
        {
            collected += (char) c;
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            collected += (char) c;
            digit = true;
            continue;
        }
        if (c == '.' && !dot)
        {
            collected += '.';
            dot = true;
            continue;
        }
        if (digit)
            break;
        // No digit has been seen yet, so a stray sign or point is dropped and the search starts
        // again. In "- 6" the space discards the minus and the result is 6.
        collected.clear();
        dot = false;
    }
    if (!digit)
        return std::nullopt;
    return std::strtod (collected.c_str(), nullptr);
}

std::optional<float> parseGainDbText (const juce::String& text, std::optional<double> number, float maximumGain)
{
    if (text.containsIgnoreCase ("inf"))
        return 0.0f;
    if (!number)
        return std::nullopt;
    // Single precision, as the lanes' own gain mapping computes it.
    const float n = (float) *number;
    // n * 0.05 is dB / 20. With a maximum gain of 2, -6 dB gives 0.501 / 2, about 0.25, and 0 dB
    // gives 0.5.
    const float gain = n <= -100.0f ? 0.0f : std::pow (10.0f, n * 0.05f);
    return juce::jlimit (0.0f, 1.0f, gain / maximumGain);
}

const std::vector<SingerParam>& singerAutomationParams()
{
    static const std::vector<SingerParam> table{{"singer:pitch_delta_cents", "Singer Pitch"},
                                                {"singer:gender", "Singer Gender"},
                                                {"singer:velocity", "Singer Velocity"},
                                                {"singer:energy", "Singer Energy"},
                                                {"singer:breathiness", "Singer Breathiness"},
                                                {"singer:voicing", "Singer Voicing"},
                                                {"singer:tension", "Singer Tension"}};
    return table;
}

bool isSingerParamId (const juce::String& id)
{
    for (const auto& p : singerAutomationParams())
        if (p.id == id)
            return true;
    return false;
}

bool isDeviceParameterId (const juce::String& id)
{
    return id.startsWith ("master_effect:") || id.startsWith ("effect:")
           || (id.startsWith ("instrument:") && !id.startsWith ("instrument:midi:"));
}

std::optional<juce::String> fixedTargetName (const juce::String& id)
{
    if (id == "master:volume" || isVolumeId (id))
        return juce::String ("Volume");
    if (isPanId (id))
        return juce::String ("Pan");
    static const std::pair<const char*, const char*> fixed[] = {
        {"surround:az", "Surround Azimuth"},       {"surround:el", "Surround Elevation"},
        {"surround:width", "Surround Width"},      {"surround:lfe", "Surround LFE Send"},
        {"instrument:midi:pitch", "Pitch"},        {"instrument:midi:modwheel", "Modwheel"},
        {"instrument:midi:aftertouch", "Aftertouch"}};
    for (const auto& [key, name] : fixed)
        if (id == key)
            return juce::String (name);
    if (id.startsWith ("singer:"))
    {
        for (const auto& p : singerAutomationParams())
            if (p.id == id)
                return p.name;
        // An unlisted singer id serves as its own name, so the result is not empty.
        return id;
    }
    if (id.startsWith ("instrument:midi:poly_aftertouch:"))
    {
        static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        const int n = numberAfterLastColon (id);
        return "Poly AT " + juce::String (names[n % 12]) + juce::String (n / 12 + NoteNaming::getOctaveOffset());
    }
    if (id.startsWith ("instrument:midi:cc:"))
    {
        const int n = id.fromLastOccurrenceOf (":", false, false).getIntValue();
        return n == 1 ? juce::String ("Modwheel") : "CC " + juce::String (juce::jlimit (0, 127, n));
    }
    return std::nullopt;
}

juce::String fixedTargetValueText (const juce::String& id, float normalised)
{
    const float v = juce::jlimit (0.0f, 1.0f, normalised);
    if (id == "master:volume")
        return formatGainDb (v * 1.5f);
    if (isVolumeId (id))
        return formatGainDb (v * 2.0f);
    if (isPanId (id))
    {
        const float g = 2.0f * v - 1.0f;
        if (std::abs (g) < 0.005f)
            return "Center";
        return juce::String (g < 0.0f ? "L " : "R ") + juce::String (roundEven (std::abs (g) * 100.0)) + "%";
    }
    if (id == "instrument:midi:pitch")
    {
        // Pitch spans -100% to +100% around the middle: 0.75 gives +50%.
        const float m = (v - 0.5f) * 200.0f;
        if (std::abs (m) < 0.5f)
            return "Center";
        return juce::String::formatted ("%+.0f%%", (double) m);
    }
    if (isMidiValueId (id))
        return juce::String (juce::jlimit (0, 127, roundEven (v * 127.0))) + " / 127";
    return formatPercent (v);
}

std::optional<float> parseGenericValueText (const juce::String& text)
{
    const auto n = extractFirstNumber (text);
    if (!n)
        return std::nullopt;
    // "50%", "50" and "0.5" all give 0.5. Exactly 1 without a percent sign is full scale, while
    // "1%" is 0.01.
    return clamp01 (text.containsChar ('%') || *n > 1.0 ? *n / 100.0 : *n);
}

// The outer optional tells whether the id is handled here, the inner one whether the text could be
// read. Branches for known ids must therefore return an optional<float>, even an empty one; a bare
// nullopt would mean an unhandled id.
std::optional<std::optional<float>> parseFixedTargetText (const juce::String& id, const juce::String& text)
{
    const auto n = extractFirstNumber (text);
    if (id == "master:volume")
        return parseGainDbText (text, n, 1.5f);
    if (isVolumeId (id))
        return parseGainDbText (text, n, 2.0f);
    if (isPanId (id))
    {
        if (!n)
            return text.containsIgnoreCase ("center") ? std::optional<float> (0.5f) : std::nullopt;
        const double amount = std::abs (*n) > 1.0 ? std::abs (*n) / 100.0 : std::abs (*n);
        // A letter decides the side before the number's own sign does, and L is tried first. "L
        // 50%" gives -0.5, which is stored as 0.25.
        const double sign = text.containsIgnoreCase ("l") ? -1.0 : text.containsIgnoreCase ("r") ? 1.0 : (*n < 0.0 ? -1.0 : 1.0);
        return std::optional<float> ((float) ((juce::jlimit (-1.0, 1.0, sign * amount) + 1.0) / 2.0));
    }
    if (id == "instrument:midi:pitch")
    {
        if (text.containsIgnoreCase ("center"))
            return std::optional<float> (0.5f);
        return n ? std::optional<float> (clamp01 (*n / 200.0 + 0.5)) : std::nullopt;
    }
    // The first number is the value, so "64 / 127" reads as 64 and gives about 0.504.
    if (isMidiValueId (id))
        return n ? std::optional<float> (clamp01 (*n / 127.0)) : std::nullopt;
    return std::nullopt;
}

float fixedTargetBaseline (const juce::String& id)
{
    return isPanId (id) || id == "instrument:midi:pitch" ? 0.5f : 0.0f;
}
} // namespace Virodad::AutomationTargetTexts
