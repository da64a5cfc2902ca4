/*
 * Turns mouse, wheel and key events on the routing canvas into hover, selection, node positions,
 * pan, zoom and callbacks. A press decides what the gesture is by what lies under it, testing the
 * add-track button, then an output port, a node and last a wire; mouseDrag and mouseUp act on the
 * state that press left. Screen positions go through screenToContent before hit testing, while
 * drag offsets stay in screen pixels. State for routing rules is read through stateProvider, and
 * routing edits are only requested through the callbacks.
 */
#include "mixer/routing/RoutingGraphCanvas.h"

#include "store/AppState.h"

#include <cmath>

namespace RG = Virodad::RoutingGraph;

// Takes a content point, compares each hover item with the stored one and repaints once if any
// differs, so moving within the same item costs no repaint.
void RoutingGraphPanel::Canvas::updateHover (juce::Point<float> p)
{
    bool changed = false;
    // Dividing by zoom keeps the reach at 9 screen pixels: 18 content units at zoom 0.5, 3 at zoom
    // 3.
    auto port = hitTestPort (p, 9.0f / zoom);
    if (port && port->portKind != PortKind::output && !connectionDrag)
        port.reset();
    if (port != hoveredPort)
    {
        hoveredPort = port;
        changed = true;
    }
    const auto pi = p.roundToInt();
    juce::String node;
    const auto under = nodeAt (pi);
    // Only tracks and buses become the hovered node. Over another kind hoveredNodeId stays empty,
    // yet `under` is set and still keeps wires beneath the card from being hovered.
    if (const auto* n = nodeOfEntry (under); n != nullptr && (n->kind == RG::NodeKind::track || n->kind == RG::NodeKind::bus))
        node = n->id;
    if (node != hoveredNodeId)
    {
        hoveredNodeId = node;
        changed = true;
    }
    std::optional<Edge> edge;
    if (under.isEmpty() && !hoveredPort && !connectionDrag)
        edge = hitTestEdge (p);
    // Comparing has_value first makes the dereference of hoveredEdge valid: the second half runs
    // only when both are set.
    if (edge.has_value() != hoveredEdge.has_value() || (edge && !edge->sameRoute (*hoveredEdge)))
    {
        hoveredEdge = edge;
        changed = true;
    }
    const bool addHover = getLayout().addTrackButton.contains (pi);
    if (addHover != addTrackHovered)
    {
        addTrackHovered = addHover;
        changed = true;
    }
    // During a connection drag the crosshair set by beginConnectionDrag stays.
    if (!connectionDrag)
        setMouseCursor (hoveredPort ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (changed)
        repaint();
}

void RoutingGraphPanel::Canvas::clearHover()
{
    const bool any = hoveredNodeId.isNotEmpty() || hoveredPort || hoveredEdge || addTrackHovered;
    hoveredNodeId = {};
    hoveredPort.reset();
    hoveredEdge.reset();
    addTrackHovered = false;
    if (any)
        repaint();
}

// Asks the routing rules about each non-output port of every node but the source. A node with
// several accepted ports appears once per port; with no stateProvider the list is empty.
std::vector<RoutingGraphPanel::Canvas::PortRef> RoutingGraphPanel::Canvas::validDropTargets (const juce::String& source)
{
    std::vector<PortRef> found;
    if (!stateProvider)
        return found;
    const auto& state = stateProvider();
    for (const auto& n : snapshot.nodes)
    {
        if (n.id == source)
            continue;
        for (auto kind : RG::portsOf (n))
            if (kind != PortKind::output
                && Virodad::RoutingEditRules::evaluateConnection (state, snapshot, source, n.id, kind).kind
                       != Request::Kind::rejected)
                found.push_back ({n.id, kind});
    }
    return found;
}

// Starts with no target and a default request; updateDropTarget fills both as the pointer moves.
// The candidates are worked out once here and not again during the drag.
void RoutingGraphPanel::Canvas::beginConnectionDrag (const PortRef& output, juce::Point<float> p)
{
    ConnectionDrag drag;
    drag.sourceNodeId = output.nodeId;
    if (const auto* n = nodeOfEntry (output.nodeId))
        drag.sourceKey = RG::positionKeyFor (*n);
    drag.pointer = p;
    drag.candidates = validDropTargets (output.nodeId);
    connectionDrag = std::move (drag);
    // updateHover looks for no wire while a drag exists, so a wire lit before it is cleared here.
    hoveredEdge.reset();
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    repaint();
}

// Picks the nearest input port by distance alone, then asks the rules about it. A port that
// refuses the connection can therefore be the target, which lets mouseUp report the reason.
void RoutingGraphPanel::Canvas::updateDropTarget (juce::Point<float> p)
{
    if (!connectionDrag)
        return;
    auto& drag = *connectionDrag;
    drag.pointer = p;
    // Target and request are cleared together, so a verdict on an earlier port can't outlive the
    // pointer leaving it.
    drag.target.reset();
    drag.request = {};
    // The catch radius is about 30 screen pixels: 30 content units at zoom 1, 100 at zoom 0.3. It
    // then shrinks to each closer port found, and on a tie the later one wins.
    float best = std::max (9.0f, 30.0f / zoom);
    for (const auto& [id, bounds] : getLayout().entries)
    {
        const auto* n = nodeOfEntry (id);
        if (n == nullptr || id == drag.sourceNodeId)
            continue;
        for (auto kind : RG::portsOf (*n))
        {
            if (kind == PortKind::output)
                continue;
            if (const float d = RG::portPosition (bounds, *n, kind).getDistanceFrom (p); d <= best)
            {
                drag.target = PortRef{id, kind};
                best = d;
            }
        }
    }
    if (drag.target && stateProvider)
        drag.request = Virodad::RoutingEditRules::evaluateConnection (stateProvider(), snapshot, drag.sourceNodeId,
                                                                     drag.target->nodeId, drag.target->portKind);
}

// Ends a pan or a node drag but leaves the positions already written to nodePositions, and does
// not touch a connection drag.
void RoutingGraphPanel::Canvas::resetNodeDrag()
{
    isPanning = false;
    isDraggingNode = false;
    draggedNodeId = {};
    draggedNodeKey = {};
}

void RoutingGraphPanel::Canvas::mouseMove (const juce::MouseEvent& e) { updateHover (screenToContent (e.position)); }

void RoutingGraphPanel::Canvas::mouseExit (const juce::MouseEvent&) { clearHover(); }

void RoutingGraphPanel::Canvas::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    resetNodeDrag();
    addTrackPressed = false;
    // mouseDrag adds the whole offset since the press to this start, so pan does not build up from
    // event to event.
    panStart = {panX, panY};
    const auto p = screenToContent (e.position);
    const auto pi = p.roundToInt();
    const auto here = e.getPosition();
    // Menus get a 2 by 2 pixel area around the pointer, in global screen coordinates.
    const auto screenArea = localAreaToGlobal (Area (here.x - 1, here.y - 1, 2, 2));

    if (e.mods.isPopupMenu())
    {
        if (const auto id = nodeAt (pi); id.isNotEmpty())
        {
            if (onNodeContextMenu)
                onNodeContextMenu (id, screenArea);
        }
        else if (const auto edge = hitTestEdge (p))
        {
            selectedEdge = edge;
            repaint();
            if (onEdgeContextMenu)
                onEdgeContextMenu (*edge, screenArea);
        }
        else if (onCanvasContextMenu)
            onCanvasContextMenu (screenArea);
        return;
    }
    if (getLayout().addTrackButton.contains (pi))
    {
        // The press only arms the button; mouseUp adds the track if the pointer is still on it.
        addTrackPressed = true;
        repaint();
        return;
    }
    // Tested before the node, since a port's reach can overlap its card and the card would
    // otherwise take the press.
    if (const auto port = hitTestPort (p, 9.0f / zoom); port && port->portKind == PortKind::output)
    {
        beginConnectionDrag (*port, p);
        return;
    }
    if (const auto id = nodeAt (pi); id.isNotEmpty())
    {
        // Only remembers the node. It becomes a drag once mouseDrag passes its threshold, and
        // otherwise counts as a click in mouseUp.
        draggedNodeId = id;
        draggedNodeKey = RG::positionKeyFor (*nodeOfEntry (id));
        draggedNodeOrigin = RG::layoutBoundsOf (getLayout(), id).getTopLeft();
        return;
    }
    const auto edge = hitTestEdge (p);
    if (edge)
    {
        if (!selectedEdge || !selectedEdge->sameRoute (*edge))
        {
            selectedEdge = edge;
            repaint();
        }
    }
    else if (selectedEdge)
    {
        selectedEdge.reset();
        repaint();
    }
}

