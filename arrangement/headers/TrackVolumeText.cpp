/*
 * Converts a linear gain with a top of 2 into a fader position, a slider range and a dB text, and
 * reads typed text back into a gain.
 */
#include "arrangement/headers/TrackVolumeText.h"

#include "Common/GainTaper.h"

#include <cmath>

namespace Virodad::TrackVolume
{
double gainToPosition (double gain)
{
    return juce::jlimit (0.0, 1.0, (double) gainToTaperPosition (gainTaperForEnd (2.0f), (float) gain));
}

juce::NormalisableRange<double> gainRange()
{
    auto range = gainTaperRange (0.0, 2.0);
    range.interval = 0.01;
    return range;
}

juce::String gainToText (double gain)
{
    gain = juce::jlimit (0.0, 2.0, gain);
    if (gain <= 0.0001)
        return "-inf dB";
    const double db = juce::jmax (-100.0, 20.0 * std::log10 (gain));
    // A gain of 0.997 is about -0.03 dB, which one decimal could print with a minus sign; the test
    // turns it into "0.0".
    return (std::abs (db) < 0.05 ? juce::String ("0.0") : juce::String (db, 1)) + " dB";
}

double textToGain (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return 1.0;
    if (t.startsWithIgnoreCase ("-inf"))
        return 0.0;
    const double db = t.getDoubleValue();
    if (db <= -100.0)
        return 0.0;
    return juce::jmin (2.0, std::pow (10.0, db / 20.0));
}
} // namespace Virodad::TrackVolume
