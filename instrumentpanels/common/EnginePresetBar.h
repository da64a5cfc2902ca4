#pragma once

// A panel's preset bar wired to its engine: the bar reads the engine's state to
// save, and a chosen preset becomes the engine's state under the bar's name.
// liveEngine() may answer nullptr while the panel is unbound; nothing happens then.
#include "widgets/PresetBar.h"

namespace Virodad
{
template <typename LiveEngine, typename Refresh>
void wireEnginePresetBar (PresetBar& bar, LiveEngine liveEngine, Refresh afterLoad)
{
    bar.getCurrentState = [liveEngine]
    {
        auto* e = liveEngine();
        return e != nullptr ? e->getState() : juce::var();
    };
    bar.onLoadState = [&bar, liveEngine, afterLoad] (const juce::var& preset)
    {
        auto* e = liveEngine();
        if (e == nullptr)
            return;
        e->setState (preset);
        e->presetName.set (bar.getSelectedPresetName());
        afterLoad();
    };
    bar.selectInitWhenEmpty = false; // the panel loads "Init" itself, once
}
} // namespace Virodad
