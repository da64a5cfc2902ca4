/*
 * Builds the context menus of the routing graph for the canvas, nodes and wires, along with the
 * smaller menus and prompts that a connection may need. The make functions return a finished menu
 * and the show functions hand it to showMenu(), which opens it without waiting. Item actions
 * therefore run later: they hold a SafePointer to the panel and copies of ids, and end in send()
 * or in an edit method such as setEdgeLevel(). What is listed and ticked comes from the store's
 * state, the canvas snapshot and the provider callbacks at the moment the menu is built.
 */
#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/TrackDisplayName.h"

#include "store/AppState.h"
#include "widgets/ThemedDialog.h"

#include <cmath>

namespace RG = Virodad::RoutingGraph;
namespace M = Virodad::Mixer;
using Type = VirodadStore::TrackState::Type;

namespace
{
juce::String displayName (const VirodadStore::TrackState& t)
{
    return Virodad::trackDisplayName (t);
}

// Null when the id matches no track. The pointer leads into the state's own track list, so use it
// at once and do not keep it for a menu action.
const VirodadStore::TrackState* trackOf (const VirodadStore::AppState& s, juce::int64 id)
{
    const int i = s.findTrackIndex (id);
    return i < 0 ? nullptr : &s.tracks[(size_t)i];
}

// Reads the number after the first colon of the node id, so an id ending in ":2" stands for pair
// 2, and turns it into the target id that routes use. A negative number gives 0.
juce::int64 hardwareTargetOf (const RG::Node& n)
{
    const auto pair = n.id.fromFirstOccurrenceOf (":", false, false).getLargeIntValue();
    return pair >= 0 ? RG::hardwareOutputTargetId ((int)pair) : 0;
}

juce::PopupMenu::Item item (const juce::String& text, std::function<void()> action, bool enabled = true, bool ticked = false)
{
    juce::PopupMenu::Item i (text);
    i.action = std::move (action);
    i.isEnabled = enabled;
    i.isTicked = ticked;
    return i;
}

// Rounds where a plain cast would cut off: 0.29f times 100 is slightly below 29 and would show as
// 28.
int percentOf (float level) { return (int)std::nearbyint ((double)level * 100.0); }
} // namespace

void RoutingGraphPanel::showMenu (juce::PopupMenu menu, Area area)
{
    // An empty menu is how the make functions say there is nothing to offer, for instance for a
    // node that no longer exists.
    if (menu.getNumItems() == 0)
        return;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area));
}

juce::PopupMenu RoutingGraphPanel::makeCanvasMenu()
{
    juce::PopupMenu m;
    // The panel can be deleted while the menu is open. The SafePointer then turns null and the
    // action does nothing.
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    m.addItem (item ("Add track...", [safe] { if (safe) safe->send (M::AddTrackDialogIntent{}); }));
    m.addSeparator();
    m.addItem (item ("Fit to view", [safe] { if (safe) safe->canvas->fitToView(); }));
    m.addItem (item ("Show sidechains", [safe] {
        // Goes through the button and not straight to the canvas, so the two cannot disagree. The
        // synchronous notification runs the button's onClick, which calls
        // applySidechainVisibility().
        if (safe)
            safe->sidechainToggle->setToggleState (!safe->sidechainToggle->getToggleState(), juce::sendNotificationSync);
    }, true, canvas->showSidechains));
    return m;
}

void RoutingGraphPanel::showCanvasContextMenu (Area area) { showMenu (makeCanvasMenu(), area); }

