/*
 * Runs the store's reduce function on small hand-built projects and checks the MIDI effect chain
 * of a track and the master effect chain afterwards. The helpers at the top build a starting state
 * with its dirty flag cleared and read slot names back. A test passes an action to reduce and
 * compares the returned state with the starting one, which can be reused for the next call. A
 * refused edit is expected to return a state equal to its input. Display names and slot colours
 * live outside the state, so the fixture resets them around the tests.
 */
#include "store/Reducer.h"
#include "store/StoreTestActions.h"

#include "Common/DeviceDisplayNames.h"
#include "Common/MidiRouterState.h"
#include "Common/SlotColours.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// The uid is built from the name, "M0" giving "m0-uid", so it is predictable and fails isFreshUid.
// A pasted slot that still carries it has not been given a new uid.
MidiEffectSlotState midiSlot (const juce::String& name)
{
    MidiEffectSlotState s;
    s.uid = name.toLowerCase() + "-uid";
    s.name = name;
    return s;
}

EffectSlotState masterSlot (const juce::String& name, bool isInternal = false)
{
    EffectSlotState s;
    s.uid = name.toLowerCase() + "-uid";
    s.name = name;
    s.isInternal = isInternal;
    return s;
}

AppState projectWithMidiEffects (int count)
{
    auto state = makeDefaultAppState (1);
    for (int i = 0; i < count; ++i)
        state.tracks[0].midiEffects.push_back (midiSlot ("M" + juce::String (i)));
    // A test that finds isDirty true after reduce then knows that the action set it, whatever the
    // default state held.
    state.isDirty = false;
    return state;
}

// The slots go straight into the state and not through reduce, so the naming, uid and colour rules
// under test have not touched them. They count as plug-in slots, because masterSlot leaves
// isInternal false by default.
AppState projectWithMasterEffects (std::initializer_list<const char*> names)
{
    auto state = makeDefaultAppState (1);
    for (const auto* n : names)
        state.project.masterEffects.push_back (masterSlot (n));
    state.isDirty = false;
    return state;
}

std::vector<juce::String> midiNames (const AppState& state)
{
    std::vector<juce::String> names;
    for (const auto& s : state.tracks[0].midiEffects)
        names.push_back (s.name);
    return names;
}

std::vector<juce::String> masterNames (const AppState& state)
{
    std::vector<juce::String> names;
    for (const auto& s : state.project.masterEffects)
        names.push_back (s.name);
    return names;
}

// Recognises a generated uid by its form, 32 lowercase hex digits without dashes, since its value
// can't be known in advance. The uids made by the slot helpers contain a dash, so a true result
// means the reducer created or replaced the uid.
bool isFreshUid (const juce::String& uid)
{
    return uid.length() == 32 && uid.containsOnly ("0123456789abcdef");
}

// Both registries outlive a single test, so a name registered in one would still be found by the
// next test in the same process. The reset runs before and after, which protects these tests from
// other suites and other suites from these.
class MidiAndMasterEffectsCases : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Virodad::DeviceDisplayNames::clear();
        Virodad::SlotColours::resetToDefaults();
    }
    void TearDown() override
    {
        Virodad::DeviceDisplayNames::clear();
        Virodad::SlotColours::resetToDefaults();
    }
};

// The name is looked up by internal id, and an unregistered id falls back to itself in capitals,
// "midi_odd" giving "MIDI_ODD". An insertIndex of 0 puts the slot ahead of M0 while -1 appends,
// which is why the two results are read from opposite ends of the chain.
TEST_F (MidiAndMasterEffectsCases, AddedMidiEffectIsNamedFromTheRegistry)
{
    Virodad::DeviceDisplayNames::registerMidiEffectName ("midi_arpeggiator", "Arpeggiator");
    const auto state = projectWithMidiEffects (2);

    const auto next = reduce (
        state, AddMidiEffectAction{
                   .trackIndex = 0, .internalPluginId = "midi_arpeggiator", .insertIndex = 0, .initialState = 4});
    const auto& slot = next.tracks[0].midiEffects[0];
    EXPECT_EQ (slot.name, "Arpeggiator");
    EXPECT_EQ (slot.internalPluginId, "midi_arpeggiator");
    EXPECT_EQ (slot.color, juce::Colour (0xff55cc88));
    EXPECT_EQ ((int)slot.state, 4);
    EXPECT_TRUE (isFreshUid (slot.uid));
    EXPECT_TRUE (next.isDirty);

    const auto unknown =
        reduce (state, AddMidiEffectAction{.trackIndex = 0, .internalPluginId = "midi_odd", .insertIndex = -1});
    EXPECT_EQ (midiNames (unknown).back(), "MIDI_ODD");
}

