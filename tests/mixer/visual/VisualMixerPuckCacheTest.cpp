#include "VisualMixerRig.h"
#include "theme/ThemePalette.h"

#include <cmath>

#include <gtest/gtest.h>

namespace S = VirodadStore;
using VisualMixerTest::VisualRig;

namespace
{
int pucksRedrawnByPaint (VisualRig& rig)
{
    const int before = rig.panel->getPuckRenderCount();
    juce::Image image (juce::Image::ARGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
    juce::Graphics g (image);
    rig.panel->paintEntireComponent (g, true);
    return rig.panel->getPuckRenderCount() - before;
}
void linkVolume (VisualRig& rig, int track)
{
    rig.panel->updateTrackMappedControls();
    MappedControlHelpers::ControllerLinkUiState link;
    link.ccNumber = "21";
    rig.panel->trackVolumeControl (track)->applyLinksFromDialog ({link});
}

void addPanAutomation (S::TrackState& t)
{
    S::AutomationLaneState lane;
    lane.parameterId = "pan";
    lane.detachPoints().push_back ({});
    t.automationLanes.push_back (lane);
}
} // namespace

// A link to a controller marks the puck's top right, pan or volume automation its bottom right.
TEST (VisualMixerPuckCache, MarksForControllerLinksAndAutomation)
{
    VisualRig rig;
    linkVolume (rig, 0);
    auto s = rig.state();
    addPanAutomation (s.tracks[2]);
    s.tracks[3].mute = false;
    rig.store.replaceState (s, true);
    juce::Image image (juce::Image::ARGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
    {
        juce::Graphics g (image);
        rig.panel->paintEntireComponent (g, true);
    }
    auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 60;
    };
    const auto& pal = ThemePalette::instance();
    for (int track = 0; track < 4; ++track)
    {
        const auto square = *rig.panel->puckBounds (rig.state().tracks[(size_t)track].trackId);
        const auto top = image.getPixelAt (square.getRight() - 2, square.getY() + 1);
        const auto bottom = image.getPixelAt (square.getRight() - 2, square.getBottom() - 1);
        EXPECT_EQ (near (top, pal.accent.secondary), track == 0) << track;
        EXPECT_EQ (near (bottom, pal.accent.tertiary), track == 2) << track;
    }
}

// A puck's body is drawn again only when something it shows changes; a move is only a blit.
TEST (VisualMixerPuckCache, RedrawsOnlyThePucksWhoseLookChanged)
{
    VisualRig rig;
    EXPECT_EQ (pucksRedrawnByPaint (rig), 4);
    struct Change
    {
        const char* what;
        std::function<void (VisualRig&)> apply;
        int redrawn;
    };
    auto edit = [] (std::function<void (S::AppState&)> f) {
        return [f] (VisualRig& r) {
            auto s = r.state();
            f (s);
            r.store.replaceState (s, true);
        };
    };
    const std::vector<Change> changes{
        {"nothing", [] (VisualRig&) {}, 0},
        {"a move", edit ([] (S::AppState& s) { s.tracks[0].pan = -0.8f; s.tracks[0].volume = 0.3f; }), 0},
        // The name is written over the bodies, not into them.
        {"a name", edit ([] (S::AppState& s) { s.tracks[1].name = "Sub"; }), 0},
        {"a mute", edit ([] (S::AppState& s) { s.tracks[0].mute = true; }), 1},
        // Track 1 falls silent beside the solo; track 3 was already (muted).
        {"a solo", edit ([] (S::AppState& s) { s.tracks[2].solo = true; }), 2},
        {"a colour", edit ([] (S::AppState& s) { s.tracks[2].colorIndex = 7; }), 1},
        {"a selection", edit ([] (S::AppState& s) { s.editorView.selectedTrackIndices = {1}; }), 2},
        {"the same selection", edit ([] (S::AppState& s) { s.editorView.selectedTrackIndices = {1}; }), 0},
        {"another selection", edit ([] (S::AppState& s) { s.editorView.selectedTrackIndices = {2}; }), 2},
        {"a narrowed width", [] (VisualRig& r) { r.panel->setWidthForSelectedTracks (0.5f); }, 1},
        {"a hidden track", [] (VisualRig& r) { r.panel->setTrackVisible (r.state().tracks[3].trackId, false); }, 0},
        {"the track shown again", [] (VisualRig& r) { r.panel->setTrackVisible (r.state().tracks[3].trackId, true); }, 1},
        {"a controller link", [] (VisualRig& r) { linkVolume (r, 0); }, 1},
        {"pan automation", edit ([] (S::AppState& s) { addPanAutomation (s.tracks[1]); }), 1},
    };
    for (const auto& c : changes)
    {
        c.apply (rig);
        EXPECT_EQ (pucksRedrawnByPaint (rig), c.redrawn) << c.what;
    }
}

// At twice the pixel scale the puck is drawn at that scale, not an enlarged copy of the small one.
TEST (VisualMixerPuckCache, DrawsAtThePhysicalPixelScale)
{
    VisualRig rig;
    auto paintAt = [&rig] (float scale) {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float)rig.panel->getWidth() * scale),
                           juce::roundToInt ((float)rig.panel->getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        rig.panel->paintEntireComponent (g, true);
        return image;
    };
    const auto one = paintAt (1.0f);
    const int rendersAtOne = rig.panel->getPuckRenderCount();
    const auto two = paintAt (2.0f);
    EXPECT_EQ (rig.panel->getPuckRenderCount(), rendersAtOne + 4);
    const auto square = *rig.panel->puckBounds (rig.state().tracks[1].trackId);
    // The centre and the edge of the ring sit where the drawing rules put them at both scales.
    for (const auto p : {square.getCentre(), juce::Point<int> (square.getCentreX(), square.getY() + 1)})
    {
        const auto a = one.getPixelAt (p.x, p.y), b = two.getPixelAt (2 * p.x, 2 * p.y);
        EXPECT_NEAR (a.getBrightness(), b.getBrightness(), 0.08f) << p.toString();
    }
    // The blit covers the same area: the pixel just outside the glow is the plot's at both scales.
    const juce::Point<int> outside (square.getX() - 30, square.getCentreY());
    EXPECT_EQ (one.getPixelAt (outside.x, outside.y).getARGB(), two.getPixelAt (2 * outside.x, 2 * outside.y).getARGB());
}

