/*
 * Feeds instrument, effect slot, aux output and modulator panel actions to the reducer and checks
 * the returned state. Apart from the undo case, which dispatches through a StateStore, the actions
 * go straight to reduce without a catalogue head. The cases separate three outcomes that are easy
 * to confuse: nothing changes, the content stays but the project turns dirty, or both change.
 * Start states are therefore clean, and the flag is cleared again before an action is repeated.
 * Slot colours live outside the state and are shared between cases, so the fixture resets them
 * around each one.
 */
#include "store/Reducer.h"
#include "store/StateStore.h"
#include "store/StoreTestActions.h"

#include "Common/SlotColours.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

EffectSlotState namedSlot (const juce::String& name, bool isInternal = false)
{
    EffectSlotState s;
    // The hyphen keeps this uid from passing isFreshUid. A slot named "P" gets "p-uid", so a
    // pasted slot that passes the check must have been given a new uid.
    s.uid = name.toLowerCase() + "-uid";
    s.name = name;
    s.isInternal = isInternal;
    return s;
}

// Two tracks; the first has effects named as given. Clean.
AppState projectWithEffects (std::initializer_list<const char*> names)
{
    auto state = makeDefaultAppState (2);
    for (const auto* n : names)
        state.tracks[0].effects.push_back (namedSlot (n));
    // Cleared last, so that a dirty flag seen later can only come from the action under test.
    state.isDirty = false;
    return state;
}

AppState projectWithEffectCount (int count)
{
    auto state = makeDefaultAppState (1);
    // Names run from S0 to S(count - 1), which keeps them apart from the "Effect n" names the
    // reducer gives to new slots.
    for (int i = 0; i < count; ++i)
        state.tracks[0].effects.push_back (namedSlot ("S" + juce::String (i)));
    state.isDirty = false;
    return state;
}

// Reduces a chain to its names, so that order and length can be compared in one check. The track
// must exist, because the index is not checked.
std::vector<juce::String> effectNames (const AppState& state, int track = 0)
{
    std::vector<juce::String> names;
    for (const auto& s : state.tracks[(std::size_t)track].effects)
        names.push_back (s.name);
    return names;
}

// Tests only the form, 32 lowercase hex digits as juce::Uuid writes them. It does not show that
// two uids differ, so the paste case compares them separately.
bool isFreshUid (const juce::String& uid)
{
    return uid.length() == 32 && uid.containsOnly ("0123456789abcdef");
}

// Resetting before each case gives it the default colours whatever ran earlier, and resetting
// afterwards keeps colours set in a case from reaching other tests in the same process.
class DevicesCases : public ::testing::Test
{
protected:
    void SetUp() override { Virodad::SlotColours::resetToDefaults(); }
    void TearDown() override { Virodad::SlotColours::resetToDefaults(); }
};

TEST_F (DevicesCases, InvalidTrackIndexLeavesTheStateAsItWas)
{
    const auto state = projectWithEffects ({"A"});
    // The project has tracks 0 and 1, so 2 is the first index past the end and -1 the first before
    // the start. Where a slot index is given it is 0, which leaves the track index as the reason
    // for the refusal.
    const std::vector<Action> actions{
        LoadInstrumentAction{.trackIndex = 2, .pluginPath = "/p.vst3"},
        LoadEffectAction{.trackIndex = -1, .slotIndex = 0},
        AddEffectAction{.trackIndex = 2, .insertIndex = -1},
        AddInternalEffectAction{.trackIndex = -1, .internalPluginId = "limiter", .insertIndex = -1},
        SetEffectMuteAction{.trackIndex = 5, .slotIndex = 0, .mute = true},
        SetInternalInstrumentStateAction{.trackIndex = 2, .newState = 1},
        SetInstrumentAuxOutputTargetsAction{.trackIndex = -1, .busIndex = 0, .targets = {7}},
    };
    for (const auto& action : actions)
    {
        // Names the action in a failure message, since the same checks run for all entries of the
        // list.
        SCOPED_TRACE (getActionTypeName (action));
        const auto next = reduce (state, action);
        EXPECT_TRUE (next == state);
        EXPECT_FALSE (next.isDirty);
    }
}

