/*
 * Keeps the canvas's copy of the routing graph and answers where things are: nodes, ports and
 * wires, in content coordinates that pan and zoom map to the screen. A new snapshot replaces the
 * old one, drops the cached layout and carries selection, hover and running drags over to the new
 * nodes and edges. Layout and wire shapes are then rebuilt on demand, with serial numbers telling
 * when the cached shapes are out of date. Meter frames arrive separately and change only the
 * activity of each wire, held by edge index.
 */
#include "mixer/routing/RoutingGraphCanvas.h"

#include "widgets/UiFrameClock.h"

#include <cmath>
#include <set>

namespace RG = Virodad::RoutingGraph;

RoutingGraphPanel::Canvas::Canvas()
{
    setWantsKeyboardFocus (true);
    // Tells JUCE not to draw what lies behind, so painting has to cover the whole bounds.
    setOpaque (true);
}

RoutingGraphPanel::Canvas::~Canvas() = default;

bool RoutingGraphPanel::ActivityFrame::sameLevels (const ActivityFrame& o) const
{
    if (flows.size() != o.flows.size() || levels.size() != o.levels.size())
        return false;
    for (size_t i = 0; i < flows.size(); ++i)
    {
        const auto &a = flows[i], &b = o.flows[i];
        // Levels are compared in steps of 1/64, so 0.500 and 0.505 (both step 32) count as equal.
        // Entries are compared by position, so the same flows in another order count as a change.
        if (lroundf (a.level * 64) != lroundf (b.level * 64) || a.role != b.role || a.slotIndex != b.slotIndex
            || a.source != b.source || a.target != b.target)
            return false;
    }
    for (size_t i = 0; i < levels.size(); ++i)
        if (lroundf (levels[i].level * 64) != lroundf (o.levels[i].level * 64) || levels[i].nodeId != o.levels[i].nodeId)
            return false;
    return true;
}

const RoutingGraphPanel::Canvas::Layout& RoutingGraphPanel::Canvas::getLayout()
{
    if (!layoutCache)
    {
        layoutCache = RG::computeLayout (snapshot, nodePositions);
        // Marks wire shapes built from the previous layout as stale; prepareEdgeGeometries
        // compares this number.
        ++layoutSerial;
    }
    return *layoutCache;
}

void RoutingGraphPanel::Canvas::setSnapshot (Snapshot&& next, const std::array<juce::Colour, 12>& colours)
{
    snapshot.nodes = std::move (next.nodes);
    snapshot.edges = std::move (next.edges);
    trackColours = colours;
    ++snapshotSerial;
    // Holds indices into snapshot.nodes, so it has to be rebuilt along with them and before any
    // lookup below. With a repeated id, emplace keeps the first node.
    nodeIndex.clear();
    for (size_t i = 0; i < snapshot.nodes.size(); ++i)
        nodeIndex.emplace (snapshot.nodes[i].id, i);
    // Has to go before the first getLayout call below, or fitting would measure the old graph.
    layoutCache.reset();
    parallelEdgeSlots = RG::computeParallelEdgeSlots (snapshot);
    // Activity is matched to edges by index, so the last meter frame is applied again to the new
    // edge list.
    updateEdgeActivity();

    std::set<juce::String> keys;
    for (const auto& n : snapshot.nodes)
        keys.insert (RG::positionKeyFor (n));
    // Forgets the placement of nodes that are gone, so the map does not grow as tracks come and
    // go.
    for (auto it = nodePositions.begin(); it != nodePositions.end();)
        it = keys.count (it->first) == 0 ? nodePositions.erase (it) : std::next (it);

    // The selected and hovered edges are copies. Each is replaced by the new edge of the same
    // route, which brings its current level and label, or cleared when that route no longer
    // exists.
    auto follow = [this] (std::optional<Edge>& edge) {
        if (!edge)
            return;
        for (const auto& e : snapshot.edges)
            if (e.sameRoute (*edge))
            {
                edge = e;
                return;
            }
        edge.reset();
    };
    follow (selectedEdge);
    follow (hoveredEdge);

    // The drag remembers its source by position key and looks up the node id afresh. The allowed
    // targets are worked out again too, as the new routes may permit others. If the source is
    // gone, the drag ends.
    if (connectionDrag)
    {
        if (const auto sourceId = RG::nodeIdForPositionKey (snapshot, connectionDrag->sourceKey); sourceId.isNotEmpty())
        {
            connectionDrag->sourceNodeId = sourceId;
            connectionDrag->candidates = validDropTargets (sourceId);
            updateDropTarget (connectionDrag->pointer);
        }
        else
            connectionDrag.reset();
    }
    if (draggedNodeKey.isNotEmpty())
    {
        if (const auto draggedId = RG::nodeIdForPositionKey (snapshot, draggedNodeKey); draggedId.isNotEmpty())
            draggedNodeId = draggedId;
        else
            resetNodeDrag();
    }
    // Until the user pans or zooms, the view keeps the whole graph in sight as tracks come and go.
    if (!viewMovedByUser && getWidth() > 0 && getHeight() > 0 && !snapshot.nodes.empty()
        && (!hasFittedView || RG::contentBounds (getLayout()) != fittedContent))
        fitToView();
    repaint();
}

