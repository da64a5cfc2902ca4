/*
 * Holds the parameter table of a band and converts the multiband state to and from JSON. The table
 * drives the work: reading, writing and limiting loop over its rows, and field maps a row index to
 * the matching band member. Reading limits each value by itself first and then repairs the two
 * band edges together. Writing leaves out most values that equal their default, which reading
 * fills in again.
 */
#include "effects/processors/MultibandState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

namespace MultibandParams
{
namespace
{
// Row order is shared with the MultibandParam enum and the pointer list in field, so a new or
// moved row must change in all three. Low and high must stay the first two rows, because toVar
// skips them by index.
constexpr MultibandParamInfo table[count] = {
    {"Low", "low", 20.0f, 20000.0f, 100.0f, true},
    {"High", "high", 20.0f, 20000.0f, 1000.0f, true},
    {"Threshold", "threshold", -60.0f, 0.0f, -20.0f, false},
    {"Ratio", "ratio", 1.0f, 20.0f, 2.0f, false},
    {"Knee", "knee", 0.0f, 24.0f, 6.0f, false},
    {"Attack", "attack", 0.1f, 250.0f, 10.0f, false},
    {"Release", "release", 5.0f, 2000.0f, 150.0f, false},
    {"Range", "range", -60.0f, 0.0f, -24.0f, false},
    {"Makeup", "makeup", -24.0f, 24.0f, 0.0f, false},
    {"Link", "link", 0.0f, 1.0f, 1.0f, false},
};

// An index outside the table is clamped, so -1 reaches low and 10 reaches link.
float* field (MultibandBandState& b, int index) noexcept
{
    float* fields[count] = {&b.low,    &b.high,    &b.threshold, &b.ratio,  &b.knee,
                            &b.attack, &b.release, &b.range,     &b.makeup, &b.link};
    return fields[std::clamp (index, 0, count - 1)];
}
} // namespace

const MultibandParamInfo& info (int index) noexcept
{
    return table[std::clamp (index, 0, count - 1)];
}

float get (const MultibandBandState& band, int index) noexcept
{
    // The cast lets get share the lookup with set; the band is only read here.
    return *field (const_cast<MultibandBandState&> (band), index);
}

// Looks at one value alone, so low can end up above high until normaliseBandEdges runs.
void set (MultibandBandState& band, int index, float value) noexcept
{
    const auto& i = info (index);
    *field (band, index) = limitFinite (value, i.minimum, i.maximum, i.defaultValue);
}

// Swaps crossed edges, then widens a narrow band upwards, and downwards only when the top of the
// range is in the way. The factor r is about 1.26. Edges 5000 and 4000 become 4000 and 5000, and
// high then rises to about 5040. If both are 20000, high cannot rise, so low drops to about 15874.
void normaliseBandEdges (MultibandBandState& band) noexcept
{
    if (band.low > band.high)
        std::swap (band.low, band.high);
    const float r = std::pow (2.0f, 1.0f / 3.0f);
    if (band.high < band.low * r)
    {
        band.high = std::clamp (band.low * r, 20.0f, 20000.0f);
        if (band.low * r > band.high)
            band.low = std::clamp (band.high / r, 20.0f, 20000.0f);
    }
}
} // namespace MultibandParams

// Anything but an object yields the default state, which has no bands.
MultibandState MultibandState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    MultibandState s;
    if (v.getDynamicObject() == nullptr)
        return s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.numBands = std::clamp (readJsonInt (v, "numBands", 0), 0, MultibandDspConfig::maxBands);
    s.presetName = readJsonString (v, "presetName", {});
    s.vizExtraWidth = std::clamp (readJsonInt (v, "vizExtraWidth", 0), 0, 600);
    const auto bands = v.getProperty ("bands", {});
    if (const auto* array = bands.getArray())
    {
        // The count never exceeds the elements present: numBands 4 with 2 elements gives 2.
        // Elements beyond numBands are ignored.
        s.numBands = std::min (s.numBands, array->size());
        for (int i = 0; i < s.numBands; ++i)
        {
            const auto& element = array->getReference (i);
            MultibandBandState band;
            if (element.getDynamicObject() != nullptr)
            {
                band.enabled = readJsonBool (element, "enabled", true);
                for (int p = 0; p < MultibandParams::count; ++p)
                {
                    const auto& inf = MultibandParams::info (p);
                    MultibandParams::set (band, p, readJsonFloat (element, inf.key, inf.defaultValue));
                }
                band.ext = readJsonBool (element, "ext", false);
                MultibandParams::normaliseBandEdges (band);
            }
            // An element that is not an object still takes its place as a default band, so the
            // bands after it keep their index.
            s.bands[(size_t)i] = band;
        }
    }
    else
        s.numBands = 0;
    return s;
}

// The band count is limited first, so the loop cannot run past the bands array. Each DynamicObject
// is reference counted and is released through the var that wraps it.
juce::var MultibandState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    const int count = std::clamp (numBands, 0, MultibandDspConfig::maxBands);
    o->setProperty ("numBands", count);
    o->setProperty ("presetName", presetName);
    if (mode != 0)
        o->setProperty ("mode", mode);
    if (vizExtraWidth > 0)
        o->setProperty ("vizExtraWidth", vizExtraWidth);
    juce::Array<juce::var> list;
    for (int i = 0; i < count; ++i)
    {
        const auto& b = bands[(size_t)i];
        auto* band = new juce::DynamicObject();
        band->setProperty ("low", (double)b.low);
        band->setProperty ("high", (double)b.high);
        if (!b.enabled)
            band->setProperty ("enabled", false);
        // Starts at 2 because low and high were written above, whether or not they equal their
        // defaults.
        for (int p = 2; p < MultibandParams::count; ++p)
        {
            const auto& inf = MultibandParams::info (p);
            const float value = MultibandParams::get (b, p);
            // An exact comparison is enough: a skipped value comes back as the same default from
            // the table in fromVar.
            if (value != inf.defaultValue)
                band->setProperty (inf.key, (double)value);
        }
        if (b.ext)
            band->setProperty ("ext", true);
        list.add (juce::var (band));
    }
    o->setProperty ("bands", list);
    return juce::var (o);
}