TEST_F (DevicesCases, InvalidSlotIndexStillMarksTheTrackDirty)
{
    // Track 0 exists and has one slot, so slot indices -1, 1, 3 and 9 all miss. Unlike a bad track
    // index, a bad slot index still leaves the project marked as edited.
    const auto state = projectWithEffects ({"A"});
    const std::vector<Action> actions{
        SetEffectMuteAction{.trackIndex = 0, .slotIndex = 1, .mute = true},
        SetEffectSoloAction{.trackIndex = 0, .slotIndex = -1, .solo = true},
        RemoveEffectAction{.trackIndex = 0, .slotIndex = 3},
        SetEffectPropertiesAction{.trackIndex = 0, .slotIndex = 9, .name = "x"},
        SetEffectIconAction{.trackIndex = 0, .slotIndex = 1, .iconFileName = "i.png"},
        // A plug-in slot is not collapsed by the built-in editor's flag, but the project still counts as edited.
        SetInternalEffectCollapsedAction{.trackIndex = 0, .slotIndex = 0, .collapsed = true},
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE (getActionTypeName (action));
        const auto next = reduce (state, action);
        EXPECT_TRUE (next.isDirty);
        EXPECT_TRUE (next.tracks[0].effects == state.tracks[0].effects);
    }
}

TEST_F (DevicesCases, InstrumentLoadsAndRemovalsKeepThePluginStateBlob)
{
    auto state = makeDefaultAppState (1);
    // The track starts with a built-in instrument and a leftover blob, so the load has something
    // to clear and something to keep.
    state.tracks[0].instrumentPluginStateBase64 = "blob";
    state.tracks[0].internalInstrumentId = "piano";
    state.tracks[0].internalInstrumentState = 3;

    const auto loaded =
        reduce (state, LoadInstrumentAction{.trackIndex = 0, .pluginPath = "/a.vst3", .pluginUniqueId = 9});
    const auto& t = loaded.tracks[0];
    EXPECT_EQ (t.instrumentPluginPath, "/a.vst3");
    EXPECT_EQ (t.instrumentPluginUniqueId, 9);
    // A track holds either a plug-in or a built-in instrument: loading one clears what identifies
    // the other. The built-in instrument's state goes as well.
    EXPECT_TRUE (t.internalInstrumentId.isEmpty());
    EXPECT_TRUE (t.internalInstrumentState.isVoid());
    EXPECT_EQ (t.instrumentPluginStateBase64, "blob");

    const auto removed = reduce (loaded, RemoveInstrumentAction{.trackIndex = 0});
    EXPECT_TRUE (removed.tracks[0].instrumentPluginPath.isEmpty());
    // Removal empties the path but leaves the unique id and the blob, so an empty path is what
    // marks the plug-in as gone.
    EXPECT_EQ (removed.tracks[0].instrumentPluginUniqueId, 9);
    EXPECT_EQ (removed.tracks[0].instrumentPluginStateBase64, "blob");

    // Starts from the state with the plug-in loaded, so that there is a path for the built-in
    // instrument to clear.
    const auto internal =
        reduce (loaded, LoadInternalInstrumentAction{.trackIndex = 0, .instrumentId = "synth", .initialState = 5});
    EXPECT_TRUE (internal.tracks[0].instrumentPluginPath.isEmpty());
    EXPECT_EQ (internal.tracks[0].internalInstrumentId, "synth");
    EXPECT_EQ ((int)internal.tracks[0].internalInstrumentState, 5);
}

