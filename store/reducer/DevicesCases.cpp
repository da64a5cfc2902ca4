/*
 * Turns actions on a track's instrument and effect chain, and on the modulator panels of the MIDI
 * and master chains, into a new state, leaving the state passed in untouched. reduceDevices
 * matches the action's type and hands it to one case; an action it does not know returns the state
 * as it was. Track edits run through editTrack, and effect slot edits mostly through
 * editEffectSlot, which adds the slot range check. Cases that carry a whole device state or a
 * panel flag first compare it with the stored value and return early when nothing would change.
 */
#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/BuiltInEffectSlots.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/SlotChainEdits.h"
#include "store/reducer/VarsEquivalent.h"

#include "Common/SlotColours.h"

#include <cmath>

namespace VirodadStore
{
namespace
{
using EffectChain = std::vector<EffectSlotState>;

// Runs the edit on the addressed slot when there is one; the track is put back
// either way.
template <typename Edit> AppState editEffectSlot (const AppState& state, int trackIndex, int slotIndex, Edit edit)
{
    return editTrack (state, trackIndex,
                      [&] (TrackState& t)
                      {
                          // An index outside the chain skips the edit, so callers can pass an
                          // action's slot index on unchecked.
                          if (isValidSlotIndex (t.effects, slotIndex))
                              edit (t.effects[(std::size_t)slotIndex]);
                      });
}

// Gives null for a bad track or slot index. The pointer leads into the state passed in, so it
// serves for comparing with stored values before an edit; the write itself goes through
// editEffectSlot, which works on the new state's slot.
const EffectSlotState* findEffectSlot (const AppState& state, int trackIndex, int slotIndex)
{
    // The track index has to be checked before the chain is read, since the tracks are indexed
    // directly below.
    if (!isValidTrackIndex (state, trackIndex))
        return nullptr;
    const auto& chain = state.tracks[(std::size_t)trackIndex].effects;
    return isValidSlotIndex (chain, slotIndex) ? &chain[(std::size_t)slotIndex] : nullptr;
}

// Positions count from 1, so callers pass the slot index plus one: the slot at index 2 is named
// "Effect 3".
juce::String numberedEffectName (int position)
{
    return "Effect " + juce::String (position);
}

// Successive added slots step the accent's hue by 0.03 within a group of six
// and its brightness by -0.1, 0, +0.1 over groups of six.
juce::Colour addedSlotColour (int existingSlots)
{
    // With 8 slots present, the hue moves by 0.03 * (8 % 6) = 0.06, and the brightness by 0.1 * (8
    // / 6 % 3) - 0.1 = 0. The pattern repeats after 18 slots.
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    Virodad::SlotColours::primaryAccent().getHSB (hue, saturation, brightness);

    const auto steppedHue = hue + 0.03f * (float)(existingSlots % 6);
    // Hue is circular, so only the fraction is kept: 0.95 + 0.15 = 1.10 wraps round to 0.10.
    const auto h = steppedHue - std::floor (steppedHue);
    // The limits on saturation and brightness keep the slot colour from turning grey or near black
    // when the accent itself is pale or dark.
    const auto s = clampToRange (saturation, 0.4f, 0.9f);
    const auto b = clampToRange (brightness + 0.1f * (float)((existingSlots / 6) % 3) - 0.1f, 0.5f, 0.9f);
    return juce::Colour::fromHSV (h, s, b, 1.0f);
}

AppState loadInstrument (const AppState& state, const LoadInstrumentAction& a)
{
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          t.instrumentPluginPath = a.pluginPath;
                          t.instrumentPluginUniqueId = a.pluginUniqueId;
                          // A track names either a plugin or an internal instrument. Clearing the
                          // internal id and its state here mirrors loadInternalInstrument, which
                          // clears the plugin path.
                          t.internalInstrumentId = {};
                          t.internalInstrumentState = juce::var();
                      });
}

