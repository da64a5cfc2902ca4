/*
 * Checks how planRackIntent() turns a rack intent into a plan: store actions, a transaction name,
 * a status text, and removals that are listed for the caller instead of being actions. Planning
 * reads the state and may fill the clipboard; the state changes only once a test dispatches the
 * planned actions to a StateStore. Some tests therefore compare plans alone, while others dispatch
 * them to see what the store keeps or whether an undo entry appears. They share one small project,
 * and their expected indices, names and counts depend on its contents.
 */
#include "shell/RackIntentActions.h"

#include "store/StateStore.h"
#include "store/ActionKinds.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Virodad;
using namespace Virodad::Rack;
using VirodadStore::AppState;

namespace
{
// Track 1 gets the audio effects "FX 0", "FX 1" and "FX 2" and two MIDI effects, and the master
// gets one effect, "Limiter". Only FX 1 is a "delay", so a copy of it can be recognised after a
// paste. Changing a count or a name here shifts expectations throughout the tests.
AppState project()
{
    auto s = VirodadStore::makeDefaultAppState (2);
    auto& t = s.tracks[1];
    t.name = "Lead";
    for (int i = 0; i < 3; ++i)
    {
        VirodadStore::EffectSlotState e;
        e.isInternal = true;
        e.internalPluginId = i == 1 ? "delay" : "gain";
        e.name = "FX " + juce::String (i);
        t.effects.push_back (e);
    }
    t.midiEffects.resize (2);
    s.project.masterEffects.resize (1);
    s.project.masterEffects[0].name = "Limiter";
    return s;
}

// Each reference carries the same id, so the tests tell slots apart by owner, kind and index. The
// default owner is track 1, the one project() fills.
RackSlotRef ref (RackSlotKind kind, int index, RackOwner owner = RackOwner::track (0, 1))
{
    return {owner, kind, "id", index};
}

// Fills in only the slot reference. The intent's other fields keep their defaults until the caller
// sets them.
template <typename I>
I slotIntent (RackSlotKind kind, int index, RackOwner owner = RackOwner::track (0, 1))
{
    return makeSlotIntent<I> (ref (kind, index, owner));
}

// Flattens a plan into one list: the actions first, then the effect removals, then the instrument.
// The removal texts are written here because those removals are no actions and carry no label of
// their own. A negative removalTrack means the master.
juce::StringArray labels (const RackIntentPlan& plan)
{
    juce::StringArray out;
    for (const auto& a : plan.actions)
        out.add (VirodadStore::getActionLabel (a));
    // The shell removes these audio effects one by one, each its own step.
    for (size_t i = 0; i < plan.effectRemovals.size(); ++i)
        out.add (plan.removalTrack < 0 ? "Remove master effect" : "Remove effect");
    if (plan.removesInstrument)
        out.add ("Remove instrument");
    return out;
}
} // namespace

