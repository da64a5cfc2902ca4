/*
 * Checks how RackPresenter turns application state into the view model the rack draws, and how it
 * hands the rack's intents on. A test fills the state with tracks, selects one of them or the
 * master, calls buildViewModel and compares fields. The state is read through a callback, so a
 * test can edit it in place and build again without telling the presenter. Tests that need engine
 * readings or routing names extend the same dependencies and make a second presenter over the same
 * state, which needs its own selectTrack call before it shows anything.
 */
#include "rack/RackPresenter.h"

#include <gtest/gtest.h>

using namespace Virodad::Rack;
using VirodadStore::AppState;
using VirodadStore::EffectSlotState;
using VirodadStore::TrackState;

namespace
{
// The path stays empty and isInternal is set, because the naming rules tested below treat built-in
// and hosted devices differently: a generic name such as "Effect 3" is kept here but replaced for
// a hosted slot.
EffectSlotState builtIn (const char* id, const char* name)
{
    EffectSlotState s;
    s.isInternal = true;
    s.internalPluginId = id;
    s.name = name;
    return s;
}

// Leaves isInternal at its default. The path matters to the naming tests, since its file name
// without the extension can become the slot's title: "/p/Crusher.so" gives "Crusher".
EffectSlotState hosted (const char* path, const char* name)
{
    EffectSlotState s;
    s.pluginPath = path;
    s.name = name;
    return s;
}

// Does not set the track's index field. A test whose expected label depends on it, as for the
// unnamed bus further down, has to set it on the returned value.
TrackState track (juce::int64 id, TrackState::Type type, const char* name)
{
    TrackState t;
    t.trackId = id;
    t.type = type;
    t.name = name;
    return t;
}

// The callbacks capture this, so a Fixture must stay where it was built; a copied or moved one
// would hold callbacks that still point at the old object.
struct Fixture
{
    AppState state;
    std::vector<RackIntent> received;
    // Declared last so that state and received are constructed before the presenter and outlive
    // it, as both callbacks reach into them.
    RackPresenter presenter{deps()};

    // Also called by tests that add a runtime or routing targets. Each call returns a separate set
    // of callbacks bound to this fixture's state and intent list, so presenters made from them
    // share both.
    RackPresenter::Dependencies deps()
    {
        RackPresenter::Dependencies d;
        d.getState = [this]() -> const AppState& { return state; };
        d.onIntent = [this] (const RackIntent& i) { received.push_back (i); };
        return d;
    }
};

// Ignores the track index and returns copies of its two fields. A test can therefore change them
// between builds and the next buildViewModel sees the new readings.
struct FakeRuntime : RackRuntimeProvider
{
    RackRuntime track, master;
    RackRuntime trackRuntime (int) override { return track; }
    RackRuntime masterRuntime() override { return master; }
};
} // namespace

TEST (RackPresenter, NothingShownGivesTheDefaultViewModel)
{
    // No callbacks are set at all, so both selecting and building have to cope without a state to
    // read.
    RackPresenter bare ({});
    bare.selectTrack (0);
    EXPECT_FALSE (bare.buildViewModel().hasRack);

    Fixture f;
    EXPECT_FALSE (f.presenter.buildViewModel().hasRack); // nothing selected
    f.state.tracks = std::vector<VirodadStore::TrackState> {track (10, TrackState::Type::Audio, "A"), track (11, TrackState::Type::Audio, "B")};
    // With two tracks the valid indices are 0 and 1, so 5 lies past the end and -1 below the
    // start. Neither may fall back to a neighbouring track.
    f.presenter.selectTrack (5);
    EXPECT_FALSE (f.presenter.buildViewModel().hasRack);
    f.presenter.selectTrack (-1);
    EXPECT_FALSE (f.presenter.buildViewModel().hasRack);
}