void RoutingGraphPanel::Canvas::mouseDrag (const juce::MouseEvent& e)
{
    if (addTrackPressed)
        return;
    const auto p = screenToContent (e.position);
    if (connectionDrag)
    {
        // The wire and target before and after; the rest of the canvas stays as it is.
        const auto before = dragFrameArea();
        // `before` has to be taken ahead of this call, which moves the pointer and target; the
        // union then erases the old wire and draws the new one.
        updateDropTarget (p);
        lastDragRepaint = before.getUnion (dragFrameArea());
        repaint (lastDragRepaint);
        return;
    }
    const auto offset = e.position - e.mouseDownPosition;
    // A press that wanders up to 3 screen pixels stays a click: (2, 2) is 2.8 away and does
    // nothing, (3, 1) is 3.2 and starts a drag.
    const bool moved = offset.getDistanceFromOrigin() > 3.0f;
    if (draggedNodeId.isNotEmpty())
    {
        if (!isDraggingNode)
        {
            if (!moved)
                return;
            isDraggingNode = true;
            viewMovedByUser = true; // the graph's bounds follow the node: the view must not
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        }
        // The node may have left the snapshot since the press.
        if (nodeOfEntry (draggedNodeId) == nullptr)
            return;
        // Screen offset to content units: 60 pixels at zoom 0.5 move the node 120 units. Counting
        // from the origin at the press keeps rounding from adding up.
        nodePositions[draggedNodeKey] = draggedNodeOrigin
                                        + juce::Point<int> (juce::roundToInt (offset.x / zoom), juce::roundToInt (offset.y / zoom));
        // Drops the kept layout so that the next getLayout sees the new position.
        layoutCache.reset();
        repaint();
        return;
    }
    if (!isPanning)
    {
        if (!moved)
            return;
        isPanning = true;
        viewMovedByUser = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
    panX = panStart.x + offset.x;
    panY = panStart.y + offset.y;
    clampPan();
    repaint();
}

void RoutingGraphPanel::Canvas::mouseUp (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    const auto p = screenToContent (e.position);
    if (suppressNextMouseUp)
    {
        suppressNextMouseUp = false;
        addTrackPressed = false;
        connectionDrag.reset();
        resetNodeDrag();
        repaint();
        return;
    }
    if (connectionDrag)
    {
        // Judges the drop at the release point, which the last drag event may not have reached.
        updateDropTarget (p);
        // Copied out because the reset destroys the drag, and the callbacks below run after it has
        // ended.
        const auto target = connectionDrag->target;
        const auto request = connectionDrag->request;
        connectionDrag.reset();
        repaint();
        // Released away from any port: the drag ends with no callback.
        if (!target)
            return;
        if (request.kind != Request::Kind::rejected)
        {
            if (onConnectionRequested)
                onConnectionRequested (request, nodeScreenArea (target->nodeId));
        }
        else if (onConnectionRejected)
            onConnectionRejected (request.rejection);
        return;
    }
    if (addTrackPressed)
    {
        addTrackPressed = false;
        repaint();
        resetNodeDrag();
        if (getLayout().addTrackButton.contains (p.roundToInt()) && onAddTrack)
            onAddTrack();
        return;
    }
    // Read before resetNodeDrag clears the id. It is empty after a real node drag, so moving a
    // node does not select it.
    const auto clicked = isDraggingNode ? juce::String() : draggedNodeId;
    resetNodeDrag();
    if (const auto* n = nodeOfEntry (clicked))
    {
        if (n->kind == RG::NodeKind::master)
        {
            if (onMasterSelected)
                onMasterSelected();
        }
        else if (n->kind == RG::NodeKind::audioInput)
        {
            if (onAudioInputSelected)
                onAudioInputSelected();
        }
        else if (n->trackIndex >= 0 && onNodeSelected)
            onNodeSelected (n->trackIndex);
    }
}

void RoutingGraphPanel::Canvas::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = screenToContent (e.position);
    const auto pi = p.roundToInt();
    if (nodeAt (pi).isNotEmpty())
        return;
    if (const auto edge = hitTestEdge (p))
    {
        if (edge->isLevelEditable())
        {
            selectedEdge = edge;
            repaint();
            suppressNextMouseUp = true;
            if (onEdgeDoubleClicked)
                onEdgeDoubleClicked (*edge);
        }
        // A double click on a wire whose level can't be edited ends here too, rather than adding a
        // track as on empty canvas.
        return;
    }
    if (!getLayout().addTrackButton.contains (pi) && e.position.y >= (float)RG::headerBandHeight
        && getLocalBounds().toFloat().contains (e.position))
    {
        suppressNextMouseUp = true;
        if (onAddTrack)
            onAddTrack();
    }
}