TEST (RackIntentActions, IntentsBecomeActionsUnderTheirLabels)
{
    const auto s = project();
    const auto master = RackOwner::master();
    struct Case
    {
        const char* what;
        RackIntent intent;
        // Empty when the plan asks for no named transaction, as for most intents that come to a
        // single action.
        const char* transaction;
        const char* labels; // '|' separated
    };
    auto mute = slotIntent<SetSlotMuteIntent> (RackSlotKind::AudioEffect, 2);
    mute.muted = true;
    auto masterMute = slotIntent<SetSlotMuteIntent> (RackSlotKind::AudioEffect, 0, master);
    // The instrument slot has no mute of its own in the plan: the intent becomes the track's mute.
    auto trackMute = slotIntent<SetSlotMuteIntent> (RackSlotKind::Instrument, 0);
    auto bypass = slotIntent<SetSlotBypassIntent> (RackSlotKind::MidiEffect, 1);
    auto audioBypass = slotIntent<SetSlotBypassIntent> (RackSlotKind::AudioEffect, 1);
    auto midiSolo = slotIntent<SetSlotSoloIntent> (RackSlotKind::MidiEffect, 0);
    auto move = slotIntent<MoveSlotIntent> (RackSlotKind::AudioEffect, 0);
    // With three effects, 3 is one past the last index, and it still has to give a move.
    move.toIndex = 3;
    auto masterMove = slotIntent<MoveSlotIntent> (RackSlotKind::AudioEffect, 0, master);
    auto state = slotIntent<SetInternalPluginStateIntent> (RackSlotKind::Instrument, 0);
    auto collapse = slotIntent<ToggleCollapsedIntent> (RackSlotKind::AudioEffect, 1);
    auto mix = slotIntent<SetAudioEffectMixIntent> (RackSlotKind::AudioEffect, 1);
    // There is no slot 9 among the three effects, as when a slot has gone since the intent was
    // made. The plan has to come back empty.
    auto stale = slotIntent<RemoveSlotIntent> (RackSlotKind::AudioEffect, 9);
    auto colour = slotIntent<SetSlotColorIntent> (RackSlotKind::MidiEffect, 1);
    DropBrowserPluginIntent dropBuiltIn{RackOwner::track (0, 1), RackSlotKind::AudioEffect, "internal-effect:gain", "Gain", 1};
    // Index 9 lies past the three effects, and the plan then holds two "Add effect" actions under
    // one transaction. The built-in dropped at index 1 needs one action and no transaction.
    DropBrowserPluginIntent dropHosted{RackOwner::track (0, 1), RackSlotKind::AudioEffect, "/p/Crusher.so", "Crusher", 9};
    DropBrowserPluginIntent dropMaster{master, RackSlotKind::AudioEffect, "internal-effect:limiter", "Limiter", 0};
    // The master takes audio effects only, so this drop plans nothing.
    DropBrowserPluginIntent dropMidiOnMaster{master, RackSlotKind::MidiEffect, "internal-midi-effect:x", "X", 0};
    DropBrowserPluginIntent dropInstrument{RackOwner::track (0, 1), RackSlotKind::Instrument, "internal-instrument:synth", "S", 0};

    // Where transaction and labels are both empty, the intent must come to nothing. Deleting {2,
    // 0, 2} gives two removals, as the repeated index counts once. Routing to {0, 5} gives four
    // actions: the first target is set, the second added, and then each of the two gets its level.
    const Case cases[] = {
        {"remove an effect", slotIntent<RemoveSlotIntent> (RackSlotKind::AudioEffect, 1), "", "Remove effect"},
        {"remove a MIDI effect", slotIntent<RemoveSlotIntent> (RackSlotKind::MidiEffect, 0), "", "Remove MIDI effect"},
        {"remove the instrument", slotIntent<RemoveSlotIntent> (RackSlotKind::Instrument, 0), "", "Remove instrument"},
        {"a stale slot index", stale, "", ""},
        {"move an effect", move, "", "Move effect"},
        {"move a master effect", masterMove, "", "Move master effect"},
        {"mute an effect", mute, "", "Toggle effect mute"},
        {"mute a master effect", masterMute, "", "Toggle master effect mute"},
        {"mute the instrument mutes the track", trackMute, "", "Toggle mute"},
        {"bypass a MIDI effect", bypass, "", "Toggle MIDI effect bypass"},
        {"bypass an audio effect is ignored", audioBypass, "", ""},
        {"solo a MIDI effect", midiSolo, "", "Toggle MIDI effect solo"},
        {"instrument panel edit", state, "", "Update internal instrument"},
        {"collapse a built-in effect", collapse, "", "Toggle internal effect collapsed"},
        {"collapse all", ToggleAllCollapsedIntent{master, true}, "", "Collapse all effects"},
        {"mix", mix, "", "Set effect properties"},
        {"MIDI colour", colour, "", "Set MIDI effect color"},
        {"delete two slots", DeleteEffectSlotsIntent{RackOwner::track (0, 1), {2, 0, 2}, RackSlotKind::AudioEffect},
         "Delete effect slots", "Remove effect|Remove effect"},
        {"drop a built-in", dropBuiltIn, "", "Add effect"},
        {"drop a hosted effect past the end", dropHosted, "Add effect", "Add effect|Add effect"},
        {"drop on the master", dropMaster, "Add master effect", "Add master effect slot"},
        {"MIDI drop on the master", dropMidiOnMaster, "", ""},
        {"a built-in marker without a type",
         DropBrowserPluginIntent{master, RackSlotKind::AudioEffect, "internal-effect:", "", 0}, "", ""},
        {"drop an instrument", dropInstrument, "", "Load instrument"},
        {"chain gain", SetEffectChainOutputGainIntent{RackOwner::track (0, 1), -6.0f}, "",
         "Set effect chain output gain"},
        {"chain gain on the master", SetEffectChainOutputGainIntent{master, -6.0f}, "", ""},
        {"routing", SetRoutingIntent{RackOwner::track (0, 1), {0, 5}, {0.5f, 1.0f}}, "",
         "Set effect output bus|Add effect output bus target|Set effect output bus target level|Set effect output bus "
         "target level"},
        {"the chain's own intents", slotIntent<SelectSlotIntent> (RackSlotKind::AudioEffect, 0), "", ""},
        {"an unknown track", SetEffectChainOutputGainIntent{RackOwner::track (0, 7), 1.0f}, "", ""},
    };
    for (const auto& c : cases)
    {
        // A new clipboard for each case, so none depends on what an earlier one left there.
        AppClipboard clipboard;
        const auto plan = planRackIntent (s, 1, c.intent, clipboard);
        EXPECT_EQ (plan.transaction, juce::String (c.transaction)) << c.what;
        EXPECT_EQ (labels (plan).joinIntoString ("|"), juce::String (c.labels)) << c.what;
    }
}