// Lists where the track's output can go, with a tick at each present target. Several can be ticked
// at once, since each item toggles its own target.
void RoutingGraphPanel::addOutputTargetsSubmenu (juce::PopupMenu& menu, const Node& node)
{
    const auto* t = trackOf (state(), node.trackId);
    if (t == nullptr)
        return;
    // An empty list means the track plays to the master, so it is treated as {0} and Master Bus
    // shows its tick.
    auto targets = t->effectOutputBusTargets;
    if (targets.empty())
        targets.push_back (0);
    auto has = [&targets] (juce::int64 id) { return std::find (targets.begin(), targets.end(), id) != targets.end(); };
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    const auto trackId = node.trackId;
    // Returns the action for one target. Target 0 is the master and -1 is no output, as the first
    // two items below use them.
    auto toggle = [safe, trackId] (juce::int64 target) {
        return [safe, trackId, target] { if (safe) safe->send (M::ToggleOutputBusTargetIntent{trackId, target}); };
    };
    juce::PopupMenu sub;
    sub.addItem (item ("Master Bus", toggle (0), true, has (0)));
    sub.addItem (item ("None (sidechain only)", toggle (-1), true, has (-1)));
    bool first = true;
    for (const auto& other : state().tracks)
    {
        // Leaves out the track itself and tracks that would feed back into it. A target that is
        // already connected stays listed whatever the loop check would say, so that it can still
        // be switched off.
        if (other.trackId == trackId || (!has (other.trackId) && Virodad::RoutingEditRules::wouldCreateFeedbackLoop (state(), trackId, other.trackId)))
            continue;
        // The separator and heading are added with the first track that passes the filter, so a
        // menu without such tracks has no empty section.
        if (std::exchange (first, false))
        {
            sub.addSeparator();
            sub.addSectionHeader ("Route to Track Bus");
        }
        sub.addItem (item (displayName (other) + " Bus", toggle (other.trackId), true, has (other.trackId)));
    }
    // Reset so that the hardware group gets its own heading in the same way.
    first = true;
    for (const auto& n : canvas->getSnapshot().nodes)
        if (n.kind == RG::NodeKind::hardwareOutput)
        {
            if (std::exchange (first, false))
            {
                sub.addSeparator();
                sub.addSectionHeader ("Route to Audio Interface");
            }
            sub.addItem (item (n.label, toggle (hardwareTargetOf (n)), true, has (hardwareTargetOf (n))));
        }
    menu.addSubMenu ("Output to...", sub);
}

// Offers the instrument and drum tracks and the MIDI devices this track can send to. The menu adds
// routes and removes none; removal is in the wire's own menu.
void RoutingGraphPanel::addMidiTargetsSubmenu (juce::PopupMenu& menu, const Node& node)
{
    // Gathers what the track's router wires already reach, across its router slots, so that those
    // destinations are shown greyed and cannot be added twice.
    juce::StringArray reachedUids, reachedDevices;
    for (const auto& e : canvas->getSnapshot().edges)
        if (e.role == RG::EdgeRole::midiRouter && e.sourceTrackId == node.trackId)
        {
            if (e.midiTargetUid.isNotEmpty())
                reachedUids.addIfNotAlreadyThere (e.midiTargetUid);
            if (e.midiDeviceId.isNotEmpty())
                reachedDevices.addIfNotAlreadyThere (e.midiDeviceId);
        }
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    const auto trackId = node.trackId;
    juce::PopupMenu sub;
    bool tracksAdded = false;
    for (const auto& t : state().tracks)
    {
        if (t.trackId == trackId || (t.type != Type::Instrument && t.type != Type::Drums))
            continue;
        if (!std::exchange (tracksAdded, true))
            sub.addSectionHeader ("Tracks");
        const bool reached = reachedUids.contains (t.trackUid);
        // Copied out because t refers to the store's state, which may have changed by the time the
        // item is picked.
        const auto uid = t.trackUid;
        sub.addItem (item (displayName (t) + (reached ? " (already added)" : ""), [safe, trackId, uid] {
            if (safe) safe->send (M::RoutingConnectMidiRouteIntent{trackId, uid, {}, {}});
        }, !reached));
    }
    const auto devices = midiOutputsProvider ? midiOutputsProvider() : std::vector<std::pair<juce::String, juce::String>>{};
    if (!devices.empty())
    {
        if (tracksAdded)
            sub.addSeparator();
        sub.addSectionHeader ("MIDI outputs");
        for (const auto& [id, name] : devices)
        {
            const bool reached = reachedDevices.contains (id);
            // A device without a name is shown by its id. The captures id = id and name = name are
            // needed because structured bindings cannot be captured directly before C++20, and the
            // copies outlive the devices list.
            sub.addItem (item ((name.isNotEmpty() ? name : id) + (reached ? " (already added)" : ""),
                               [safe, trackId, id = id, name = name] {
                                   if (safe) safe->send (M::RoutingConnectMidiRouteIntent{trackId, {}, id, name});
                               }, !reached));
        }
    }
    // With no track and no device to offer, a greyed line tells the user why, in place of an empty
    // submenu.
    if (!tracksAdded && devices.empty())
        sub.addItem (item ("No destinations available", {}, false));
    menu.addSubMenu ("Send MIDI to...", sub);
}

