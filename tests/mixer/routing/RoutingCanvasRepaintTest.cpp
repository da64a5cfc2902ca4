#include "RoutingPanelRig.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "widgets/UiFrameClock.h"

#include <gtest/gtest.h>

using namespace RoutingTest;
namespace S = VirodadStore;
using Port = RoutingGraphPanel::TargetPort;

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

// The wires and cards at rest are drawn once for a view, snapshot and layout; hovering,
// selecting a wire and meter activity compose over them, and leaving gives back the frame at rest.
TEST (RoutingCanvasRepaint, HoverSelectionAndMovesRedrawTheRestingLayersOnlyWhenTheyMust)
{
    PanelRig rig (6, 1000, 560);
    auto s = rig.state();
    s.tracks[4].type = S::TrackState::Type::Bus;
    s.tracks[0].effectOutputBusTargets = {s.tracks[4].trackId};
    s.tracks[1].effectOutputBusTargets = {s.tracks[4].trackId};
    rig.load (s);
    auto& c = rig.canvas();
    c.fitToView();
    const auto atRest = freshPaint (c);
    const int base = c.getRestingRenderCount();
    auto paint = [&c] {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        paintCanvas (c, image, c.getLocalBounds());
        return image;
    };
    auto hover = [&] (const char* id) { c.mouseMove (VirodadTest::mouseEventOn (c, rig.centreOf (id), juce::ModifierKeys())); };
    // A quarter along each wire, away from its label.
    auto onWire = [&] (const char* source) {
        const auto path = c.edgeGeometry (*c.findEdge (source, "bus:4")).path;
        return rig.shown (path.getPointAlongPath (0.25f * path.getLength()));
    };
    const auto wire = onWire ("track:0"), otherWire = onWire ("track:1");
    const struct
    {
        const char* what;
        std::function<void()> apply;
        int restingRenders; // since the start
        bool atRest = false, ownWireBright = false;
    } steps[] = {
        {"hovering a card (the dimmed wires drawn once)", [&] { hover ("track:0"); }, 1, false, true},
        {"hovering another card", [&] { hover ("track:2"); }, 1},
        {"leaving the cards", [&] { c.mouseExit (VirodadTest::mouseEventOn (c, {2.0f, 300.0f}, juce::ModifierKeys())); }, 1, true},
        {"selecting a wire", [&] { c.mouseDown (VirodadTest::mouseEventOn (c, wire)); c.mouseUp (VirodadTest::mouseEventOn (c, wire)); }, 1},
        {"clicking empty canvas", [&] { c.mouseDown (VirodadTest::mouseEventOn (c, {500.0f, 540.0f})); c.mouseUp (VirodadTest::mouseEventOn (c, {500.0f, 540.0f})); }, 1, true},
        {"zooming", [&] {
             juce::MouseWheelDetails wheel{};
             wheel.deltaY = 0.5f;
             c.mouseWheelMove (VirodadTest::mouseEventOn (c, {500.0f, 300.0f}, juce::ModifierKeys()), wheel);
         }, 2},
    };
    for (const auto& step : steps)
    {
        step.apply();
        const auto frame = paint();
        EXPECT_EQ (c.getRestingRenderCount() - base, step.restingRenders) << step.what;
        if (step.atRest)
        {
            EXPECT_EQ (differing (frame, atRest), 0) << step.what;
        }
        if (step.ownWireBright)
        {
            // The hovered card's own wire stays bright; the other dims.
            const auto p = wire.roundToInt(), q = otherWire.roundToInt();
            EXPECT_GT (frame.getPixelAt (p.x, p.y).getBrightness(), frame.getPixelAt (q.x, q.y).getBrightness()) << step.what;
        }
    }
}

// The wires' outlines are kept: painting everything afresh at the same zoom (a pan, a new size
// of the window) strokes no wire again and gives the same pixels; a zoom strokes them anew.
TEST (RoutingCanvasRepaint, AFreshPaintAtTheSameZoomReusesTheWireStrokes)
{
    PanelRig rig (6, 1000, 560);
    auto s = rig.state();
    s.tracks[4].type = S::TrackState::Type::Bus;
    s.tracks[0].effectOutputBusTargets = {s.tracks[4].trackId};
    s.tracks[1].effectOutputBusTargets = {s.tracks[4].trackId, 0};
    s.tracks[1].effectOutputBusSendLevels = {1.0f, 0.5f};
    rig.load (s);
    auto& c = rig.canvas();
    c.fitToView();
    auto cold = [&c] {
        c.invalidateAllLayers();
        return freshPaint (c);
    };
    const auto first = cold();
    const int made = c.getWireStrokesMade();
    EXPECT_GT (made, 0);
    const auto again = cold();
    EXPECT_EQ (c.getWireStrokesMade(), made);
    EXPECT_EQ (differing (first, again), 0);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    c.mouseWheelMove (VirodadTest::mouseEventOn (c, {500.0f, 300.0f}, juce::ModifierKeys()), wheel);
    cold();
    EXPECT_GT (c.getWireStrokesMade(), made);
}

// Meter frames repaint the canvas on every D-th changed frame, D the
// interface's process-wide frame divider; a divider below 2 repaints every one.
TEST (RoutingCanvasRepaint, MeterFramesRepaintOnEveryDthChangeOfTheFrameDivider)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    PanelRig rig (3, 900, 520);
    auto& c = rig.canvas();
    // The canvas alone on the desktop: the panel, not showing, feeds it no frames of its own.
    c.addToDesktop (0);
    c.setVisible (true);
    VirodadTest::pumpMessages (50);
    const auto framesPainted = [&] (int divider)
    {
        Virodad::animationDivider.store (divider);
        const int before = c.getPaintCount();
        for (int i = 0; i < 6; ++i)
        {
            RoutingGraphPanel::Canvas::MeterFrame frame;
            frame.levels.push_back ({"track:1", (i % 2) == 0 ? 0.8f : 0.2f});
            c.setMeterFrame (std::move (frame), false);
            VirodadTest::pumpMessages (60);
        }
        return c.getPaintCount() - before;
    };
    EXPECT_EQ (framesPainted (1), 6);
    EXPECT_EQ (framesPainted (3), 2);
    Virodad::animationDivider.store (1);
    c.removeFromDesktop();
    rig.panel->addAndMakeVisible (c);
}