// A router doesn't take over the initialState it is given: the payload asks for consumeInput
// false, yet the new slot has it true. The reducer writes a complete router state instead, with a
// fresh instanceId and one output aimed at the track that holds the router.
TEST_F (MidiAndMasterEffectsCases, NewRouterRoutesToItsOwnTrack)
{
    auto state = projectWithMidiEffects (0);
    const auto uid = state.tracks[0].trackUid;

    const auto next =
        reduce (state, AddMidiEffectAction{.trackIndex = 0,
                                           .internalPluginId = "midi_router",
                                           .insertIndex = -1,
                                           .initialState = juce::JSON::parse ("{\"consumeInput\": false}")});
    const auto router = MidiRouterState::fromVar (next.tracks[0].midiEffects[0].state);
    EXPECT_TRUE (isFreshUid (router.instanceId));
    EXPECT_TRUE (router.consumeInput);
    EXPECT_TRUE (router.sendNotes && router.sendVelocity && router.sendAftertouch && router.sendChannelPressure &&
                 router.sendPitchBend && router.sendModWheel && router.sendOtherCC && router.sendProgramChange);
    EXPECT_EQ (router.noteRangeLow, 0);
    EXPECT_EQ (router.noteRangeHigh, 127);
    ASSERT_EQ (router.outputs.size(), 1u);
    EXPECT_TRUE (router.outputs[0].enabled);
    EXPECT_EQ (router.outputs[0].type, 0);
    EXPECT_EQ (router.outputs[0].targetId, uid);
    EXPECT_EQ (router.outputs[0].targetName, "This track");
    EXPECT_EQ (router.outputs[0].remapChannel, 0);

    // Without a track uid the output has nothing to point at, so the router is still added but its
    // output list is empty.
    state.tracks[0].trackUid = {};
    const auto noUid =
        reduce (state, AddMidiEffectAction{.trackIndex = 0, .internalPluginId = "midi_router", .insertIndex = -1});
    EXPECT_TRUE (MidiRouterState::fromVar (noUid.tracks[0].midiEffects[0].state).outputs.empty());
}

TEST_F (MidiAndMasterEffectsCases, LoadedMidiPluginIsNamedAfterItsFile)
{
    const auto state = projectWithMidiEffects (1);

    const auto byPath = reduce (
        state, LoadMidiEffectAction{
                   .trackIndex = 0, .pluginPath = "/plugins/Midi Tool.vst3", .insertIndex = -1, .pluginUniqueId = 3});
    // The name is the file name without folder and extension, "/plugins/Midi Tool.vst3" giving
    // "Midi Tool". A displayName in the action takes precedence over it.
    const auto& slot = byPath.tracks[0].midiEffects.back();
    EXPECT_EQ (slot.name, "Midi Tool");
    EXPECT_EQ (slot.pluginUniqueId, 3);
    EXPECT_TRUE (slot.internalPluginId.isEmpty());
    EXPECT_EQ (slot.color, juce::Colour (0xff55cc88));

    const auto named = reduce (
        state,
        LoadMidiEffectAction{.trackIndex = 0, .pluginPath = "/p/x.clap", .displayName = "Shown", .insertIndex = 0});
    EXPECT_EQ (midiNames (named).front(), "Shown");

    // A load without a path is refused even though it brings a displayName.
    const auto empty = reduce (state, LoadMidiEffectAction{.trackIndex = 0, .displayName = "Shown", .insertIndex = -1});
    EXPECT_TRUE (empty == state);
    EXPECT_FALSE (empty.isDirty);
}

