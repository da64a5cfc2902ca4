// The connection half of RackModulatorPanelController: connection mode and its
// one-click toggle, the hosted-parameter picker, re-binding by id after a
// panel is rebuilt, the validation pass with its one-time report, and the
// depth dragged on a connected knob.

#include "rack/RackModulatorPanelController.h"

#include "effects/NonstandardCondition.h"
#include "rack/ModulatorDrag.h"
#include "widgets/AutomationParamRows.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "widgets/HostedParameterList.h"
#include "widgets/MappedKnob.h"

#include <algorithm>
#include <cmath>

using namespace RackSlotStyle;

namespace
{
// A hosted plugin's parameter has no component of its own in the panels, so a connection with such
// an id keeps a null target and is matched by id alone.
bool isHostedId (const juce::String& id) { return id.startsWith (VstModulationBridge::targetPrefix); }
// A connection made without a root, or one whose id starts with "instrument-post-", may be found
// under any root. With scopeRootIndex 2 and any other id, only root 2 is searched.
bool allowsAnyRoot (const ModulatorConnection& c) { return c.scopeRootIndex < 0 || c.paramId.startsWith ("instrument-post-"); }

// Checks c and each parent up to and including root, and ignores what lies above root. A null root
// means the whole parent chain must be visible. If root is not c or one of its parents, the walk
// runs out and the result is false.
bool visibleUpTo (const juce::Component* c, const juce::Component* root)
{
    for (; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;
        if (c == root)
            return true;
    }
    return root == nullptr;
}

// Null on either side gives false, so callers can pass a root or target that has gone.
bool isOrContains (const juce::Component* root, const juce::Component* c)
{
    return root != nullptr && c != nullptr && (root == c || root->isParentOf (c));
}

// A knob marked notModulatable reports an empty id. Lookups refuse empty ids, so such a knob can
// neither be found nor pass validation.
juce::String knobId (const MappedKnob& knob) { return knob.notModulatable ? juce::String() : knob.getModulationParameterId(); }

// One component may stand for many controls (a graph's band parameters): the id picks one.
MappedControlHelpers::KeyboardMappedControl* registeredControl (const juce::Component* c, const juce::String& id)
{
    // Knobs are skipped because their id must come through knobId, which honours notModulatable.
    for (auto* mapped : MappedControlHelpers::mappedControls())
        if (mapped->getComponent() == c && dynamic_cast<MappedKnob*> (mapped) == nullptr && mapped->getModulationId() == id)
            return mapped;
    return nullptr;
}

// Depth first, a parent before its children, and the first visible match wins. A hidden knob with
// the same id does not stop the search, so a visible twin further on is still found.
MappedKnob* findKnobUnder (juce::Component& root, const juce::String& id, const juce::Component* visibleRoot)
{
    if (auto* knob = dynamic_cast<MappedKnob*> (&root);
        knob != nullptr && knobId (*knob) == id && visibleUpTo (knob, visibleRoot))
        return knob;
    for (auto* child : root.getChildren())
        if (auto* found = findKnobUnder (*child, id, visibleRoot))
            return found;
    return nullptr;
}
} // namespace

// targets[s][c] belongs to slots[s].connections[c]. The connection records can change without the
// targets, so code that indexes both lists calls this first. Added entries start as null and wait
// to be bound by id.
void RackModulatorPanelController::syncTargetLists()
{
    for (size_t s = 0; s < slots.size(); ++s)
        targets[s].resize (slots[s].connections.size());
}

// Removes the record and its target together, so later connections keep their own targets. Both
// lists must already have the same length, so callers run syncTargetLists first. An index out of
// range does nothing.
void RackModulatorPanelController::eraseConnection (int s, int c)
{
    auto& list = slots[(size_t) s].connections;
    if (c < 0 || c >= (int) list.size())
        return;
    list.erase (list.begin() + c);
    targets[(size_t) s].erase (targets[(size_t) s].begin() + c);
}

