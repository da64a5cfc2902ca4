/*
 * Turns a rack gesture into a plan: a list of store actions, or removals named by index, plus a
 * transaction label, a status text and flags for the caller to act on. planRackIntent first
 * resolves the intent's owner to the master chain or a track, then checks the slot against the
 * current state and picks the action for that chain and slot kind. Nothing is dispatched here and
 * the state is only read; the clipboard is the one argument that gets changed, by a copy or cut.
 * An empty plan means the gesture has no effect.
 */
#include "shell/RackIntentActions.h"

#include "shell/FreshEffectState.h"
#include "store/reducer/SlotChainEdits.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
using namespace VirodadStore;
using namespace Virodad::Rack;

namespace
{
// Records an undo entry. Pass mergeable for values that arrive as a stream, such as a dragged
// knob, so the run can fold into one step; leave it off for single clicks, which should undo one
// by one.
ActionUndoInfo undoable (const juce::String& label, bool mergeable = false)
{
    return makeActionUndoInfo (label, true, mergeable);
}

// What only changes how the rack looks (collapsed slots, open modulator panels) makes no undo entry.
ActionUndoInfo viewOnly (const juce::String& label) { return makeActionUndoInfo (label, false, false); }

// Wraps one action in a plan with no transaction label or status text. Callers that need either
// set it on the returned plan.
template <typename T>
RackIntentPlan single (T action)
{
    RackIntentPlan plan;
    plan.actions.push_back (std::move (action));
    return plan;
}

// Points into the given state, so the result must not outlive it or be kept across a change to it.
// A negative track without master gives null. The upper bound is not checked: the track must come
// from resolveRackTrack, or from a Target built with it.
const std::vector<EffectSlotState>* audioChain (const AppState& s, bool master, int track)
{
    if (master)
        return &s.project.masterEffects;
    return track >= 0 ? &s.tracks[(size_t) track].effects : nullptr;
}

// Where an intent lands: the master chain, or a track by index. With master set the track stays
// -1, so code that indexes the tracks has to rule out master first.
struct Target
{
    bool master = false;
    int track = -1;
    bool valid() const { return master || track >= 0; }
};

// For the master the track is fixed at -1 without looking at the selection. For a track owner a
// failed lookup leaves a negative track, which valid() then reports.
Target targetOf (const AppState& s, const RackOwner& owner, int selected)
{
    return {owner.isMaster(), owner.isMaster() ? -1 : resolveRackTrack (s, owner, selected)};
}

// The gate in front of the slot lookups below: once it returns true, the index can be used on the
// matching chain. MIDI effects and instruments exist on tracks only, so both are refused for the
// master. For an instrument the index is ignored and the answer is true for any resolved track,
// whether or not an instrument is loaded there.
bool slotExists (const AppState& s, const Target& t, RackSlotKind kind, int index)
{
    if (kind == RackSlotKind::MidiEffect)
        return !t.master && t.track >= 0 && index >= 0 && index < (int) s.tracks[(size_t) t.track].midiEffects.size();
    if (kind == RackSlotKind::Instrument)
        return !t.master && t.track >= 0;
    const auto* chain = audioChain (s, t.master, t.track);
    return chain != nullptr && index >= 0 && index < (int) chain->size();
}

// Plans a device dropped from the browser. The slot kind picks the chain and the path's prefix
// tells a built-in from a hosted plug-in. Expects a valid target and a path that is not empty,
// both checked by planRackIntent; a refused drop comes back as an empty plan.
RackIntentPlan planDrop (const AppState& s, const Target& t, const DropBrowserPluginIntent& d)
{
    RackIntentPlan plan;
    // A built-in marker without its type names no device.
    for (const auto* bare : {"internal-effect:", "internal-midi-effect:", "internal-instrument:"})
        if (d.path == bare)
            return plan;
    // Gives the text after the prefix, or an empty string when the path doesn't start with it:
    // "internal-effect:abc" yields "abc". As the bare markers have already returned, an empty
    // result means the path lacks this prefix, and the drop is treated as a hosted plug-in.
    const auto builtIn = [&d] (const char* prefix) {
        return d.path.startsWith (prefix) ? d.path.fromFirstOccurrenceOf (prefix, false, false) : juce::String();
    };
    // A track has one instrument place, so this drop carries no insert index, unlike the effect
    // kinds below.
    if (d.slotKind == RackSlotKind::Instrument)
    {
        if (t.master)
            return plan;
        if (const auto id = builtIn ("internal-instrument:"); id.isNotEmpty())
            plan.actions.push_back (LoadInternalInstrumentAction{t.track, id, {}, undoable ("Load instrument")});
        else
            plan.actions.push_back (LoadInstrumentAction{t.track, d.path, d.uid, undoable ("Load instrument")});
        return plan;
    }
    if (d.slotKind == RackSlotKind::MidiEffect)
    {
        // The master chain holds audio effects only, so there is nowhere to put a MIDI effect.
        if (t.master)
            return plan;
        if (const auto id = builtIn ("internal-midi-effect:"); id.isNotEmpty())
            plan.actions.push_back (AddMidiEffectAction{t.track, id, d.insertIndex, {}, undoable ("Add MIDI effect")});
        else
            plan.actions.push_back (
                LoadMidiEffectAction{t.track, d.path, d.name, d.insertIndex, d.uid, undoable ("Add MIDI effect")});
        return plan;
    }
    const auto id = builtIn ("internal-effect:");
    if (t.master)
    {
        AddMasterEffectAction a;
        a.isInternal = id.isNotEmpty();
        a.internalPluginId = id;
        // A built-in starts from its type's defaults and is named by its type.
        a.name = a.isInternal ? juce::String() : d.name;
        if (a.isInternal)
            a.initialState = freshEffectState (id);
        a.color = juce::Colour (0xff808080);
        a.insertIndex = d.insertIndex;
        a.undo = undoable ("Add master effect slot");
        plan.transaction = "Add master effect";
        // A built-in is complete in one action, with its id and starting state inside it, so the
        // insert index goes on as it was given. The hosted case below needs a second action that
        // names the slot, and so has to settle the index first.
        if (a.isInternal)
        {
            plan.actions.push_back (a);
            return plan;
        }
        // A hosted plug-in: an empty slot, then the dropped plug-in of its file
        // (by uid: one file may hold several) loaded into it, as one step.
        const int count = (int) s.project.masterEffects.size();
        if (count >= VirodadStore::maxEffectSlotsPerChain)
            return plan; // no slot to take it: nothing is loaded over the last one
        // A negative index or one past the end means append. With 3 effects, -1 and 9 both become
        // 3, while 1 stays 1. The index is settled here because the load action below must name
        // the very slot that the add action creates.
        const int at = d.insertIndex < 0 || d.insertIndex > count ? count : d.insertIndex;
        a.insertIndex = at;
        // The add has to come before the load. The other way round, the load would address
        // whatever effect sits at this index now, or no slot at all when appending.
        plan.actions.push_back (a);
        plan.actions.push_back (LoadMasterEffectAction{at, d.path, d.uid, undoable ("Add master effect")});
        plan.showsMasterRack = true;
        return plan;
    }
    // As on the master, a built-in needs no separate load, so one action does it and no
    // transaction label is set.
    if (id.isNotEmpty())
    {
        plan.actions.push_back (AddInternalEffectAction{t.track, id, d.insertIndex, {}, undoable ("Add effect")});
        return plan;
    }
    // A hosted effect: an empty slot, then the plug-in loaded into it, as one step.
    const int count = (int) s.tracks[(size_t) t.track].effects.size();
    // The same rule as for the master: with 2 effects an index of -1 or 5 becomes 2, so that the
    // add and the load agree on one slot.
    const int at = d.insertIndex < 0 || d.insertIndex > count ? count : d.insertIndex;
    plan.transaction = "Add effect";
    plan.actions.push_back (AddEffectAction{t.track, at, undoable ("Add effect")});
    plan.actions.push_back (LoadEffectAction{t.track, at, d.path, d.uid, undoable ("Add effect")});
    return plan;
}

// Builds the removal of several slots from one chain. MIDI effects become store actions at once;
// audio effects are handed back as indices in effectRemovals, with removalTrack telling the caller
// which chain they belong to (-1 for the master). The indices are taken as given, without a check
// against the chain.
RackIntentPlan planDelete (const Target& t, std::vector<int> indices, RackSlotKind kind)
{
    RackIntentPlan plan;
    // Sorting brings equal indices together so that unique can drop them. A repeated index would
    // otherwise remove a second slot, the one that moved into the gap: {3, 1, 3} becomes {1, 3}
    // and is removed as 3, then 1.
    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    const bool midi = kind == RackSlotKind::MidiEffect;
    plan.transaction = midi ? "Delete MIDI effect slots" : "Delete effect slots";
    // Highest first, so the remaining indices stay valid.
    plan.removalTrack = t.master ? -1 : t.track;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    {
        if (midi)
            plan.actions.push_back (RemoveMidiEffectAction{t.track, *it, undoable (plan.transaction)});
        else
            plan.effectRemovals.push_back (*it);
    }
    return plan;
}

} // namespace