TEST_F (DevicesCases, EquivalentStateUpdatesChangeNothing)
{
    auto state = projectWithEffects ({"A"});
    // Needed for the effect state update below, which leaves plug-in slots alone.
    state.tracks[0].effects[0].isInternal = true;

    // A fresh object each time: the same JSON, never the same object.
    auto payload = []
    {
        // juce::var compares two objects by identity, not by content. With a new object on each
        // call, an update only counts as equal if the reducer compares what is inside.
        auto* o = new juce::DynamicObject();
        o->setProperty ("gain", 0.5);
        o->setProperty ("bands", juce::Array<juce::var>{1, 2.25});
        return juce::var (o);
    };
    using MakeUpdate = std::function<Action()>;
    // These are functions rather than finished actions, because a stored action would hand the
    // same object to both reduce calls and hide a comparison by identity.
    const std::vector<MakeUpdate> updates{
        [&] { return Action (SetInternalInstrumentStateAction{.trackIndex = 0, .newState = payload()}); },
        [&] { return Action (SetInternalInstrumentVisualStateAction{.trackIndex = 0, .newState = payload()}); },
        [&] { return Action (SetInstrumentModulatorStateAction{.trackIndex = 0, .newState = payload()}); },
        [&] { return Action (SetInternalEffectStateAction{.trackIndex = 0, .slotIndex = 0, .newState = payload()}); },
        [&] { return Action (SetEffectModulatorStateAction{.trackIndex = 0, .slotIndex = 0, .newState = payload()}); },
    };
    for (const auto& update : updates)
    {
        SCOPED_TRACE (getActionTypeName (update()));
        const auto first = reduce (state, update());
        // The first update has to change something, otherwise the unchanged second result would
        // prove nothing.
        EXPECT_FALSE (first == state);
        EXPECT_TRUE (first.isDirty);

        auto clean = first;
        // With the flag still set, a repeat that wrongly marked the project dirty would go
        // unnoticed.
        clean.isDirty = false;
        const auto again = reduce (clean, update());
        EXPECT_TRUE (again == clean);
        EXPECT_FALSE (again.isDirty);
    }
}

TEST_F (DevicesCases, RepeatedInstrumentStateMakesOneUndoEntry)
{
    StateStore store;
    store.replaceState (makeDefaultAppState (1), true);
    SetInternalInstrumentStateAction update{.trackIndex = 0, .newState = juce::JSON::parse ("{\"a\": [1, 2]}")};

    store.dispatch (withHead (update));
    // Parsed again to get a separate object with equal content. The second dispatch must then add
    // no undo entry, which leaves the count at one.
    update.newState = juce::JSON::parse ("{\"a\": [1, 2]}");
    store.dispatch (withHead (update));
    EXPECT_EQ (store.getUndoCount(), 1u);
}

TEST_F (DevicesCases, InternalEffectStateIgnoresPluginSlots)
{
    // namedSlot makes a plug-in slot unless told otherwise, so the built-in state has no slot to
    // go to.
    const auto state = projectWithEffects ({"Plug"});
    EXPECT_TRUE (reduce (state, SetInternalEffectStateAction{.trackIndex = 0, .slotIndex = 0, .newState = 1}) == state);
}

TEST_F (DevicesCases, LoadEffectReplacesAppendsOrIgnores)
{
    auto state = projectWithEffects ({"A", "B"});
    // The second slot lacks a uid and is marked as built-in, to show what a load fills in and what
    // it leaves alone.
    state.tracks[0].effects[1].uid = {};
    state.tracks[0].effects[1].isInternal = true;

    const auto replaced =
        reduce (state, LoadEffectAction{.trackIndex = 0, .slotIndex = 1, .pluginPath = "/x.vst3", .pluginUniqueId = 4});
    const auto& b = replaced.tracks[0].effects[1];
    EXPECT_EQ (b.pluginPath, "/x.vst3");
    EXPECT_EQ (b.pluginUniqueId, 4);
    // Replacing changes the path and the unique id, while the name and the built-in flag stay. The
    // empty uid is filled with a new one.
    EXPECT_EQ (b.name, "B");
    EXPECT_TRUE (b.isInternal);
    EXPECT_TRUE (isFreshUid (b.uid));

    // Index 2 equals the chain length, so the load appends a slot and names it after its position
    // counted from one: "Effect 3".
    const auto appended = reduce (state, LoadEffectAction{.trackIndex = 0, .slotIndex = 2, .pluginPath = "/y.vst3"});
    ASSERT_EQ (appended.tracks[0].effects.size(), 3u);
    const auto& c = appended.tracks[0].effects[2];
    EXPECT_EQ (c.name, "Effect 3");
    EXPECT_EQ (c.pluginPath, "/y.vst3");
    EXPECT_TRUE (isFreshUid (c.uid));
    // Two sevenths of the way from the primary accent towards the secondary, channel by channel.
    EXPECT_EQ (c.color, juce::Colour (0x49, 0x97, 0xd6));

    // Index 3 would leave a gap after two slots, so nothing is loaded, yet the project still
    // becomes dirty.
    const auto beyond = reduce (state, LoadEffectAction{.trackIndex = 0, .slotIndex = 3, .pluginPath = "/z.vst3"});
    EXPECT_TRUE (beyond.tracks[0].effects == state.tracks[0].effects);
    EXPECT_TRUE (beyond.isDirty);
}