// An edit that only changes the instrument's view is the view-state action: no undo entry, never merged.
TEST (RackIntentActions, AViewOnlyInstrumentEditIsTheViewStateAction)
{
    const auto s = project();
    auto edit = slotIntent<SetInternalPluginStateIntent> (RackSlotKind::Instrument, 0);
    // Without this flag the same intent plans "Update internal instrument", as the table above
    // shows.
    edit.viewOnly = true;
    AppClipboard clipboard;
    const auto plan = planRackIntent (s, 1, edit, clipboard);
    ASSERT_EQ (plan.actions.size(), 1u);
    const auto& action = plan.actions[0];
    // The type is checked besides the label, since a label alone would not show which action was
    // chosen.
    EXPECT_EQ (VirodadStore::getActionTypeName (action), "SetInternalInstrumentVisualStateAction");
    EXPECT_EQ (VirodadStore::getActionLabel (action), "Update instrument view");
    const auto& undo = VirodadStore::getActionUndoInfo (action);
    EXPECT_FALSE (undo.recordsUndo);
    EXPECT_FALSE (undo.mergeable);
}

// The shell removes them in this order (the removals through the shell: SlotLanesShell).
TEST (RackIntentActions, DeletesRunHighestFirst)
{
    const auto s = project();
    AppClipboard clipboard;
    // The repeated 0 is dropped and the order turned round, giving {2, 0}. Removing slot 0 first
    // would move slot 2 down to 1, and the second removal would miss its target.
    const auto plan = planRackIntent (
        s, 1, DeleteEffectSlotsIntent{RackOwner::track (0, 1), {0, 2, 0}, RackSlotKind::AudioEffect}, clipboard);
    EXPECT_EQ (plan.transaction, "Delete effect slots");
    // The removals travel in effectRemovals, so a caller that runs only the actions deletes
    // nothing.
    EXPECT_TRUE (plan.actions.empty());
    EXPECT_EQ (plan.removalTrack, 1);
    EXPECT_EQ (plan.effectRemovals, (std::vector<int>{2, 0}));
    const auto master =
        planRackIntent (s, 1, DeleteEffectSlotsIntent{RackOwner::master(), {0}, RackSlotKind::AudioEffect}, clipboard);
    // -1 stands for the master, which has no track index.
    EXPECT_EQ (master.removalTrack, -1);
}