// The room keeps its pucks as one layer and each puck as a picture: a change redraws the layer
// once and only the pictures whose look changed.
TEST (VisualMixerPuckCache, TheRoomRedrawsOnlyWhatChanged)
{
    VisualRig rig;
    auto& p = *rig.panel;
    p.setCameraMode (1);
    std::vector<float> block (4096);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double)i / 48000.0);
    double now = 1000.0;
    p.tick (now, true);
    for (int i = 0; i < 3; ++i)
    {
        for (int t = 0; t < 3; ++t)
            rig.engine.analysisTap.push (t, block.data(), block.data(), (int)block.size(), 1.0f, 1.0f);
        p.tick (now += 33.0, true);
    }
    for (int i = 0; i < 40; ++i)
        p.tick (now += 33.0, true); // the camera settles on "Front"
    ASSERT_TRUE (p.analysisOf (rig.state().tracks[0].trackId)->valid);
    auto paint = [&p] {
        const int layers = p.getRoomLayerRenderCount(), sprites = p.getRoomSpriteRenderCount();
        juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
        juce::Graphics g (image);
        p.paintEntireComponent (g, true);
        return std::pair (p.getRoomLayerRenderCount() - layers, p.getRoomSpriteRenderCount() - sprites);
    };
    EXPECT_EQ (paint(), std::pair (1, 6)) << "three measured tracks, a body and a name each";
    auto edit = [&rig] (std::function<void (S::AppState&)> f) {
        return [&rig, f] {
            auto s = rig.state();
            f (s);
            rig.store.replaceState (s, true);
        };
    };
    const struct
    {
        const char* what;
        std::function<void()> apply;
        std::pair<int, int> redrawn; // layers, pictures (-1 any)
    } changes[] = {
        {"nothing", [] {}, {0, 0}},
        {"a pan", edit ([] (S::AppState& s) { s.tracks[0].pan = -0.7f; }), {1, 0}},
        {"a name", edit ([] (S::AppState& s) { s.tracks[1].name = "Sub"; }), {1, 1}},
        // The selected track before and the one selected now, each with its name (brighter when selected).
        {"a selection", edit ([] (S::AppState& s) { s.editorView.selectedTrackIndices = {2}; }), {1, 4}},
        {"a colour", edit ([] (S::AppState& s) { s.tracks[0].colorIndex = 5; }), {1, 1}},
        // Nearer or farther: its body is drawn again at its new size, its name is kept.
        {"a track quieter",
         [&] {
             std::vector<float> quiet (block);
             for (auto& v : quiet)
                 v *= 0.1f;
             for (int i = 0; i < 3; ++i)
             {
                 rig.engine.analysisTap.push (0, quiet.data(), quiet.data(), (int)quiet.size(), 1.0f, 1.0f);
                 p.tick (now += 33.0, true);
             }
         },
         {1, 1}},
        // Pucks change size with their distance from the eye: -1, not counted.
        {"the camera turned", [&p] { p.setCameraMode (2); for (int i = 0; i < 3; ++i) p.tick (1e6 + i * 33.0, true); }, {1, -1}},
    };
    for (const auto& c : changes)
    {
        c.apply();
        const auto r = paint();
        EXPECT_EQ (r.first, c.redrawn.first) << c.what;
        if (c.redrawn.second >= 0)
        {
            EXPECT_EQ (r.second, c.redrawn.second) << c.what;
        }
    }
}