void RoutingGraphPanel::addSidechainSourceItems (juce::PopupMenu& menu, const Node& node, Area area)
{
    const auto options = sidechainTargetsProvider ? sidechainTargetsProvider (node.trackId)
                                                  : std::vector<M::SidechainTargetOption>{};
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    const auto trackId = node.trackId;
    auto open = [safe, trackId, area] (int slot) {
        return [safe, trackId, area, slot] { if (safe) safe->send (M::RoutingShowSidechainSourceMenuIntent{trackId, slot, area}); };
    };
    // The number of sidechain inputs decides the form: none gives a greyed item, one opens the
    // source menu for that slot directly, and several give a submenu in which the slot is picked
    // first.
    if (options.empty())
        menu.addItem (item ("Sidechain source...", {}, false));
    else if (options.size() == 1)
        menu.addItem (item ("Sidechain source...", open (options[0].slotIndex)));
    else
    {
        juce::PopupMenu sub;
        for (const auto& o : options)
            sub.addItem (item (o.label, open (o.slotIndex)));
        menu.addSubMenu ("Sidechain source...", sub);
    }
}

void RoutingGraphPanel::addMasterOutputSubmenu (juce::PopupMenu& menu)
{
    // Takes the present target from the master's output wire in the snapshot; if there were
    // several such wires, the last would win. Without one, this stays -1.
    juce::int64 current = -1;
    for (const auto& e : canvas->getSnapshot().edges)
        if (e.role == RG::EdgeRole::masterOutput)
            current = e.outputTargetId;
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    juce::PopupMenu sub;
    for (const auto& n : canvas->getSnapshot().nodes)
        if (n.kind == RG::NodeKind::hardwareOutput)
        {
            // The intent takes the bare pair number, while the tick compares target ids, so both
            // forms are derived from the same node id.
            const int pair = n.id.fromFirstOccurrenceOf (":", false, false).getIntValue();
            sub.addItem (item (n.label, [safe, pair] { if (safe && pair >= 0) safe->send (M::SetMasterOutputChannelIntent{pair}); },
                               true, hardwareTargetOf (n) == current));
        }
    if (sub.getNumItems() == 0)
        sub.addItem (item ("No destinations available", {}, false));
    menu.addSubMenu ("Master output...", sub);
}