// Drops only connections with neither a target nor an id, as nothing could ever bind them again.
// One that has an id but no target stays, since its control may return when a panel is rebuilt.
void RackModulatorPanelController::pruneModulatorConnections (int s)
{
    syncTargetLists();
    auto& list = slots[(size_t) s].connections;
    // Runs backwards because erasing moves later entries down. After erasing 1 of 0..2, the old 2
    // sits at 1 and has already been checked.
    for (int c = (int) list.size(); --c >= 0;)
        if (targets[(size_t) s][(size_t) c] == nullptr && list[(size_t) c].paramId.isEmpty())
            eraseConnection (s, c);
}

// Appends to both lists so they stay in step, and returns false if nothing was added. The
// duplicate test needs a target, so a caller passing null must look for the id itself, as
// toggleHostedParameter does. The maxConnections limit is also left to the callers.
bool RackModulatorPanelController::addModulatorConnection (int s, juce::Component* target, const juce::String& paramId,
                                                           int scopeRootIndex)
{
    syncTargetLists();
    auto& record = slots[(size_t) s];
    for (int c = 0; c < (int) record.connections.size(); ++c)
        if (target != nullptr && getConnectionTarget (s, c) == target && record.connections[(size_t) c].paramId == paramId)
            return false; // that target is connected already
    // A new connection starts at the slot's first depth.
    ModulatorConnection connection;
    // Read before push_back: afterwards the first connection of an empty slot would find its own
    // default depth instead of the slot's strength.
    connection.depth = firstDepth (s);
    connection.paramId = paramId;
    connection.scopeRootIndex = scopeRootIndex;
    record.connections.push_back (connection);
    targets[(size_t) s].emplace_back (target);
    return true;
}

// With no connections the slot's strength is used. With depths 0.7 and 0.2 the answer is 0.7,
// whatever the strength.
float RackModulatorPanelController::firstDepth (int s) const
{
    const auto& record = slots[(size_t) s];
    return record.connections.empty() ? record.strength : record.connections.front().depth;
}

// Checked against the target list rather than the records, so an index not yet synced gives null
// instead of reading past the end.
juce::Component* RackModulatorPanelController::getConnectionTarget (int s, int c) const
{
    if (s < 0 || s >= modulatorSlotCount || c < 0 || c >= (int) targets[(size_t) s].size())
        return nullptr;
    return targets[(size_t) s][(size_t) c].getComponent();
}

// Leaves out roots that have gone and falls back to the host when none is left, so the result is
// empty only if the host has gone too.
std::vector<juce::Component*> RackModulatorPanelController::liveRoots() const
{
    std::vector<juce::Component*> roots;
    for (const auto& r : connectionRoots)
        if (r != nullptr)
            roots.push_back (r.getComponent());
    if (roots.empty() && host != nullptr)
        roots.push_back (host.getComponent());
    return roots;
}

MappedKnob* RackModulatorPanelController::findKnobById (const juce::String& id, int rootIndex, bool anyRoot,
                                                        const std::vector<juce::Component*>& roots) const
{
    // Controls without an id also report an empty string, so searching for one would match an
    // unrelated control.
    if (id.isEmpty())
        return nullptr;
    // An index outside the list counts as no named root. With two roots and index 3, nothing is
    // found unless anyRoot is set.
    const bool named = rootIndex >= 0 && rootIndex < (int) roots.size();
    // The named root (visible up to it), then with permission the others (visible to the top).
    if (named)
        if (auto* knob = findKnobUnder (*roots[(size_t) rootIndex], id, roots[(size_t) rootIndex]))
            return knob;
    // The named root can be skipped here: a knob visible all the way to the top would also have
    // been visible up to that root, and so found above.
    if (anyRoot)
        for (size_t r = 0; r < roots.size(); ++r)
            if (!named || (int) r != rootIndex)
                if (auto* knob = findKnobUnder (*roots[r], id, nullptr))
                    return knob;
    return nullptr;
}

