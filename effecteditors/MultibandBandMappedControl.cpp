/*
 * Adapts one parameter of one band to the mapping system without storing the value itself.
 * Incoming changes, absolute or relative, are clamped to the parameter's range, kept clear of the
 * band's other edge and passed to write; read and readBand fetch the current state at each call.
 * Modulation takes a separate path: the offset is held here and only announced through
 * onModulationChanged.
 */
#include "effecteditors/MultibandBandMappedControl.h"
#include "effects/editors/PanelControlValues.h"

#include <cmath>

MultibandBandMappedControl::MultibandBandMappedControl (int b, int p, juce::Component& o) : band (b), param (p), owner (o)
{
    setControllerTargetId ("multiband/band" + juce::String (b) + "/" + MultibandParams::info (p).key);
}

juce::String MultibandBandMappedControl::getMappingDisplayName() const
{
    return "band" + juce::String (band + 1) + MultibandParams::info (param).modulationName;
}

juce::String MultibandBandMappedControl::getControllerTargetId() const
{
    return "Band " + juce::String (band + 1) + " " + MultibandParams::info (param).modulationName;
}

juce::Rectangle<int> MultibandBandMappedControl::getControlScreenBounds() const
{
    return screenBounds ? screenBounds() : KeyboardMappedControl::getControlScreenBounds();
}

// Must make the same log or linear choice as toNormalised, or a position would not come back from
// the value it produced. On a linear range of 0 to 10, for example, 0.25 gives 2.5.
double MultibandBandMappedControl::toValue (double n) const
{
    const auto& inf = MultibandParams::info (param);
    n = juce::jlimit (0.0, 1.0, n);
    if (inf.logScale && inf.minimum > 0.0f && inf.minimum < inf.maximum)
        return PanelControlValues::skewedValue (inf.minimum, inf.maximum, n);
    return inf.minimum + (inf.maximum - inf.minimum) * n;
}

double MultibandBandMappedControl::toNormalised (double v) const
{
    const auto& inf = MultibandParams::info (param);
    if (inf.logScale && inf.minimum > 0.0f && inf.minimum < inf.maximum)
        return juce::jlimit (0.0, 1.0, PanelControlValues::skewProportion (inf.minimum, inf.maximum, juce::jmax (v, (double) inf.minimum)));
    // The floor on the span avoids dividing by zero when minimum and maximum are equal.
    return juce::jlimit (0.0, 1.0, (v - inf.minimum) / juce::jmax (1.0e-9, (double) (inf.maximum - inf.minimum)));
}

double MultibandBandMappedControl::getNormalisedValue() const { return read ? toNormalised (read()) : 0.0; }

void MultibandBandMappedControl::setValueFromMapping (double value, double normalised, bool useNormalised)
{
    if (!readBand || !write)
        return;
    const auto& inf = MultibandParams::info (param);
    const auto x = useNormalised ? toValue (normalised) : juce::jlimit ((double) inf.minimum, (double) inf.maximum, value);
    // An edge driven past the other one stops short of it instead of swapping with it.
    write (keptFromOtherEdge (param, (float) x, readBand()));
}

void MultibandBandMappedControl::applyRelativeChange (double amount, bool isPercent)
{
    if (!readBand || !write)
        return;
    const auto& inf = MultibandParams::info (param);
    // A percent step is of the parameter's whole span, in its own units.
    const double delta = isPercent ? ((double) inf.maximum - inf.minimum) * amount / 100.0 : amount;
    // One copy of the band supplies both the old value and the other edge, so the two belong to
    // the same moment.
    const auto b = readBand();
    const auto x = juce::jlimit ((double) inf.minimum, (double) inf.maximum, MultibandParams::get (b, param) + delta);
    write (keptFromOtherEdge (param, (float) x, b));
}

void MultibandBandMappedControl::setModulationOffset (float offset)
{
    // Either sign moves the band; a tiny offset counts as none.
    const bool active = std::abs (offset) > 0.0001f, wasActive = isModulated();
    modulationOffset = active ? offset : 0.0f;
    // The change that ends modulation is announced too, so the listener can drop the moved value;
    // repeated zeros are not.
    if ((active || wasActive) && onModulationChanged)
        onModulationChanged();
}

// With a high edge of 1000 the low edge stops at about 794, and with a low edge of 1000 the high
// edge stops at about 1260. The 20 to 20000 limit is applied last.
float MultibandBandMappedControl::keptFromOtherEdge (int p, float v, const MultibandBandState& band)
{
    const float third = std::pow (2.0f, 1.0f / 3.0f);
    if (p == (int) MultibandParam::low)
        return juce::jlimit (20.0f, 20000.0f, juce::jmin (v, band.high / third));
    if (p == (int) MultibandParam::high)
        return juce::jlimit (20.0f, 20000.0f, juce::jmax (v, band.low * third));
    return v;
}

float MultibandBandMappedControl::resetValue (int p, const MultibandBandState& band)
{
    return keptFromOtherEdge (p, MultibandParams::info (p).defaultValue, band);
}

void MultibandBandMappedControl::showContextMenu (juce::Point<int> screen)
{
    showStandardContextMenu (screen, [this] {
        if (read && write && readBand)
            write (resetValue (param, readBand()));
    });
}
