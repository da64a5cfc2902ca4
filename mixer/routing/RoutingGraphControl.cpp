/*
 * Exposes the routing graph to callers that use node ids and structured results instead of the
 * mouse. Each method that looks up a node or edge first runs refreshForControl, then works on the
 * canvas's snapshot and layout, so an answer or edit starts from the graph as it stands. Edits are
 * checked against the routing rules or the edge's own flags and then handed to the panel's routing
 * helpers or sent as intents; the snapshot is not modified here. Outcomes come back as a
 * ControlResult holding a success flag, an error code and a text, while queries fill juce::var
 * trees.
 */
#include "mixer/routing/RoutingGraphCanvas.h"

#include "store/AppState.h"

namespace RG = Virodad::RoutingGraph;
namespace M = Virodad::Mixer;
namespace Rules = Virodad::RoutingEditRules;
using Kind = RoutingGraphPanel::Request::Kind;

namespace
{
// On failure the second field is a code a caller can branch on and the third is readable text. On
// success the code stays empty and the text names what was done, such as "aux" or "main-output".
// Rule refusals all share ROUTING_REJECTED, so only the message tells them apart.
RoutingGraphPanel::ControlResult fail (const char* code, const juce::String& text) { return {false, code, text}; }
RoutingGraphPanel::ControlResult done (const juce::String& text) { return {true, {}, text}; }
RoutingGraphPanel::ControlResult refused (Rules::Rejection r) { return fail ("ROUTING_REJECTED", Rules::rejectionMessage (r)); }

// The var holds a reference-counted DynamicObject, so copying it into an array or a parent object
// shares the same properties rather than cloning them. Every node, edge or port therefore needs a
// fresh object() per loop pass.
juce::var object() { return juce::var (new juce::DynamicObject()); }
// Expects a var made by object(); any other var has no DynamicObject to set the property on.
void set (juce::var& o, const char* key, const juce::var& value) { o.getDynamicObject()->setProperty (key, value); }
} // namespace

// Rebuilds the canvas only when a validateSnapshot callback is set and returns true, so repeated
// calls on an unchanged graph cost no rebuild.
void RoutingGraphPanel::refreshForControl()
{
    if (validateSnapshot && validateSnapshot())
        rebuildCanvas();
}

juce::var RoutingGraphPanel::describeGraph()
{
    // Must run before the references below are taken, since a rebuild may change the snapshot and
    // layout they refer to.
    refreshForControl();
    const auto& snap = canvas->getSnapshot();
    const auto& layout = canvas->getLayout();
    juce::Array<juce::var> nodes, edges;
    for (const auto& n : snap.nodes)
    {
        auto o = object();
        set (o, "id", n.id);
        set (o, "type", RG::kindName (n.kind));
        set (o, "label", n.label);
        set (o, "trackId", n.trackId);
        set (o, "trackIndex", n.trackIndex);
        set (o, "trackType", n.trackType);
        set (o, "selected", n.selected);
        set (o, "mute", n.mute);
        set (o, "solo", n.solo);
        // These bounds are in layout coordinates, before zoom and pan. A caller wanting canvas
        // positions must combine them with the "view" values, or ask resolveAnchor, which applies
        // the transform itself.
        const auto r = RG::layoutBoundsOf (layout, n.id);
        auto bounds = object();
        set (bounds, "x", r.getX());
        set (bounds, "y", r.getY());
        set (bounds, "w", r.getWidth());
        set (bounds, "h", r.getHeight());
        set (o, "bounds", bounds);
        juce::Array<juce::var> ports;
        for (auto kind : RG::portsOf (n))
        {
            auto p = object();
            set (p, "kind", RG::portName (kind));
            // A node without a laid-out area still lists its port kinds, but leaves out x and y
            // because no position can be derived from an empty rectangle. Readers must treat both
            // as optional.
            if (r.getWidth() > 0 && r.getHeight() > 0)
            {
                const auto at = RG::portPosition (r, n, kind);
                set (p, "x", at.x);
                set (p, "y", at.y);
            }
            ports.add (p);
        }
        set (o, "ports", ports);
        nodes.add (o);
    }
    const auto& selected = canvas->getSelectedEdge();
    for (const auto& e : snap.edges)
    {
        auto o = object();
        set (o, "source", e.source);
        set (o, "target", e.target);
        set (o, "role", RG::roleName (e.role));
        // Any type other than midi or audio is reported as "sidechain", so a new EdgeType would
        // need its own branch here.
        set (o, "type", e.type == RG::EdgeType::midi ? "midi" : e.type == RG::EdgeType::audio ? "audio" : "sidechain");
        set (o, "level", e.level);
        set (o, "label", e.label);
        set (o, "dimmed", e.dimmed);
        set (o, "sourceTrackId", e.sourceTrackId);
        set (o, "targetTrackId", e.targetTrackId);
        set (o, "outputTargetId", e.outputTargetId);
        set (o, "slotIndex", e.slotIndex);
        set (o, "auxBusIndex", e.auxBusIndex);
        juce::Array<juce::var> aux;
        for (int i : e.auxBusIndices)
            aux.add (i);
        set (o, "auxBusIndices", aux);
        set (o, "midiTargetUid", e.midiTargetUid);
        set (o, "midiDeviceId", e.midiDeviceId);
        set (o, "removable", e.isRemovable());
        set (o, "levelEditable", e.isLevelEditable());
        // The selection is matched by route instead of by address or position in the list; with
        // nothing selected, every edge reports false.
        set (o, "selected", selected.has_value() && selected->sameRoute (e));
        edges.add (o);
    }
    auto view = object();
    set (view, "zoom", canvas->getZoom());
    set (view, "panX", canvas->getPan().x);
    set (view, "panY", canvas->getPan().y);
    set (view, "width", canvas->getWidth());
    set (view, "height", canvas->getHeight());
    auto result = object();
    set (result, "nodes", nodes);
    set (result, "edges", edges);
    set (result, "view", view);
    set (result, "showSidechains", canvas->showSidechains);
    set (result, "pendingConnection", canvas->getConnectionDrag().has_value());
    return result;
}

