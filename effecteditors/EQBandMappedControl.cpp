/*
 * Lets a controller link or modulator read and write one band parameter. An index selects a table
 * row with the range, names and reset value, and the same index selects the field in read and
 * write. The control stores no parameter value: getBand supplies the band, write returns a changed
 * copy and setBand hands it back. Modulation is kept apart as an offset that never enters the band
 * state.
 */
#include "effecteditors/EQBandMappedControl.h"
#include "effects/editors/PanelControlValues.h"

#include <cmath>

namespace
{
// Row order is the parameter index, so the switches in read and write must follow it. The first
// two strings become part of the controller and modulation ids; changing one changes the id that
// links refer to.
const EQBandMappedControl::Param params[EQBandMappedControl::parameterCount] = {
    {"freq", "Freq", "Freq", 20.0f, 20000.0f, 1000.0f, true},
    {"gain", "Gain", "Gain", -24.0f, 24.0f, 0.0f, false},
    {"q", "Q", "Q", 0.1f, 10.0f, 1.0f, false},
    {"dynSens", "DynThreshold", "Threshold", -60.0f, 0.0f, -30.0f, false},
    {"dynRange", "DynRange", "Range", -24.0f, 24.0f, -6.0f, false},
    {"dynRatio", "DynRatio", "Ratio", 1.0f, 20.0f, 2.0f, false},
    {"dynAttack", "DynAttack", "Attack", 0.1f, 250.0f, 10.0f, false},
    {"dynRelease", "DynRelease", "Release", 10.0f, 2000.0f, 180.0f, false},
};
} // namespace

// An index above the table lands on the last row, the same field the default cases of read and
// write pick.
const EQBandMappedControl::Param& EQBandMappedControl::param (int p)
{
    return params[juce::jlimit (0, parameterCount - 1, p)];
}

EQBandMappedControl::EQBandMappedControl (juce::Component& g, int b, int p) : graph (g), band (b), paramIndex (p)
{
    setControllerTargetId ("eqcurve/band" + juce::String (b) + "/" + param (p).key);
}

float EQBandMappedControl::read (const EQBandState& b, int p)
{
    switch (p)
    {
        case 0: return b.freq;
        case 1: return b.gain;
        case 2: return b.q;
        case 3: return b.dynThreshold;
        case 4: return b.dynRange;
        case 5: return b.dynRatio;
        case 6: return b.dynAttack;
        default: return b.dynRelease;
    }
}

// The band arrives by value, so the caller's copy stays as it was and the other fields pass
// through. A gain of 30 is stored as 24.
EQBandState EQBandMappedControl::write (EQBandState b, int p, float value)
{
    const auto& inf = param (p);
    value = juce::jlimit (inf.minimum, inf.maximum, value);
    switch (p)
    {
        case 0: b.freq = value; break;
        case 1: b.gain = value; break;
        case 2: b.q = value; break;
        case 3: b.dynThreshold = value; break;
        case 4: b.dynRange = value; break;
        case 5: b.dynRatio = value; break;
        case 6: b.dynAttack = value; break;
        default: b.dynRelease = value; break;
    }
    return b;
}

double EQBandMappedControl::normalise (int p, float value)
{
    const auto& inf = param (p);
    value = juce::jlimit (inf.minimum, inf.maximum, value);
    if (inf.logarithmic)
        return juce::jlimit (0.0, 1.0, PanelControlValues::skewProportion (inf.minimum, inf.maximum, value));
    return juce::jlimit (0.0, 1.0, ((double) value - inf.minimum) / ((double) inf.maximum - inf.minimum));
}

// Linear example: for gain, 0.25 gives -24 + 0.25 * 48 = -12 dB.
float EQBandMappedControl::denormalise (int p, double n)
{
    const auto& inf = param (p);
    n = juce::jlimit (0.0, 1.0, n);
    if (inf.logarithmic)
        return (float) PanelControlValues::skewedValue (inf.minimum, inf.maximum, n);
    return (float) (inf.minimum + n * ((double) inf.maximum - inf.minimum));
}

juce::Rectangle<int> EQBandMappedControl::getControlScreenBounds() const
{
    if (getScreenArea)
        return getScreenArea();
    return graph.getScreenBounds();
}

juce::String EQBandMappedControl::getShortName() const
{
    return "band" + juce::String (band + 1) + param (paramIndex).shortName;
}

juce::String EQBandMappedControl::getMappingDisplayName() const
{
    return "Band " + juce::String (band + 1) + " " + param (paramIndex).displayName;
}

double EQBandMappedControl::getNormalisedValue() const
{
    return getBand ? normalise (paramIndex, read (getBand(), paramIndex)) : 0.0;
}

// With the frequency at 1000 Hz, a 1 percent step adds 19980 / 100 = 199.8 Hz; write then limits
// the sum to the range.
void EQBandMappedControl::applyRelativeChange (double delta, bool isPercent)
{
    if (!getBand || !setBand)
        return;
    const auto& inf = param (paramIndex);
    // Percent steps are of the linear span, so the frequency moves in Hz.
    const double step = isPercent ? delta * ((double) inf.maximum - inf.minimum) / 100.0 : delta;
    const auto b = getBand();
    setBand (write (b, paramIndex, (float) (read (b, paramIndex) + step)));
}

// A proportion goes through denormalise and so follows the skew; a plain value is taken in the
// parameter's own unit.
void EQBandMappedControl::setValueFromMapping (double value, double proportion, bool useProportion)
{
    if (!getBand || !setBand)
        return;
    setBand (write (getBand(), paramIndex, useProportion ? denormalise (paramIndex, proportion) : (float) value));
}

void EQBandMappedControl::setModulationOffset (float offset)
{
    // The earlier state is needed so that a fall back to zero is still reported once; further
    // zeros stay silent. Offsets of 0.0001 or less count as zero.
    const bool wasActive = modulationActive;
    modulationActive = std::abs (offset) > 0.0001f;
    modulationOffset = modulationActive ? offset : 0.0f;
    if ((modulationActive || wasActive) && onModulationChanged)
        onModulationChanged();
}

void EQBandMappedControl::showContextMenu (juce::Point<int> screenPosition)
{
    showStandardContextMenu (screenPosition, [this]
    {
        if (getBand && setBand)
            setBand (write (getBand(), paramIndex, param (paramIndex).resetValue));
    });
}
