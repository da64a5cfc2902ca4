/*
 * Converts the filter settings between a juce::var and a plain struct: fromVar starts from
 * defaults, overlays what the object holds and passes the result through limit(), while toVar
 * writes back the same seven property names, so the two must change together.
 */
#include "effects/processors/FilterState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

void FilterState::limit() noexcept
{
    // For the float fields the last argument repeats the member's default from the header.
    cutoff = limitFinite (cutoff, 20.0f, 20000.0f, 1000.0f);
    resonance = limitFinite (resonance, 0.0f, 1.0f, 0.0f);
    drive = limitFinite (drive, 0.0f, 1.0f, 0.0f);
    filterType = limitInt (filterType, 0, 3);
    slope = limitInt (slope, 0, 1);
    character = limitInt (character, 0, 3);
}

FilterState FilterState::fromVar (const juce::var& v)
{
    FilterState s;
    // Anything other than an object skips the reads and leaves the header's defaults, which the
    // literals below repeat.
    if (v.isObject())
    {
        using namespace Virodad;
        s.enabled = readJsonBool (v, "enabled", true);
        s.cutoff = readJsonFloat (v, "cutoff", 1000.0f);
        s.resonance = readJsonFloat (v, "resonance", 0.0f);
        s.drive = readJsonFloat (v, "drive", 0.0f);
        s.filterType = readJsonInt (v, "filterType", 0);
        s.slope = readJsonInt (v, "slope", 0);
        s.character = readJsonInt (v, "character", 0);
    }
    s.limit();
    return s;
}

juce::var FilterState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("cutoff", cutoff);
    o->setProperty ("resonance", resonance);
    o->setProperty ("drive", drive);
    o->setProperty ("filterType", filterType);
    o->setProperty ("slope", slope);
    o->setProperty ("character", character);
    return juce::var (o);
}
