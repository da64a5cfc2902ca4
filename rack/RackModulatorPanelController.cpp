/*
 * Keeps the eight slot records as the model and pushes every change outward: settings into the
 * engine's configs, targets as a whole table, and the array form to the owner through a callback.
 * An edit changes the records first, then writes settings, reports, and publishes targets, so each
 * receiver reads finished records. A restore follows the same path but reports nothing and leaves
 * publishing to the host's next rebinding. Engine, processors and bridge are reached through
 * get(), which yields null once their alive flag is false. The refresh timer runs while at least
 * one slot has a kind.
 */
#include "rack/RackModulatorPanelController.h"

#include "effects/framework/ModulatableParameterTarget.h"
#include "engine/ModulationBinding.h"
#include "rack/ModulatorDrag.h"
#include "rack/ModulatorSlotWidgets.h"
#include "widgets/MappedKnob.h"

#include <algorithm>
#include <cmath>

using namespace RackSlotStyle;

namespace
{
int nextInstanceId()
{
    // Counting starts at 1, so the member's default of 0 never equals an id handed out here. The
    // plain int relies on calls staying on the message thread.
    static int counter = 0;
    return ++counter;
}

RackModulatorPanelController::ResolvedTarget fromParameters (const std::vector<ModulatableParameter>& list,
                                                             const juce::String& id)
{
    const auto r = findModulatableTarget (list, id);
    // The null and -1 mean no bridge and no hosted parameter; ramp and scale land in owner and
    // ownerIndex.
    return {r.value, r.minimum, r.maximum, nullptr, -1, r.ramp, r.scale};
}

// The distinct knobs some slots' connections drive, taken before the connections
// go so those knobs can drop their modulated mark afterwards.
std::vector<juce::Component::SafePointer<MappedKnob>>
knobsTargetedBy (const std::array<std::vector<RackModulatorPanelController::TargetRef>, modulatorSlotCount>& targets,
                 int firstSlot, int lastSlot, size_t limit)
{
    // Safe pointers, because the callers refresh these knobs after other work and a knob may be
    // deleted in between. Two connections to one knob yield one entry, and knobs beyond the limit
    // are left out.
    std::vector<juce::Component::SafePointer<MappedKnob>> knobs;
    for (int s = firstSlot; s <= lastSlot; ++s)
        for (const auto& t : targets[(size_t) s])
            if (auto* knob = dynamic_cast<MappedKnob*> (t.getComponent()))
                if (knobs.size() < limit
                    && std::none_of (knobs.begin(), knobs.end(), [knob] (const auto& k) { return k.getComponent() == knob; }))
                    knobs.emplace_back (knob);
    return knobs;
}
} // namespace

RackModulatorPanelController::RackModulatorPanelController (juce::Component* hostComponent)
    : Virodad::UiClockedTimer (hostComponent, Virodad::UiClockedTimer::free), instanceId (nextInstanceId()),
      host (hostComponent)
{
}

RackModulatorPanelController::~RackModulatorPanelController()
{
    // Goes first, so a callback holding a copy of the flag already reads false while the rest is
    // taken down.
    aliveFlag->store (false);
    stopTimer();
    cancelConnectionMode();
    if (auto* overlay = ModulatorDrag::existingOverlay(); overlay != nullptr && ModulatorDrag::display().active)
        overlay->repaint(); // its targets here go; the next tick takes the display down
    // The group widgets are children of the host but belong to this object, so they leave the host
    // before the groups are destroyed.
    if (host != nullptr)
        for (auto& g : groups)
            if (g != nullptr)
                for (auto& [name, c] : g->all())
                    host->removeChildComponent (c);
    // These are weak references: a knob deleted earlier gives null, fails the cast and is skipped.
    for (auto& ref : boundKnobs)
        if (auto* knob = dynamic_cast<MappedKnob*> (ref.get()))
            knob->clearOwnedModulatorDepthCallback (aliveFlag);
}

ModulatorEngine* RackModulatorPanelController::getEngine() const { return modulatorEngine.get(); }