// The same search order for controls that are not knobs, taken from the registry instead of the
// component tree. Visibility is not tested here, so a hidden control can be returned;
// isTargetValid makes that test.
juce::Component* RackModulatorPanelController::findMappedControlById (const juce::String& id, int rootIndex, bool anyRoot,
                                                                      const std::vector<juce::Component*>& roots) const
{
    if (id.isEmpty())
        return nullptr;
    auto matches = [&id] (MappedControlHelpers::KeyboardMappedControl* m)
    { return dynamic_cast<MappedKnob*> (m) == nullptr && m->getModulationId() == id; };
    if (rootIndex >= 0 && rootIndex < (int) roots.size())
        for (auto* m : MappedControlHelpers::mappedControls())
            if (matches (m) && isOrContains (roots[(size_t) rootIndex], m->getComponent()))
                return m->getComponent();
    if (!anyRoot)
        return nullptr;
    // Roots form the outer loop, so an earlier root wins over the order of registration.
    for (size_t r = 0; r < roots.size(); ++r)
        for (auto* m : MappedControlHelpers::mappedControls())
            if (matches (m) && isOrContains (roots[r], m->getComponent()))
                return m->getComponent();
    return nullptr;
}

// Knobs come first across all permitted roots. A matching knob under another permitted root is
// therefore taken before a registered control under the named one.
juce::Component* RackModulatorPanelController::findTargetById (const ModulatorConnection& connection,
                                                               const std::vector<juce::Component*>& roots) const
{
    const bool anyRoot = allowsAnyRoot (connection);
    if (auto* knob = findKnobById (connection.paramId, connection.scopeRootIndex, anyRoot, roots))
        return knob;
    return findMappedControlById (connection.paramId, connection.scopeRootIndex, anyRoot, roots);
}

bool RackModulatorPanelController::isRegisteredMappedControl (const juce::Component* c, const juce::String& modulationId)
{
    return registeredControl (c, modulationId) != nullptr;
}

// A valid target exists, lies under a permitted root, is visible, and still reports the id stored
// in the connection. Hosted ids are never valid here, so callers that loop over connections handle
// them beforehand.
bool RackModulatorPanelController::isTargetValid (int s, int c, const std::vector<juce::Component*>& roots) const
{
    const auto& connection = slots[(size_t) s].connections[(size_t) c];
    const auto* target = getConnectionTarget (s, c);
    if (target == nullptr || connection.paramId.isEmpty() || isHostedId (connection.paramId))
        return false;
    const juce::Component* root = nullptr;
    const bool namedRoot = connection.scopeRootIndex >= 0 && connection.scopeRootIndex < (int) roots.size();
    if (namedRoot)
    {
        root = roots[(size_t) connection.scopeRootIndex];
        if (!isOrContains (root, target))
        {
            if (!allowsAnyRoot (connection))
                return false;
            // The target is outside its named root but allowed elsewhere, so the search below
            // looks for the root that does hold it.
            root = nullptr;
        }
    }
    if (root == nullptr)
    {
        // There is no break, so if roots are nested the last match in the list decides how far up
        // visibility is checked.
        for (auto* r : roots)
            if (isOrContains (r, target))
                root = r;
        // With a named root and permission, a target outside every root is checked up to the top.
        if (root == nullptr && !roots.empty() && !namedRoot)
            return false;
    }
    if (!visibleUpTo (target, root))
        return false;
    // A knob that has become notModulatable reports an empty id and fails here, because paramId is
    // known not to be empty.
    if (auto* knob = dynamic_cast<const MappedKnob*> (target))
        return knobId (*knob) == connection.paramId;
    return isRegisteredMappedControl (target, connection.paramId);
}

// Points a connection at another component, or at none if found is null. A report is made only
// when an existing target is replaced; binding an empty entry, as after a panel rebuild, is
// silent.
void RackModulatorPanelController::retarget (int s, int c, juce::Component* found)
{
    auto* old = getConnectionTarget (s, c);
    if (old != nullptr && old != found)
        sanitizeConnectionTargets (s, slots[(size_t) s].connections[(size_t) c].paramId,
                                   "Target component did not match its parameter id", old, found);
    // Stored before the old knob is refreshed, because refreshKnobModulation scans the targets and
    // would otherwise still count this connection.
    targets[(size_t) s][(size_t) c] = found;
    if (auto* oldKnob = dynamic_cast<MappedKnob*> (old); oldKnob != nullptr && old != found)
        refreshKnobModulation (*oldKnob);
}

