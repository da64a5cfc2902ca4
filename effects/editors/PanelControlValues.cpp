/*
 * Stateless conversions between panel controls and stored values. skewedValue and skewProportion
 * undo each other on a logarithmic scale; the rest turn item ids, button presses, note levels and
 * event rows into what is stored or shown. Nothing is kept between calls, though nextVinylSeed
 * advances the caller's random generator.
 */
#include "effects/editors/PanelControlValues.h"

#include "effects/processors/ArpeggiatorTables.h"

#include <cmath>

namespace PanelControlValues
{
double skewedValue (double minimum, double maximum, double proportion) noexcept
{
    if (minimum <= 0.0 || maximum <= minimum)
        return minimum;
    // Equal knob travel multiplies by equal factors: from 0.1 to 10, proportion 0.5 gives 0.1 *
    // 100^0.5 = 1.
    return minimum * std::pow (maximum / minimum, proportion);
}

double skewProportion (double minimum, double maximum, double value) noexcept
{
    if (minimum <= 0.0 || maximum <= minimum || value <= 0.0)
        return 0.0;
    return std::log (value / minimum) / std::log (maximum / minimum);
}

ReverbExtraTarget reverbExtraKnobTarget (int comboItemId) noexcept
{
    if (comboItemId == 9)
        return ReverbExtraTarget::modeNineParameter;
    if (comboItemId == 4 || comboItemId >= 10)
        return ReverbExtraTarget::otherModeParameter;
    return ReverbExtraTarget::none;
}

int steppedPitchAmount (int amount, bool scaleSteps, bool up) noexcept
{
    const int step = scaleSteps ? 7 : 12, limit = scaleSteps ? 30 : 128;
    // The limit can cut a step short: in scale-step mode 28 goes up to 30, and the next press down
    // gives 23.
    return juce::jlimit (-limit, limit, amount + (up ? step : -step));
}

int nextVinylSeed (int current, juce::Random& random) noexcept
{
    for (;;)
    {
        // The mask clears the sign bit and the low bit is forced on, so a seed is never 0 or
        // negative.
        const int seed = (random.nextInt() & 0x7fffffff) | 1;
        if (seed != current)
            return seed;
    }
}

juce::String arpSyncedRateText (int divisionIndex)
{
    return arpSyncDivisions[(size_t) juce::jlimit (0, (int) arpSyncDivisions.size() - 1, divisionIndex)].label;
}

float monitorKeyLevel (float velocity, float releaseLevel, bool selected) noexcept
{
    const float level = juce::jmax (juce::jlimit (0.0f, 1.0f, velocity), 0.9f * juce::jlimit (0.0f, 1.0f, releaseLevel));
    return selected ? juce::jmax (level, 100.0f / 127.0f) : level;
}

juce::String monitorClipboardText (const std::vector<MonitorRow>& oldestFirst)
{
    juce::String text;
    text.preallocateBytes (20 + 40 * oldestFirst.size());
    text << "Type\tData\tCh\n";
    for (auto row = oldestFirst.rbegin(); row != oldestFirst.rend(); ++row)
        text << row->type << "\t" << row->data << "\t" << row->channel << "\n";
    return text;
}
} // namespace PanelControlValues