void RackModulatorPanelController::setModulatorsFromVar (const juce::var& value)
{
    // The earlier value is put back at the end instead of false, so a restore started inside
    // another one does not end the outer one's silence.
    const bool wasRestoring = restoring;
    restoring = true;

    // Selection is view state: it is saved by slot index here because the parsed records replace
    // the slots whole.
    std::array<bool, modulatorSlotCount> wasSelected{};
    for (size_t i = 0; i < slots.size(); ++i)
        wasSelected[i] = slots[i].selected;
    // Must run before the target lists are cleared, or the knobs losing their connections could no
    // longer be found. The limit of 64 covers eight slots with eight connections each.
    const auto leftKnobs = knobsTargetedBy (targets, 0, modulatorSlotCount - 1, (size_t) maxDisplayed);
    if (learnSlot >= 0)
        cancelMidiLearn();

    // The one reader: a later element for the same slot wins, slots outside 0..7 are skipped.
    slots = modulatorSlotsFromVar (value, &namedSlots);
    for (size_t i = 0; i < slots.size(); ++i)
    {
        slots[i].selected = wasSelected[i];
        // Entry n of a target list belongs to connection n of the same slot, so the old entries
        // cannot outlive the replaced connections.
        targets[i].clear();
    }
    syncTargetLists();

    pushSlotSettingsToEngine();
    notifyModulatorsChanged();
    for (const auto& knob : leftKnobs)
        if (knob != nullptr)
            refreshKnobModulation (*knob);
    refreshConnectedKnobs();
    syncControlsFromSlots();
    if (onSlotDisplayChanged)
        onSlotDisplayChanged();
    updateRefreshTimer();
    repaintHost();
    // The restored connections have no targets yet: the host's next rebinding publishes.
    restoring = wasRestoring;
}

juce::var RackModulatorPanelController::getModulatorsAsVar() const { return modulatorSlotsToVar (slots); }

void RackModulatorPanelController::notifyModulatorsChanged()
{
    // The whole array is sent each time, not just the changed slot.
    if (!restoring && onModulatorsChanged)
        onModulatorsChanged (getModulatorsAsVar());
}

void RackModulatorPanelController::setModulationHost (ModulatorEngine* newEngine)
{
    // Setting the same engine again keeps a pending learn; a different one, or null, ends it.
    if (newEngine != modulatorEngine.object && learnSlot >= 0)
        cancelMidiLearn();
    modulatorEngine.object = newEngine;
    // The token is kept beside the pointer so that get() can tell the engine is gone without
    // touching it.
    modulatorEngine.alive = newEngine != nullptr ? newEngine->aliveToken : nullptr;
    pushSlotSettingsToEngine();
}

void RackModulatorPanelController::pushSlotSettingsToEngine()
{
    auto* e = modulatorEngine.get();
    if (e == nullptr)
        return;
    writeNamedModulatorSlotsSettings (*e, slots, namedSlots);
    // A slot the last restore did not name still hands over its own kind's
    // settings, so a kind chosen later sounds as its record reads rather than
    // as an earlier list left the engine.
    for (size_t i = 0; i < slots.size(); ++i)
    {
        // Named slots were written in full by the call above. The others get just the block of
        // their current kind, and an oscillator gets nothing more here.
        if (namedSlots[i])
            continue;
        auto& config = e->configs[i];
        if (slots[i].type == Envelope)
            writeModulatorEnvelope (config, slots[i]);
        else if (slots[i].type == MidiController)
            writeModulatorMidiSource (config, slots[i]);
        else if (slots[i].type == StepSequencer)
            writeModulatorSteps (config, slots[i]);
    }
}

void RackModulatorPanelController::pushEnvelopeToEngine (int s)
{
    if (auto* e = modulatorEngine.get(); e != nullptr && s >= 0 && s < modulatorSlotCount)
        writeModulatorEnvelope (e->configs[(size_t) s], slots[(size_t) s]);
}

void RackModulatorPanelController::pushStepsToEngine (int s)
{
    if (auto* e = modulatorEngine.get(); e != nullptr && s >= 0 && s < modulatorSlotCount)
        writeModulatorSteps (e->configs[(size_t) s], slots[(size_t) s]);
}

void RackModulatorPanelController::stepPatternEdited (int s, const float* values, int count)
{
    if (s < 0 || s >= modulatorSlotCount || values == nullptr)
        return;
    auto& steps = slots[(size_t) s].steps;
    // The count is clamped to the array: with 32 steps, 40 copies 32, 8 replaces the first eight
    // and keeps the rest, and -3 copies none. The caller's buffer must hold at least the clamped
    // number of values. The edit is not reported through onModulatorsChanged from here.
    std::copy (values, values + juce::jlimit (0, (int) steps.size(), count), steps.begin());
    pushStepsToEngine (s);
    if (host != nullptr)
        host->repaint (slotButtonBounds (s));
}