// Finds the track an owner means, or a negative number when there is none. The order of the checks
// matters: an index in range wins even when an id is present, then the id is looked up, and the
// selection counts only for an owner with neither. With 4 tracks and 2 selected, index 1 gives 1,
// index -1 with id 0 gives 2, and index 6 with id 0 gives -1.
int resolveRackTrack (const AppState& state, const RackOwner& owner, int selectedTrack)
{
    if (owner.isMaster())
        return -1;
    const int count = (int) state.tracks.size();
    // The index while it lies in the list; a stale one gives way to the id.
    if (juce::isPositiveAndBelow (owner.trackIndex, count))
        return owner.trackIndex;
    // The lookup's answer is final: an id that is not found doesn't fall back to the selected
    // track, which would aim the edit at a track the owner never named.
    if (owner.trackId != 0)
        return state.findTrackIndex (owner.trackId);
    // A negative index without an id is the selected track.
    if (owner.trackIndex < 0)
        return juce::isPositiveAndBelow (selectedTrack, count) ? selectedTrack : -1;
    return -1;
}

// Takes a pan from -1 to 1 and writes the side and a whole percentage: -0.25 gives "L 25%" and 1
// gives "R 100%". Values within 0.005 of the middle read "Center", so a knob resting a hair off
// zero shows no side. The input isn't clamped here, so the caller does that.
juce::String panStatusText (float pan)
{
    if (std::abs (pan) < 0.005f)
        return "Center";
    return (pan < 0 ? "L " : "R ") + juce::String (juce::roundToInt (std::abs (pan) * 100.0f)) + "%";
}