// The selection is tied to the track's id as well as its index. Index 1 first holds id 11; once id
// 99 takes that place the stored id no longer matches, and the rack stays empty until selectTrack
// (1) picks up the new id.
TEST (RackPresenter, ATrackReplacedAtTheShownIndexIsNotShownUntilSelectedAgain)
{
    Fixture f;
    f.state.tracks = std::vector<VirodadStore::TrackState> {track (10, TrackState::Type::Audio, "A"), track (11, TrackState::Type::Audio, "B")};
    f.presenter.selectTrack (1);
    EXPECT_EQ (f.presenter.buildViewModel().title, "B");
    f.state.tracks[1] = track (99, TrackState::Type::Audio, "New");
    EXPECT_FALSE (f.presenter.buildViewModel().hasRack);
    f.presenter.selectTrack (1);
    const auto v = f.presenter.buildViewModel();
    EXPECT_EQ (v.title, "New");
    EXPECT_EQ (v.owner.trackId, 99);
    EXPECT_EQ (v.owner.trackIndex, 1);
}

TEST (RackPresenter, TitlesColoursAndTypeFlags)
{
    Fixture f;
    // The drum track has id 3 but sits at index 0, so the expected "Track 1" shows that the
    // fallback title counts positions from one and does not use the id.
    f.state.tracks = std::vector<VirodadStore::TrackState> {track (3, TrackState::Type::Drums, ""), track (4, TrackState::Type::Bus, "Bus")};
    f.presenter.selectTrack (0);
    auto v = f.presenter.buildViewModel();
    EXPECT_EQ (v.title, "Track 1");
    EXPECT_EQ (v.colour, juce::Colour (0xff4488cc));
    EXPECT_TRUE (v.isDrumTrack);
    EXPECT_FALSE (v.instrument.has_value());
    f.presenter.selectMaster();
    v = f.presenter.buildViewModel();
    EXPECT_EQ (v.title, "Master");
    EXPECT_TRUE (v.isMaster);
    EXPECT_EQ (v.colour, juce::Colour (0xff888888));
    EXPECT_TRUE (v.outputTargets.empty());
    // The master is no kind of track, so code that branches on these flags has to test isMaster
    // separately.
    EXPECT_FALSE (v.isInstrumentTrack || v.isAudioTrack || v.isDrumTrack || v.isBusTrack);
}

TEST (RackPresenter, NamesAndNumbering)
{
    struct Case
    {
        const char* what;
        std::vector<EffectSlotState> slots;
        std::vector<juce::String> names;
        std::vector<int> numbers;
    };
    // A number is added only when both device and name repeat: two "Comp" compressors become
    // "Comp" and "Comp 2", while a compressor and a gate both called "Dyn" stay at number 1. A
    // hosted name counts as generic only if nothing follows its number, so "Effect 3" gives way to
    // the file name and "Effect 3b" stays. Case does not matter, as "master fx 2" shows. An empty
    // name without a usable path becomes "Effect" plus the one-based position.
    const Case cases[] = {
        {"two compressors of one name", {builtIn ("compressor", "Comp"), builtIn ("compressor", "Comp")},
         {"Comp", "Comp 2"}, {1, 2}},
        {"different devices, one name", {builtIn ("compressor", "Dyn"), builtIn ("gate", "Dyn")}, {"Dyn", "Dyn"}, {1, 1}},
        {"hosted generic name", {hosted ("/p/Crusher.so", "Effect 3")}, {"Crusher"}, {1}},
        {"hosted not generic", {hosted ("/p/Crusher.so", "Effect 3b")}, {"Effect 3b"}, {1}},
        {"built-in generic name kept", {builtIn ("gain", "Effect 3")}, {"Effect 3"}, {1}},
        {"hosted lower-case master fx", {hosted ("/p/Crusher.so", "master fx 2")}, {"Crusher"}, {1}},
        {"empty names", {builtIn ("gain", ""), hosted ("", "")}, {"Effect 1", "Effect 2"}, {1, 1}},
    };
    for (const auto& c : cases)
    {
        Fixture f;
        auto t = track (1, TrackState::Type::Audio, "T");
        t.effects = c.slots;
        f.state.tracks = std::vector<VirodadStore::TrackState> {t};
        f.presenter.selectTrack (0);
        const auto v = f.presenter.buildViewModel();
        // Fatal on purpose: the loop below indexes audioSlots by the length of c.names and would
        // read past the end if slots were missing.
        ASSERT_EQ (v.audioSlots.size(), c.names.size()) << c.what;
        for (size_t i = 0; i < c.names.size(); ++i)
        {
            EXPECT_EQ (v.audioSlots[i].name, c.names[i]) << c.what;
            EXPECT_EQ (v.audioSlots[i].instanceNumber, c.numbers[i]) << c.what;
        }
    }
}