RackModulatorPanelController::ResolvedTarget
RackModulatorPanelController::resolveTarget (const ModulatorConnection& connection) const
{
    // A resolver that returns no value is not final: the search moves on to the fallback and then
    // to the attached sources. The const_cast is there because the resolver's signature takes a
    // non-const controller.
    if (targetResolver)
        if (auto r = targetResolver (connection, const_cast<RackModulatorPanelController&> (*this)); r.value != nullptr)
            return r;
    if (fallbackTargetResolver)
        if (auto r = fallbackTargetResolver (connection); r.value != nullptr)
            return r;

    // Exactly one source: the first that is attached and alive.
    const auto& id = connection.paramId;
    // Whatever an attached effect answers is final, so an id it does not know is not looked up in
    // the bridge.
    if (auto* effect = effectProcessor.get())
        return fromParameters (effect->getModulatableParameters(), id);
    if (auto* instrument = instrumentProcessor.get())
    {
        // An entry without a value pointer counts as unresolved, the same as a missing entry.
        if (const auto* t = instrument->findModulationTargetEntry (id); t != nullptr && t->value != nullptr)
            return {t->value, t->minimum, t->maximum, nullptr, -1, t->ramp, t->mapping};
        return {};
    }
    if (auto* midiEffect = midiEffectProcessor.get())
        return fromParameters (midiEffect->getModulatableParameters(), id);
    if (auto* bridge = modulationBridge.get())
        for (const auto& t : bridge->targets)
            if (t.id == id)
            {
                // The first entry with the id decides; a null target ends the search even if the
                // id appears again later.
                if (t.target == nullptr)
                    return {};
                return {t.target, t.minimum, t.maximum, bridge, hostedParameterIndex (id), t.ramp, t.scale};
            }
    return {};
}

void RackModulatorPanelController::publishTargets()
{
    auto* e = modulatorEngine.get();
    if (e == nullptr || !publishesTargets)
        return;

    auto* ownBridge = modulationBridge.get();
    if (ownBridge != nullptr)
    {
        // All flags of the strip's own bridge are zeroed first and set again while the table is
        // filled, so a parameter whose connection was removed ends up at 0. With no connections
        // left, the publish still runs and clears everything.
        ownBridge->beginFlagEdit();
        if (ownBridge->editingFlags != nullptr)
            for (size_t i = 0; i < ownBridge->editingFlags->flags.size(); ++i)
                ownBridge->setFlag ((int) i, 0);
    }

    e->beginTargetEdit();
    fillModulatorTargetTable (*e->pendingTargetTable(), slots,
                              [this, ownBridge] (int, const ModulatorConnection& c) -> ResolvedModulationTarget
                              {
                                  const auto r = resolveTarget (c);
                                  // An unresolved connection gives an empty target and sets no
                                  // flag.
                                  if (r.value == nullptr)
                                      return {};
                                  if (r.bridge != nullptr && r.bridgeParameterIndex >= 0)
                                  {
                                      if (r.bridge == ownBridge)
                                          r.bridge->setFlag (r.bridgeParameterIndex, 1);
                                      else
                                      {
                                          // A bridge that came from a resolver gets its own short
                                          // edit for each connection and is published at once. The
                                          // strip's own bridge stays in one open edit until the
                                          // table is out.
                                          r.bridge->beginFlagEdit();
                                          r.bridge->setFlag (r.bridgeParameterIndex, 1);
                                          r.bridge->publishActiveFlags();
                                      }
                                  }
                                  return {r.value, r.minimum, r.maximum, r.owner, r.ownerIndex};
                              });
    // The replaced table is freed two completed blocks later (PublishedPayload).
    e->publishTargetEdit();
    if (ownBridge != nullptr)
        ownBridge->publishActiveFlags();
}