void RoutingGraphPanel::Canvas::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    const auto p = screenToContent (e.position);
    // Over a wire with an editable level the wheel changes that level; anywhere else, other wires
    // included, it zooms.
    if (const auto edge = hitTestEdge (p); edge && edge->isLevelEditable())
    {
        // Some platforms deliver a wheel turned with Shift held as horizontal movement, so the
        // larger axis is used.
        float delta = e.mods.isShiftDown() && std::abs (w.deltaX) > std::abs (w.deltaY) ? -w.deltaX : w.deltaY;
        if (w.isReversed)
            delta = -delta;
        if (std::abs (delta) < 0.0001f)
            return;
        // The snapshot's level is the fallback. The app state is preferred, so each wheel event
        // steps from the level stored there.
        float current = edge->level;
        if (stateProvider)
        {
            const auto& state = stateProvider();
            if (const int i = state.findTrackIndex (edge->sourceTrackId); i >= 0)
            {
                const auto& t = state.tracks[(size_t)i];
                // A track with no listed targets counts as sending to target 0 at full level; a
                // listed target without a stored level is read as 1 as well.
                if (t.effectOutputBusTargets.empty() && edge->outputTargetId == 0)
                    current = 1.0f;
                else
                    for (size_t k = 0; k < t.effectOutputBusTargets.size(); ++k)
                        if (t.effectOutputBusTargets[k] == edge->outputTargetId)
                        {
                            current = k < t.effectOutputBusSendLevels.size()
                                          ? juce::jlimit (0.0f, 1.0f, t.effectOutputBusSendLevels[k])
                                          : 1.0f;
                            break;
                        }
            }
        }
        // Only the direction of the wheel counts, not its size. From 0.98 one step up is clamped
        // to 1, and a further one changes nothing, so no callback is made.
        const float step = (e.mods.isShiftDown() ? 0.01f : 0.05f) * (delta > 0 ? 1.0f : -1.0f);
        const float next = juce::jlimit (0.0f, 1.0f, current + step);
        if (std::abs (next - current) > 0.0001f && onEdgeLevelChanged)
            onEdgeLevelChanged (*edge, next);
        return;
    }
    float delta = w.isReversed ? -w.deltaY : w.deltaY;
    if (std::abs (delta) < 0.0001f)
        return;
    // The exponential makes equal turns scale by equal factors: a delta of 0.1 multiplies zoom by
    // about 1.14, and -0.1 undoes it unless a limit was hit.
    const float next = juce::jlimit (0.3f, 3.0f, zoom * std::exp (1.35f * delta));
    if (std::abs (next - zoom) < 0.000001f)
        return;
    zoom = next;
    viewMovedByUser = true;
    // Keeps content point p under the pointer, as screen = content * zoom + pan. With the pointer
    // and p.x at 200, going from zoom 1 to 1.5 gives panX = 200 - 300 = -100. clampPan may then
    // shift it.
    panX = e.position.x - next * p.x;
    panY = e.position.y - next * p.y;
    clampPan();
    repaint();
}

bool RoutingGraphPanel::Canvas::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        // Returning false leaves Escape for a parent component when there is nothing to cancel.
        if (!connectionDrag && !selectedEdge)
            return false;
        connectionDrag.reset();
        selectedEdge.reset();
        resetNodeDrag();
        repaint();
        return true;
    }
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        // Passes a copy, so the callback's argument stays valid if handling it clears or replaces
        // selectedEdge.
        if (selectedEdge && onDeleteEdge)
            onDeleteEdge (Edge (*selectedEdge));
        // The key is consumed even with no wire selected, so it does not travel on to a parent.
        return true;
    }
    return false;
}
