/*
 * Converts between toolbar values and their texts, and holds the tables of signatures, keys,
 * scales and automation modes. Parsing clamps what the user typed to the allowed range, and
 * formatting treats near-zero gain separately because its logarithm has no finite limit. The
 * signature lookups search one shared table in both directions.
 */
#include "shell/ToolbarText.h"

#include <cmath>

namespace Virodad::ToolbarText
{
// Reads the leading number and ignores what follows: "128 bpm" gives 128, "500" gives 240.
double tempoFromText (const juce::String& text)
{
    return juce::jlimit (minBpm, maxBpm, text.trim().getDoubleValue());
}

juce::String masterGainKnobText (double gain)
{
    if (gain <= 0.000001)
        return "-inf dB";
    // A gain of 1.5 gives "3.5 dB"; 0.000005 would be about -106 dB and shows as "-100.0 dB".
    return juce::String (juce::jmax (-100.0, 20.0 * std::log10 (gain)), 1) + " dB";
}

double masterGainFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.startsWithIgnoreCase ("-inf"))
        return 0.0;
    const double db = trimmed.getDoubleValue();
    // Multiplying by 0.05 divides by 20, the inverse of 20 * log10: "-6" gives about 0.501, while
    // "6" gives about 1.995 and is cut to 1.5.
    const double gain = db > -100.0 ? std::pow (10.0, db * 0.05) : 0.0;
    return juce::jmin (maxMasterGain, gain);
}

juce::String masterGainLabelText (double gain)
{
    if (gain <= 0.000001)
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e"));
    // Rounds to the nearest whole decibel: 1.5 is 3.52 dB and shows "+4", 0.97 is -0.26 dB and
    // shows "0".
    const auto db = (int)std::lround (juce::jmax (20.0 * std::log10 (gain), -100.0));
    return (db > 0 ? "+" : "") + juce::String (db);
}

// Ids are unique and start at 1, leaving 0 for "not offered". timeSignatureItemId relies on item 3
// being 4/4.
const std::array<Signature, 11> signatures{{{1, 2, 4},
                                            {2, 3, 4},
                                            {3, 4, 4},
                                            {4, 5, 4},
                                            {5, 6, 4},
                                            {6, 7, 4},
                                            {7, 3, 8},
                                            {8, 6, 8},
                                            {9, 7, 8},
                                            {10, 9, 8},
                                            {11, 12, 8}}};

std::optional<Signature> signatureForItem (int itemId)
{
    for (const auto& s : signatures)
        if (s.itemId == itemId)
            return s;
    return std::nullopt;
}

int itemForSignature (int numerator, int denominator)
{
    // Both numbers must match, since numerators repeat: 6/4 is item 5, 6/8 is item 8.
    for (const auto& s : signatures)
        if (s.numerator == numerator && s.denominator == denominator)
            return s.itemId;
    return 0;
}

const std::array<const char*, 12> keyNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const std::array<const char*, 13> scaleNames{"Major",         "Natural Minor",  "Harmonic Minor", "Melodic Minor",
                                             "Pentatonic Maj", "Pentatonic Min", "Blues",          "Dorian",
                                             "Phrygian",       "Lydian",         "Mixolydian",     "Locrian",
                                             "Chromatic"};

juce::String automationModeName (int mode)
{
    static const char* names[] = {"Read", "Touch", "Latch", "Write"};
    return names[(mode >= 0 && mode < 4) ? mode : 0];
}
juce::String retainedMemoryText (juce::uint64 bytes)
{
    const double mb = (double)bytes / 1048576.0;
    // The blank stays outside the translated text, so it is not part of the lookup key.
    const auto retained = " " + juce::translate ("MB retained");
    if (bytes == 0)
        return "0" + retained;
    // Without this case, 50000 bytes (0.048 MB) would round to "0.0" and look like nothing
    // retained.
    if (mb < 0.1)
        return "< 0.1" + retained;
    return juce::String (mb, 1) + retained;
}
} // namespace Virodad::ToolbarText