void RackModulatorPanelController::applyKindChoice (int s, int menuResult)
{
    // A menu result of 0 is JUCE's answer for a menu dismissed without a choice.
    if (!aliveFlag->load() || menuResult == 0 || s < 0 || s >= modulatorSlotCount)
        return;
    // Tested before the kind range, so the clearing entry is never taken for a kind.
    if (menuResult == kindMenuNone)
    {
        clearSlot (s);
        return;
    }
    if (menuResult < Oscillator || menuResult > StepSequencer)
        return;

    auto& record = slots[(size_t) s];
    // Runs while the record still holds its previous kind, so the helper is given both the old and
    // the new one.
    applyKindDefaults (record, menuResult);
    record.type = menuResult;
    // Choosing a kind opens that slot alone.
    for (auto& other : slots)
        other.selected = false;
    record.selected = true;

    updateRefreshTimer();
    pushSlotSettingsToEngine();
    notifyModulatorsChanged();
    publishTargets();
    if (onLayoutChanged)
        onLayoutChanged();
    repaintHost();
}

void RackModulatorPanelController::clearSlot (int s)
{
    if (s < 0 || s >= modulatorSlotCount)
        return;
    // Collected before the connections go, as the knobs can be refreshed properly only once the
    // slot no longer lists them.
    const auto leftKnobs = knobsTargetedBy (targets, s, s, (size_t) maxConnections);
    auto& record = slots[(size_t) s];
    record.type = None;
    record.connections.clear();
    // Cleared together with the connections to keep the two lists in step.
    targets[(size_t) s].clear();
    record.selected = false;
    for (const auto& knob : leftKnobs)
        if (knob != nullptr)
            refreshKnobModulation (*knob);
    syncControlsFromSlots();
    if (onSlotDisplayChanged)
        onSlotDisplayChanged();
    updateRefreshTimer();
    pushSlotSettingsToEngine();
    notifyModulatorsChanged();
    // Rebuilds the table and the bridge flags without this slot's connections; changing the record
    // alone would leave the engine on the last published table.
    publishTargets();
    if (onLayoutChanged)
        onLayoutChanged();
    notifyModulatorsChanged();
    repaintHost();
}

bool RackModulatorPanelController::hasAnyModulator() const
{
    // Connections alone are enough: a slot without a kind still counts while it has some.
    return std::any_of (slots.begin(), slots.end(),
                        [] (const ModulatorSlot& s) { return s.type != None || !s.connections.empty(); });
}

void RackModulatorPanelController::detachSources()
{
    // Dropped first, so emptying the slots is not reported as a user's edit. The owner has to set
    // the callback again after attaching a new device.
    onModulatorsChanged = nullptr;
    if (learnSlot >= 0)
        cancelMidiLearn();
    for (auto& s : slots)
    {
        s.connections.clear();
        s.type = None;
        s.selected = false;
    }
    for (auto& list : targets)
        list.clear();
    // A fresh id means that anything still carrying the old one no longer matches this strip.
    instanceId = nextInstanceId();
    effectProcessor = {};
    instrumentProcessor = {};
    midiEffectProcessor = {};
    // The flags are zeroed and published while the bridge can still be reached; after the reset
    // below this strip could not withdraw them.
    if (auto* bridge = modulationBridge.get())
    {
        bridge->beginFlagEdit();
        if (bridge->editingFlags != nullptr)
            for (size_t i = 0; i < bridge->editingFlags->flags.size(); ++i)
                bridge->setFlag ((int) i, 0);
        bridge->publishActiveFlags();
    }
    modulationBridge = {};
    modulatorEngine = {};
    stopTimer();
    repaintHost();
}

void RackModulatorPanelController::beginMidiLearn (int s, uint64_t baseline)
{
    learnSlot = s;
    learnBaseline = baseline;
}

void RackModulatorPanelController::cancelMidiLearn()
{
    // Callers test learnSlot first, since this lays out and repaints the host even when no learn
    // is pending.
    learnSlot = -1;
    learnBaseline = 0;
    layOutAndRepaintHost();
}

void RackModulatorPanelController::updateRefreshTimer()
{
    // Only the kind matters here: a slot with a kind keeps the timer running even without
    // connections, and connections without a kind do not start it.
    const bool anyKind = std::any_of (slots.begin(), slots.end(), [] (const ModulatorSlot& s) { return s.type != None; });
    if (anyKind)
        startTimerHz (refreshHz);
    else
        stopTimer();
}

void RackModulatorPanelController::layOutAndRepaintHost()
{
    if (host != nullptr)
    {
        // Called directly because JUCE calls resized() by itself only when the size changes, and
        // here only the strip's contents did.
        host->resized();
        host->repaint();
    }
}

void RackModulatorPanelController::repaintHost()
{
    // The host is held by a safe pointer, so this does nothing once the host is deleted or if none
    // was given.
    if (host != nullptr)
        host->repaint();
}