// Takes the roots of a rebuilt panel and finds each connection's control again by id. An empty
// list is ignored, so the earlier roots and targets stay in place.
void RackModulatorPanelController::rebindConnectionTargets (const std::vector<juce::Component*>& roots)
{
    if (roots.empty())
        return;
    // Stored before anything is validated, since validateConnectionTargets reads the roots back
    // through liveRoots.
    connectionRoots.clear();
    for (auto* r : roots)
        connectionRoots.emplace_back (r);
    syncTargetLists();
    const auto live = liveRoots();
    for (int s = 0; s < modulatorSlotCount; ++s)
        for (int c = 0; c < (int) slots[(size_t) s].connections.size(); ++c)
        {
            const auto& connection = slots[(size_t) s].connections[(size_t) c];
            if (connection.paramId.isEmpty() || isHostedId (connection.paramId))
                continue;
            if (!isTargetValid (s, c, live))
                retarget (s, c, findTargetById (connection, live));
            // Set for any bound knob, even in a disabled slot. refreshKnobModulation works the
            // flag out again and leaves disabled slots out.
            if (auto* knob = dynamic_cast<MappedKnob*> (getConnectionTarget (s, c)))
                knob->hasOwnedModulator = true;
        }
    validateConnectionTargets();
    refreshConnectedKnobs();
    publishTargets();
}

// Tries to repair each connection before giving up its target: keep a valid one, search again by
// id, then accept a visible knob or a registered control. What still fails is reported and loses
// its target, but a record with an id survives the pruning.
void RackModulatorPanelController::validateConnectionTargets()
{
    syncTargetLists();
    const auto roots = liveRoots();
    for (int s = 0; s < modulatorSlotCount; ++s)
    {
        for (int c = 0; c < (int) slots[(size_t) s].connections.size(); ++c)
        {
            auto& connection = slots[(size_t) s].connections[(size_t) c];
            auto* target = getConnectionTarget (s, c);
            // The entry is nulled first so that the refresh no longer counts it and can unhook the
            // knob if no other connection uses it.
            auto clearTarget = [&]
            {
                targets[(size_t) s][(size_t) c] = nullptr;
                if (auto* knob = dynamic_cast<MappedKnob*> (target))
                    refreshKnobModulation (*knob);
            };
            if (isHostedId (connection.paramId))
            {
                if (target != nullptr)
                {
                    sanitizeConnectionTargets (s, connection.paramId, "VST parameter connection had a UI component target",
                                               target, nullptr);
                    clearTarget();
                }
                continue;
            }
            if (isTargetValid (s, c, roots))
                continue;
            if (connection.paramId.isNotEmpty())
                if (auto* found = findTargetById (connection, roots))
                {
                    retarget (s, c, found);
                    target = found;
                    // Tested again because findTargetById may return a registered control that is
                    // hidden. Such a control fails here but is kept by the registry check further
                    // down.
                    if (isTargetValid (s, c, roots))
                        continue;
                }
            // Reached when no match was found by id. A visible knob with an id of its own keeps
            // the connection.
            if (auto* knob = dynamic_cast<MappedKnob*> (target);
                knob != nullptr && visibleUpTo (knob, nullptr) && knobId (*knob).isNotEmpty())
            {
                // Filling in a missing id lets the connection be found again after its component
                // is replaced. An id already stored is left alone.
                if (connection.paramId.isEmpty())
                    connection.paramId = knobId (*knob);
                continue;
            }
            if (connection.paramId.isNotEmpty() && isRegisteredMappedControl (target, connection.paramId))
                continue;
            // Nothing carries this id at present, so the connection waits, without a report, for a
            // panel that does.
            if (connection.paramId.isNotEmpty() && target == nullptr)
                continue;
            sanitizeConnectionTargets (s, connection.paramId, "Connection target was not a valid modulatable knob", target,
                                       nullptr);
            clearTarget();
        }
        // Done after the inner loop, as erasing inside it would shift the indices and invalidate
        // the reference to the current connection.
        pruneModulatorConnections (s);
    }
}

