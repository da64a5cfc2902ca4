#pragma once

#include "../MixerTestSupport.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "support/MouseEvents.h"

// A store of tracks (4 instrument tracks by default), a presenter and a
// routing panel attached to it, laid out and holding the first snapshot.
namespace RoutingTest
{
struct PanelRig : MixerTest::Rig
{
    explicit PanelRig (int tracks = 4, int width = 1200, int height = 700) : Rig (tracks)
    {
        hooks.outputChannelChoices = [] { return std::vector<std::pair<int, juce::String>>{{0, "Out 1-2"}, {1, "Out 3-4"}}; };
        hooks.selectRoutingTrack = [this] (int i) { calls.add ("routing select " + juce::String (i)); };
        panel = std::make_unique<RoutingGraphPanel> (engine, store, palette);
        presenter().attach (*panel);
        panel->setSize (width, height);
        panel->refresh();
    }

    RoutingGraphPanel::Canvas& canvas() { return panel->getCanvas(); }
    // Where a content point is drawn on the canvas.
    juce::Point<float> shown (juce::Point<float> content) { return content.transformedBy (canvas().viewTransform()); }
    juce::Point<float> portOn (const juce::String& node, RoutingGraphPanel::TargetPort kind)
    {
        return shown (canvas().portPositionOf ({node, kind}));
    }
    juce::Point<float> centreOf (const juce::String& node)
    {
        return shown (Virodad::RoutingGraph::layoutBoundsOf (canvas().getLayout(), node).toFloat().getCentre());
    }
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto& c = canvas();
        c.mouseDown (VirodadTest::mouseEventOn (c, from, mods));
        const auto mid = from + (to - from) * 0.5f;
        c.mouseDrag (VirodadTest::dragEventOn (c, from, mid, mods));
        c.mouseDrag (VirodadTest::dragEventOn (c, from, to, mods));
        c.mouseUp (VirodadTest::dragEventOn (c, from, to, mods));
    }
    void tick()
    {
        if (panel->validateSnapshot && panel->validateSnapshot())
            panel->refresh();
    }
    // Replaces the state as a project load would.
    void load (const VirodadStore::AppState& state)
    {
        store.replaceState (state, true);
        panel->refresh();
    }

    std::unique_ptr<RoutingGraphPanel> panel;
};
} // namespace RoutingTest