// Replaces the plugin of an existing slot or appends a new one, depending on where slotIndex falls
// against the chain length. A negative index, or one more than a single place past the end, leaves
// the chain as it is.
AppState loadEffect (const AppState& state, const LoadEffectAction& a)
{
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          const int n = (int)t.effects.size();
                          if (a.slotIndex >= 0 && a.slotIndex < n)
                          {
                              // The slot is edited in place, so its name, colour, mute, solo and
                              // the other fields not written here survive the change of plugin.
                              auto& slot = t.effects[(std::size_t)a.slotIndex];
                              // A slot keeps the uid it has; one is made only for a slot stored
                              // without it.
                              if (slot.uid.isEmpty())
                                  slot.uid = newSlotUid();
                              slot.pluginPath = a.pluginPath;
                              slot.pluginUniqueId = a.pluginUniqueId;
                          }
                          // Loading one past the end appends; the chain limit is the caller's to keep.
                          else if (a.slotIndex == n)
                          {
                              // On an empty chain, slotIndex 0 equals n and lands here: the first
                              // load creates the slot "Effect 1".
                              EffectSlotState slot;
                              slot.uid = newSlotUid();
                              slot.name = numberedEffectName (a.slotIndex + 1);
                              slot.pluginPath = a.pluginPath;
                              slot.pluginUniqueId = a.pluginUniqueId;
                              slot.color = accentBlendColour (a.slotIndex);
                              t.effects.push_back (std::move (slot));
                          }
                      });
}

// Adds an empty slot, with a uid, name and colour but no plugin path. A later loadEffect on its
// index can fill it.
AppState addEffect (const AppState& state, const AddEffectAction& a)
{
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          const int n = (int)t.effects.size();
                          // The limit is tested inside the edit, so a full chain still passes
                          // through editTrack, only with its slots unchanged.
                          if (n >= maxEffectSlotsPerChain)
                              return;

                          EffectSlotState slot;
                          slot.uid = newSlotUid();
                          // The number comes from the chain length and not from the insert
                          // position: a slot inserted at the front of three is still named "Effect
                          // 4". After removals a number can therefore occur twice; the uid is what
                          // tells slots apart.
                          slot.name = numberedEffectName (n + 1);
                          slot.color = addedSlotColour (n);
                          insertOrAppend (t.effects, std::move (slot), a.insertIndex);
                      });
}

AppState removeInstrument (const AppState& state, const RemoveInstrumentAction& a)
{
    return editTrack (state, a.trackIndex,
                      [] (TrackState& t)
                      {
                          // The plugin path and the internal id and state are cleared together, so
                          // the case needs no test of which kind of instrument was loaded.
                          t.instrumentPluginPath = {};
                          t.internalInstrumentId = {};
                          t.internalInstrumentState = juce::var();
                      });
}

AppState loadInternalInstrument (const AppState& state, const LoadInternalInstrumentAction& a)
{
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          t.instrumentPluginPath = {};
                          t.internalInstrumentId = a.instrumentId;
                          // The initial state replaces whatever the previous internal instrument
                          // had stored, so no settings carry over from one instrument to the next.
                          t.internalInstrumentState = a.initialState;
                      });
}

// Both the state and the view-state updates write the instrument's one state field.
AppState setInternalInstrumentState (const AppState& state, int trackIndex, const juce::var& newState)
{
    // The range check comes first because the second test indexes the track. An equivalent value
    // returns the state without going through editTrack, so repeated reports of the same value
    // cause no edit.
    if (!isValidTrackIndex (state, trackIndex) ||
        varsEquivalent (state.tracks[(std::size_t)trackIndex].internalInstrumentState, newState))
        return state;
    return editTrack (state, trackIndex, [&] (TrackState& t) { t.internalInstrumentState = newState; });
}

AppState setInstrumentModulatorState (const AppState& state, const SetInstrumentModulatorStateAction& a)
{
    // The modulator slots are compared and stored apart from the instrument's own state, so either
    // can be updated without rewriting the other.
    if (!isValidTrackIndex (state, a.trackIndex) ||
        varsEquivalent (state.tracks[(std::size_t)a.trackIndex].instrumentModulatorSlots, a.newState))
        return state;
    return editTrack (state, a.trackIndex, [&] (TrackState& t) { t.instrumentModulatorSlots = a.newState; });
}

AppState removeEffect (const AppState& state, const RemoveEffectAction& a)
{
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          // The check must precede erase, which is undefined for a position
                          // outside the vector. Later slots move down by one, so a slot index kept
                          // from before the removal may now address a different slot.
                          if (isValidSlotIndex (t.effects, a.slotIndex))
                              t.effects.erase (t.effects.begin() + a.slotIndex);
                      });
}