// Text for the reports, using the first that is not empty: name, modulation id, controller target
// id, component id, then "Component". It reads the modulation id directly, not through knobId, so
// a knob that is not modulatable can still be identified.
juce::String RackModulatorPanelController::describeTargetComponent (const juce::Component* c)
{
    if (c == nullptr)
        return "<none>";
    juce::String text = c->getName();
    if (auto* knob = dynamic_cast<const MappedKnob*> (c))
    {
        if (text.isEmpty())
            text = knob->getModulationParameterId();
        if (text.isEmpty())
            text = knob->getControllerTargetId();
        if (knob->notModulatable)
            text << " (not modulatable)";
    }
    if (text.isEmpty())
        text = c->getComponentID();
    return text.isEmpty() ? juce::String ("Component") : text;
}

// Only reports; the callers replace or clear the target themselves.
void RackModulatorPanelController::sanitizeConnectionTargets (int s, const juce::String& paramId,
                                                              const juce::String& reason, const juce::Component* actual,
                                                              const juce::Component* expected)
{
    const auto actualText = describeTargetComponent (actual), expectedText = describeTargetComponent (expected);
    // The key holds everything that varies in the report, so a repeated validation pass stays
    // quiet while a different target or reason is reported anew. The key uses the slot index, so
    // slot 0 appears as "Slot: 1" in the text.
    const auto key = juce::String (s) + "|" + paramId + "|" + reason + "|" + actualText + "|" + expectedText;
    if (!reportedIssues.insert (key).second)
        return;
    reportNonstandardCondition ("modulator_wrong_ui_target", "A modulator connection pointed at the wrong UI target.",
                                "Slot: " + juce::String (s + 1) + "\nParam: " + (paramId.isEmpty() ? "<empty>" : paramId)
                                    + "\nReason: " + reason + "\nActual target: " + actualText
                                    + "\nExpected target: " + expectedText,
                                "RackModulatorPanelController::sanitizeConnectionTargets");
}

// Replaces the roots and validates before showing anything, so the overlay gets only targets that
// have been checked.
void RackModulatorPanelController::enterConnectionMode (int s, bool overlayFlag, const std::vector<juce::Component*>& roots)
{
    if (s < 0 || s >= modulatorSlotCount || host == nullptr)
        return;
    connectionRoots.clear();
    for (auto* r : roots)
        connectionRoots.emplace_back (r);
    validateConnectionTargets();
    // With a bridge but no processor of the rack's own, there are no knobs to click, so the
    // parameter is picked from a list. connectionModeSlot is not set on this path.
    if (modulationBridge.get() != nullptr && effectProcessor.get() == nullptr && instrumentProcessor.get() == nullptr
        && midiEffectProcessor.get() == nullptr)
    {
        showVstParameterPicker (s);
        return;
    }
    // ownsConnectionSession compares this with the session's slot, so both must be given the same
    // s.
    connectionModeSlot = s;
    ModulatorDrag::beginSession (ModulatorDrag::session(), host.getComponent(), s, overlayFlag ? 1 : 0, roots,
                                 liveConnectionTargets (s));
    auto& overlay = ModulatorDrag::overlay();
    // The callback stays with the overlay after this call returns. It holds its own copy of the
    // flag and a weak host pointer, and tests both before using this.
    auto alive = aliveFlag;
    juce::Component::SafePointer<juce::Component> weakHost (host.getComponent());
    overlay.onTargetChosen = [this, alive, weakHost] (juce::Component* clicked, MappedControlHelpers::KeyboardMappedControl* mapped)
    {
        if (alive->load() && weakHost != nullptr)
            handleConnectionClick (clicked, mapped);
    };
    overlay.showForSession (*host);
    repaintHost();
}

