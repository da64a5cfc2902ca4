/*
 * Compares rendered pictures of the routing panel with stored reference images. A rig lays out a
 * panel of fixed size, band fills it with a varied project, and paintPanel draws it into an image
 * without a window. The drag pictures are taken in the middle of a gesture, so they depend on the
 * mouse events before them.
 */
#include "RoutingPanelRig.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace RoutingTest;
namespace S = VirodadStore;
using Port = RoutingGraphPanel::TargetPort;

namespace
{
juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/routing/golden"); }

juce::Image paintPanel (RoutingGraphPanel& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    // The image starts out transparent, and the call paints child components too, canvas included.
    panel.paintEntireComponent (g, true);
    return image;
}

// Eight tracks (drums, bass, keys, two vocals, guitar, pad, lead) and two busses.
S::AppState band (const S::AppState& base)
{
    auto s = base;
    const char* names[] = {"Drums", "Bass", "Keys", "Vocal", "Backing", "Guitar", "Pad", "Lead", "Verb", "Group"};
    // The base state must already hold ten tracks, since this writes through plain indexes; the
    // rig below is created with that count.
    for (int i = 0; i < 10; ++i)
    {
        s.tracks[(size_t)i].name = names[i];
        s.tracks[(size_t)i].colorIndex = i;
    }
    s.tracks[0].type = S::TrackState::Type::Drums;
    s.tracks[3].type = s.tracks[4].type = s.tracks[5].type = S::TrackState::Type::Audio;
    s.tracks[3].armed = true;
    s.tracks[3].audioInputChannelIndex = 0;
    s.tracks[6].mute = true;
    s.tracks[7].solo = true;
    s.tracks[8].type = s.tracks[9].type = S::TrackState::Type::Bus;
    const auto verb = s.tracks[8].trackId, group = s.tracks[9].trackId;
    s.tracks[3].effectOutputBusTargets = {group, verb};
    // Levels pair with targets by position: Vocal sends to Group at 1.0 and to Verb at 0.4.
    s.tracks[3].effectOutputBusSendLevels = {1.0f, 0.4f};
    s.tracks[4].effectOutputBusTargets = {group};
    s.tracks[8].effectOutputBusTargets = {group};
    S::EffectSlotState comp;
    comp.isInternal = true;
    comp.internalPluginId = "compressor";
    comp.sidechainSourceTrackId = s.tracks[0].trackId;
    s.tracks[1].effects = {comp};
    return s;
}
} // namespace

TEST (RoutingGolden, CanvasEmptyBandAndDragPreview)
{
    {
        PanelRig rig (0, 1000, 560);
        EXPECT_TRUE (VirodadTest::matchesGolden (paintPanel (*rig.panel), goldenFolder().getChildFile ("empty.png")));
    }
    PanelRig rig (10, 1000, 560);
    rig.load (band (rig.state()));
    // Brings the whole graph into view so that the pictures and port positions rest on a fitted
    // layout.
    rig.canvas().fitToView();
    const auto image = paintPanel (*rig.panel);
    // The header band is the lane colour darkened; the master card sits on the card base.
    const auto& pal = ThemePalette::instance();
    EXPECT_EQ (image.getPixelAt (500, 10).getARGB(), pal.app.tracks.laneBgEven.darker (0.15f).getARGB());
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("band.png")));

    auto& c = rig.canvas();
    const auto from = rig.portOn ("track:6", Port::output);
    c.mouseDown (VirodadTest::mouseEventOn (c, from));
    c.mouseDrag (VirodadTest::dragEventOn (c, from, rig.portOn ("track:1", Port::key)));
    EXPECT_TRUE (VirodadTest::matchesGolden (paintPanel (*rig.panel), goldenFolder().getChildFile ("drag-preview.png")));
    // No mouse up came in between, so this is the same drag moved to another port. The second
    // picture also shows that the preview of the first target is cleared.
    c.mouseDrag (VirodadTest::dragEventOn (c, from, rig.portOn ("bus:8", Port::audioIn)));
    EXPECT_TRUE (VirodadTest::matchesGolden (paintPanel (*rig.panel), goldenFolder().getChildFile ("drag-preview-ok.png")));
}