// Builds the menu by node kind: the master gets its output choice, tracks and buses the full menu,
// and other kinds an empty one that is never shown. The track is also looked up in the store,
// since the snapshot may still hold a node whose track is gone.
juce::PopupMenu RoutingGraphPanel::makeNodeMenu (const juce::String& nodeId, Area area)
{
    juce::PopupMenu m;
    const auto* node = canvas->getSnapshot().findNode (nodeId);
    if (node == nullptr)
        return m;
    if (node->kind == RG::NodeKind::master)
    {
        addMasterOutputSubmenu (m);
        return m;
    }
    if (node->kind != RG::NodeKind::track && node->kind != RG::NodeKind::bus)
        return m;
    const auto* t = trackOf (state(), node->trackId);
    if (t == nullptr)
        return m;
    // What the menu needs is copied from the node and the track here, because the actions run
    // after both the snapshot and the state may have been replaced.
    const Node copy = *node;
    const int index = t->index;
    const auto id = t->trackId;
    const auto storedName = t->name;
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    // Wraps a ready-made intent in an action. The intent is fixed when the menu is built, so it
    // carries the index and id the track had then.
    auto sender = [safe] (M::Intent intent) { return [safe, intent] { if (safe) safe->send (intent); }; };

    addOutputTargetsSubmenu (m, copy);
    // Buses get no MIDI targets, and further down no record arm or input monitoring either.
    if (t->type != Type::Bus)
        addMidiTargetsSubmenu (m, copy);
    addSidechainSourceItems (m, copy, area);
    // The outputs menu is offered once the instrument track has a plugin path.
    if (t->type == Type::Instrument && t->instrumentPluginPath.isNotEmpty())
        m.addItem (item ("Instrument outputs...", sender (M::RoutingShowInstrumentOutputsMenuIntent{id, area})));
    m.addSeparator();
    if (t->type == Type::Instrument || t->type == Type::Drums)
        m.addItem (item ("MIDI input...", sender (M::ShowMidiInputMenuIntent{index, area})));
    if (t->type == Type::Audio)
        m.addItem (item ("Audio input...", sender (M::ShowAudioInputMenuIntent{index, area})));
    m.addSeparator();
    m.addItem (item ("Mute", sender (M::ToggleTrackMuteIntent{index, id}), true, t->mute));
    m.addItem (item ("Solo", sender (M::ToggleTrackSoloIntent{index, id}), true, t->solo));
    if (t->type != Type::Bus)
    {
        m.addItem (item ("Record arm", sender (M::ToggleTrackArmedIntent{index, id}), true, t->armed));
        m.addItem (item ("Input monitoring", sender (M::ToggleTrackMonitorIntent{index, id}), true, t->monitor));
    }
    m.addSeparator();
    // Two waits follow each other here, the menu and then the dialog, and the panel can go away
    // during either, so the pointer is tested in both callbacks. The dialog starts from the stored
    // name. The entry is trimmed: " Bass " becomes "Bass", and one made of spaces changes nothing.
    m.addItem (item ("Rename...", [safe, index, id, storedName] {
        if (safe == nullptr)
            return;
        Virodad::ThemedDialog::showTextInput ("Rename track", "Track name:", storedName, [safe, index, id] (const juce::String& text) {
            if (safe != nullptr && text.trim().isNotEmpty())
                safe->send (M::SetTrackNameIntent{index, text.trim(), id});
        }, safe.getComponent());
    }));
    m.addItem (item ("Color...", sender (M::ShowTrackColorPickerIntent{index, area})));
    m.addItem (item ("Show in rack", sender (M::RoutingNodeSelectedIntent{index})));
    m.addSeparator();
    m.addItem (item ("Delete track", sender (M::DeleteTrackIntent{index})));
    return m;
}

void RoutingGraphPanel::showNodeContextMenu (const juce::String& nodeId, Area area) { showMenu (makeNodeMenu (nodeId, area), area); }

// Adds one item for each output of the source, ticked where it already goes to the target. Used
// for a wire's menu, where a ticked output can be removed, and for a dropped wire, where it
// cannot.
void RoutingGraphPanel::addOutputChoiceItems (juce::PopupMenu& menu, juce::int64 source, juce::int64 target,
                                              const std::vector<Virodad::RoutingEditRules::OutputChoice>& choices,
                                              bool allowDisconnect)
{
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    juce::StringArray reasons;
    for (const auto& c : choices)
    {
        // A free output can be picked if the rules accept it. A connected one can be picked if
        // disconnecting is allowed, and its rejection value is then ignored.
        const bool enabled = (!c.connected && c.rejection == Virodad::RoutingEditRules::Rejection::none)
                             || (allowDisconnect && c.connected);
        const int output = c.output;
        // The state at build time becomes the disconnect argument of setOutputRoute(), so picking
        // a ticked item removes the route and picking an unticked one makes it.
        const bool connected = c.connected;
        menu.addItem (item (c.label, [safe, source, target, output, connected] {
            if (safe) safe->setOutputRoute (source, target, output, connected);
        }, enabled, c.connected));
        // Each reason is listed once below the choices: three outputs refused on the same ground
        // add one greyed line, not three.
        if (!c.connected && c.rejection != Virodad::RoutingEditRules::Rejection::none)
            reasons.addIfNotAlreadyThere (Virodad::RoutingEditRules::rejectionMessage (c.rejection));
    }
    for (const auto& r : reasons)
        menu.addItem (item (r, {}, false));
}