void RoutingGraphPanel::Canvas::setMeterFrame (MeterFrame&& frame, bool forceRepaint)
{
    // Compared before the move below, which overwrites the old frame.
    const bool same = frame.sameLevels (meterFrame);
    if (!same)
        ++activitySerial;
    meterFrame = std::move (frame);
    updateEdgeActivity();
    // A change held back by the divider stays pending, so it is still drawn when later frames
    // bring equal levels. With divisor 3, a change on frame 4 is painted on frame 6. forceRepaint
    // passes this test only; the divider still applies.
    if (!meterRepaintPending && same && !forceRepaint)
        return;
    meterRepaintPending = true;
    ++meterFrameCount;
    // A loaded interface thins the meter repaints with the process-wide divider.
    const int divisor = std::max (1, Virodad::animationDivider.load (std::memory_order_relaxed));
    if (meterFrameCount % divisor == 0)
    {
        meterRepaintPending = false;
        repaint();
    }
}

juce::Point<float> RoutingGraphPanel::Canvas::screenToContent (juce::Point<float> p) const
{
    // Undoes screen = content * zoom + pan.
    return {(p.x - panX) / zoom, (p.y - panY) / zoom};
}

void RoutingGraphPanel::Canvas::fitToView()
{
    const auto content = RG::contentBounds (getLayout()).toFloat();
    const float x0 = 0.0f, y0 = (float)RG::headerBandHeight;
    const float W = (float)getWidth(), H = (float)std::max (0, getHeight() - RG::headerBandHeight);
    // Leaves hasFittedView alone, so a canvas without a size yet is fitted later.
    if (W <= 0 || H <= 0 || content.getWidth() <= 0 || content.getHeight() <= 0)
        return;
    hasFittedView = true;
    viewMovedByUser = false;
    fittedContent = RG::contentBounds (getLayout());
    const float mx = std::min (W * 0.25f, 20.0f), my = std::min (H * 0.25f, 20.0f);
    const float aw = std::max (0.0f, W - 2 * mx), ah = std::max (0.0f, H - 2 * my);
    const float cw = content.getWidth(), ch = content.getHeight();
    // Never enlarges beyond 1 or shrinks below 0.3. With 960 by 500 usable and content of 1920 by
    // 800, the ratios are 0.5 and 0.625, so zoom is 0.5: the width is filled and the height has
    // 100 pixels over, 50 on either side.
    zoom = juce::jlimit (0.3f, 1.0f, std::min (ah / ch, aw / cw));
    // Content still too large at the smallest zoom starts at the margin instead of being centred,
    // so its left and top edges stay in view.
    panX = (aw >= zoom * cw ? (aw - zoom * cw) * 0.5f + x0 + mx : x0 + mx) - content.getX() * zoom;
    panY = (ah >= zoom * ch ? (ah - zoom * ch) * 0.5f + y0 + my : y0 + my) - content.getY() * zoom;
    repaint();
}