TEST_F (DevicesCases, LoadingOnePastTheEndOfAFullChainStillAppends)
{
    // A chain of 32 is where AddEffectAction refuses, but a load at index 32 takes this one to 33
    // slots.
    const auto state = projectWithEffectCount (32);
    const auto next = reduce (state, LoadEffectAction{.trackIndex = 0, .slotIndex = 32, .pluginPath = "/p.vst3"});
    ASSERT_EQ (next.tracks[0].effects.size(), 33u);
    EXPECT_EQ (next.tracks[0].effects[32].name, "Effect 33");
    EXPECT_EQ (next.tracks[0].effects[32].pluginPath, "/p.vst3");
}

TEST_F (DevicesCases, AddedSlotIsNumberedByTheChainLengthWhereverItGoes)
{
    const auto state = projectWithEffects ({"A", "B", "C"});
    const auto next = reduce (state, AddEffectAction{.trackIndex = 0, .insertIndex = 0});
    // Three slots exist, so the new one is number 4 even though it lands in front.
    EXPECT_EQ (effectNames (next), (std::vector<juce::String>{"Effect 4", "A", "B", "C"}));
    EXPECT_TRUE (isFreshUid (next.tracks[0].effects[0].uid));
    EXPECT_FLOAT_EQ (next.tracks[0].effects[0].mixLevel, 1.0f);

    // An insert index equal to the chain length is valid and appends.
    const auto appended = reduce (state, AddEffectAction{.trackIndex = 0, .insertIndex = 3});
    EXPECT_EQ (effectNames (appended).back(), "Effect 4");
}

TEST_F (DevicesCases, AddedSlotColoursStepHueAndBrightness)
{
    float h0 = 0, s0 = 0, b0 = 0;
    Virodad::SlotColours::primaryAccent().getHSB (h0, s0, b0);

    struct Case
    {
        int existing;
        float hueStep;
        float brightnessStep;
    };
    // The expected steps repeat every six slots. Hue moves by 0.03 times the remainder, brightness
    // by 0.1 times the quotient less one. For 13 slots, the remainder 1 gives 0.03 and the
    // quotient 2 gives +0.1; for 5 slots, 5 and 0 give 0.15 and -0.1.
    for (const auto& c : {Case{0, 0.0f, -0.1f}, Case{5, 0.15f, -0.1f}, Case{6, 0.0f, 0.0f}, Case{13, 0.03f, 0.1f}})
    {
        SCOPED_TRACE (c.existing);
        const auto next =
            reduce (projectWithEffectCount (c.existing), AddEffectAction{.trackIndex = 0, .insertIndex = -1});
        const auto colour = next.tracks[0].effects.back().color;
        float h = 0, s = 0, b = 0;
        colour.getHSB (h, s, b);
        EXPECT_EQ (colour.getAlpha(), 255);
        // The expected hue is not wrapped at 1, so this check relies on the default accent having
        // a hue below 0.85. The tolerance covers the rounding to eight bits per channel.
        EXPECT_NEAR (h, h0 + c.hueStep, 0.01f);
        EXPECT_NEAR (s, juce::jlimit (0.4f, 0.9f, s0), 0.01f);
        // Brightness is held between 0.5 and 0.9 after the step, saturation between 0.4 and 0.9
        // without one.
        EXPECT_NEAR (b, juce::jlimit (0.5f, 0.9f, b0 + c.brightnessStep), 0.01f);
    }
}