bool RoutingGraphPanel::addEdgeOutputChoices (juce::PopupMenu& menu, const Edge& edge)
{
    const auto aux = auxOutputsProvider ? auxOutputsProvider (edge.sourceTrackId) : std::vector<Virodad::RoutingEditRules::AuxOutputInfo>{};
    // False means that nothing was added to the menu. The caller uses this to decide whether a
    // separator or a heading of its own is needed.
    if (aux.empty())
        return false;
    const auto choices = Virodad::RoutingEditRules::outputChoices (state(), edge.sourceTrackId, edge.outputTargetId, aux);
    // Needed for the heading alone; if the node is gone, the heading simply lacks the name and the
    // choices still work.
    const auto* target = canvas->getSnapshot().findNode (edge.target);
    menu.addSectionHeader ("Outputs to " + (target != nullptr ? target->label : juce::String()));
    addOutputChoiceItems (menu, edge.sourceTrackId, edge.outputTargetId, choices, true);
    return true;
}

// Returns true when it has taken over the request by opening a menu, and false when the source has
// no extra outputs and the caller should connect the main one. Closing the menu without a choice
// makes no connection.
bool RoutingGraphPanel::chooseSourceOutput (const Request& r, Area area)
{
    const auto aux = auxOutputsProvider ? auxOutputsProvider (r.sourceTrackId) : std::vector<Virodad::RoutingEditRules::AuxOutputInfo>{};
    if (aux.empty())
        return false;
    juce::PopupMenu m;
    m.addSectionHeader ("Which output?");
    // The last argument is false because dropping a wire asks for a new route, so outputs already
    // connected to this target are ticked but greyed.
    addOutputChoiceItems (m, r.sourceTrackId, r.outputTargetId,
                          Virodad::RoutingEditRules::outputChoices (state(), r.sourceTrackId, r.outputTargetId, aux), false);
    showMenu (m, area);
    return true;
}

// Finds the slot a sidechain should feed and passes it to onChosen. The callback may run before
// this returns, when there is one slot, later from the menu, when there are several, or not at
// all, so a caller must not count on it having run.
void RoutingGraphPanel::chooseSidechainTarget (juce::int64 trackId, Area area, std::function<void (int)> onChosen)
{
    const auto options = sidechainTargetsProvider ? sidechainTargetsProvider (trackId) : std::vector<M::SidechainTargetOption>{};
    if (options.empty())
    {
        send (M::RoutingStatusMessageIntent{"That track has no sidechain input"});
        return;
    }
    if (options.size() == 1)
    {
        onChosen (options[0].slotIndex);
        return;
    }
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    juce::PopupMenu m;
    m.addSectionHeader ("Sidechain input");
    // The panel is tested before onChosen is called because the callbacks passed by
    // performConnection() use the panel through a plain this.
    for (const auto& o : options)
        m.addItem (item (o.label, [safe, onChosen, slot = o.slotIndex] { if (safe) onChosen (slot); }));
    showMenu (m, area);
}