void RoutingGraphPanel::Canvas::clampPan()
{
    const auto c = RG::contentBounds (getLayout()).toFloat();
    auto clampAxis = [this] (float& pan, float start, float size, float extent) {
        // Keeps at least 140 pixels of the content's extent in view on each axis. For content from
        // 0 to 1000 at zoom 1 in an 800 pixel view, pan may run from -860 to 660. When view and
        // content together measure under 280 pixels the limits cross, and their middle centres the
        // content.
        const float lower = 140.0f - (start + size) * zoom, upper = extent - 140.0f - start * zoom;
        pan = lower > upper ? (lower + upper) / 2 : juce::jlimit (lower, upper, pan);
    };
    clampAxis (panX, c.getX(), c.getWidth(), (float)getWidth());
    clampAxis (panY, c.getY(), c.getHeight(), (float)getHeight());
}

void RoutingGraphPanel::Canvas::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    if (viewMovedByUser || snapshot.nodes.empty())
        clampPan();
    else
        fitToView();
}

std::optional<RoutingGraphPanel::Edge> RoutingGraphPanel::Canvas::findEdge (const juce::String& source,
                                                                          const juce::String& target,
                                                                          std::optional<RG::EdgeRole> role) const
{
    // Without a role, the first edge between the two nodes is returned, though several may join
    // them.
    for (const auto& e : snapshot.edges)
        if (e.source == source && e.target == target && (!role || e.role == *role))
            return e;
    return std::nullopt;
}

juce::String RoutingGraphPanel::Canvas::nodeAt (juce::Point<int> p)
{
    const auto& entries = getLayout().entries;
    // Searched from the back, so the later entry wins where nodes overlap. The point is in content
    // coordinates.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->second.contains (p) && nodeOfEntry (it->first) != nullptr)
            return it->first;
    return {};
}

// Only tests call this: it tells them where to press to drag a wire.
juce::Point<float> RoutingGraphPanel::Canvas::portPositionOf (const PortRef& port)
{
    const auto* node = nodeOfEntry (port.nodeId);
    if (node == nullptr)
        return {};
    return RG::portPosition (RG::layoutBoundsOf (getLayout(), port.nodeId), *node, port.portKind);
}

std::optional<RoutingGraphPanel::Canvas::PortRef> RoutingGraphPanel::Canvas::hitTestPort (juce::Point<float> p,
                                                                                          float radius)
{
    const auto& entries = getLayout().entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (const auto* node = nodeOfEntry (it->first))
            for (auto kind : RG::portsOf (*node))
                if (RG::portPosition (it->second, *node, kind).getDistanceFrom (p) <= radius)
                    return PortRef{node->id, kind};
    return std::nullopt;
}

float RoutingGraphPanel::Canvas::parallelEdgeOffset (const Edge& edge) const
{
    // Looks the edge up by route, so a copy such as the selected edge works too.
    for (size_t i = 0; i < snapshot.edges.size() && i < parallelEdgeSlots.size(); ++i)
        if (snapshot.edges[i].sameRoute (edge))
            return RG::parallelOffsetFor (parallelEdgeSlots[i]);
    return 0.0f;
}

RoutingGraphPanel::Canvas::EdgeGeometry RoutingGraphPanel::Canvas::edgeGeometry (const Edge& edge)
{
    const auto& layout = getLayout();
    return RG::edgeGeometry (edge, nodeOfEntry (edge.source), nodeOfEntry (edge.target), RG::layoutBoundsOf (layout, edge.source),
                             RG::layoutBoundsOf (layout, edge.target), edge.source == edge.target ? 0.0f : parallelEdgeOffset (edge));
}