TEST (RackPresenter, SlotIdsAndInstrumentOnlyOnInstrumentTracks)
{
    Fixture f;
    auto inst = track (1, TrackState::Type::Instrument, "Keys");
    inst.effects = {builtIn ("gain", "G"), builtIn ("gain", "H")};
    // Only the second slot gets a uid. The first falls back to its position, "effect-0", so such
    // an id changes meaning when the chain is reordered, whereas "u-7" would travel with its slot.
    inst.effects[1].uid = "u-7";
    // The second entry stays default-constructed, which makes its name come from its one-based
    // position, "MIDI 2".
    inst.midiEffects.resize (2);
    inst.midiEffects[0].internalPluginId = "midi_arpeggiator";
    inst.internalInstrumentId = "synth";
    auto audio = track (2, TrackState::Type::Audio, "Voice");
    // The audio track does hold a MIDI effect in the state, so the empty midiSlots expected below
    // come from the track's type and not from missing data.
    audio.midiEffects.resize (1);
    f.state.tracks = std::vector<VirodadStore::TrackState> {inst, audio};

    f.presenter.selectTrack (0);
    auto v = f.presenter.buildViewModel();
    EXPECT_EQ (v.audioSlots[0].slotId, "effect-0");
    EXPECT_EQ (v.audioSlots[1].slotId, "u-7");
    ASSERT_EQ (v.midiSlots.size(), 2u);
    EXPECT_EQ (v.midiSlots[0].slotId, "midi-0");
    EXPECT_EQ (v.midiSlots[1].name, "MIDI 2");
    ASSERT_TRUE (v.instrument.has_value());
    EXPECT_EQ (v.instrument->slotId, "instrument");
    EXPECT_EQ (v.instrument->instrumentKind, 2);
    EXPECT_EQ (v.instrument->name, "synth");
    EXPECT_EQ (v.instrument->colour, v.colour);

    f.presenter.selectTrack (1);
    v = f.presenter.buildViewModel();
    EXPECT_TRUE (v.midiSlots.empty());
    EXPECT_FALSE (v.instrument.has_value());
    EXPECT_TRUE (v.showsAudioInput);
}