// A track holds at most 16 MIDI effects, and adding or loading beyond that returns the state as it
// was. A paste is not refused as a whole: two slots pasted into a chain of 15 give 16, with P in
// front.
TEST_F (MidiAndMasterEffectsCases, SeventeenthMidiEffectIsRefused)
{
    const auto state = projectWithMidiEffects (16);
    for (const auto& action :
         std::vector<Action>{AddMidiEffectAction{.trackIndex = 0, .internalPluginId = "midi_chord", .insertIndex = -1},
                             LoadMidiEffectAction{.trackIndex = 0, .pluginPath = "/p.vst3", .insertIndex = -1}})
    {
        SCOPED_TRACE (getActionTypeName (action));
        EXPECT_TRUE (reduce (state, action) == state);
    }

    const auto pasted = reduce (
        projectWithMidiEffects (15),
        PasteMidiEffectSlotsAction{.trackIndex = 0, .slots = {midiSlot ("P"), midiSlot ("Q")}, .insertIndex = 0});
    EXPECT_EQ (pasted.tracks[0].midiEffects.size(), 16u);
    EXPECT_EQ (midiNames (pasted).front(), "P");
    EXPECT_TRUE (isFreshUid (pasted.tracks[0].midiEffects.front().uid));
}

// Naming a missing slot or moving a slot onto itself returns the state unmarked. With three slots,
// 3 is out of range as a slotIndex but valid as a toIndex, where it means the end: M0 leaves the
// front and the order becomes M1, M2, M0.
TEST_F (MidiAndMasterEffectsCases, MidiRemoveAndMoveNeedRealSlots)
{
    const auto state = projectWithMidiEffects (3);

    const auto removed = reduce (state, RemoveMidiEffectAction{.trackIndex = 0, .slotIndex = 1});
    EXPECT_EQ (midiNames (removed), (std::vector<juce::String>{"M0", "M2"}));
    EXPECT_TRUE (removed.isDirty);

    const auto moved = reduce (state, MoveMidiEffectAction{.trackIndex = 0, .fromIndex = 0, .toIndex = 3});
    EXPECT_EQ (midiNames (moved), (std::vector<juce::String>{"M1", "M2", "M0"}));

    for (const auto& action :
         std::vector<Action>{RemoveMidiEffectAction{.trackIndex = 0, .slotIndex = 3},
                             MoveMidiEffectAction{.trackIndex = 0, .fromIndex = 2, .toIndex = 2},
                             SetMidiEffectStateAction{.trackIndex = 0, .slotIndex = 5, .newState = 1}})
    {
        SCOPED_TRACE (getActionTypeName (action));
        const auto next = reduce (state, action);
        EXPECT_TRUE (next == state);
        EXPECT_FALSE (next.isDirty);
    }
}

// Bypass on a missing slot marks the project dirty although the chain stays equal, while
// SetMidiEffectStateAction on a missing slot returns the state unmarked. A set flag after a switch
// is therefore no proof that a slot changed.
TEST_F (MidiAndMasterEffectsCases, MidiSwitchesPutTheTrackBackEvenForAMissingSlot)
{
    const auto state = projectWithMidiEffects (1);
    auto next = reduce (state, SetMidiEffectBypassAction{.trackIndex = 0, .slotIndex = 0, .bypass = true});
    next = reduce (next, SetMidiEffectSoloAction{.trackIndex = 0, .slotIndex = 0, .solo = true});
    next = reduce (next, SetMidiEffectCollapsedAction{.trackIndex = 0, .slotIndex = 0, .collapsed = true});
    // This neutral grey is stored like another colour here, whereas the master properties action
    // reads the same value as "no colour given".
    next = reduce (next, SetMidiEffectColorAction{.trackIndex = 0, .slotIndex = 0, .color = juce::Colour (0xff808080)});
    const auto& s = next.tracks[0].midiEffects[0];
    EXPECT_TRUE (s.bypass && s.solo && s.collapsed);
    EXPECT_EQ (s.color, juce::Colour (0xff808080));

    const auto missing = reduce (state, SetMidiEffectBypassAction{.trackIndex = 0, .slotIndex = 1, .bypass = true});
    EXPECT_TRUE (missing.isDirty);
    EXPECT_TRUE (missing.tracks[0].midiEffects == state.tracks[0].midiEffects);
}