TEST (RackIntentActions, CopyCutAndPasteGoThroughTheClipboard)
{
    VirodadStore::StateStore store;
    store.resetState (project());
    AppClipboard clipboard;
    const auto owner = RackOwner::track (0, 1);
    // The false makes this a copy; the cut further down passes true. Index 1 is the delay.
    auto copy = planRackIntent (store.getState(), 1, CopyEffectSlotsIntent{owner, {1}, false, RackSlotKind::AudioEffect},
                                clipboard);
    EXPECT_TRUE (copy.clipboardChanged);
    EXPECT_TRUE (copy.actions.empty());
    // Audio slots leave kind 4 on the clipboard and MIDI slots kind 5. A paste looks at the kind,
    // which is why the MIDI paste below finds nothing to do.
    EXPECT_EQ (clipboard.kind, 4);
    ASSERT_EQ (clipboard.effectSlots.size(), 1u);

    // A MIDI paste with audio slots on the clipboard does nothing.
    EXPECT_TRUE (planRackIntent (store.getState(), 1, PasteEffectSlotsIntent{owner, 0, RackSlotKind::MidiEffect}, clipboard)
                     .actions.empty());
    // The index -1 puts the slot at the end: the master's one effect stays at 0 and the copy lands
    // at 1.
    auto paste = planRackIntent (store.getState(), 1, PasteEffectSlotsIntent{RackOwner::master(), -1, RackSlotKind::AudioEffect},
                                 clipboard);
    EXPECT_EQ (paste.transaction, "Paste master effects");
    // Inside the paste's one undo step the action keeps the store's own label.
    EXPECT_EQ (labels (paste).joinIntoString ("|"), "Paste master effect slots");
    // The same copy serves a second paste, so planning a paste does not use the clipboard up. This
    // plan is only read, not dispatched.
    EXPECT_EQ (labels (planRackIntent (store.getState(), 1, PasteEffectSlotsIntent{owner, 0, RackSlotKind::AudioEffect}, clipboard))
                   .joinIntoString ("|"),
               "Paste effect slots");
    for (const auto& a : paste.actions)
        store.dispatch (a);
    ASSERT_EQ (store.getState().project.masterEffects.size(), 2u);
    EXPECT_EQ (store.getState().project.masterEffects[1].internalPluginId, "delay");

    // Cutting fills the clipboard while planning, but the deletion is an action and waits for a
    // dispatch. Here it is never dispatched, so the MIDI effects stay in the store.
    auto cut = planRackIntent (store.getState(), 1, CopyEffectSlotsIntent{owner, {0}, true, RackSlotKind::MidiEffect},
                               clipboard);
    EXPECT_EQ (clipboard.kind, 5);
    EXPECT_EQ (labels (cut).joinIntoString ("|"), "Delete MIDI effect slots");
    const auto midiPaste = planRackIntent (store.getState(), 1, PasteEffectSlotsIntent{owner, 0, RackSlotKind::MidiEffect}, clipboard);
    EXPECT_EQ (midiPaste.transaction, "Paste MIDI effects");
    EXPECT_EQ (labels (midiPaste).joinIntoString ("|"), "Paste MIDI effect slots");
}