AppState pasteEffectSlots (const AppState& state, const PasteEffectSlotsAction& a)
{
    // The chain limit is passed on to pasteSlots, because one paste can bring several slots at
    // once.
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t) { pasteSlots (t.effects, a.slots, a.insertIndex, maxEffectSlotsPerChain); });
}

AppState moveEffect (const AppState& state, const MoveEffectAction& a)
{
    // The move is judged on the chain length and both indices before any edit; what isSlotMove
    // rejects returns the state unchanged.
    if (!isValidTrackIndex (state, a.trackIndex) ||
        !isSlotMove ((int)state.tracks[(std::size_t)a.trackIndex].effects.size(), a.fromIndex, a.toIndex))
        return state;
    return editTrack (state, a.trackIndex, [&] (TrackState& t) { moveSlot (t.effects, a.fromIndex, a.toIndex); });
}

AppState setEffectProperties (const AppState& state, const SetEffectPropertiesAction& a)
{
    return editEffectSlot (state, a.trackIndex, a.slotIndex,
                           [&] (EffectSlotState& s)
                           { applyEffectSlotProperties (s, a.name, a.color, a.mixLevel, a.pan); });
}

// Stores the targets of one auxiliary output bus. The list is only as long as the highest bus that
// has targets, so a bus beyond its end counts as having none.
AppState setInstrumentAuxOutputTargets (const AppState& state, const SetInstrumentAuxOutputTargetsAction& a)
{
    constexpr int auxOutputBuses = 16;
    // Buses are numbered 0 to 15. The bound also limits how far the resize below can grow the
    // list.
    if (a.busIndex < 0 || a.busIndex >= auxOutputBuses)
        return state;

    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          auto& buses = t.instrumentAuxOutputTargets;
                          // Growing fills the gap with empty entries: with two buses stored,
                          // writing bus 4 makes the list five long, with buses 2 and 3 empty.
                          if ((int)buses.size() <= a.busIndex)
                              buses.resize ((std::size_t)a.busIndex + 1);
                          buses[(std::size_t)a.busIndex] = a.targets;
                          // Trailing empty entries are dropped so that equal routings have equal
                          // lists. Clearing bus 4 in the example above removes buses 4, 3 and 2
                          // and leaves the first two. Empty entries between used buses stay, since
                          // the position is the bus number.
                          while (!buses.empty() && buses.back().empty())
                              buses.pop_back();
                      });
}

AppState addInternalEffect (const AppState& state, const AddInternalEffectAction& a)
{
    // Both conditions are settled before the slot is built, so a bad track or a full chain returns
    // the state without a uid being made or an edit run.
    if (!isValidTrackIndex (state, a.trackIndex) ||
        (int)state.tracks[(std::size_t)a.trackIndex].effects.size() >= maxEffectSlotsPerChain)
        return state;

    // The name and colour lookups below use this stored form of the id, the same one that is kept
    // in the slot.
    const auto typeId = storedEffectTypeId (a.internalPluginId);
    EffectSlotState slot;
    slot.uid = newSlotUid();
    slot.isInternal = true;
    slot.internalPluginId = typeId;
    slot.internalState = a.initialState;
    slot.internalCollapsed = false;
    // A type without a known name shows its id in capitals, and one without a known colour takes
    // the default effect colour.
    slot.name = knownEffectSlotName (typeId).value_or (typeId.toUpperCase());
    slot.color = knownEffectSlotColour (typeId).value_or (Virodad::SlotColours::defaultEffectColour());

    // The slot is moved out of the enclosing function, so this edit can only be run once.
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t) { insertOrAppend (t.effects, std::move (slot), a.insertIndex); });
}

AppState setInternalEffectState (const AppState& state, const SetInternalEffectStateAction& a)
{
    const auto* slot = findEffectSlot (state, a.trackIndex, a.slotIndex);
    // The null test has to come first, as the other tests read through the pointer. Slots that are
    // not internal are refused, so internalState is written only where an internal effect is
    // present.
    if (slot == nullptr || !slot->isInternal || varsEquivalent (slot->internalState, a.newState))
        return state;
    return editEffectSlot (state, a.trackIndex, a.slotIndex,
                           [&] (EffectSlotState& s) { s.internalState = a.newState; });
}