// juce::var compares objects by identity, so two parses of the same JSON are unequal to a plain
// ==. The reducer has to compare contents, or re-sending an unchanged state would count as an
// edit.
TEST_F (MidiAndMasterEffectsCases, EquivalentMidiStatesChangeNothing)
{
    // A fresh parse each time: equal JSON, different objects.
    auto payload = [] { return juce::JSON::parse ("[1, {\"a\": 2}]"); };
    using MakeUpdate = std::function<Action()>;
    // These are functions and not stored actions, because a stored action would hand over the same
    // payload object twice and even an identity comparison would then find it equal.
    const std::vector<MakeUpdate> updates{
        [&] { return Action (SetMidiEffectStateAction{.trackIndex = 0, .slotIndex = 0, .newState = payload()}); },
        [&]
        { return Action (SetMidiEffectModulatorStateAction{.trackIndex = 0, .slotIndex = 0, .newState = payload()}); },
    };

    const auto state = projectWithMidiEffects (1);
    for (const auto& update : updates)
    {
        SCOPED_TRACE (getActionTypeName (update()));
        auto first = reduce (state, update());
        EXPECT_TRUE (first.isDirty);
        first.isDirty = false;
        EXPECT_TRUE (reduce (first, update()) == first);
    }
}

// The master chain is saved with the project: changing it is an unsaved change,
// or a reopened project would silently lose it.
TEST_F (MidiAndMasterEffectsCases, MasterEditsMarkTheProjectModified)
{
    const auto state = projectWithMasterEffects ({"A", "B"});
    // Collapsing a slot counts as a project change too, unlike the open modulator panel checked
    // further down. In the move, toIndex 2 means behind the last of the two slots, which gives B,
    // A.
    const std::vector<Action> edits{
        LoadMasterEffectAction{.slotIndex = 0, .pluginPath = "/a.vst3"},
        AddMasterEffectAction{.color = juce::Colour (0xff808080), .insertIndex = -1},
        RemoveMasterEffectAction{.slotIndex = 0},
        PasteMasterEffectSlotsAction{.slots = {masterSlot ("P")}, .insertIndex = -1},
        MoveMasterEffectAction{.fromIndex = 0, .toIndex = 2},
        SetMasterEffectPropertiesAction{.slotIndex = 0, .name = "N", .mixLevel = 2.0f, .pan = -3.0f},
        SetMasterEffectMuteAction{.slotIndex = 1, .mute = true},
        SetMasterEffectSoloAction{.slotIndex = 1, .solo = true},
        SetMasterInternalEffectStateAction{.slotIndex = 0, .newState = 1},
        SetMasterEffectModulatorStateAction{.slotIndex = 0, .newState = 1},
        SetMasterVSTEffectCollapsedAction{.slotIndex = 0, .collapsed = true},
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (getActionTypeName (edit));
        // Each edit starts from the same state, so the order of the list doesn't matter and the
        // removal doesn't shift the indices used after it.
        const auto next = reduce (state, edit);
        EXPECT_FALSE (next.project.masterEffects == state.project.masterEffects);
        EXPECT_TRUE (next.isDirty);
    }

    // Edits that find nothing to change leave the project as it was.
    const std::vector<Action> noChange{
        RemoveMasterEffectAction{.slotIndex = 5},
        MoveMasterEffectAction{.fromIndex = 1, .toIndex = 1},
        SetMasterEffectMuteAction{.slotIndex = -1, .mute = true},
        SetMasterInternalEffectCollapsedAction{.slotIndex = 0, .collapsed = true}, // a plug-in slot
    };
    for (const auto& edit : noChange)
    {
        SCOPED_TRACE (getActionTypeName (edit));
        const auto next = reduce (state, edit);
        EXPECT_TRUE (next == state);
        EXPECT_FALSE (next.isDirty);
    }

    // The open modulator panel is how the rack is shown, not part of the song.
    const auto opened = reduce (state, SetMasterEffectModulatorsOpenAction{.slotIndex = 0, .open = true});
    EXPECT_TRUE (opened.project.masterEffects[0].modulatorsPanelOpen);
    // The slot did change here, so an unset isDirty doesn't mean that nothing changed.
    EXPECT_FALSE (opened.isDirty);

    // A track's effect slot marks it alike.
    auto withTrackSlot = state;
    withTrackSlot.tracks[0].effects.push_back (masterSlot ("T"));
    EXPECT_TRUE (reduce (withTrackSlot, SetEffectMuteAction{.trackIndex = 0, .slotIndex = 0, .mute = true}).isDirty);
}