const RoutingGraphPanel::Canvas::EdgeGeometry& RoutingGraphPanel::Canvas::edgeGeometryAt (size_t k)
{
    // The reference holds until the shapes are next rebuilt, and k must be a valid index into
    // snapshot.edges.
    prepareEdgeGeometries();
    return edgeGeometries[k];
}

void RoutingGraphPanel::Canvas::prepareEdgeGeometries()
{
    // Fetched before the test below because it may raise layoutSerial; the other way round, shapes
    // from the old layout would pass as current.
    const auto& layout = getLayout();
    if (edgeGeometriesFor != std::make_pair (snapshotSerial, layoutSerial) || edgeGeometries.size() != snapshot.edges.size())
    {
        edgeGeometries.clear();
        edgeGeometries.reserve (snapshot.edges.size());
        for (size_t i = 0; i < snapshot.edges.size(); ++i)
        {
            const auto& e = snapshot.edges[i];
            const float q = e.source == e.target || i >= parallelEdgeSlots.size() ? 0.0f : RG::parallelOffsetFor (parallelEdgeSlots[i]);
            edgeGeometries.push_back (RG::edgeGeometry (e, nodeOfEntry (e.source), nodeOfEntry (e.target), RG::layoutBoundsOf (layout, e.source),
                                                        RG::layoutBoundsOf (layout, e.target), q));
        }
        edgeGeometriesFor = {snapshotSerial, layoutSerial};
    }
}

void RoutingGraphPanel::Canvas::updateEdgeActivity()
{
    // Each edge's flow found once a frame: paint asks for it many times over.
    std::map<std::pair<juce::String, juce::String>, std::vector<const MeterFrame::ConnectionLevel*>> flowsByEnds;
    // The pointers lead into meterFrame.flows and are used only within this method.
    for (const auto& f : meterFrame.flows)
        flowsByEnds[{f.source, f.target}].push_back (&f);
    std::map<juce::String, float> levelOf;
    for (const auto& l : meterFrame.levels)
        levelOf.emplace (l.nodeId, l.level); // the first reading of a node counts
    // In steps of 1/64 (a colour step of about one in 255, a width step of 0.05 pixel), so a
    // wire whose level barely moved draws as before.
    auto stepped = [] (float level) { return std::round (level * 64.0f) / 64.0f; };
    edgeActivity.assign (snapshot.edges.size(), 0.0f);
    for (size_t k = 0; k < snapshot.edges.size(); ++k)
    {
        const auto& e = snapshot.edges[k];
        float best = 0.0f;
        if (const auto it = flowsByEnds.find ({e.source, e.target}); it != flowsByEnds.end())
            for (const auto* f : it->second)
                if (f->role == e.role && (f->slotIndex == -1 || f->slotIndex == e.slotIndex))
                    best = std::max (best, f->level);
        // With no flow reported, an output wire falls back on its source node's meter times its
        // own level. A meter of 0.8 on a wire at 0.5 gives 0.4, stored as 26/64.
        if (best <= 0.0f && (e.role == RG::EdgeRole::mainOutput || e.role == RG::EdgeRole::masterOutput))
            if (const auto it = levelOf.find (e.source); it != levelOf.end())
                best = it->second * juce::jlimit (0.0f, 1.0f, e.level);
        edgeActivity[k] = stepped (best);
    }
}