// Connections without a live component, such as hosted parameters, are left out, so positions here
// need not match connection indices.
std::vector<ModulatorDrag::ConnectionTarget> RackModulatorPanelController::liveConnectionTargets (int s) const
{
    std::vector<ModulatorDrag::ConnectionTarget> list;
    if (s < 0 || s >= modulatorSlotCount)
        return list;
    const auto& record = slots[(size_t) s];
    for (int c = 0; c < (int) record.connections.size(); ++c)
        if (auto* target = getConnectionTarget (s, c))
            list.push_back ({target, record.connections[(size_t) c].paramId});
    return list;
}

// The session is held by ModulatorDrag, not by this object, so host and slot must both match
// before this controller treats it as its own.
bool RackModulatorPanelController::ownsConnectionSession() const
{
    const auto& session = ModulatorDrag::session();
    return session.active && host != nullptr && session.source.getComponent() == host.getComponent()
           && session.slot == connectionModeSlot;
}

// connectionModeSlot can still be set after the session has ended elsewhere, so it counts only
// while the session is owned. Otherwise the answer is -1.
int RackModulatorPanelController::getConnectionModeSlot() const
{
    return ownsConnectionSession() ? connectionModeSlot : -1;
}

void RackModulatorPanelController::cancelConnectionMode()
{
    // Must come before the reset below, because the ownership test reads connectionModeSlot. A
    // session started by another host is left running.
    if (ownsConnectionSession())
        ModulatorDrag::overlay().endSession();
    connectionModeSlot = -1;
}

// Connects the clicked control, or disconnects it if this slot already drives it. A click without
// a usable id, or on a new control when the slot is full, changes nothing but still ends the mode.
void RackModulatorPanelController::handleConnectionClick (juce::Component* clicked,
                                                          MappedControlHelpers::KeyboardMappedControl* mapped)
{
    if (!aliveFlag->load() || host == nullptr)
        return;
    const int s = connectionModeSlot;
    juce::String id;
    if (auto* knob = dynamic_cast<MappedKnob*> (clicked))
        id = knobId (*knob);
    else if (mapped != nullptr)
        id = mapped->getModulationId();

    if (id.isNotEmpty() && clicked != nullptr && s >= 0 && s < modulatorSlotCount)
    {
        syncTargetLists();
        auto& record = slots[(size_t) s];
        int existing = -1;
        // Both component and id must match, since one component can stand for several controls.
        for (int c = 0; c < (int) record.connections.size(); ++c)
            if (getConnectionTarget (s, c) == clicked && record.connections[(size_t) c].paramId == id)
                existing = c;
        bool changed = false;
        if (existing >= 0)
        {
            eraseConnection (s, existing);
            changed = true;
        }
        else if ((int) record.connections.size() < maxConnections)
        {
            const auto roots = liveRoots();
            // The first root holding the control is stored as its position in the list: a click in
            // the second of two roots gives 1. If none holds it, -1 remains, and later searches
            // may use any root.
            int scopeRootIndex = -1;
            for (size_t r = 0; r < roots.size(); ++r)
                if (isOrContains (roots[r], clicked))
                {
                    scopeRootIndex = (int) r;
                    break;
                }
            changed = addModulatorConnection (s, clicked, id, scopeRootIndex);
        }
        if (changed)
        {
            // Done after the lists have changed, because the knob's state is worked out from them.
            if (auto* knob = dynamic_cast<MappedKnob*> (clicked))
                refreshKnobModulation (*knob);
            publishTargets();
            notifyModulatorsChanged();
        }
    }
    cancelConnectionMode();
    repaintHost();
}