AppState setEffectModulatorState (const AppState& state, const SetEffectModulatorStateAction& a)
{
    const auto* slot = findEffectSlot (state, a.trackIndex, a.slotIndex);
    // Unlike the internal state, modulator slots are accepted for internal and plugin effects
    // alike, so isInternal is not tested.
    if (slot == nullptr || varsEquivalent (slot->modulatorSlots, a.newState))
        return state;
    return editEffectSlot (state, a.trackIndex, a.slotIndex,
                           [&] (EffectSlotState& s) { s.modulatorSlots = a.newState; });
}

AppState setEffectModulatorsOpen (const AppState& state, const SetEffectModulatorsOpenAction& a)
{
    const auto* slot = findEffectSlot (state, a.trackIndex, a.slotIndex);
    // Asking for the state the panel is already in returns early, without an edit.
    if (slot == nullptr || slot->modulatorsPanelOpen == a.open)
        return state;
    return editEffectSlot (state, a.trackIndex, a.slotIndex,
                           [&] (EffectSlotState& s) { s.modulatorsPanelOpen = a.open; });
}

// Works on the track's MIDI effect chain, which editEffectSlot does not reach; track and slot are
// therefore checked here.
AppState setMidiEffectModulatorsOpen (const AppState& state, const SetMidiEffectModulatorsOpenAction& a)
{
    if (!isValidTrackIndex (state, a.trackIndex))
        return state;
    const auto& chain = state.tracks[(std::size_t)a.trackIndex].midiEffects;
    if (!isValidSlotIndex (chain, a.slotIndex) || chain[(std::size_t)a.slotIndex].modulatorsPanelOpen == a.open)
        return state;

    // The edit indexes without a check of its own and relies on the tests above; it has to stay
    // behind them.
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t) { t.midiEffects[(std::size_t)a.slotIndex].modulatorsPanelOpen = a.open; });
}

// The master chain's panel flag is view state: it does not mark the project dirty.
AppState setMasterEffectModulatorsOpen (const AppState& state, const SetMasterEffectModulatorsOpenAction& a)
{
    const auto& chain = state.project.masterEffects;
    if (!isValidSlotIndex (chain, a.slotIndex) || chain[(std::size_t)a.slotIndex].modulatorsPanelOpen == a.open)
        return state;

    // The copy is edited directly because the master chain belongs to the project and not to a
    // track, so editTrack does not apply.
    auto next = state;
    next.project.masterEffects[(std::size_t)a.slotIndex].modulatorsPanelOpen = a.open;
    return next;
}

AppState setInstrumentModulatorsOpen (const AppState& state, const SetInstrumentModulatorsOpenAction& a)
{
    // The flag sits on the track itself, as the instrument has no slot, so only the track index
    // needs checking.
    if (!isValidTrackIndex (state, a.trackIndex) ||
        state.tracks[(std::size_t)a.trackIndex].instrumentModulatorsPanelOpen == a.open)
        return state;
    return editTrack (state, a.trackIndex, [&] (TrackState& t) { t.instrumentModulatorsPanelOpen = a.open; });
}
} // namespace

