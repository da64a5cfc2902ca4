#pragma once

// A panel's preset bar wired to its engine: the bar reads the engine's state to
// save, and a chosen preset becomes the engine's state under the bar's name.
// liveEngine() may answer nullptr while the panel is unbound; nothing happens then.
#include "widgets/PresetBar.h"

namespace Virodad
{
// load (engine, preset, name) applies a chosen preset in the engine's own way.
template <typename LiveEngine, typename Load>
void wirePresetBarLoad (PresetBar& bar, LiveEngine liveEngine, Load load)
{
    bar.getCurrentState = [liveEngine]
    {
        auto* e = liveEngine();
        return e != nullptr ? e->getState() : juce::var();
    };
    bar.onLoadState = [&bar, liveEngine, load] (const juce::var& preset)
    {
        if (auto* e = liveEngine())
            load (*e, preset, bar.getSelectedPresetName());
    };
    bar.selectInitWhenEmpty = false; // the panel loads "Init" itself, once
}

// The common case: the preset becomes the engine's state and its name the engine's preset name.
template <typename LiveEngine, typename Refresh>
void wireEnginePresetBar (PresetBar& bar, LiveEngine liveEngine, Refresh afterLoad)
{
    wirePresetBarLoad (bar, liveEngine, [afterLoad] (auto& e, const juce::var& preset, const juce::String& name)
    {
        e.setState (preset);
        e.presetName.set (name);
        afterLoad();
    });
}
} // namespace Virodad
