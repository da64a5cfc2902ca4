#include "effects/editors/PanelControlValues.h"

#include <cmath>

namespace PanelControlValues
{
double skewedValue (double minimum, double maximum, double proportion) noexcept
{
    if (minimum <= 0.0 || maximum <= minimum)
        return minimum;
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
    return juce::jlimit (-limit, limit, amount + (up ? step : -step));
}

int nextVinylSeed (int current, juce::Random& random) noexcept
{
    for (;;)
    {
        const int seed = (random.nextInt() & 0x7fffffff) | 1;
        if (seed != current)
            return seed;
    }
}
} // namespace PanelControlValues