void RackModulatorPanelController::showVstParameterPicker (int s)
{
    auto* bridge = modulationBridge.get();
    if (bridge == nullptr || s < 0 || s >= modulatorSlotCount || host == nullptr)
        return;
    ++pickerOpenCount;
    auto* targetButton = findSlotControl (s, "target");
    // Falls back to the whole host when the slot's target button is missing or not on screen.
    const auto anchor = targetButton != nullptr && targetButton->isShowing() ? targetButton->getScreenBounds()
                                                                             : host->getScreenBounds();
    std::vector<Virodad::AutomationParamOption> options;
    juce::String group = TRANS ("Parameters");
    // Loaded once into a local pointer, so the test and the later uses see the same value. A null
    // plugin leaves the options empty and leads to the message below.
    if (auto* plugin = bridge->plugin.load(); plugin != nullptr)
    {
        if (plugin->getName().isNotEmpty())
            group = plugin->getName();
        const auto& record = slots[(size_t) s];
        auto inUse = [&record] (int index)
        {
            const auto id = Virodad::HostedParameterList::parameterId (index);
            return std::any_of (record.connections.begin(), record.connections.end(),
                                [&id] (const ModulatorConnection& c) { return c.paramId == id; });
        };
        // Only what the bridge's table can drive, and what is offered decided among those.
        for (const auto& t : Virodad::HostedParameterList::modulationTargetsOf (
                 Virodad::HostedParameterList::fromProcessor (*plugin), (int) bridge->targets.size(), inUse))
        {
            Virodad::AutomationParamOption o;
            o.id = t.id;
            o.name = t.name;
            o.group = group;
            o.ticked = t.inUse;
            o.subgroup = t.group;
            options.push_back (o);
        }
    }
    auto alive = aliveFlag;
    if (options.empty())
    {
        // The disabled item only serves as a message; it cannot be chosen.
        juce::PopupMenu menu;
        menu.addItem (1, TRANS ("This plugin has no parameters that can be modulated."), false);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (anchor));
        return;
    }
    auto picker = std::make_unique<AutomationParamSelectorComponent> (
        std::move (options),
        [this, alive, s] (const Virodad::AutomationParamOption& chosen)
        {
            // The choice arrives after this function has returned, so the flag is tested before
            // this is used.
            if (alive->load())
                toggleHostedParameter (s, chosen.id);
        });
    SelectorComponentBase::launchCallOut (std::move (picker), anchor, nullptr);
}

void RackModulatorPanelController::toggleHostedParameter (int s, const juce::String& id)
{
    if (!aliveFlag->load() || host == nullptr || s < 0 || s >= modulatorSlotCount || !isHostedId (id))
        return;
    syncTargetLists();
    auto& record = slots[(size_t) s];
    // Searched by id because these connections have no component to compare. It also keeps a
    // parameter from being added twice, since addModulatorConnection does not check null targets.
    const auto it = std::find_if (record.connections.begin(), record.connections.end(),
                                  [&id] (const ModulatorConnection& c) { return c.paramId == id; });
    if (it != record.connections.end())
        eraseConnection (s, (int) (it - record.connections.begin()));
    else if ((int) record.connections.size() < maxConnections)
    {
        // No component and no root: the id alone identifies the parameter.
        addModulatorConnection (s, nullptr, id, -1);
    }
    publishTargets();
    notifyModulatorsChanged();
    repaintHost();
}

void RackModulatorPanelController::bindDepthCallbackForKnob (MappedKnob& knob)
{
    // Bound once: the refresh asks again at 30 Hz.
    if (std::any_of (boundKnobs.begin(), boundKnobs.end(), [&knob] (const auto& r) { return r.get() == &knob; }))
        return;
    boundKnobs.emplace_back (&knob);
    juce::Component::SafePointer<MappedKnob> weakKnob (&knob);
    // The same aliveFlag is passed when the callback is cleared. The knob is held weakly, and
    // applyKnobDepth returns at once if it has gone.
    knob.setOwnedModulatorDepthCallback (aliveFlag,
                                         [this, weakKnob] (float depth) { applyKnobDepth (weakKnob.getComponent(), depth); });
}