// Read-only query listing the outputs of a source that could feed the target. The result argument
// is written only on success, so after a failure it keeps whatever the caller had in it.
RoutingGraphPanel::ControlResult RoutingGraphPanel::describeOutputChoices (const juce::String& sourceId,
                                                                           const juce::String& targetId, juce::var& result)
{
    refreshForControl();
    const auto& snap = canvas->getSnapshot();
    const auto* source = snap.findNode (sourceId);
    const auto* target = snap.findNode (targetId);
    if (source == nullptr)
        return fail ("INVALID_PARAM", "unknown source node: " + sourceId);
    if (target == nullptr)
        return fail ("INVALID_PARAM", "unknown target node: " + targetId);
    // Buses pass this check as well as tracks, even though the message mentions only tracks.
    if (source->kind != RG::NodeKind::track && source->kind != RG::NodeKind::bus)
        return fail ("INVALID_PARAM", "the source is not a track: " + sourceId);
    // Without a provider the aux list is empty, which also makes asksWhichOutput false below.
    const auto aux = auxOutputsProvider ? auxOutputsProvider (source->trackId) : std::vector<Rules::AuxOutputInfo>{};
    juce::Array<juce::var> list;
    for (const auto& c : Rules::outputChoices (state(), source->trackId, RG::outputTargetIdOf (*target), aux))
    {
        auto o = object();
        // A negative output stands for the main output and becomes the string "main"; others stay
        // numbers, so the property has two possible types.
        set (o, "output", c.output < 0 ? juce::var ("main") : juce::var (c.output));
        set (o, "label", c.label);
        set (o, "connected", c.connected);
        // An existing connection is neither addable nor given a reason, because "connected"
        // already explains it. An unconnected output refused with outputNotEnabled yields canAdd
        // false plus that rejection's message.
        set (o, "canAdd", !c.connected && c.rejection == Rules::Rejection::none);
        set (o, "reason", c.connected ? juce::String() : Rules::rejectionMessage (c.rejection));
        list.add (o);
    }
    result = object();
    set (result, "choices", list);
    set (result, "asksWhichOutput", !aux.empty());
    return done ({});
}