// With one slot, 0 is the valid index for the setters. Loading refuses a negative index as well,
// but a positive one past the end makes the chain grow, as the padding test shows.
TEST_F (MidiAndMasterEffectsCases, MasterSettersNeedARealSlot)
{
    const auto state = projectWithMasterEffects ({"A"});
    for (const auto& action : std::vector<Action>{
             RemoveMasterEffectAction{.slotIndex = 1}, MoveMasterEffectAction{.fromIndex = 0, .toIndex = 0},
             SetMasterEffectMuteAction{.slotIndex = -1, .mute = true},
             SetMasterEffectPropertiesAction{.slotIndex = 1, .name = "N"},
             SetMasterInternalEffectStateAction{.slotIndex = 2, .newState = 1},
             SetMasterInternalEffectCollapsedAction{.slotIndex = 0, .collapsed = true}, // a plug-in slot
             LoadMasterEffectAction{.slotIndex = -1, .pluginPath = "/a.vst3"}})
    {
        SCOPED_TRACE (getActionTypeName (action));
        EXPECT_TRUE (reduce (state, action) == state);
    }
}

// Grey 0xff808080 stands for "no colour given", so the stored 0xff112233 stays. A default
// juce::Colour, which is fully transparent, is a real value and gets stored. Values out of range
// are adjusted and not refused: a mix of -1 becomes 0, and a name of 150 characters is cut to 128.
TEST_F (MidiAndMasterEffectsCases, MasterPropertiesFollowTheTrackRules)
{
    auto state = projectWithMasterEffects ({"A"});
    state.project.masterEffects[0].color = juce::Colour (0xff112233);

    const auto grey =
        reduce (state, SetMasterEffectPropertiesAction{
                           .slotIndex = 0, .color = juce::Colour (0xff808080), .mixLevel = -1.0f, .pan = 0.5f});
    const auto& s = grey.project.masterEffects[0];
    EXPECT_EQ (s.color, juce::Colour (0xff112233));
    EXPECT_EQ (s.name, "A");
    EXPECT_FLOAT_EQ (s.mixLevel, 0.0f);
    EXPECT_FLOAT_EQ (s.pan, 0.5f);

    const auto named =
        reduce (state, SetMasterEffectPropertiesAction{
                           .slotIndex = 0, .name = juce::String::repeatedString ("m", 150), .color = juce::Colour()});
    EXPECT_EQ (named.project.masterEffects[0].name.length(), 128);
    EXPECT_EQ (named.project.masterEffects[0].color, juce::Colour());
}