std::optional<RoutingGraphPanel::Edge> RoutingGraphPanel::Canvas::hitTestEdge (juce::Point<float> p)
{
    // About 7 screen pixels, but never under 4 content units: 14 units at zoom 0.5, and 4 units (8
    // pixels) at zoom 2.
    const float tol = std::max (7.0f / zoom, 4.0f);
    std::optional<Edge> best;
    float bestDistance = 0.0f;
    for (size_t k = snapshot.edges.size(); k-- > 0;)
    {
        const auto& e = snapshot.edges[k];
        // Hidden wires cannot be picked either.
        if (e.type == RG::EdgeType::sidechain && !showSidechains)
            continue;
        const auto& g = edgeGeometryAt (k);
        if (!g.valid)
            continue;
        juce::Point<float> nearest;
        g.path.getNearestPoint (p, nearest, juce::AffineTransform(), 0.6f);
        const float d = nearest.getDistanceFrom (p);
        if (d > tol)
            continue;
        // A wire wins by being more than half a unit closer. Within half a unit, one that can be
        // removed beats one that cannot: a removable wire at 2.4 replaces a fixed one at 2.0.
        if (!best || d < bestDistance - 0.5f
            || (std::abs (d - bestDistance) <= 0.5f && e.isRemovable() && !best->isRemovable()))
        {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}

RoutingGraphPanel::Area RoutingGraphPanel::Canvas::nodeScreenArea (const juce::String& nodeId)
{
    const auto r = RG::layoutBoundsOf (getLayout(), nodeId);
    Area local;
    // A node without bounds gets a single pixel at the canvas's centre, so the caller always
    // receives an area to use.
    if (r.isEmpty())
        local = {(getWidth() - 1) / 2, (getHeight() - 1) / 2, 1, 1};
    else
    {
        const auto t = viewTransform();
        auto a = r.getTopLeft().toFloat().transformedBy (t), b = r.getBottomRight().toFloat().transformedBy (t);
        local = Area::leftTopRightBottom (juce::roundToInt (a.x), juce::roundToInt (a.y), juce::roundToInt (b.x),
                                          juce::roundToInt (b.y));
    }
    return localAreaToGlobal (local);
}

std::optional<juce::Point<float>> RoutingGraphPanel::Canvas::edgeClickPoint (const Edge& wanted)
{
    const Edge* edge = nullptr;
    for (const auto& e : snapshot.edges)
        if (e.sameRoute (wanted))
        {
            edge = &e;
            break;
        }
    if (edge == nullptr || (edge->type == RG::EdgeType::sidechain && !showSidechains))
        return std::nullopt;
    const auto g = edgeGeometry (*edge);
    const float length = g.valid ? g.path.getLength (juce::AffineTransform(), 0.6f) : 0.0f;
    if (length <= 0)
        return std::nullopt;
    // Screen area below the header band, 9 pixels in from its borders.
    const juce::Rectangle<float> usable (9.0f, (float)RG::headerBandHeight + 9.0f, std::max (0.0f, getWidth() - 18.0f),
                                         std::max (0.0f, std::max (0, getHeight() - RG::headerBandHeight) - 18.0f));
    const auto& layout = getLayout();
    auto blocked = [&] (juce::Point<float> c) {
        for (const auto& [id, r] : layout.entries)
            if (const auto* n = nodeOfEntry (id))
            {
                // Dividing by zoom keeps the clearance at 3 screen pixels, as the test runs in
                // content coordinates.
                if (r.toFloat().expanded (3.0f / zoom).contains (c))
                    return true;
                if (RG::hasPort (*n, PortKind::output)
                    && RG::portPosition (r, *n, PortKind::output).getDistanceFrom (c) <= 12.0f / zoom)
                    return true;
            }
        return layout.addTrackButton.toFloat().expanded (3.0f / zoom).contains (c);
    };
    for (int i = 0; i <= 48; ++i)
    {
        const int k = (i + 1) / 2;
        // Tries the middle first, then moves outwards to either side in turn: 0.5, 0.521, 0.479,
        // 0.542 and so on. The test below drops the two ends themselves.
        const double f = i == 0 ? 0.5 : (i % 2 == 1 ? 0.5 + k / 48.0 : 0.5 - k / 48.0);
        if (f <= 0.02 || f >= 0.98)
            continue;
        const auto c = g.path.getPointAlongPath ((float)(f * length), juce::AffineTransform(), 0.6f);
        const auto shown = c.transformedBy (viewTransform());
        if (!usable.contains (shown) || blocked (c))
            continue;
        // Asks the real hit test, since a crossing or parallel wire may win at this point. The
        // result is in canvas coordinates, not content ones.
        if (const auto hit = hitTestEdge (c); hit && hit->sameRoute (*edge))
            return shown;
    }
    return std::nullopt;
}