TEST_F (DevicesCases, FullChainRefusesNewSlots)
{
    const auto state = projectWithEffectCount (32);

    const auto added = reduce (state, AddEffectAction{.trackIndex = 0, .insertIndex = -1});
    EXPECT_EQ (added.tracks[0].effects.size(), 32u);
    // The two add actions differ at the limit: a refused plain slot still marks the project as
    // edited, while a refused built-in effect leaves the state untouched.
    EXPECT_TRUE (added.isDirty);

    const auto internal =
        reduce (state, AddInternalEffectAction{.trackIndex = 0, .internalPluginId = "tube", .insertIndex = -1});
    EXPECT_TRUE (internal == state);
    EXPECT_FALSE (internal.isDirty);

    // There is room for one more slot, so P goes in and Q is dropped. A paste is cut off at the
    // limit rather than refused as a whole.
    const auto pasted = reduce (
        projectWithEffectCount (31),
        PasteEffectSlotsAction{.trackIndex = 0, .slots = {namedSlot ("P"), namedSlot ("Q")}, .insertIndex = -1});
    EXPECT_EQ (effectNames (pasted).back(), "P");
    EXPECT_EQ (pasted.tracks[0].effects.size(), 32u);
}

TEST_F (DevicesCases, InternalEffectsAreNamedAndColouredByType)
{
    // Set before the action runs, because the colour is written into the slot when it is added.
    // The key is the stored id "eqcurve3", not the "eq3" the action passes.
    Virodad::SlotColours::setEffectColour ("eqcurve3", juce::Colour (0xff123456));
    const auto state = projectWithEffects ({"A"});

    const auto eq = reduce (
        state,
        AddInternalEffectAction{.trackIndex = 0, .internalPluginId = "eq3", .insertIndex = 0, .initialState = 2});
    const auto& slot = eq.tracks[0].effects[0];
    // The short id is replaced by its full form, so later code that reads the slot finds only the
    // latter.
    EXPECT_EQ (slot.internalPluginId, "eqcurve3");
    EXPECT_EQ (slot.name, "EQ Curve");
    EXPECT_EQ (slot.color, juce::Colour (0xff123456));
    EXPECT_TRUE (slot.isInternal);
    EXPECT_EQ ((int)slot.internalState, 2);
    EXPECT_TRUE (isFreshUid (slot.uid));
    EXPECT_TRUE (eq.isDirty);

    // Reverb has no slot colour of its own here, even where the theme has one.
    Virodad::SlotColours::setEffectColour ("reverb", juce::Colour (0xff00ff00));
    const auto reverb =
        reduce (state, AddInternalEffectAction{.trackIndex = 0, .internalPluginId = "reverb", .insertIndex = -1});
    EXPECT_EQ (reverb.tracks[0].effects.back().name, "REVERB");
    // The colour set for "reverb" is passed over and the shared default used instead.
    EXPECT_EQ (reverb.tracks[0].effects.back().color, Virodad::SlotColours::defaultEffectColour());
}

TEST_F (DevicesCases, PastedSlotsGoInOrderWithFreshUids)
{
    const auto state = projectWithEffects ({"A", "B", "C"});
    const auto next = reduce (
        state, PasteEffectSlotsAction{.trackIndex = 0, .slots = {namedSlot ("P"), namedSlot ("Q")}, .insertIndex = 1});
    // The first pasted slot takes index 1 and the second follows it, which pushes B and C back by
    // two.
    EXPECT_EQ (effectNames (next), (std::vector<juce::String>{"A", "P", "Q", "B", "C"}));
    EXPECT_TRUE (isFreshUid (next.tracks[0].effects[1].uid));
    // Each pasted slot needs a uid of its own, also within one paste.
    EXPECT_NE (next.tracks[0].effects[1].uid, next.tracks[0].effects[2].uid);

    const auto appended =
        reduce (state, PasteEffectSlotsAction{.trackIndex = 0, .slots = {namedSlot ("P")}, .insertIndex = 3});
    EXPECT_EQ (effectNames (appended).back(), "P");
}