// Loading at index 3 of an empty chain creates slots 0 to 3: three placeholders without a plug-in
// path, then the loaded one. Names count from 1, so index 3 is "Master FX 4".
TEST_F (MidiAndMasterEffectsCases, LoadingPastTheEndPadsTheMasterChain)
{
    const auto state = projectWithMasterEffects ({});
    const auto next =
        reduce (state, LoadMasterEffectAction{.slotIndex = 3, .pluginPath = "/fx.vst3", .pluginUniqueId = 8});
    EXPECT_EQ (masterNames (next),
               (std::vector<juce::String>{"Master FX 1", "Master FX 2", "Master FX 3", "Master FX 4"}));
    EXPECT_TRUE (next.project.masterEffects[2].pluginPath.isEmpty());
    EXPECT_EQ (next.project.masterEffects[3].pluginPath, "/fx.vst3");
    EXPECT_EQ (next.project.masterEffects[3].pluginUniqueId, 8);
    EXPECT_EQ (next.project.masterEffects[0].color, juce::Colour (0xff808080));
    EXPECT_TRUE (isFreshUid (next.project.masterEffects[0].uid));

    // Loading into an existing slot keeps its name and uid; only slots created by the load get a
    // numbered name.
    const auto kept =
        reduce (projectWithMasterEffects ({"A"}), LoadMasterEffectAction{.slotIndex = 0, .pluginPath = "/b.vst3"});
    EXPECT_EQ (masterNames (kept), (std::vector<juce::String>{"A"}));
    EXPECT_EQ (kept.project.masterEffects[0].uid, "a-uid");
}

// The index is brought down to 31, the last position of a full chain, and the plug-in is loaded
// there. Padding up to the requested index would mean two billion slots.
TEST_F (MidiAndMasterEffectsCases, AFarMasterIndexStopsAtTheChainLimit)
{
    const auto state = projectWithMasterEffects ({"A"});
    const auto next = reduce (state, LoadMasterEffectAction{.slotIndex = 2000000000, .pluginPath = "/far.vst3"});
    ASSERT_EQ (next.project.masterEffects.size(), 32u);
    EXPECT_EQ (next.project.masterEffects[31].name, "Master FX 32");
    EXPECT_EQ (next.project.masterEffects[31].pluginPath, "/far.vst3");
}

// The action's own name comes first, then the registered name, then the id in capitals. A plug-in
// slot without a name is numbered one above the slots present, so two slots give "Master FX 3".
TEST_F (MidiAndMasterEffectsCases, AddedMasterSlotNames)
{
    // Two ids are looked up under another key. "cabinet" takes the name registered for "ir" but
    // keeps its own id, while "eq3" takes the name of "eqcurve3" and is stored under that id as
    // well.
    Virodad::DeviceDisplayNames::registerEffectName ("ir", "Impulse Response");
    Virodad::DeviceDisplayNames::registerEffectName ("eqcurve3", "Curve EQ");
    const auto state = projectWithMasterEffects ({"A", "B"});
    const juce::Colour grey (0xff808080);

    // The rows fill action with designated initialisers, which C++ requires in declaration order,
    // so a field added to a row has to stand where AddMasterEffectAction declares it.
    struct Case
    {
        AddMasterEffectAction action;
        juce::String expectedName;
        juce::String expectedId;
    };
    const std::vector<Case> cases{
        {{.isInternal = true, .internalPluginId = "cabinet", .color = grey, .insertIndex = -1},
         "Impulse Response",
         "cabinet"},
        {{.isInternal = true, .internalPluginId = "eq3", .color = grey, .insertIndex = -1}, "Curve EQ", "eqcurve3"},
        {{.isInternal = true, .internalPluginId = "shimmer", .color = grey, .insertIndex = -1}, "SHIMMER", "shimmer"},
        {{.isInternal = true, .internalPluginId = "shimmer", .name = "Mine", .color = grey, .insertIndex = -1},
         "Mine",
         "shimmer"},
        {{.color = grey, .pluginPath = "/p.vst3", .insertIndex = -1}, "Master FX 3", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedName);
        const auto next = reduce (state, c.action);
        ASSERT_EQ (next.project.masterEffects.size(), 3u);
        const auto& slot = next.project.masterEffects.back();
        EXPECT_EQ (slot.name, c.expectedName);
        EXPECT_EQ (slot.internalPluginId, c.expectedId);
        EXPECT_EQ (slot.isInternal, c.action.isInternal);
        EXPECT_EQ (slot.pluginPath, c.action.pluginPath);
        EXPECT_TRUE (isFreshUid (slot.uid));
    }
}

