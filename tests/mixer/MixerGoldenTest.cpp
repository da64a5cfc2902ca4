/*
 * Paints the mixer panel off screen for a table of view states and compares the picture with a
 * stored PNG per state. For each row a fresh rig gets the same small project, the row's switches
 * go into the store, the engine and the panel, and fixed meter readings overwrite the view model
 * just before painting, so that neither audio nor time affects the image. Strips and master are
 * painted apart and joined side by side. A few direct pixel and model checks follow, which do not
 * depend on the stored images.
 */
#include "MixerTestSupport.h"
#include "mixer/panel/MixerPanel.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Virodad::Mixer;
namespace S = VirodadStore;
using MixerTest::Rig;

namespace
{
juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/golden"); }

S::ActionUndoInfo quiet() { return S::makeActionUndoInfo ("test", false, false); }

// A small project with what a strip can show: effects, sends, flags, an audio track and a bus.
void fillProject (Rig& rig)
{
    // A copy: nothing below reaches the store until replaceState at the end.
    auto state = rig.state();
    auto& t = state.tracks;
    t[0].name = "Drums";
    t[0].type = S::TrackState::Type::Drums;
    S::EffectSlotState comp, verb;
    comp.isInternal = verb.isInternal = true;
    comp.internalPluginId = "compressor";
    verb.internalPluginId = "reverb";
    verb.mixLevel = 0.4f;
    verb.mute = true;
    t[0].effects = {comp, verb};
    t[1].name = "Bass";
    t[1].mute = true;
    t[1].pan = -0.4f;
    t[2].name = "Vocal";
    t[2].type = S::TrackState::Type::Audio;
    t[2].solo = true;
    t[2].armed = true;
    t[2].volume = 0.6f;
    t[2].delayOffsetSamples = 24000;
    t[3].name = "FX Bus";
    t[3].type = S::TrackState::Type::Bus;
    t[3].colorIndex = 4;
    // Targets and send levels pair up by position: Bass goes to 0, the master, at 1.0 and to the
    // FX Bus at 0.35. The bus is named by its track id, not its index.
    t[1].effectOutputBusTargets = {0, t[3].trackId};
    t[1].effectOutputBusSendLevels = {1.0f, 0.35f};
    state.project.masterEffects = {comp};
    state.editorView.selectedTrackIndices = {0};
    rig.store.replaceState (state, true);
}

juce::Image paintCanvas (MixerPanel::Canvas& canvas)
{
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (image);
    canvas.paintEntireComponent (g, true);
    return image;
}

struct GoldenState
{
    // Also the PNG's file name, so renaming a row means renaming its image.
    const char* name;
    bool collapsed;
    int masterLayout;
    Virodad::StripMeterMode mode;
    bool manySends = false;
    bool scopes = false;
};
} // namespace

