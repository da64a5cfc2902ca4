/*
 * Turns plain numbers into the editor's readout strings, slice positions, fade gains and the box
 * of a corner label. The functions keep no state between calls. Input that gives nothing to show
 * returns an empty string or rectangle, while the slice grid falls back to the single position 0.
 * The corner box is measured with the badge font, so the text has to be drawn in that font to fit.
 */
#include "editors/sample/SampleReadouts.h"

#include <cmath>

namespace Virodad
{
juce::String makeSelectionText (double a, double b, double loudnessStart, double loudnessEnd, float lufs)
{
    // Negated as a whole so that a NaN end also gives the empty text, as an empty or reversed
    // range does.
    if (!(a >= 0.0 && a < b))
        return {};
    auto text = "Selection: " + juce::String (a, 3) + "s - " + juce::String (b, 3) + "s (" + juce::String (b - a, 3) + "s)";
    if (std::abs (loudnessStart - a) <= 1.0e-4 && std::abs (loudnessEnd - b) <= 1.0e-4 && std::isfinite (lufs) &&
        lufs > -70.0f)
        text << " | " << juce::String (lufs, 1) << " LUFS";
    return text;
}

juce::String makeCursorInfoText (double t, double rate, int samples, double secondsPerBeat, double beatOffset,
                                 int beatsPerBar, double frequency)
{
    if (!(rate > 0.0))
        return {};
    // Reduced to whole milliseconds once and split afterwards, so the three parts agree: 61.25 s
    // is 61250 ms and reads 01:01:250.
    const auto ms = (juce::int64)std::floor (std::max (t, 0.0) * 1000.0);
    const auto minutes = ms / 60000, seconds = ms / 1000 - minutes * 60, millis = ms % 1000;
    auto text = juce::String::formatted ("%02d:%02d:%03d", (int)minutes, (int)seconds, (int)millis);
    if (secondsPerBeat > 1.0e-9)
    {
        const int perBar = std::max (1, beatsPerBar);
        // At 0.5 s per beat, offset 0 and 4 beats per bar, 2 s is beat 4.0 and reads 2.1. Flooring
        // keeps times before the first bar in order: beat -1 reads 0.4.
        const double beats = t / secondsPerBeat + beatOffset;
        const auto bar = (juce::int64)std::floor (beats / perBar);
        const auto beat = (juce::int64)std::floor (beats - (double)bar * perBar) + 1;
        text << " | " << juce::String (bar + 1) << "." << juce::String (beat);
    }
    if (samples > 0)
        text << " | #" << juce::String (juce::jlimit<juce::int64> (0, samples - 1, (juce::int64)std::floor (t * rate)));
    if (frequency > 0.0)
        text << " | " << (frequency >= 1000.0 ? juce::String (frequency / 1000.0, 2) + " kHz" : juce::String (frequency, 1) + " Hz");
    return text;
}

std::vector<int> fixedSliceGrid (int n, double rate, double bpm, int kind, int maximum)
{
    std::vector<int> positions;
    if (n > 0 && rate > 0.0)
    {
        const double f = kind == 1 ? 0.5 : kind == 2 ? 0.25 : kind == 3 ? 1.0 / 3.0 : kind == 4 ? 1.0 / 6.0 : 1.0;
        // In the order rate x 60 / bpm x factor: another order truncates a few positions a sample apart.
        const double step = rate * 60.0 / (bpm > 0.0 ? bpm : 120.0) * f;
        // Positions are multiplied out from k, so rounding never accumulates. At 44100 Hz, 120 bpm
        // and kind 1 the step is 11025, and 30000 samples give 0, 11025 and 22050.
        if (step >= 64.0)
            for (int k = 0; k * step < n && (int)positions.size() < maximum; ++k)
                positions.push_back ((int)(k * step));
    }
    if (positions.empty())
        positions.push_back (0);
    return positions;
}

float clipFadeGain (double p, double length, double fadeIn, double fadeOut, float inCurve, float outCurve)
{
    // At u = 0.5, c = 0 gives 0.25, 0.5 gives 0.5 and 1 gives 0.75.
    const auto bezier = [] (double u, float c) { return 2.0 * c * u * (1.0 - u) + u * u; };
    double gIn = 1.0, gOut = 1.0;
    if (fadeIn > 0.0 && p < fadeIn)
        gIn = bezier (juce::jlimit (0.0, 1.0, p / fadeIn), inCurve);
    if (fadeOut > 0.0 && length - p < fadeOut)
        gOut = bezier (juce::jlimit (0.0, 1.0, (length - p) / fadeOut), outCurve);
    // Overlapping fades multiply: halfway through two straight fades that both span the clip, the
    // gain is 0.25.
    return (float)(gIn * gOut);
}
juce::Font badgeFont()
{
    return juce::Font (11.0f);
}

juce::Rectangle<int> badgeBounds (juce::Rectangle<int> area, const juce::String& text)
{
    if (text.isEmpty())
        return {};
    const int w = juce::jmin (badgeFont().getStringWidth (text) + 12, area.getWidth() - 8);
    if (w < 13 || area.getHeight() < 24)
        return {};
    return {area.getRight() - w - 4, area.getBottom() - 20, w, 16};
}
} // namespace Virodad