TEST (RackIntentActions, StatusTexts)
{
    struct PanCase
    {
        float pan;
        const char* text;
    };
    // The text follows the rounded percentage: -0.004 rounds to 0 % and reads "Center", not "L
    // 0%".
    for (const auto& c : {PanCase{0.0f, "Center"}, PanCase{-0.004f, "Center"}, PanCase{-0.25f, "L 25%"}, PanCase{1.0f, "R 100%"}})
        EXPECT_EQ (panStatusText (c.pan), c.text) << c.pan;
    struct GainCase
    {
        float db;
        const char* text;
    };
    // -60 dB already reads as "-inf dB". A value that rounds to zero loses its sign, so -0.04
    // gives "0.0 dB" and not "-0.0 dB".
    for (const auto& c : {GainCase{-60.0f, "-inf dB"}, GainCase{-std::numeric_limits<float>::infinity(), "-inf dB"},
                          GainCase{0.0f, "0.0 dB"}, GainCase{0.04f, "0.0 dB"}, GainCase{-0.04f, "0.0 dB"},
                          GainCase{-3.0f, "-3.0 dB"}, GainCase{-3.5f, "-3.5 dB"}})
        EXPECT_EQ (gainStatusText (c.db), c.text) << c.db;
    const auto s = project();
    AppClipboard clipboard;
    EXPECT_EQ (planRackIntent (s, 1, SetEffectChainOutputGainIntent{RackOwner::track (0, 1), 0.0f}, clipboard).statusMessage,
               "Lead rack output: 0.0 dB");
    // A slot without a name is named by its place; the text shows the mix as it will play.
    auto unnamed = project();
    // Index 2 becomes "Effect 3" in the text, as places are counted from one.
    unnamed.tracks[1].effects[2].name = {};
    auto mix = slotIntent<SetAudioEffectMixIntent> (RackSlotKind::AudioEffect, 2);
    mix.mix = 1.4f;
    EXPECT_EQ (planRackIntent (unnamed, 1, mix, clipboard).statusMessage, "Effect 3 mix: 100%");
    auto pan = slotIntent<SetAudioEffectPanIntent> (RackSlotKind::AudioEffect, 1);
    pan.pan = -0.25f;
    EXPECT_EQ (planRackIntent (unnamed, 1, pan, clipboard).statusMessage, "FX 1 pan: L 25%");
}

// Mix, pan and send levels reach the store as the knob gave them; the store
// keeps them in range. A routing change is one undo step per action, and a
// level drag folds into one.
TEST (RackIntentActions, LevelsGoToTheStoreAsGivenAndItKeepsThemInRange)
{
    VirodadStore::StateStore store;
    store.resetState (project());
    AppClipboard clipboard;
    // Plans against the store's current state and dispatches at once, so each call builds on the
    // one before. The plan is returned so that what was asked can be compared with what the store
    // kept.
    const auto run = [&] (const RackIntent& intent)
    {
        const auto plan = planRackIntent (store.getState(), 1, intent, clipboard);
        for (const auto& a : plan.actions)
            store.dispatch (a);
        return plan;
    };
    auto mix = slotIntent<SetAudioEffectMixIntent> (RackSlotKind::AudioEffect, 1);
    mix.mix = 1.4f;
    const auto mixPlan = run (mix);
    ASSERT_EQ (mixPlan.actions.size(), 1u);
    // The same 1.4 appears in three forms: the action carries it unchanged, the status text says
    // 100 %, and the store ends at 1.0. Limiting it in the plan as well would break this check.
    EXPECT_EQ (std::get<VirodadStore::SetEffectPropertiesAction> (mixPlan.actions[0]).mixLevel, 1.4f);
    EXPECT_EQ (mixPlan.statusMessage, "FX 1 mix: 100%");
    auto pan = slotIntent<SetAudioEffectPanIntent> (RackSlotKind::AudioEffect, 0, RackOwner::master());
    // The same rule on the master and below zero: the action keeps -3, the text reads "L 100%",
    // and the store holds -1.
    pan.pan = -3.0f;
    const auto panPlan = run (pan);
    ASSERT_EQ (panPlan.actions.size(), 1u);
    EXPECT_EQ (std::get<VirodadStore::SetMasterEffectPropertiesAction> (panPlan.actions[0]).pan, -3.0f);
    EXPECT_EQ (panPlan.statusMessage, "Limiter pan: L 100%");
    EXPECT_EQ (store.getState().tracks[1].effects[1].mixLevel, 1.0f);
    EXPECT_EQ (store.getState().project.masterEffects[0].pan, -1.0f);

    // Two levels for one target: the plan has one target action and one level action, and the
    // spare 0.2 is left out. The 1.6 goes out as given and is stored as 1.0.
    const auto routing = run (SetRoutingIntent{RackOwner::track (0, 1), {0}, {1.6f, 0.2f}});
    EXPECT_TRUE (routing.transaction.isEmpty());
    ASSERT_EQ (routing.actions.size(), 2u);
    const auto& level = std::get<VirodadStore::SetEffectOutputBusTargetLevelAction> (routing.actions[1]);
    EXPECT_EQ (level.level, 1.6f);
    // Level changes may merge, which folds a drag into one undo step. The target change may not,
    // so it keeps a step of its own.
    EXPECT_TRUE (level.undo.mergeable);
    EXPECT_FALSE (VirodadStore::getActionUndoInfo (routing.actions[0]).mergeable);
    ASSERT_EQ (store.getState().tracks[1].effectOutputBusSendLevels.size(), 1u);
    EXPECT_EQ (store.getState().tracks[1].effectOutputBusSendLevels[0], 1.0f);
}