// Writes one decimal: -6 gives "-6.0 dB". From -59.5 down the gain reads as silence, and so does a
// value that is not finite, NaN included, which keeps such values out of the number formatting.
juce::String gainStatusText (float gainDb)
{
    if (!std::isfinite (gainDb) || gainDb <= -59.5f)
        return "-inf dB";
    // A hair below zero would read "-0.0".
    if (std::abs (gainDb) < 0.05f)
        return "0.0 dB";
    return juce::String (gainDb, 1) + " dB";
}

// Works from a snapshot: the indices in the returned actions fit the state passed in, so the plan
// should be carried out before the chains change. The selected track matters only when the
// intent's owner names no track itself.
RackIntentPlan planRackIntent (const AppState& s, int selected, const RackIntent& intent, AppClipboard& clipboard)
{
    const auto t = targetOf (s, intentOwner (intent), selected);
    // From here on the target is the master or a track inside the list. The branches rely on this
    // when they index the tracks without a range check of their own.
    if (!t.valid())
        return {};
    const auto trackIndex = t.track;

    // The lambda is instantiated once per intent type, and `if constexpr` keeps only the matching
    // branch, so a branch may use fields the other intents lack. An intent type with no branch
    // still compiles and ends in the empty plan at the bottom.
    return std::visit (
        [&] (const auto& i) -> RackIntentPlan {
            using I = std::decay_t<decltype (i)>;
            if constexpr (std::is_same_v<I, DropBrowserPluginIntent>)
                return i.path.isEmpty() ? RackIntentPlan{} : planDrop (s, t, i);
            else if constexpr (std::is_same_v<I, RemoveSlotIntent>)
            {
                if (!slotExists (s, t, i.slotKind, i.slotIndex))
                    return {};
                // A MIDI effect is removed by a plain action. An instrument or an audio effect is
                // reported through the plan's removal fields instead, so the caller has to handle
                // those fields as well as the action list.
                if (i.slotKind == RackSlotKind::MidiEffect)
                    return single (RemoveMidiEffectAction{trackIndex, i.slotIndex, undoable ("Remove MIDI effect")});
                RackIntentPlan plan;
                plan.removalTrack = t.master ? -1 : trackIndex;
                if (i.slotKind == RackSlotKind::Instrument)
                    plan.removesInstrument = true;
                else
                    plan.effectRemovals.push_back (i.slotIndex);
                return plan;
            }
            else if constexpr (std::is_same_v<I, MoveSlotIntent>)
            {
                // The master chain holds audio effects only: whatever kind the rack names, a move there moves one.
                if (t.master)
                    return slotExists (s, t, RackSlotKind::AudioEffect, i.slotIndex)
                               ? single (MoveMasterEffectAction{i.slotIndex, i.toIndex, undoable ("Move master effect")})
                               : RackIntentPlan{};
                // An instrument has a single place on its track and cannot be moved. The source
                // slot is checked here; the destination goes on as given.
                if (!slotExists (s, t, i.slotKind, i.slotIndex) || i.slotKind == RackSlotKind::Instrument)
                    return {};
                if (i.slotKind == RackSlotKind::MidiEffect)
                    return single (MoveMidiEffectAction{trackIndex, i.slotIndex, i.toIndex, undoable ("Move MIDI effect")});
                return single (MoveEffectAction{trackIndex, i.slotIndex, i.toIndex, undoable ("Move effect")});
            }
            else if constexpr (std::is_same_v<I, CopyEffectSlotsIntent>)
            {
                RackIntentPlan plan;
                const bool midi = i.slotKind == RackSlotKind::MidiEffect;
                if (midi && t.master)
                    return {};
                // The slots are gathered in local lists first, so the clipboard keeps its old
                // content if none of the indices exists. They are copied in the order the indices
                // are listed, which is also the order they have on the clipboard.
                std::vector<EffectSlotState> audio;
                std::vector<MidiEffectSlotState> midiSlots;
                for (const int n : i.slotIndices)
                    if (slotExists (s, t, i.slotKind, n))
                    {
                        if (midi)
                            midiSlots.push_back (s.tracks[(size_t) trackIndex].midiEffects[(size_t) n]);
                        else
                            audio.push_back ((*audioChain (s, t.master, trackIndex))[(size_t) n]);
                    }
                if (audio.empty() && midiSlots.empty())
                    return {};
                // Clears every kind of content, so that slots from an earlier copy cannot stay
                // behind under the new kind.
                clipboard.clearAll();
                // The kind has to match what the paste branch tests: 4 for audio effects, 5 for
                // MIDI effects.
                clipboard.kind = midi ? 5 : 4;
                clipboard.effectSlots = std::move (audio);
                clipboard.midiEffectSlots = std::move (midiSlots);
                plan.clipboardChanged = true;
                // By now the clipboard holds its own copies, so removing the slots cannot affect
                // them. The plan takes over the deletion's label, actions and removal fields, and
                // keeps clipboardChanged from the copy.
                if (i.cut)
                {
                    // A cut undoes as the deletion it ends with.
                    auto deletion = planDelete (t, i.slotIndices, i.slotKind);
                    plan.transaction = deletion.transaction;
                    plan.actions = std::move (deletion.actions);
                    plan.removalTrack = deletion.removalTrack;
                    plan.effectRemovals = std::move (deletion.effectRemovals);
                }
                return plan;
            }
            else if constexpr (std::is_same_v<I, PasteEffectSlotsIntent>)
            {
                // The clipboard must hold the kind of slot being pasted into: audio effects cannot
                // go into a MIDI chain or the reverse. A mismatch or an empty list gives an empty
                // plan. The clipboard keeps its slots, so the same content can be pasted again.
                if (i.slotKind == RackSlotKind::MidiEffect)
                {
                    if (t.master || clipboard.kind != 5 || clipboard.midiEffectSlots.empty())
                        return {};
                    auto plan = single (PasteMidiEffectSlotsAction{trackIndex, clipboard.midiEffectSlots, i.insertIndex,
                                                                   undoable ("Paste MIDI effect slots")});
                    plan.transaction = "Paste MIDI effects";
                    return plan;
                }
                if (clipboard.kind != 4 || clipboard.effectSlots.empty())
                    return {};
                // Master and track take the same audio slots from the clipboard, so effects copied
                // on a track can be pasted on the master and back.
                if (t.master)
                {
                    auto plan = single (PasteMasterEffectSlotsAction{clipboard.effectSlots, i.insertIndex,
                                                                     undoable ("Paste master effect slots")});
                    plan.transaction = "Paste master effects";
                    return plan;
                }
                auto plan = single (
                    PasteEffectSlotsAction{trackIndex, clipboard.effectSlots, i.insertIndex, undoable ("Paste effect slots")});
                plan.transaction = "Paste effects";
                return plan;
            }
            else if constexpr (std::is_same_v<I, DeleteEffectSlotsIntent>)
            {
                // Indices that no longer exist are dropped first. If none is left the plan is
                // empty, rather than a transaction with nothing in it.
                std::vector<int> present;
                for (const int n : i.slotIndices)
                    if (slotExists (s, t, i.slotKind, n))
                        present.push_back (n);
                return present.empty() ? RackIntentPlan{} : planDelete (t, present, i.slotKind);
            }
            else if constexpr (std::is_same_v<I, ToggleCollapsedIntent>)
            {
                if (!slotExists (s, t, i.slotKind, i.slotIndex) || i.slotKind == RackSlotKind::Instrument)
                    return {};
                if (i.slotKind == RackSlotKind::MidiEffect)
                    return single (SetMidiEffectCollapsedAction{trackIndex, i.slotIndex, i.collapsed,
                                                                viewOnly ("Toggle MIDI effect collapsed")});
                // The chain cannot be null here, as slotExists has just found this slot in it.
                // Built-in and hosted effects have separate collapse actions, so the slot's own
                // flag decides between them.
                const bool internal = (*audioChain (s, t.master, trackIndex))[(size_t) i.slotIndex].isInternal;
                if (t.master)
                    return internal ? single (SetMasterInternalEffectCollapsedAction{
                                          i.slotIndex, i.collapsed, viewOnly ("Toggle master internal effect collapsed")})
                                    : single (SetMasterVSTEffectCollapsedAction{
                                          i.slotIndex, i.collapsed, viewOnly ("Toggle master VST effect collapsed")});
                return internal ? single (SetInternalEffectCollapsedAction{trackIndex, i.slotIndex, i.collapsed,
                                                                           viewOnly ("Toggle internal effect collapsed")})
                                : single (SetVSTEffectCollapsedAction{trackIndex, i.slotIndex, i.collapsed,
                                                                      viewOnly ("Toggle VST effect collapsed")});
            }
            else if constexpr (std::is_same_v<I, ToggleAllCollapsedIntent>)
                return single (SetAllEffectsCollapsedAction{t.master ? -1 : trackIndex, t.master, i.collapsed,
                                                            viewOnly ("Collapse all effects")});
            else if constexpr (std::is_same_v<I, SetSlotMuteIntent>)
            {
                // Muting the instrument slot mutes the whole track; there is no separate mute for
                // the instrument.
                if (i.slotKind == RackSlotKind::Instrument)
                    return single (SetTrackMuteAction{trackIndex, i.muted, undoable ("Toggle mute")});
                // MIDI effects have no mute action here. Their switch is the bypass in the next
                // branch, which in turn accepts no other kind.
                if (i.slotKind == RackSlotKind::MidiEffect || !slotExists (s, t, i.slotKind, i.slotIndex))
                    return {};
                if (t.master)
                    return single (SetMasterEffectMuteAction{i.slotIndex, i.muted, undoable ("Toggle master effect mute")});
                return single (SetEffectMuteAction{trackIndex, i.slotIndex, i.muted, undoable ("Toggle effect mute")});
            }
            else if constexpr (std::is_same_v<I, SetSlotBypassIntent>)
            {
                if (i.slotKind != RackSlotKind::MidiEffect || !slotExists (s, t, i.slotKind, i.slotIndex))
                    return {};
                return single (SetMidiEffectBypassAction{trackIndex, i.slotIndex, i.bypassed,
                                                         undoable ("Toggle MIDI effect bypass")});
            }
            else if constexpr (std::is_same_v<I, SetSlotSoloIntent>)
            {
                // As with mute, the instrument slot's solo is the track's solo.
                if (i.slotKind == RackSlotKind::Instrument)
                    return single (SetTrackSoloAction{trackIndex, i.soloed, undoable ("Toggle solo")});
                if (!slotExists (s, t, i.slotKind, i.slotIndex))
                    return {};
                if (i.slotKind == RackSlotKind::MidiEffect)
                    return single (SetMidiEffectSoloAction{trackIndex, i.slotIndex, i.soloed,
                                                           undoable ("Toggle MIDI effect solo")});
                if (t.master)
                    return single (SetMasterEffectSoloAction{i.slotIndex, i.soloed, undoable ("Toggle master effect solo")});
                return single (SetEffectSoloAction{trackIndex, i.slotIndex, i.soloed, undoable ("Toggle effect solo")});
            }
            else if constexpr (std::is_same_v<I, SetSlotColorIntent>)
            {
                if (!slotExists (s, t, i.slotKind, i.slotIndex) || i.slotKind == RackSlotKind::Instrument)
                    return {};
                if (i.slotKind == RackSlotKind::MidiEffect)
                    return single (SetMidiEffectColorAction{trackIndex, i.slotIndex, i.colour, undoable ("Set MIDI effect color")});
                if (t.master)
                {
                    // The master has no action for the colour alone. This one carries all the
                    // slot's properties, so the present name, mix and pan are sent along to keep
                    // them unchanged.
                    const auto& slot = s.project.masterEffects[(size_t) i.slotIndex];
                    return single (SetMasterEffectPropertiesAction{i.slotIndex, slot.name, i.colour, slot.mixLevel, slot.pan,
                                                                   undoable ("Set master effect properties")});
                }
                return single (SetEffectColorAction{trackIndex, i.slotIndex, i.colour, undoable ("Set effect color")});
            }
            else if constexpr (std::is_same_v<I, SetAudioEffectMixIntent> || std::is_same_v<I, SetAudioEffectPanIntent>)
            {
                if (i.slotKind != RackSlotKind::AudioEffect || !slotExists (s, t, i.slotKind, i.slotIndex))
                    return {};
                const auto& slot = (*audioChain (s, t.master, trackIndex))[(size_t) i.slotIndex];
                // The action sets mix and pan together. Both start from the slot's present values
                // and the intent replaces one, so turning one knob leaves the other where it was.
                float mix = slot.mixLevel, pan = slot.pan;
                // A slot without a name is called by its position counted from one: index 0 reads
                // "Effect 1".
                juce::String status = slot.name.isNotEmpty() ? slot.name : "Effect " + juce::String (i.slotIndex + 1);
                // The store clamps what it keeps; the text shows the value as it will play.
                if constexpr (std::is_same_v<I, SetAudioEffectMixIntent>)
                {
                    // The action gets the raw value and only the text is limited: a mix of 1.2 is
                    // passed on as 1.2 but reads "mix: 100%".
                    mix = i.mix;
                    status << " mix: " << juce::roundToInt (juce::jlimit (0.0f, 1.0f, mix) * 100.0f) << "%";
                }
                else
                {
                    pan = i.pan;
                    status << " pan: " << panStatusText (juce::jlimit (-1.0f, 1.0f, pan));
                }
                // A knob drag folds into one undo step.
                auto plan = t.master ? single (SetMasterEffectPropertiesAction{i.slotIndex, slot.name, juce::Colour (0xff808080),
                                                                               mix, pan, undoable ("Set master effect properties", true)})
                                     : single (SetEffectPropertiesAction{trackIndex, i.slotIndex, slot.name,
                                                                         juce::Colour (0xff808080), mix, pan,
                                                                         undoable ("Set effect properties", true)});
                plan.statusMessage = status;
                return plan;
            }
            else if constexpr (std::is_same_v<I, SetInternalPluginStateIntent>)
            {
                if (!slotExists (s, t, i.slotKind, i.slotIndex))
                    return {};
                // Has to come before the general instrument case: a change to the instrument's
                // view alone makes no undo entry, while the next branch would record one. The flag
                // is looked at for instruments only.
                if (i.slotKind == RackSlotKind::Instrument && i.viewOnly)
                    return single (SetInternalInstrumentVisualStateAction{trackIndex, i.state, makeActionUndoInfo ("Update instrument view", false, false)});
                if (i.slotKind == RackSlotKind::Instrument)
                    return single (SetInternalInstrumentStateAction{trackIndex, i.state, undoable ("Update internal instrument", true)});
                if (i.slotKind == RackSlotKind::MidiEffect)
                    return single (SetMidiEffectStateAction{trackIndex, i.slotIndex, i.state, undoable ("Update MIDI effect", true)});
                if (t.master)
                    return single (SetMasterInternalEffectStateAction{i.slotIndex, i.state, undoable ("Update master internal effect", true)});
                return single (SetInternalEffectStateAction{trackIndex, i.slotIndex, i.state, undoable ("Update internal effect", true)});
            }
            else if constexpr (std::is_same_v<I, SetModulatorStateIntent>)
            {
                // A modulator knob's drag folds into one undo step, like a device knob's.
                if (!slotExists (s, t, i.slotKind, i.slotIndex))
                    return {};
                if (i.slotKind == RackSlotKind::Instrument)
                    return single (SetInstrumentModulatorStateAction{trackIndex, i.state, undoable ("Update instrument modulator", true)});
                if (i.slotKind == RackSlotKind::MidiEffect)
                    return single (SetMidiEffectModulatorStateAction{trackIndex, i.slotIndex, i.state,
                                                                     undoable ("Update MIDI effect modulator", true)});
                if (t.master)
                    return single (SetMasterEffectModulatorStateAction{i.slotIndex, i.state, undoable ("Update master effect modulator", true)});
                return single (SetEffectModulatorStateAction{trackIndex, i.slotIndex, i.state, undoable ("Update effect modulator", true)});
            }
            else if constexpr (std::is_same_v<I, SetModulatorsOpenIntent>)
            {
                // Opening a modulator panel changes the view, not the sound, so all four variants
                // below go without an undo entry.
                if (!slotExists (s, t, i.slotKind, i.slotIndex))
                    return {};
                if (i.slotKind == RackSlotKind::Instrument)
                    return single (SetInstrumentModulatorsOpenAction{trackIndex, i.open, viewOnly ("Toggle instrument modulator panel")});
                if (i.slotKind == RackSlotKind::MidiEffect)
                    return single (SetMidiEffectModulatorsOpenAction{trackIndex, i.slotIndex, i.open,
                                                                     viewOnly ("Toggle MIDI effect modulator panel")});
                if (t.master)
                    return single (SetMasterEffectModulatorsOpenAction{i.slotIndex, i.open, viewOnly ("Toggle master effect modulator panel")});
                return single (SetEffectModulatorsOpenAction{trackIndex, i.slotIndex, i.open, viewOnly ("Toggle effect modulator panel")});
            }
            else if constexpr (std::is_same_v<I, SetInstrumentOutputGainIntent>)
                return t.master ? RackIntentPlan{}
                                : single (SetInstrumentOutputGainAction{trackIndex, i.gainDb, undoable ("Set instrument output gain", true)});
            else if constexpr (std::is_same_v<I, SetInstrumentOutputPanIntent>)
                return t.master ? RackIntentPlan{}
                                : single (SetInstrumentOutputPanAction{trackIndex, i.pan, undoable ("Set instrument output pan", true)});
            else if constexpr (std::is_same_v<I, SetEffectChainOutputGainIntent>)
            {
                if (t.master)
                    return {};
                auto plan = single (SetEffectChainOutputGainAction{trackIndex, i.gainDb, undoable ("Set effect chain output gain", true)});
                // For the third track, if it has no name, a gain of -6 reads "Track 3 rack output:
                // -6.0 dB".
                const auto& track = s.tracks[(size_t) trackIndex];
                plan.statusMessage = (track.name.isNotEmpty() ? track.name : "Track " + juce::String (trackIndex + 1))
                                     + " rack output: " + gainStatusText (i.gainDb);
                return plan;
            }
            else if constexpr (std::is_same_v<I, SetRoutingIntent>)
            {
                // At least one target is needed, because the first one goes into the action that
                // sets the bus and the rest are added to it.
                if (t.master || i.targetIds.empty())
                    return {};
                RackIntentPlan plan;
                // The order is set, add, then levels, so that a target is in place before its
                // level is sent. For targets A and B with the single level 0.5 the plan is: set A,
                // add B, level of A to 0.5.
                plan.actions.push_back (SetEffectOutputBusAction{trackIndex, i.targetIds.front(), undoable ("Set effect output bus")});
                for (size_t k = 1; k < i.targetIds.size(); ++k)
                    plan.actions.push_back (AddEffectOutputBusTargetAction{trackIndex, i.targetIds[k],
                                                                           undoable ("Add effect output bus target")});
                // Levels pair with targets by position, and the loop stops at the shorter list: a
                // target without a level gets no level action, and surplus levels are ignored.
                for (size_t k = 0; k < i.targetIds.size() && k < i.levels.size(); ++k)
                    plan.actions.push_back (SetEffectOutputBusTargetLevelAction{
                        trackIndex, i.targetIds[k], i.levels[k], undoable ("Set effect output bus target level", true)});
                return plan;
            }
            else
                return {};
        },
        intent);
}
} // namespace Virodad
