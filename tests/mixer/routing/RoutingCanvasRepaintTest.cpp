#include "RoutingPanelRig.h"

#include <gtest/gtest.h>

using namespace RoutingTest;
namespace S = VirodadStore;
using Port = RoutingGraphPanel::PortKind;

namespace
{
void paintCanvas (RoutingGraphPanel::Canvas& c, juce::Image& image, juce::Rectangle<int> clip)
{
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    c.paintEntireComponent (g, true);
}

juce::Image freshPaint (RoutingGraphPanel::Canvas& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    c.invalidateLayer();
    paintCanvas (c, image, c.getLocalBounds());
    return image;
}

// Pixels whose channels differ by more than blending's rounding.
int differing (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            n += std::abs (p.getRed() - q.getRed()) > 2 || std::abs (p.getGreen() - q.getGreen()) > 2
                 || std::abs (p.getBlue() - q.getBlue()) > 2;
        }
    return n;
}
} // namespace

// Each step of a wire drag repaints only the wire before and after and the cards it
// leaves and reaches; the last frame with that area painted over it is the frame a full
// paint from nothing gives. The cached cards change only where the target moved.
TEST (RoutingCanvasRepaint, AWireDragRepaintsOnlyWhatItMoves)
{
    PanelRig rig (6, 1000, 560);
    auto s = rig.state();
    s.tracks[4].type = s.tracks[5].type = S::TrackState::Type::Bus;
    s.tracks[0].effectOutputBusTargets = {s.tracks[4].trackId};
    rig.load (s);
    auto& c = rig.canvas();
    c.fitToView();
    const auto from = rig.portOn ("track:1", Port::output);
    c.mouseDown (VirodadTest::mouseEventOn (c, from));
    auto frame = freshPaint (c);
    const int renders = c.getLayerRenderCount(), patches = c.getLayerPatchCount();
    const struct
    {
        const char* what;
        juce::Point<float> to;
        bool retargets;
    } steps[] = {
        {"into empty canvas", from + juce::Point<float> (90.0f, 50.0f), false},
        {"onto a bus input", rig.portOn ("bus:4", Port::audioIn), true},
        {"onto the other bus", rig.portOn ("bus:5", Port::audioIn), true},
        {"a little off it, still aimed at it", rig.portOn ("bus:5", Port::audioIn) + juce::Point<float> (-4.0f, 3.0f), false},
        {"back into empty canvas", from + juce::Point<float> (60.0f, -40.0f), true},
    };
    int retargets = 0;
    for (const auto& step : steps)
    {
        c.mouseDrag (VirodadTest::dragEventOn (c, from, step.to));
        const auto area = c.getLastDragRepaint();
        EXPECT_LT (area.getWidth() * area.getHeight(), c.getWidth() * c.getHeight() / 3) << step.what;
        paintCanvas (c, frame, area);
        retargets += step.retargets ? 1 : 0;
        EXPECT_EQ (c.getLayerPatchCount() - patches, retargets) << step.what;
        EXPECT_EQ (differing (frame, freshPaint (c)), 0) << step.what;
    }
    // The fresh paints above drew everything; the drag itself never did.
    EXPECT_EQ (c.getLayerRenderCount() - renders, (int)std::size (steps));
    c.mouseUp (VirodadTest::dragEventOn (c, from, from));
}