TEST_F (DevicesCases, MoveNamesTheGapBeforeTheTarget)
{
    struct Case
    {
        int from, to;
        std::vector<juce::String> expected;
    };
    const auto state = projectWithEffects ({"A", "B", "C"});
    // The target counts positions before the slot is taken out. Moving 0 to 2 puts A into the gap
    // before C, giving B, A, C, and 3 is the gap behind the last slot.
    for (const auto& c : {Case{0, 2, {"B", "A", "C"}}, Case{0, 3, {"B", "C", "A"}}, Case{2, 0, {"C", "A", "B"}}})
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        const auto next = reduce (state, MoveEffectAction{.trackIndex = 0, .fromIndex = c.from, .toIndex = c.to});
        EXPECT_EQ (effectNames (next), c.expected);
        EXPECT_TRUE (next.isDirty);
    }

    // Moving a slot onto itself, from a missing slot or past the last gap changes nothing. The
    // target 4 fails where 3 was still valid, because three slots have gaps 0 to 3.
    for (const auto& [from, to] : {std::pair{1, 1}, std::pair{3, 0}, std::pair{0, 4}, std::pair{-1, 0}})
    {
        SCOPED_TRACE (juce::String (from) + " -> " + juce::String (to));
        const auto next = reduce (state, MoveEffectAction{.trackIndex = 0, .fromIndex = from, .toIndex = to});
        EXPECT_TRUE (next == state);
        EXPECT_FALSE (next.isDirty);
    }
}

TEST_F (DevicesCases, PropertiesAreClampedAndGreyKeepsTheColour)
{
    auto state = projectWithEffects ({"A"});
    state.tracks[0].effects[0].color = juce::Colour (0xff112233);

    struct Case
    {
        float mix, pan, expectedMix, expectedPan;
    };
    // One case below the range, one inside and one above: mix is held to 0 to 1 and pan to -1 to
    // 1.
    for (const auto& c : {Case{-0.5f, -2.0f, 0.0f, -1.0f}, Case{0.3f, 0.2f, 0.3f, 0.2f}, Case{1.5f, 2.0f, 1.0f, 1.0f}})
    {
        const auto next = reduce (
            state,
            SetEffectPropertiesAction{
                .trackIndex = 0, .slotIndex = 0, .color = juce::Colour (0xff808080), .mixLevel = c.mix, .pan = c.pan});
        const auto& s = next.tracks[0].effects[0];
        EXPECT_FLOAT_EQ (s.mixLevel, c.expectedMix);
        EXPECT_FLOAT_EQ (s.pan, c.expectedPan);
        // In this action the mid grey means that no colour was chosen, so the slot keeps the one
        // it had. The name is left out as well and also stays.
        EXPECT_EQ (s.color, juce::Colour (0xff112233));
        EXPECT_EQ (s.name, "A");
    }

    const auto renamed = reduce (state, SetEffectPropertiesAction{.trackIndex = 0,
                                                                  .slotIndex = 0,
                                                                  .name = juce::String::repeatedString ("n", 200),
                                                                  .color = juce::Colour()});
    // Names are cut to 128 characters, here from 200.
    EXPECT_EQ (renamed.tracks[0].effects[0].name.length(), 128);
    // A transparent colour is stored as given. Only the grey is treated as no choice.
    EXPECT_EQ (renamed.tracks[0].effects[0].color, juce::Colour());

    // The dedicated colour action has no such exception and stores the same grey.
    const auto grey =
        reduce (state, SetEffectColorAction{.trackIndex = 0, .slotIndex = 0, .color = juce::Colour (0xff808080)});
    EXPECT_EQ (grey.tracks[0].effects[0].color, juce::Colour (0xff808080));
}

TEST_F (DevicesCases, SlotSwitchesAndSources)
{
    const auto state = projectWithEffects ({"A"});
    // Each action works on the result of the one before, so the checks at the end also show that
    // no later switch resets an earlier one.
    auto next = reduce (state, SetEffectMuteAction{.trackIndex = 0, .slotIndex = 0, .mute = true});
    next = reduce (next, SetEffectSoloAction{.trackIndex = 0, .slotIndex = 0, .solo = true});
    next = reduce (next, SetEffectSidechainSourceAction{
                             .trackIndex = 0, .slotIndex = 0, .sourceTrackId = 42, .sourceInputName = "in"});
    next = reduce (next, SetEffectIconAction{.trackIndex = 0, .slotIndex = 0, .iconFileName = "i.png"});
    next = reduce (next, SetVSTEffectCollapsedAction{.trackIndex = 0, .slotIndex = 0, .collapsed = true});
    next = reduce (next,
                   SetInstrumentSidechainSourceAction{.trackIndex = 1, .sourceTrackId = 7, .sourceInputName = "key"});

    const auto& s = next.tracks[0].effects[0];
    EXPECT_TRUE (s.mute);
    EXPECT_TRUE (s.solo);
    EXPECT_EQ (s.sidechainSourceTrackId, 42);
    EXPECT_EQ (s.sidechainInputName, "in");
    EXPECT_EQ (s.iconFileName, "i.png");
    EXPECT_TRUE (s.vstCollapsed);
    // The instrument's source was set on track 1 and the effect's on track 0, so a mix-up of the
    // two would show.
    EXPECT_EQ (next.tracks[1].instrumentSidechainSourceTrackId, 7);
    EXPECT_EQ (next.tracks[1].instrumentSidechainInputName, "key");
}

