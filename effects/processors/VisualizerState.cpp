/*
 * Converts the visualizer's settings to and from JSON and keeps them in range. fromVar starts from
 * the defaults, overlays the properties it finds and ends with limit, so out-of-range stored
 * numbers are clamped before use.
 */
#include "effects/processors/VisualizerState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

void VisualizerState::limit() noexcept
{
    displayMode = limitInt (displayMode, 0, 5);
    channelMode = limitInt (channelMode, 0, 1);
    extraWidth = limitInt (extraWidth, 0, 600);
    smoothing = limitFinite (smoothing, 0.0f, 0.99f, 0.8f);
}

VisualizerState VisualizerState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    VisualizerState s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.displayMode = readJsonInt (v, "displayMode", s.displayMode);
    s.channelMode = readJsonInt (v, "channelMode", s.channelMode);
    s.smoothing = readJsonFloat (v, "smoothing", s.smoothing);
    if (v.hasProperty ("extraWidth"))
        s.extraWidth = readJsonInt (v, "extraWidth", 190);
    else
    {
        // An old sizeMode of 0 or less maps to 0, 1 to 190 and anything higher to 390. With
        // neither property present the result is 190, the same as the default.
        const int sizeMode = readJsonInt (v, "sizeMode", 1);
        s.extraWidth = sizeMode <= 0 ? 0 : sizeMode == 1 ? 190 : 390;
    }
    s.limit();
    return s;
}

juce::var VisualizerState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("displayMode", displayMode.load());
    o->setProperty ("channelMode", channelMode.load());
    o->setProperty ("extraWidth", extraWidth.load());
    o->setProperty ("smoothing", smoothing.load());
    return juce::var (o);
}