// Collapsing slots and opening modulator panels change how the rack looks,
// not the project: they take effect without an undo entry, while a mute makes one.
TEST (RackIntentActions, CollapsingAndModulatorPanelsMakeNoUndoEntry)
{
    const auto master = RackOwner::master();
    auto collapse = slotIntent<ToggleCollapsedIntent> (RackSlotKind::AudioEffect, 1);
    // The flags have to differ from what project() starts with, because each case must visibly
    // change the state.
    collapse.collapsed = true;
    auto midiCollapse = slotIntent<ToggleCollapsedIntent> (RackSlotKind::MidiEffect, 0);
    midiCollapse.collapsed = true;
    auto masterCollapse = slotIntent<ToggleCollapsedIntent> (RackSlotKind::AudioEffect, 0, master);
    masterCollapse.collapsed = true;
    auto panel = slotIntent<SetModulatorsOpenIntent> (RackSlotKind::AudioEffect, 0);
    panel.open = true;
    auto instrumentPanel = slotIntent<SetModulatorsOpenIntent> (RackSlotKind::Instrument, 0);
    instrumentPanel.open = true;
    auto masterPanel = slotIntent<SetModulatorsOpenIntent> (RackSlotKind::AudioEffect, 0, master);
    masterPanel.open = true;
    auto mute = slotIntent<SetSlotMuteIntent> (RackSlotKind::AudioEffect, 2);
    mute.muted = true;
    const struct
    {
        const char* what;
        RackIntent intent;
        bool undo;
    } cases[] = {{"collapse an effect", collapse, false},
                 {"collapse a MIDI effect", midiCollapse, false},
                 {"collapse a master effect", masterCollapse, false},
                 {"collapse all on a track", ToggleAllCollapsedIntent{RackOwner::track (0, 1), true}, false},
                 {"collapse all on the master", ToggleAllCollapsedIntent{master, true}, false},
                 {"an effect's modulators", panel, false},
                 {"the instrument's modulators", instrumentPanel, false},
                 {"a master effect's modulators", masterPanel, false},
                 {"mute makes one", mute, true}};
    for (const auto& c : cases)
    {
        // A new store for each case starts with an empty undo history, so canUndo() speaks for
        // this one action alone.
        VirodadStore::StateStore store;
        store.resetState (project());
        AppClipboard clipboard;
        // A copy taken before the dispatch, to compare the changed state with.
        const auto before = store.getState();
        const auto plan = planRackIntent (store.getState(), 1, c.intent, clipboard);
        ASSERT_EQ (plan.actions.size(), 1u) << c.what;
        store.dispatch (plan.actions[0]);
        // Without this check, an action that the store ignored would also leave no undo entry and
        // pass as a view change.
        EXPECT_FALSE (store.getState() == before) << c.what << ": it took effect";
        EXPECT_EQ (store.canUndo(), c.undo) << c.what;
    }
}