TEST_F (DevicesCases, AuxTargetsDropTrailingEmptyBuses)
{
    auto state = makeDefaultAppState (1);
    state.tracks[0].instrumentAuxOutputTargets = {{1}, {}, {}, {4}};

    // No targets are given, so bus 3 becomes empty. Buses 1 and 2 were already empty and are now
    // at the end, so they go too, leaving only bus 0.
    const auto cleared = reduce (state, SetInstrumentAuxOutputTargetsAction{.trackIndex = 0, .busIndex = 3});
    EXPECT_EQ (cleared.tracks[0].instrumentAuxOutputTargets, (std::vector<std::vector<juce::int64>>{{1}}));

    const auto extended =
        reduce (state, SetInstrumentAuxOutputTargetsAction{.trackIndex = 0, .busIndex = 5, .targets = {9, 8}});
    // Setting bus 5 grows the list from four entries to six, with an empty bus 4 in between.
    EXPECT_EQ (extended.tracks[0].instrumentAuxOutputTargets.size(), 6u);
    EXPECT_EQ (extended.tracks[0].instrumentAuxOutputTargets[5], (std::vector<juce::int64>{9, 8}));

    // The indices on either side of the buses 0 to 15 are refused without a change.
    for (int bus : {-1, 16})
        EXPECT_TRUE (reduce (state, SetInstrumentAuxOutputTargetsAction{
                                        .trackIndex = 0, .busIndex = bus, .targets = {1}}) == state);
}

TEST_F (DevicesCases, ModulatorPanelFlagsChangeOnlyWhenDifferent)
{
    auto state = projectWithEffects ({"A"});
    // The MIDI effect and master actions below need a slot at index 0 to act on.
    state.tracks[0].midiEffects.push_back ({});
    state.project.masterEffects.push_back (namedSlot ("M"));

    const std::vector<Action> opens{
        SetEffectModulatorsOpenAction{.trackIndex = 0, .slotIndex = 0, .open = true},
        SetMidiEffectModulatorsOpenAction{.trackIndex = 0, .slotIndex = 0, .open = true},
        SetInstrumentModulatorsOpenAction{.trackIndex = 0, .open = true},
    };
    for (const auto& open : opens)
    {
        SCOPED_TRACE (getActionTypeName (open));
        const auto next = reduce (state, open);
        EXPECT_FALSE (next == state);
        EXPECT_TRUE (next.isDirty);
        auto clean = next;
        clean.isDirty = false;
        // Opening a panel that is already open must not mark a clean project as edited.
        EXPECT_TRUE (reduce (clean, open) == clean);
    }

    const auto master = reduce (state, SetMasterEffectModulatorsOpenAction{.slotIndex = 0, .open = true});
    EXPECT_TRUE (master.project.masterEffects[0].modulatorsPanelOpen);
    // The master panel's flag changes without marking the project dirty, unlike the three track
    // panels above.
    EXPECT_FALSE (master.isDirty);
    EXPECT_TRUE (reduce (state, SetMasterEffectModulatorsOpenAction{.slotIndex = 1, .open = true}) == state);
}

TEST_F (DevicesCases, InternalEffectBypassIsNotTheReducersBusiness)
{
    const auto state = projectWithEffects ({"A"});
    // The slot and track are both valid, so the unchanged state comes from the action itself and
    // not from a bad index.
    const auto next = reduce (state, SetInternalEffectBypassAction{.trackIndex = 0, .slotIndex = 0, .bypassed = true});
    EXPECT_TRUE (next == state);
    EXPECT_FALSE (next.isDirty);
}
} // namespace