// A colour other than the neutral grey is taken as given. Otherwise the device type decides, as
// for "tube", and a type without a colour gets a blend that depends on a position.
TEST_F (MidiAndMasterEffectsCases, AddedMasterSlotColours)
{
    const auto state = projectWithMasterEffects ({"A", "B"});
    const juce::Colour grey (0xff808080);

    const auto own = reduce (state, AddMasterEffectAction{.color = juce::Colour (0xff010203), .insertIndex = -1});
    EXPECT_EQ (own.project.masterEffects.back().color, juce::Colour (0xff010203));

    const auto typed = reduce (
        state, AddMasterEffectAction{.isInternal = true, .internalPluginId = "tube", .color = grey, .insertIndex = -1});
    EXPECT_EQ (typed.project.masterEffects.back().color, juce::Colour (0xffcc6622));

    // Neither a colour of its own nor a known type: the accent blend at position 2.
    const auto blended = reduce (
        state,
        AddMasterEffectAction{.isInternal = true, .internalPluginId = "cabinet", .color = grey, .insertIndex = 0});
    // The position 2 matches the number of slots already present, not the insertIndex of 0 where
    // the slot ends up.
    EXPECT_EQ (blended.project.masterEffects.front().color, juce::Colour (0x49, 0x97, 0xd6));
}

// The master chain ends at 32 slots. With no room left, the paste changes nothing either.
TEST_F (MidiAndMasterEffectsCases, FullMasterChainRefusesAddsAndPastes)
{
    auto state = projectWithMasterEffects ({});
    for (int i = 0; i < 32; ++i)
        state.project.masterEffects.push_back (masterSlot ("S" + juce::String (i)));

    EXPECT_TRUE (reduce (state, AddMasterEffectAction{.insertIndex = -1}) == state);
    EXPECT_TRUE (reduce (state, PasteMasterEffectSlotsAction{.slots = {masterSlot ("P")}, .insertIndex = -1}) == state);
}

// Pasted slots keep their order and go in front of the slot at insertIndex, so P and Q land before
// B. An index past the end, 4 in a chain of three, appends.
TEST_F (MidiAndMasterEffectsCases, MasterPasteAndMove)
{
    const auto state = projectWithMasterEffects ({"A", "B", "C"});

    const auto pasted =
        reduce (state, PasteMasterEffectSlotsAction{.slots = {masterSlot ("P"), masterSlot ("Q")}, .insertIndex = 1});
    EXPECT_EQ (masterNames (pasted), (std::vector<juce::String>{"A", "P", "Q", "B", "C"}));
    EXPECT_TRUE (isFreshUid (pasted.project.masterEffects[1].uid));

    const auto beyond = reduce (state, PasteMasterEffectSlotsAction{.slots = {masterSlot ("P")}, .insertIndex = 4});
    EXPECT_EQ (masterNames (beyond).back(), "P");

    const auto moved = reduce (state, MoveMasterEffectAction{.fromIndex = 2, .toIndex = 0});
    EXPECT_EQ (masterNames (moved), (std::vector<juce::String>{"C", "A", "B"}));
}

// Storing a state ignores isInternal, so the plug-in slot accepts the 7 as well. The two collapse
// actions do look at it: the internal one works on the internal slot, and the VST one leaves that
// slot alone.
TEST_F (MidiAndMasterEffectsCases, MasterStateIsStoredOnAnyKindOfSlot)
{
    auto state = projectWithMasterEffects ({"Plug"});
    state.project.masterEffects.push_back (masterSlot ("Internal", true));

    const auto stored = reduce (state, SetMasterInternalEffectStateAction{.slotIndex = 0, .newState = 7});
    EXPECT_EQ ((int)stored.project.masterEffects[0].internalState, 7);
    EXPECT_TRUE (reduce (stored, SetMasterInternalEffectStateAction{.slotIndex = 0, .newState = 7}) == stored);

    const auto collapsed = reduce (state, SetMasterInternalEffectCollapsedAction{.slotIndex = 1, .collapsed = true});
    EXPECT_TRUE (collapsed.project.masterEffects[1].internalCollapsed);
    EXPECT_TRUE (reduce (state, SetMasterVSTEffectCollapsedAction{.slotIndex = 1, .collapsed = true}) == state);
}
} // namespace