// Takes one of two paths. With auxIndex set, that aux output is checked and routed directly;
// otherwise evaluateConnection decides the kind of connection from the two nodes and the port. The
// slot matters only when that kind is a sidechain route and is ignored elsewhere.
RoutingGraphPanel::ControlResult RoutingGraphPanel::connectFromControl (const juce::String& sourceId,
                                                                        const juce::String& targetId, TargetPort port,
                                                                        std::optional<int> slot, std::optional<int> auxIndex)
{
    refreshForControl();
    const auto& snap = canvas->getSnapshot();
    const auto* source = snap.findNode (sourceId);
    const auto* target = snap.findNode (targetId);
    if (source == nullptr)
        return fail ("INVALID_PARAM", "unknown source node: " + sourceId);
    if (target == nullptr)
        return fail ("INVALID_PARAM", "unknown target node: " + targetId);
    if (auxIndex)
    {
        // Aux outputs are accepted only from a track into an audio input, so a bus source is
        // refused here although describeOutputChoices accepts one.
        if (port != TargetPort::audioIn || source->kind != RG::NodeKind::track)
            return refused (Rules::Rejection::portsIncompatible);
        const auto aux = auxOutputsProvider ? auxOutputsProvider (source->trackId) : std::vector<Rules::AuxOutputInfo>{};
        const auto found = std::find_if (aux.begin(), aux.end(), [&] (const auto& a) { return a.index == *auxIndex; });
        // An index the source doesn't have is a bad parameter, while one that exists but is
        // disabled is a routing refusal. The order matters, as found can be dereferenced only
        // after the end check.
        if (found == aux.end())
            return fail ("INVALID_PARAM", "the source has no aux output " + juce::String (*auxIndex));
        if (!found->enabled)
            return refused (Rules::Rejection::outputNotEnabled);
        const auto t = RG::outputTargetIdOf (*target);
        if (const auto check = Rules::checkAuxOutputTarget (state(), source->trackId, *auxIndex, t); !check.allowed)
            return refused (check.rejection);
        setOutputRoute (source->trackId, t, *auxIndex, false);
        return done ("aux");
    }
    const auto request = Rules::evaluateConnection (state(), snap, sourceId, targetId, port);
    switch (request.kind)
    {
        case Kind::rejected: return refused (request.rejection);
        case Kind::audioRoute:
        case Kind::midiRoute:
        case Kind::masterOutput:
        {
            const auto text = request.kind == Kind::audioRoute ? "audio" : request.kind == Kind::midiRoute ? "midi" : "master-output";
            performConnection (request, canvas->nodeScreenArea (targetId));
            return done (text);
        }
        case Kind::sidechainRoute:
        {
            int chosen = slot.value_or (-1);
            // Without a slot, the target's options decide. None is a refusal, and a single one is
            // taken automatically. With slots 0 and 2 nothing is sent, and the error lists them as
            // "0:label, 2:label" so the caller can repeat the call with a slot.
            if (!slot)
            {
                const auto options = sidechainTargetsProvider ? sidechainTargetsProvider (request.targetTrackId)
                                                              : std::vector<M::SidechainTargetOption>{};
                if (options.empty())
                    return fail ("ROUTING_REJECTED", "That track has no sidechain input");
                if (options.size() > 1)
                {
                    juce::StringArray listed;
                    for (const auto& o : options)
                        listed.add (juce::String (o.slotIndex) + ":" + o.label);
                    return fail ("ROUTING_AMBIGUOUS", "several sidechain inputs; pass slotIndex (" + listed.joinIntoString (", ") + ")");
                }
                chosen = options[0].slotIndex;
            }
            send (M::RoutingSetSidechainSourceIntent{request.targetTrackId, chosen, request.sourceTrackId, {}});
            return done ("sidechain");
        }
        // These kinds need a choice made in the interface, so the call fails without opening
        // anything or changing a route.
        case Kind::midiInputPicker:
        case Kind::audioInputPicker:
        case Kind::sidechainInputPicker: return fail ("ROUTING_PICKER", "this connection opens a picker in the UI");
        default: return refused (Rules::Rejection::portsIncompatible);
    }
}

// Removes one output from a route that may carry several. For an edge with role mainOutput and
// auxBusIndices {1, 2}, output -1 disconnects the main output, 2 disconnects only that aux output,
// and 3 matches nothing and fails. It returns at the first match, so one call sends at most one
// intent.
RoutingGraphPanel::ControlResult RoutingGraphPanel::disconnectOutputFromControl (const juce::String& source,
                                                                                 const juce::String& target, int output)
{
    refreshForControl();
    for (const auto& e : canvas->getSnapshot().edges)
    {
        if (e.source != source || e.target != target)
            continue;
        if (output < 0 && e.role == RG::EdgeRole::mainOutput)
        {
            send (M::RoutingDisconnectAudioRouteIntent{e.sourceTrackId, e.outputTargetId});
            return done ("main-output");
        }
        // A mainOutput edge can carry aux outputs too, so both roles are searched and the index
        // list decides.
        if (output >= 0 && (e.role == RG::EdgeRole::mainOutput || e.role == RG::EdgeRole::auxOutput)
            && std::find (e.auxBusIndices.begin(), e.auxBusIndices.end(), output) != e.auxBusIndices.end())
        {
            send (M::RoutingDisconnectAuxRouteIntent{e.sourceTrackId, output, e.outputTargetId});
            return done ("aux-output");
        }
    }
    return fail ("INVALID_PARAM", "the route " + source + " -> " + target + " does not carry that output");
}