// The wire's role decides what can be done with it. Roles whose route is set in another place get
// a greyed line naming that place, so the user knows where to go.
juce::PopupMenu RoutingGraphPanel::makeEdgeMenu (const Edge& edge, Area area)
{
    using R = RG::EdgeRole;
    juce::PopupMenu m;
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    // The actions capture this copy, since the edge passed in may belong to a snapshot that is
    // replaced while the menu is open.
    const Edge e = edge;
    auto remove = [safe, e] { if (safe) safe->removeEdge (e); };
    // Holds e by reference and a plain this, so it may run during this call but must not be put
    // into an item. The items capture the index it returns.
    auto targetIndex = [this, &e] {
        const auto* n = canvas->getSnapshot().findNode (e.target);
        return n != nullptr ? n->trackIndex : -1;
    };
    switch (e.role)
    {
        case R::mainOutput:
        {
            // With extra outputs, their choices come first and a separator sets them off from the
            // send items. Without them the menu starts at the Send heading.
            if (addEdgeOutputChoices (m, e))
                m.addSeparator();
            m.addSectionHeader ("Send");
            m.addItem (item ("Set level...", [safe, e] { if (safe) safe->promptEdgeLevel (e); }));
            juce::PopupMenu levels;
            // A preset is ticked when it equals the level in whole percent: 0.5 ticks 50%, while
            // 0.6 ticks none. Picking 75 sends 0.75.
            for (int v : {100, 75, 50, 25, 10})
                levels.addItem (item (juce::String (v) + "%", [safe, e, v] { if (safe) safe->setEdgeLevel (e, (float)v / 100.0f); },
                                      true, v == percentOf (e.level)));
            m.addSubMenu ("Level", levels);
            m.addSeparator();
            m.addItem (item ("Remove route", remove));
            break;
        }
        case R::auxOutput:
            if (addEdgeOutputChoices (m, e))
                m.addSeparator();
            else
                m.addSectionHeader ("Instrument output");
            m.addItem (item ("Remove route", remove));
            break;
        case R::midiRouter:
            m.addSectionHeader ("MIDI route");
            m.addItem (item ("Remove route", remove));
            break;
        case R::midiInput:
        {
            // The index is -1 if the target node has left the snapshot, and the item is then shown
            // greyed.
            const int i = targetIndex();
            m.addItem (item ("MIDI input...", [safe, i, area] { if (safe) safe->send (M::ShowMidiInputMenuIntent{i, area}); }, i >= 0));
            break;
        }
        case R::audioInput:
        {
            const int i = targetIndex();
            m.addItem (item ("Audio input...", [safe, i, area] { if (safe) safe->send (M::ShowAudioInputMenuIntent{i, area}); }, i >= 0));
            break;
        }
        case R::sidechain:
            m.addSectionHeader ("Sidechain");
            // A target track id of 0 means the key belongs to the master, which cannot be changed
            // from this menu.
            if (e.targetTrackId != 0)
            {
                m.addItem (item ("Change source...", [safe, e, area] {
                    if (safe) safe->send (M::RoutingShowSidechainSourceMenuIntent{e.targetTrackId, e.slotIndex, area});
                }));
                m.addItem (item ("Remove sidechain key", remove));
            }
            else
                m.addItem (item ("Master keys are set from the rack", {}, false));
            break;
        case R::masterOutput: addMasterOutputSubmenu (m); break;
        case R::beatsDrumRow:
            m.addSectionHeader ("Drum row output");
            m.addItem (item ("Routed from the beats editor", {}, false));
            break;
        case R::beatsMidiOut:
            m.addSectionHeader ("Pattern MIDI output");
            m.addItem (item ("Remove route", remove));
            break;
        case R::instrumentPartOutput:
            m.addSectionHeader ("Instrument output");
            m.addItem (item ("Routed from the instrument panel", {}, false));
            break;
        case R::audioRouterOutput:
            m.addSectionHeader ("Audio Router");
            m.addItem (item ("Routed from the Audio Router effect", {}, false));
            break;
    }
    return m;
}

void RoutingGraphPanel::showEdgeContextMenu (const Edge& edge, Area area) { showMenu (makeEdgeMenu (edge, area), area); }

std::optional<float> RoutingGraphPanel::parseLevelText (const juce::String& text)
{
    // Drops a percent sign with whatever follows it, then the spaces before it, so "50 %" becomes
    // "50".
    auto t = text.trim().upToFirstOccurrenceOf ("%", false, false).trim();
    // Letters and signs are refused, so "-5" and "loud" give no level, as does a lone "%".
    if (t.isEmpty() || !t.containsOnly ("0123456789.,"))
        return std::nullopt;
    // A comma counts as a decimal point: "12,5" gives 0.125. Values over 100 are capped, so "150"
    // gives 1.
    return juce::jlimit (0.0f, 1.0f, t.replaceCharacter (',', '.').getFloatValue() / 100.0f);
}

void RoutingGraphPanel::promptEdgeLevel (const Edge& edge)
{
    if (!edge.isLevelEditable())
        return;
    juce::Component::SafePointer<RoutingGraphPanel> safe (this);
    // The edge is copied because the dialog is answered later. setEdgeLevel() then looks up the
    // source track again, so a track deleted meanwhile means no change.
    const Edge e = edge;
    Virodad::ThemedDialog::showTextInput ("Send level", "Level (0-100%):", juce::String (percentOf (edge.level)),
                                          [safe, e] (const juce::String& text) {
                                              // Text that cannot be read as a level leaves the
                                              // send as it was.
                                              if (safe != nullptr)
                                                  if (const auto level = parseLevelText (text))
                                                      safe->setEdgeLevel (e, *level);
                                          }, this);
}