// Gives the dragged depth to every connection that targets this knob, in any slot, so two slots
// driving one knob end up with the same depth.
void RackModulatorPanelController::applyKnobDepth (MappedKnob* knob, float depth)
{
    if (host == nullptr || knob == nullptr)
        return;
    syncTargetLists();
    bool changed = false, any = false;
    for (int s = 0; s < modulatorSlotCount; ++s)
        for (int c = 0; c < (int) slots[(size_t) s].connections.size(); ++c)
        {
            if (getConnectionTarget (s, c) != knob)
                continue;
            any = true;
            auto& connection = slots[(size_t) s].connections[(size_t) c];
            // Tiny differences are ignored: going from 0.5 to 0.50005 neither publishes nor
            // notifies.
            if (std::abs (connection.depth - depth) > 0.0001f)
            {
                connection.depth = depth;
                // The strength follows the first connection, so firstDepth gives the same value
                // once that slot has no connections left.
                if (c == 0)
                    slots[(size_t) s].strength = depth;
                changed = true;
            }
        }
    // No connection leads to this knob any more, so it stops calling back.
    if (!any)
        knob->clearOwnedModulatorDepthCallback (aliveFlag);
    if (changed)
    {
        publishTargets();
        notifyModulatorsChanged();
    }
}

// Works out from the targets whether an enabled slot drives the knob, then hooks or unhooks it.
// Call it after changing targets or a slot's disabled flag, not before.
void RackModulatorPanelController::refreshKnobModulation (MappedKnob& knob)
{
    bool modulated = false;
    for (int s = 0; s < modulatorSlotCount && !modulated; ++s)
        if (!slots[(size_t) s].disabled)
            for (const auto& t : targets[(size_t) s])
                if (t.getComponent() == &knob)
                    modulated = true;
    knob.hasOwnedModulator = modulated;
    if (modulated)
    {
        bindDepthCallbackForKnob (knob);
        return;
    }
    knob.clearOwnedModulatorDepthCallback (aliveFlag);
    // The knob must leave boundKnobs along with its callback; otherwise bindDepthCallbackForKnob
    // would take it as bound and never hook it up again.
    pruneModulatedKnobs (&knob);
    knob.clearOwnedModulationDisplay();
}

// Also drops knobs that no longer exist, so passing null removes just those.
void RackModulatorPanelController::pruneModulatedKnobs (const MappedKnob* removed)
{
    boundKnobs.erase (std::remove_if (boundKnobs.begin(), boundKnobs.end(),
                                      [removed] (const auto& r)
                                      {
                                          auto* knob = dynamic_cast<MappedKnob*> (r.get());
                                          return knob == nullptr || knob == removed;
                                      }),
                      boundKnobs.end());
}

void RackModulatorPanelController::refreshConnectedKnobs()
{
    // Each knob is collected once, so one driven by slots 0 and 2 is refreshed a single time. The
    // array is fixed in size, and knobs beyond maxDisplayed are not refreshed here.
    std::array<MappedKnob*, maxDisplayed> seen{};
    int count = 0;
    for (const auto& list : targets)
        for (const auto& t : list)
            if (auto* knob = dynamic_cast<MappedKnob*> (t.getComponent()))
                if (count < maxDisplayed && std::find (seen.begin(), seen.begin() + count, knob) == seen.begin() + count)
                    seen[(size_t) count++] = knob;
    for (int i = 0; i < count; ++i)
        refreshKnobModulation (*seen[(size_t) i]);
}

void RackModulatorPanelController::showSlotConnections (int s)
{
    if (host == nullptr || s < 0 || s >= modulatorSlotCount)
        return;
    // Validated first, so the display does not point to controls that have been hidden or replaced
    // since the last pass.
    validateConnectionTargets();
    pruneModulatorConnections (s);
    auto* button = findSlotControl (s, "target");
    // The display starts at the button's centre on screen, so the button must be showing.
    if (slots[(size_t) s].connections.empty() || button == nullptr || !button->isShowing())
        return;
    ModulatorDrag::beginDisplay (ModulatorDrag::display(), button->getScreenBounds().getCentre(), liveConnectionTargets (s));
    ModulatorDrag::overlay().showForDisplay (*host);
}

void RackModulatorPanelController::onTargetButtonHover (int s, bool entering)
{
    if (host == nullptr || s < 0 || s >= modulatorSlotCount)
        return;
    // Leaving asks for an existing overlay and does nothing if there is none.
    if (entering)
        showSlotConnections (s);
    else if (auto* overlay = ModulatorDrag::existingOverlay())
        overlay->hideDisplay();
}