// An action holds one alternative at a time, so at most one test matches and their order does not
// affect the result. Every case returns a state; actions meant for other reducers fall through to
// the last line and come back unchanged. A new case needs a test here to be reached.
AppState reduceDevices (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<LoadInstrumentAction> (&action))
        return loadInstrument (state, *a);
    if (const auto* a = std::get_if<LoadEffectAction> (&action))
        return loadEffect (state, *a);
    if (const auto* a = std::get_if<AddEffectAction> (&action))
        return addEffect (state, *a);
    if (const auto* a = std::get_if<RemoveInstrumentAction> (&action))
        return removeInstrument (state, *a);
    if (const auto* a = std::get_if<LoadInternalInstrumentAction> (&action))
        return loadInternalInstrument (state, *a);
    if (const auto* a = std::get_if<SetInternalInstrumentStateAction> (&action))
        return setInternalInstrumentState (state, a->trackIndex, a->newState);
    // The visual state takes the same path as the state above, so whichever of the two arrives
    // last is what the track holds.
    if (const auto* a = std::get_if<SetInternalInstrumentVisualStateAction> (&action))
        return setInternalInstrumentState (state, a->trackIndex, a->newState);
    if (const auto* a = std::get_if<SetInstrumentModulatorStateAction> (&action))
        return setInstrumentModulatorState (state, *a);
    if (const auto* a = std::get_if<RemoveEffectAction> (&action))
        return removeEffect (state, *a);
    if (const auto* a = std::get_if<PasteEffectSlotsAction> (&action))
        return pasteEffectSlots (state, *a);
    if (const auto* a = std::get_if<MoveEffectAction> (&action))
        return moveEffect (state, *a);
    if (const auto* a = std::get_if<SetEffectPropertiesAction> (&action))
        return setEffectProperties (state, *a);
    // These short setters have no comparison with the old value: a repeated value still goes
    // through the track edit. The captured pointer leads into the action, which outlives the edit.
    if (const auto* a = std::get_if<SetEffectColorAction> (&action))
        return editEffectSlot (state, a->trackIndex, a->slotIndex, [a] (EffectSlotState& s) { s.color = a->color; });
    if (const auto* a = std::get_if<SetEffectMuteAction> (&action))
        return editEffectSlot (state, a->trackIndex, a->slotIndex, [a] (EffectSlotState& s) { s.mute = a->mute; });
    if (const auto* a = std::get_if<SetEffectSoloAction> (&action))
        return editEffectSlot (state, a->trackIndex, a->slotIndex, [a] (EffectSlotState& s) { s.solo = a->solo; });
    if (const auto* a = std::get_if<SetEffectSidechainSourceAction> (&action))
        return editEffectSlot (state, a->trackIndex, a->slotIndex,
                               [a] (EffectSlotState& s)
                               {
                                   // The source track and its input name are written together so
                                   // that a name never stays behind with another track's id.
                                   s.sidechainSourceTrackId = a->sourceTrackId;
                                   s.sidechainInputName = a->sourceInputName;
                               });
    if (const auto* a = std::get_if<SetInstrumentAuxOutputTargetsAction> (&action))
        return setInstrumentAuxOutputTargets (state, *a);
    if (const auto* a = std::get_if<SetInstrumentSidechainSourceAction> (&action))
        return editTrack (state, a->trackIndex,
                          [a] (TrackState& t)
                          {
                              t.instrumentSidechainSourceTrackId = a->sourceTrackId;
                              t.instrumentSidechainInputName = a->sourceInputName;
                          });
    if (const auto* a = std::get_if<SetEffectIconAction> (&action))
        return editEffectSlot (state, a->trackIndex, a->slotIndex,
                               [a] (EffectSlotState& s) { s.iconFileName = a->iconFileName; });
    if (const auto* a = std::get_if<AddInternalEffectAction> (&action))
        return addInternalEffect (state, *a);
    if (const auto* a = std::get_if<SetInternalEffectStateAction> (&action))
        return setInternalEffectState (state, *a);
    if (const auto* a = std::get_if<SetEffectModulatorStateAction> (&action))
        return setEffectModulatorState (state, *a);
    if (const auto* a = std::get_if<SetEffectModulatorsOpenAction> (&action))
        return setEffectModulatorsOpen (state, *a);
    if (const auto* a = std::get_if<SetMidiEffectModulatorsOpenAction> (&action))
        return setMidiEffectModulatorsOpen (state, *a);
    if (const auto* a = std::get_if<SetMasterEffectModulatorsOpenAction> (&action))
        return setMasterEffectModulatorsOpen (state, *a);
    if (const auto* a = std::get_if<SetInstrumentModulatorsOpenAction> (&action))
        return setInstrumentModulatorsOpen (state, *a);
    // Internal and plugin effects keep separate collapsed flags. Each of the two collapse actions
    // writes its flag only on a slot of its own kind and leaves other slots as they are.
    if (const auto* a = std::get_if<SetInternalEffectCollapsedAction> (&action))
        return editEffectSlot (state, a->trackIndex, a->slotIndex,
                               [a] (EffectSlotState& s)
                               {
                                   if (s.isInternal)
                                       s.internalCollapsed = a->collapsed;
                               });
    if (const auto* a = std::get_if<SetVSTEffectCollapsedAction> (&action))
        return editEffectSlot (state, a->trackIndex, a->slotIndex,
                               [a] (EffectSlotState& s)
                               {
                                   if (!s.isInternal)
                                       s.vstCollapsed = a->collapsed;
                               });
    // SetInternalEffectBypassAction is handled outside the reducer.
    return state;
}
} // namespace VirodadStore