// Removes a whole edge, unlike disconnectOutputFromControl, which targets a single output. The
// edge must exist and report itself removable; the success text is the role of the edge actually
// found, useful when the caller gave no role.
RoutingGraphPanel::ControlResult RoutingGraphPanel::disconnectFromControl (const juce::String& source,
                                                                           const juce::String& target,
                                                                           std::optional<RG::EdgeRole> role)
{
    refreshForControl();
    const auto edge = canvas->findEdge (source, target, role);
    if (!edge)
        return fail ("INVALID_PARAM", "no such route: " + source + " -> " + target);
    if (!edge->isRemovable())
        return refused (Rules::Rejection::setElsewhere);
    removeEdge (*edge);
    return done (RG::roleName (edge->role));
}

RoutingGraphPanel::ControlResult RoutingGraphPanel::setLevelFromControl (const juce::String& source,
                                                                         const juce::String& target, float level)
{
    refreshForControl();
    // Only a mainOutput edge is looked up, so an aux or sidechain edge between the same nodes is
    // never adjusted.
    const auto edge = canvas->findEdge (source, target, RG::EdgeRole::mainOutput);
    if (!edge)
        return fail ("INVALID_PARAM", "no send between " + source + " and " + target);
    if (!edge->isLevelEditable())
        return refused (Rules::Rejection::setElsewhere);
    setEdgeLevel (*edge, level);
    return done ("level");
}

void RoutingGraphPanel::fitFromControl()
{
    // Refreshing first makes the fit use the current layout.
    refreshForControl();
    canvas->fitToView();
}

float RoutingGraphPanel::getZoom() const { return canvas->getZoom(); }

// Turns an anchor path into a rectangle in canvas coordinates. It returns false if the path is
// malformed, the item is absent or has no area, or its centre lies outside the visible graph
// region; area is then left untouched.
bool RoutingGraphPanel::resolveAnchor (const juce::String& path, juce::Rectangle<float>& area)
{
    const auto a = RG::parseAnchorPath (path);
    if (!a.valid)
        return false;
    refreshForControl();
    const auto t = canvas->viewTransform();
    // Maps the two corners using scale and offset only, which is enough as long as the view
    // transform has no rotation or shear. With scale 2 and offset 10, a span from 5 to 25 becomes
    // 20 to 60, so the width doubles from 20 to 40.
    auto map = [&t] (juce::Rectangle<float> r) {
        return juce::Rectangle<float>::leftTopRightBottom (r.getX() * t.mat00 + t.mat02, r.getY() * t.mat11 + t.mat12,
                                                           r.getRight() * t.mat00 + t.mat02, r.getBottom() * t.mat11 + t.mat12);
    };
    const auto& snap = canvas->getSnapshot();
    juce::Rectangle<float> found;
    if (a.kind == 3)
    {
        const auto r = canvas->getLayout().addTrackButton;
        if (r.getWidth() <= 0 || r.getHeight() <= 0)
            return false;
        found = map (r.toFloat());
    }
    else if (a.kind == 0 || a.kind == 1)
    {
        const auto* n = snap.findNode (a.nodeId);
        const auto r = RG::layoutBoundsOf (canvas->getLayout(), a.nodeId);
        if (n == nullptr || r.getWidth() <= 0 || r.getHeight() <= 0)
            return false;
        if (a.kind == 0)
            found = map (r.toFloat());
        else
        {
            const auto port = RG::portFromName (a.portKind);
            if (!port || !RG::hasPort (*n, *port))
                return false;
            // Only the centre goes through the transform, so the 18 by 18 area keeps its size at
            // any zoom.
            found = juce::Rectangle<float> (18, 18).withCentre (RG::portPosition (r, *n, *port).transformedBy (t));
        }
    }
    else
    {
        const auto edge = canvas->findEdge (a.nodeId, a.targetId, RG::roleFromName (a.role));
        if (!edge)
            return false;
        // The click point is used without applying the transform, unlike the node and port
        // positions above.
        const auto point = canvas->edgeClickPoint (*edge);
        if (!point)
            return false;
        found = juce::Rectangle<float> (14, 14).withCentre (*point);
    }
    const auto c = found.getCentre();
    // Only the centre has to be visible, so a partly clipped item still resolves. The right and
    // bottom limits are exclusive: on a canvas 800 wide, a centre at x 799 passes and one at 800
    // fails. Points within the header band are rejected too.
    if (c.x < 0 || c.x >= (float)canvas->getWidth() || c.y < (float)RG::headerBandHeight || c.y >= (float)canvas->getHeight())
        return false;
    area = found;
    return true;
}
