/*
 * Feeds a hard-left tone to the master tap and hard-right noise to one track's tap, then checks
 * where the two pan energy curves peak. Both taps are filled before each tick, which turns the
 * audio into curves. The track curve is null before the first tick and when two tracks are
 * selected, whereas the master curve can be read throughout and drops to zero once the overlay is
 * off.
 */
#include "VisualMixerRig.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace V = Virodad::VisualMixer;
using VisualMixerTest::VisualRig;

namespace
{
int loudestBin (const VisualMixerPanel::PanEnergy& curve)
{
    // The first of equal bins wins, so an all-zero curve gives 0; the check that m[0] is above 0.5
    // rules that case out for the master.
    return (int)(std::max_element (curve.begin(), curve.end()) - curve.begin());
}
} // namespace

// A tone hard left on the master piles its energy at the left end; the one selected track,
// noise hard right, gets its own curve at the right end. Switching the overlay off clears both.
TEST (VisualMixerPanEnergy, TheMasterAndTheSelectedTrackByPan)
{
    VisualRig rig;
    auto& p = *rig.panel;
    auto s = rig.state();
    s.editorView.selectedTrackIndices = {1};
    rig.store.replaceState (s, false);
    p.setPanEnergyShown (true);
    EXPECT_EQ (p.getSelectedTrackPanEnergy(), nullptr);

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> master (2, 2048);
    std::vector<float> silent (2048, 0.0f), right (2048);
    // Counted in cycles and carried across blocks: 2048 samples are about 42.67 cycles, so
    // restarting each block would break the tone.
    double phase = 0.0;
    for (int tick = 0; tick < 12; ++tick)
    {
        for (int i = 0; i < 2048; ++i, phase += 1000.0 / 48000.0)
        {
            master.setSample (0, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * phase));
            master.setSample (1, i, 0.0f);
            right[(size_t)i] = noise (random);
        }
        rig.engine.outputTap.write (master, 2048);
        rig.engine.analysisTap.push (1, silent.data(), right.data(), 2048, 1.0f, 1.0f);
        p.tick (1000.0 + tick * 33.0, true);
    }
    const auto& m = p.getMasterPanEnergy();
    EXPECT_LE (loudestBin (m), 2);
    EXPECT_GT (m[0], 0.5f);
    EXPECT_EQ (m[95], 0.0f) << "nothing on the right";
    ASSERT_NE (p.getSelectedTrackPanEnergy(), nullptr);
    const auto& t = *p.getSelectedTrackPanEnergy();
    EXPECT_GE (loudestBin (t), 93);
    EXPECT_GT (t[95], 0.5f);
    EXPECT_EQ (t[0], 0.0f);

    // Two selected tracks: no single track curve.
    s = rig.state();
    s.editorView.selectedTrackIndices = {1, 2};
    rig.store.replaceState (s, false);
    // No new audio comes in: the changed selection alone has to drop the curve.
    p.tick (2000.0, true);
    EXPECT_EQ (p.getSelectedTrackPanEnergy(), nullptr);

    p.mouseDown (VirodadTest::mouseEventOn (p, p.panEnergyChipBounds().getCentre().toFloat()));
    EXPECT_FALSE (p.isPanEnergyShown());
    EXPECT_EQ (*std::max_element (p.getMasterPanEnergy().begin(), p.getMasterPanEnergy().end()), 0.0f);
}