TEST (MixerGolden, StripsAndMaster)
{
    const GoldenState states[] = {
        {"strips_expanded", false, 0, Virodad::StripMeterMode::peak},
        {"strips_collapsed", true, 0, Virodad::StripMeterMode::peak},
        {"strips_rms", false, 0, Virodad::StripMeterMode::peakRms},
        {"strips_vu", false, 0, Virodad::StripMeterMode::vu},
        {"master_surround", false, 1, Virodad::StripMeterMode::peak},
        // Six sends on one strip and room above them: the send rows grow past three.
        {"strips_many_sends", false, 0, Virodad::StripMeterMode::peak, true},
        // Waveform scopes over the inserts, expanded and collapsed, from a fixed history.
        {"strips_scopes", false, 0, Virodad::StripMeterMode::peak, false, true},
        {"strips_collapsed_scopes", true, 0, Virodad::StripMeterMode::peak, false, true},
    };
    for (const auto& s : states)
    {
        SCOPED_TRACE (s.name);
        Rig rig (4);
        fillProject (rig);
        if (s.manySends)
        {
            auto state = rig.state();
            auto& bass = state.tracks[1];
            // Both lists must keep six entries, since a level belongs to the target at the same
            // position.
            bass.effectOutputBusTargets = {0, state.tracks[3].trackId, -1000000, -1000001, -1000002, -1000003};
            bass.effectOutputBusSendLevels = {1.0f, 0.35f, 0.8f, 0.6f, 0.4f, 0.2f};
            rig.store.replaceState (state, true);
        }
        if (s.collapsed)
            rig.store.dispatch (S::SetAllMixerChannelsCollapsedAction{true, quiet()});
        // Set before the panel is attached and the channels are read; a nonzero layout is what
        // gives the master its six channel levels, checked below.
        rig.engine.masterLayoutId = s.masterLayout;
        MixerPanel panel (rig.engine, rig.store, rig.palette);
        rig.presenter().attach (panel);
        panel.meterMode = s.mode;
        if (s.scopes)
        {
            panel.showScopes = true;
            panel.readLevelHistory = [] (int row, int columns, std::vector<LevelHistoryEntry>& out) {
                out.resize ((size_t)columns);
                for (int i = 0; i < columns; ++i)
                {
                    // Depends on row and column alone, so that repeated runs draw the same wave:
                    // row 0 peaks near 0.45, row 3 near 0.9, and column 0 is zero in each.
                    const float a = (0.3f + 0.15f * (float)(row + 1)) * std::abs (std::sin ((float)i * 0.21f));
                    out[(size_t)i] = {-a, a, -0.5f * a, 0.7f * a};
                }
            };
        }
        panel.setSize (4 * 106 + 48 + 109 + 100, 560);
        auto& vm = rig.presenter().getViewModel();
        // Called for its side effect on the view model; it has to come before the loop, which
        // writes into the channels found there.
        panel.channels();
        // Fixed meter readings, as the meter pass would write them.
        for (size_t i = 0; i < vm.channels.size(); ++i)
        {
            // Strip 0 reads -6 and -9 dB, strip 1 reads -12 and -15, and so on to the master, the
            // fifth channel, at -30 and -33.
            auto& c = vm.channels[i];
            c.peakDbL = -6.0f - 6.0f * (float)i;
            c.peakDbR = -9.0f - 6.0f * (float)i;
            c.peakText = juce::String (c.peakDbL, 1);
            // Peak mode gets -200 dB, far under the other readings; the RMS and VU rows get a
            // second reading 8 dB below the peak, -14 on the left of strip 0.
            c.secondaryDbL = s.mode == Virodad::StripMeterMode::peak ? -200.0f : c.peakDbL - 8.0f;
            c.secondaryDbR = s.mode == Virodad::StripMeterMode::peak ? -200.0f : c.peakDbR - 8.0f;
            c.clipL = i == 0;
            for (size_t k = 0; k < c.channelLevelsDb.size(); ++k)
                c.channelLevelsDb[k] = -12.0f - 3.0f * (float)k;
        }
        // The readings were written straight into the model, so the version is moved by hand to
        // mark them as new.
        ++vm.meterVersion;
        const auto strips = paintCanvas (panel.getStripsCanvas());
        const auto master = paintCanvas (panel.getMasterCanvas());
        juce::Image both (juce::Image::ARGB, strips.getWidth() + master.getWidth(), 560, true);
        {
            juce::Graphics g (both);
            g.drawImageAt (strips, 0, 0);
            g.drawImageAt (master, strips.getWidth(), 0);
        }
        EXPECT_TRUE (VirodadTest::matchesGolden (both, goldenFolder().getChildFile (juce::String (s.name) + ".png")));

        // Probes from the drawing rules: the muted track's mute button lights.
        panel.channels();
        // Strip 1 is Bass, muted in fillProject. The strips were drawn at (0, 0) of the joined
        // image, so the canvas layout's coordinates hold there unchanged.
        const auto mute = panel.getStripsCanvas().layoutFor (1).mute;
        EXPECT_EQ (both.getPixelAt (mute.getX() + 3, mute.getY() + 3),
                   ::ThemePalette::instance().app.trackButtons.muteOn);
        EXPECT_EQ (vm.channels.back().channelLevelsDb.size(), s.masterLayout != 0 ? 6u : 0u);
        if (s.collapsed)
        {
            // A collapsed strip's pan is the labeled knob: "PAN" in the knob-label colour above a grey knob.
            const auto knob = panel.getStripsCanvas().layoutFor (1).pan;
            ASSERT_FALSE (knob.isEmpty());
            auto near = [&both] (juce::Rectangle<int> area, juce::Colour colour)
            {
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                    {
                        // The red, green and blue differences are summed, which leaves room for
                        // smoothed edges: against 204, 204, 204 a pixel of 197 each sums to 21 and
                        // matches, while 196 each gives 24 and does not.
                        const auto p = both.getPixelAt (x, y);
                        if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                                + std::abs (p.getBlue() - colour.getBlue()) < 24)
                            return true;
                    }
                return false;
            };
            // The label is searched from 6 pixels above the pan area to 4 inside it, the knob from
            // 8 inside, so the two bands do not overlap.
            EXPECT_TRUE (near (knob.withY (knob.getY() - 6).withHeight (10), ::ThemePalette::instance().app.knobLabels.text));
            EXPECT_TRUE (near (knob.withTrimmedTop (8), juce::Colour (0xffcccccc)));
        }
    }
}
