#pragma once

#include "../MixerTestSupport.h"
#include "mixer/visual/VisualMixerPanel.h"

#include <memory>

namespace VisualMixerTest
{
// Four named tracks at distinct pans and volumes (the last muted) in a
// 900 x 420 visual mixer attached to the presenter.
struct VisualRig : MixerTest::Rig
{
    VisualRig() : Rig (4)
    {
        // The analysis settings are the program's: each rig starts from the defaults, as a run does.
        Virodad::VisualMixer::resetMixAnalysisSettings();
        auto s = state();
        const char* names[] = {"Kick", "Bass", "Keys", "Vox"};
        for (size_t i = 0; i < 4; ++i)
            s.tracks[i].name = names[i];
        s.tracks[1].pan = -0.5f;
        s.tracks[2].pan = 0.6f;
        s.tracks[2].volume = 0.5f;
        s.tracks[3].mute = true;
        s.tracks[3].pan = 0.25f;
        s.tracks[3].volume = 1.5f;
        store.replaceState (s, true);
        engine.setRateAndBufferSizeDetails (48000.0, 512); // the analysis waits for a running device
        panel = std::make_unique<VisualMixerPanel> (engine, store);
        presenter().attach (*panel);
        panel->setSize (900, 420);
    }
    juce::Point<float> puckCentre (int index)
    {
        return panel->puckBounds (state().tracks[(size_t)index].trackId)->toFloat().getCentre();
    }
    ~VisualRig() { Virodad::VisualMixer::resetMixAnalysisSettings(); }
    std::unique_ptr<VisualMixerPanel> panel;
};
} // namespace VisualMixerTest