TEST (RackPresenter, OutputTargetLabelsAndLevels)
{
    Fixture f;
    auto t = track (1, TrackState::Type::Audio, "Src");
    // One target for each labelling rule: 0 is the master, 42 matches a track, -1 is no output,
    // -1000003 is a hardware output, and 77 matches no track, so its id goes into the label.
    t.effectOutputBusTargets = {0, 42, -1, -1000003, 77};
    // Shorter than the target list on purpose: target 0 gets 0.5 and the targets without an entry
    // get full level, 1.0.
    t.effectOutputBusSendLevels = {0.5f};
    auto unnamed = track (42, TrackState::Type::Bus, "");
    // The unnamed bus is labelled from this field plus one, "Track 4", although it stands second
    // in the vector.
    unnamed.index = 3;
    f.state.tracks = std::vector<VirodadStore::TrackState> {t, unnamed};
    f.presenter.selectTrack (0);
    const auto v = f.presenter.buildViewModel();
    ASSERT_EQ (v.outputTargets.size(), 5u);
    const char* labels[] = {"Master", "Track 4", "None", "Hardware Out", "Track 77"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (v.outputTargets[i].label, labels[i]);
    EXPECT_FLOAT_EQ (v.outputTargets[0].level, 0.5f);
    EXPECT_FLOAT_EQ (v.outputTargets[1].level, 1.0f);

    // An empty list still yields one row, because a chain without explicit targets goes to the
    // master.
    f.state.tracks[0].effectOutputBusTargets.clear();
    const auto none = f.presenter.buildViewModel();
    ASSERT_EQ (none.outputTargets.size(), 1u);
    EXPECT_EQ (none.outputTargets[0].label, "Master");
}

TEST (RackPresenter, RoutingTargetsRelabelOutputsAndFeedRouters)
{
    Fixture f;
    auto t = track (1, TrackState::Type::Audio, "Src");
    t.effectOutputBusTargets = {0};
    t.effects = {builtIn ("audio_router", "R"), builtIn ("gain", "G")};
    f.state.tracks = std::vector<VirodadStore::TrackState> {t};
    RackPresenter::Dependencies d = f.deps();
    d.routingTargets = [] (int) {
        // Three targets go in and a router is offered two: the -1 entry is left out, so id 5 moves
        // from place 2 to place 1. The gain slot gets none, as only the router uses them.
        return std::vector<RackRoutingTargetViewModel>{{0, "Master Bus", 1}, {-1, "None (sidechain only)", 1}, {5, "Drums Bus", 1}};
    };
    RackPresenter p (std::move (d));
    p.selectTrack (0);
    const auto v = p.buildViewModel();
    EXPECT_EQ (v.outputTargets[0].label, "Master Bus");
    ASSERT_EQ (v.audioSlots[0].routerTargets.size(), 2u);
    EXPECT_EQ (v.audioSlots[0].routerTargets[1].targetId, 5);
    EXPECT_TRUE (v.audioSlots[1].routerTargets.empty());
}

TEST (RackPresenter, RuntimeReadingsPairWithSlotsInOrder)
{
    Fixture f;
    auto t = track (1, TrackState::Type::Audio, "T");
    t.effects = {hosted ("/a.so", "A"), hosted ("/b.so", "B")};
    f.state.tracks = std::vector<VirodadStore::TrackState> {t};
    FakeRuntime rt;
    EffectSlotRuntime first;
    first.loadFailed = true;
    first.loadError = "gone";
    first.levelLeft = 0.7f;
    // Readings are matched to slots by position. Slot 0 takes the failure and the 0.7 level; slot
    // 1 has no entry and must show defaults instead of borrowing its neighbour's.
    rt.track.effectSlots = {first}; // shorter than the chain
    rt.track.instrumentLevels.peakLeft = 0.25f;
    auto d = f.deps();
    d.runtime = &rt;
    RackPresenter p (std::move (d));
    p.selectTrack (0);
    const auto v = p.buildViewModel();
    EXPECT_TRUE (v.audioSlots[0].loadFailed);
    EXPECT_EQ (v.audioSlots[0].loadError, "gone");
    EXPECT_FLOAT_EQ (v.audioSlots[0].levelLeft, 0.7f);
    EXPECT_FALSE (v.audioSlots[1].loadFailed);
    EXPECT_FLOAT_EQ (v.audioSlots[1].levelLeft, 0.0f);
    EXPECT_FLOAT_EQ (v.instrumentLevels.peakLeft, 0.25f);
}

TEST (RackPresenter, EveryIntentReachesTheHandlerUnchanged)
{
    Fixture f;
    // Sized from the variant, so an alternative added later is covered without touching this test,
    // provided it can be default-constructed and has an owner.
    RackIntent samples[std::variant_size_v<RackIntent>];
    for (size_t i = 0; i < std::variant_size_v<RackIntent>; ++i)
    {
        // One of each alternative, its owner marked with the alternative's number.
        samples[i] = [&]<size_t... I> (std::index_sequence<I...>) {
            RackIntent out;
            ((I == i ? (void) (out = std::variant_alternative_t<I, RackIntent>{}) : (void) 0), ...);
            return out;
        }(std::make_index_sequence<std::variant_size_v<RackIntent>>{});
        std::visit ([i] (auto& x) { x.owner.trackId = (juce::int64) i + 100; }, samples[i]);
        f.presenter.handleIntent (samples[i]);
    }
    ASSERT_EQ (f.received.size(), std::variant_size_v<RackIntent>);
    for (size_t i = 0; i < f.received.size(); ++i)
    {
        // The index proves the type survived and the id, 100 for the first alternative and 101 for
        // the next, proves the content and order did.
        EXPECT_EQ (f.received[i].index(), i);
        EXPECT_EQ (intentOwner (f.received[i]).trackId, (juce::int64) i + 100);
    }
    RackPresenter none ({});
    none.handleIntent (samples[0]); // dropped quietly
}

TEST (RackPresenter, SidechainSourceLabels)
{
    AppState s;
    s.tracks = std::vector<VirodadStore::TrackState> {track (9, TrackState::Type::Audio, ""), track (10, TrackState::Type::Audio, "Kick")};
    // Zero means no source, so the stored label "x" is ignored. Negative ids are inputs and show
    // the stored label, or "Input" if it is empty. Positive ids are looked up among the tracks,
    // where the unnamed id 9 at index 0 becomes "Track 1".
    EXPECT_EQ (sidechainSourceLabel (s, 0, "x"), "");
    EXPECT_EQ (sidechainSourceLabel (s, -1000, ""), "Input");
    EXPECT_EQ (sidechainSourceLabel (s, -999999, "In 3"), "In 3");
    EXPECT_EQ (sidechainSourceLabel (s, 9, ""), "Track 1");
    EXPECT_EQ (sidechainSourceLabel (s, 10, ""), "Kick");
}

// The instrument strip's open flag is the track's until the runtime holds an
// instrument; then the runtime's copy counts.
TEST (RackPresenter, TheInstrumentStripsFlagIsTheRuntimesCopyOnceItHasAnInstrument)
{
    Fixture f;
    auto t = track (1, TrackState::Type::Instrument, "Keys");
    t.internalInstrumentId = "synth";
    t.instrumentModulatorsPanelOpen = true;
    f.state.tracks = std::vector<VirodadStore::TrackState> {t};
    FakeRuntime rt;
    auto d = f.deps();
    d.runtime = &rt;
    RackPresenter p (std::move (d));
    p.selectTrack (0);
    ASSERT_TRUE (p.buildViewModel().instrument.has_value());
    EXPECT_TRUE (p.buildViewModel().instrument->modulatorsOpen) << "no engine yet: the track's flag";
    rt.track.hasInstrument = true; // loaded, whether or not it has a modulator engine
    // Set against the track's true flag, so a false result can only have come from the runtime.
    rt.track.instrumentModulatorsOpen = false;
    EXPECT_FALSE (p.buildViewModel().instrument->modulatorsOpen);
    rt.track.instrumentModulatorsOpen = true;
    EXPECT_TRUE (p.buildViewModel().instrument->modulatorsOpen);
}

// The forty intents of the rack keep their places in the variant; what the
// rack adds for itself comes after them.
TEST (RackPresenter, TheIntentAlternativesKeepTheirOrder)
{
    // Indices are zero-based, so 39 is the fortieth. Inserting an alternative anywhere before a
    // checked place shifts it and fails the check.
    EXPECT_TRUE ((std::is_same_v<std::variant_alternative_t<0, RackIntent>, AddSlotIntent>));
    EXPECT_TRUE ((std::is_same_v<std::variant_alternative_t<13, RackIntent>, OpenEffectDetailTabIntent>));
    EXPECT_TRUE ((std::is_same_v<std::variant_alternative_t<14, RackIntent>, SetSlotMuteIntent>));
    EXPECT_TRUE ((std::is_same_v<std::variant_alternative_t<20, RackIntent>, SetInternalPluginStateIntent>));
    EXPECT_TRUE ((std::is_same_v<std::variant_alternative_t<27, RackIntent>, NavigateToRoutingTargetIntent>));
    EXPECT_TRUE ((std::is_same_v<std::variant_alternative_t<34, RackIntent>, PreviewMidiNoteIntent>));
    EXPECT_TRUE ((std::is_same_v<std::variant_alternative_t<39, RackIntent>, SendMidiRecorderTakeToTrackIntent>));
}

// An audio slot's modulator panel follows the engine slot's flag once the
// runtime has readings for it, the stored flag before.
TEST (RackPresenter, AnAudioSlotsModulatorPanelFollowsTheEngineSlot)
{
    Fixture f;
    auto t = track (1, TrackState::Type::Audio, "T");
    t.effects = {hosted ("/a.so", "A"), hosted ("/b.so", "B")};
    t.effects[1].modulatorsPanelOpen = true;
    f.state.tracks = std::vector<VirodadStore::TrackState> {t};
    FakeRuntime rt;
    EffectSlotRuntime first;
    first.modulatorsOpen = true;
    // Both panels end up open for different reasons: slot 0 through the engine's flag alone, slot
    // 1 through the stored flag alone.
    rt.track.effectSlots = {first}; // the second has no readings
    auto d = f.deps();
    d.runtime = &rt;
    RackPresenter p (std::move (d));
    p.selectTrack (0);
    const auto v = p.buildViewModel();
    EXPECT_TRUE (v.audioSlots[0].modulatorsOpen);
    EXPECT_TRUE (v.audioSlots[1].modulatorsOpen);
}
