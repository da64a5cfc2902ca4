/*
 * Turns a routing Snapshot into node rectangles, port points and curve paths for drawing.
 * computeLayout does the main work: it asks placeBuses for a column and row per bus, builds the
 * other columns around them, then lets stored positions override single nodes. The size helpers
 * and edgeGeometry read the finished Layout, and edgeGeometry also takes an offset that spreads
 * wires sharing both ends. An id that can't be found yields an empty rectangle or an invalid
 * geometry, not an error.
 */
#include "mixer/routing/RoutingLayout.h"

#include <algorithm>
#include <cmath>

namespace Virodad::RoutingGraph
{
// Track and bus node ids are built from the track index, so a position stored under one would pass
// to another track when indices shift. A trackId of 0 counts as unset and falls back to the node
// id.
juce::String positionKeyFor (const Node& node)
{
    if ((node.kind == NodeKind::track || node.kind == NodeKind::bus) && node.trackId != 0)
        return "t:" + juce::String (node.trackId);
    return node.id;
}

juce::String nodeIdForPositionKey (const Snapshot& snapshot, const juce::String& key)
{
    if (key.isEmpty())
        return {};
    for (const auto& node : snapshot.nodes)
        if (positionKeyFor (node) == key)
            return node.id;
    return {};
}

namespace
{
struct BusPlacement
{
    // Both run parallel to the bus list given to placeBuses. Column 0 is the one next to the
    // master, and higher columns lie further left.
    std::vector<int> column, row;
    int columns = 0, rows = 0;
};

// Ranks buses by their longest chain of audio sends to other buses, then gives each a row near a
// bus it feeds. With A feeding B and B feeding just the master, B gets column 0 and A column 1.
BusPlacement placeBuses (const Snapshot& snap, const std::vector<const Node*>& buses)
{
    const int n = (int)buses.size();
    BusPlacement p;
    p.column.assign ((size_t)n, 0);
    p.row.assign ((size_t)n, 0);
    if (n == 0)
        return p;
    std::map<juce::String, int> index;
    for (int i = 0; i < n; ++i)
        index[buses[(size_t)i]->id] = i;
    std::vector<std::vector<int>> targets ((size_t)n);
    for (const auto& e : snap.edges)
    {
        if (e.type != EdgeType::audio || e.source == e.target)
            continue;
        const auto s = index.find (e.source), t = index.find (e.target);
        if (s == index.end() || t == index.end())
            continue;
        auto& list = targets[(size_t)s->second];
        if (std::find (list.begin(), list.end(), t->second) == list.end())
            list.push_back (t->second);
    }
    std::vector<int> depth ((size_t)n, 0);
    // Each pass carries depths further up the chains until nothing changes. The cap of n - 1 keeps
    // feedback loops finite: two buses feeding each other both stop at depth 1.
    for (int pass = 0; pass < n; ++pass)
    {
        bool changed = false;
        for (int j = 0; j < n; ++j)
            for (int t : targets[(size_t)j])
                if (const int d = std::min (depth[(size_t)t] + 1, n - 1); d > depth[(size_t)j])
                {
                    depth[(size_t)j] = d;
                    changed = true;
                }
        if (!changed)
            break;
    }
    // Closes holes in the depths, so a lone loop of two buses at depth 1 still lands in column 0
    // and no column stays empty.
    std::vector<int> distinct = depth;
    std::sort (distinct.begin(), distinct.end());
    distinct.erase (std::unique (distinct.begin(), distinct.end()), distinct.end());
    p.columns = (int)distinct.size();
    for (int i = 0; i < n; ++i)
        p.column[(size_t)i] = (int)(std::lower_bound (distinct.begin(), distinct.end(), depth[(size_t)i]) - distinct.begin());

    std::vector<bool> placed ((size_t)n, false);
    for (int c = 0; c < p.columns; ++c)
    {
        std::vector<std::pair<int, int>> order; // preferred row, bus
        for (int i = 0; i < n; ++i)
        {
            if (p.column[(size_t)i] != c)
                continue;
            // Only targets in columns already laid out count, which leaves out loop partners in
            // the same column; -1 means no preference.
            int preferred = -1;
            if (c > 0)
                for (int t : targets[(size_t)i])
                    if (p.column[(size_t)t] < c && placed[(size_t)t])
                        preferred = preferred < 0 ? p.row[(size_t)t] : std::min (preferred, p.row[(size_t)t]);
            order.emplace_back (preferred, i);
        }
        // Buses with a preferred row go first, topmost first; the rest keep snapshot order behind
        // them.
        std::stable_sort (order.begin(), order.end(), [] (const auto& a, const auto& b) {
            if ((a.first < 0) != (b.first < 0))
                return a.first >= 0;
            return a.first >= 0 && a.first < b.first;
        });
        int r = 0;
        for (const auto& [preferred, bus] : order)
        {
            // Rows in a column only grow, so no two buses share a cell: preferences 0, 0 and 3 end
            // up in rows 0, 1 and 3.
            const int row = std::max (r, preferred);
            p.row[(size_t)bus] = row;
            placed[(size_t)bus] = true;
            r = row + 1;
        }
        p.rows = std::max (p.rows, r);
    }
    return p;
}
} // namespace

Layout computeLayout (const Snapshot& snap, const NodePositions& positions)
{
    Layout layout;
    std::vector<const Node*> buses;
    for (const auto& n : snap.nodes)
        if (n.kind == NodeKind::bus)
            buses.push_back (&n);
    const auto placement = placeBuses (snap, buses);
    const int c = placement.columns;
    layout.busColumns = c;
    layout.busRows = placement.rows;

    // There are c + 4 columns: inputs, tracks, c for buses, master and outputs. From one bus
    // column on the gap is exactly 26, as each further column adds 168 + 26 = 194; with none it is
    // (944 - 672) / 3 = 90.
    const int width = std::max (944 + 194 * std::max (c - 1, 0), 820);
    const int gap = std::max ((width - nodeWidth * (c + 4)) / (c + 3), 26);
    const int pitch = nodeWidth + gap;
    const int trackX = inputColumnX + nodeWidth + gap;
    const int masterX = trackX + (c + 1) * pitch;
    const int outputX = masterX + pitch;

    layout.entries.emplace_back ("midi-in", juce::Rectangle<int> (inputColumnX, firstRowTop, nodeWidth, nodeHeight));
    layout.entries.emplace_back ("audio-in",
                                 juce::Rectangle<int> (inputColumnX, firstRowTop + rowPitch, nodeWidth, nodeHeight));
    // Counts buses in the same order as the list built above, which is what ties a node to its
    // placement.
    int busIndex = 0;
    for (const auto& n : snap.nodes)
    {
        if (n.kind == NodeKind::track)
            layout.entries.emplace_back (
                n.id, juce::Rectangle<int> (trackX, firstRowTop + rowPitch * layout.trackCount++, nodeWidth, nodeHeight));
        else if (n.kind == NodeKind::bus)
        {
            const int col = placement.column[(size_t)busIndex], row = placement.row[(size_t)busIndex];
            ++busIndex;
            layout.entries.emplace_back (
                n.id, juce::Rectangle<int> (trackX + (c - col) * pitch, firstRowTop + rowPitch * row, nodeWidth, nodeHeight));
        }
    }
    // trackCount is final only after the loop above; it sets the button's row and, below, the
    // master's height.
    layout.addTrackButton = {trackX, firstRowTop + rowPitch * layout.trackCount, nodeWidth, addTrackButtonHeight};
    const int s = std::max ({layout.trackCount, layout.busRows, 2});
    // Centres the master on the taller of the track and bus columns: four rows give 68 + 96 = 164.
    // Outputs then stack downwards from that height.
    const int masterY = firstRowTop + std::max (0, (rowPitch * s - rowPitch) / 2);
    layout.entries.emplace_back ("master", juce::Rectangle<int> (masterX, masterY, nodeWidth, nodeHeight));
    for (const auto& n : snap.nodes)
        if (n.kind == NodeKind::hardwareOutput || n.kind == NodeKind::midiOutput)
            layout.entries.emplace_back (
                n.id, juce::Rectangle<int> (outputX, masterY + rowPitch * layout.outputCount++, nodeWidth, nodeHeight));

    // Just the top-left corner moves; the size stays. This must precede the copy into boundsById,
    // or lookups and wires would use the computed spots.
    if (!positions.empty())
        for (auto& [id, bounds] : layout.entries)
            if (const auto* node = snap.findNode (id))
                if (const auto stored = positions.find (positionKeyFor (*node)); stored != positions.end())
                    bounds.setPosition (stored->second);
    for (const auto& [id, bounds] : layout.entries)
        layout.boundsById[id] = bounds;
    return layout;
}

juce::Rectangle<int> layoutBoundsOf (const Layout& layout, const juce::String& nodeId)
{
    const auto it = layout.boundsById.find (nodeId);
    return it == layout.boundsById.end() ? juce::Rectangle<int>() : it->second;
}

// Sizes the automatic grid and ignores stored positions, which contentBounds covers. Five rows
// give 5 * 64 + 96 = 416, while four or fewer stay at 360.
int contentHeight (const Layout& layout)
{
    return std::max (rowPitch * std::max ({layout.trackCount, layout.busRows, layout.outputCount, 2}) + 96, 360);
}

// With one bus column the outputs end at 18 + 4 * 194 + 168 = 962, so 980 leaves the same 18 px
// margin as on the left.
int gridWidth (const Layout& layout) { return 194 * std::max (layout.busColumns - 1, 0) + 980; }

// The origin can be negative when a node is stored left of or above zero. The grid size serves
// only a layout without any non-empty rectangle.
juce::Rectangle<int> contentBounds (const Layout& layout)
{
    juce::Rectangle<int> all;
    auto unite = [&all] (juce::Rectangle<int> r) {
        if (!r.isEmpty())
            all = all.isEmpty() ? r : all.getUnion (r);
    };
    for (const auto& e : layout.entries)
        unite (e.second);
    unite (layout.addTrackButton);
    if (all.isEmpty())
        all = {0, 0, gridWidth (layout), contentHeight (layout)};
    return all.expanded (18);
}

// A node with both inputs splits its left edge: at 50 px high, MIDI enters at 15 and audio at 35,
// while a single input sits at 25.
juce::Point<float> portPosition (juce::Rectangle<int> b, const Node& node, PortKind kind)
{
    const auto x = (float)b.getX(), y = (float)b.getY(), w = (float)b.getWidth(), h = (float)b.getHeight();
    switch (kind)
    {
        case PortKind::output: return {x + w, y + h / 2};
        case PortKind::audioIn: return {x, hasPort (node, PortKind::midiIn) ? y + 0.7f * h : y + h / 2};
        case PortKind::midiIn: return {x, hasPort (node, PortKind::audioIn) ? y + 0.3f * h : y + h / 2};
        case PortKind::key: return {x + w / 2, y};
    }
    return b.toFloat().getCentre();
}

std::vector<std::pair<int, int>> computeParallelEdgeSlots (const Snapshot& snap)
{
    std::vector<std::pair<int, int>> slots (snap.edges.size(), {0, 1});
    std::map<juce::String, std::vector<size_t>> groups;
    for (size_t i = 0; i < snap.edges.size(); ++i)
    {
        const auto& e = snap.edges[i];
        if (e.source == e.target)
            continue;
        // A MIDI edge whose target has no MIDI port shares class 1 with audio, since edgeGeometry
        // ends both on the audio port.
        int portClass = 1;
        if (e.type == EdgeType::sidechain)
            portClass = 3;
        else if (e.type == EdgeType::midi)
            if (const auto* t = snap.findNode (e.target); t != nullptr && hasPort (*t, PortKind::midiIn))
                portClass = 2;
        groups[e.source + "\n" + e.target + "\n" + juce::String (portClass)].push_back (i);
    }
    // Three wires in one group get slots 0, 1 and 2 of 3, which parallelOffsetFor turns into -16,
    // 0 and 16.
    for (const auto& [key, members] : groups)
        for (size_t k = 0; k < members.size(); ++k)
            slots[members[k]] = {(int)k, (int)members.size()};
    return slots;
}

EdgeGeometry edgeGeometry (const Snapshot& snap, const Edge& edge, const Layout& layout, float q)
{
    return edgeGeometry (edge, snap.findNode (edge.source), snap.findNode (edge.target), layoutBoundsOf (layout, edge.source),
                         layoutBoundsOf (layout, edge.target), q);
}

EdgeGeometry edgeGeometry (const Edge& edge, const Node* source, const Node* target, juce::Rectangle<int> S,
                           juce::Rectangle<int> T, float q)
{
    EdgeGeometry g;
    if (S.isEmpty() || T.isEmpty() || source == nullptr || target == nullptr)
        return g;
    g.valid = true;
    const auto sf = S.toFloat(), tf = T.toFloat();
    g.start = {sf.getRight(), sf.getY() + sf.getHeight() / 2};
    if (edge.type == EdgeType::sidechain)
    {
        g.end = {tf.getX() + tf.getWidth() / 2, tf.getY()};
        // The wire drops onto the key port from above. A height difference of 100 px lifts the
        // handle by 58, and level ports still get 26.
        g.sidechainLift = std::max (std::abs (g.end.y - g.start.y) * 0.4f + 18.0f, 26.0f);
        g.parallelOffset = q;
        g.path.startNewSubPath (g.start);
        g.path.cubicTo (g.start.x + std::max (std::abs (g.end.x - g.start.x) * 0.45f, 28.0f), g.start.y + q,
                        g.end.x + q, g.end.y - g.sidechainLift, g.end.x, g.end.y);
        return g;
    }
    if (edge.source == edge.target)
    {
        // A loop takes no parallel offset, in line with computeParallelEdgeSlots, which leaves
        // such edges at slot 0 of 1.
        g.isSelfLoop = true;
        g.start = {sf.getRight() - 18, sf.getY() + 8};
        g.end = {sf.getRight() - 6, sf.getY() + sf.getHeight() / 2};
        g.path.startNewSubPath (g.start);
        g.path.cubicTo (sf.getRight() + 44, sf.getY() - 18, sf.getRight() + 48, sf.getY() + sf.getHeight() / 2 + 24,
                        g.end.x, g.end.y);
        return g;
    }
    const auto port = edge.type == EdgeType::midi && hasPort (*target, PortKind::midiIn) ? PortKind::midiIn : PortKind::audioIn;
    g.end = portPosition (T, *target, port);
    g.parallelOffset = q;
    // Handles are at least 36 px long, so a wire to a node on the left still leaves rightwards and
    // arrives from the left. The offset moves just the handles, so the ends stay on the ports.
    const float u = std::max ((g.end.x - g.start.x) * 0.42f, 36.0f);
    g.path.startNewSubPath (g.start);
    g.path.cubicTo (g.start.x + u, g.start.y + q, g.end.x - u, g.end.y + q, g.end.x, g.end.y);
    return g;
}
} // namespace Virodad::RoutingGraph
