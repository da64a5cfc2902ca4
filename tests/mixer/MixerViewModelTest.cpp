/*
 * Drives the presenter through a Rig and reads back the channel view models it builds. A test
 * changes the store, the engine or the palette, calls refreshViewModel() and then looks at the
 * channels; the return value of that call says whether anything was rebuilt. Channels come in
 * track order with the master last, so with n tracks the master is channel n. Some tests pin down
 * what must and must not cause a rebuild, the others how texts, colours, sends and insert labels
 * are derived from the state.
 */
#include "MixerTestSupport.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace Virodad::Mixer;
namespace S = VirodadStore;
using MixerTest::Rig;

namespace
{
// Undo info with both flags off, for changes that only set the scene.
S::ActionUndoInfo quiet() { return S::makeActionUndoInfo ("test", false, false); }

// Reads what the last refresh built and does not refresh by itself. An index past the master
// throws from at() and fails the test instead of reading beyond the vector. The reference points
// into the vector, so fetch it again after a rebuild.
const ChannelVM& channel (Rig& rig, int index) { return rig.presenter().getViewModel().channels.at ((size_t)index); }
} // namespace

TEST (MixerViewModel, AnEmptyProjectHasOnlyTheMaster)
{
    Rig rig (0);
    EXPECT_TRUE (rig.presenter().refreshViewModel());
    const auto& vm = rig.presenter().getViewModel();
    ASSERT_EQ (vm.channels.size(), 1u);
    EXPECT_TRUE (vm.channels[0].isMaster);
    EXPECT_EQ (vm.channels[0].name, "Master");
    EXPECT_EQ (vm.channels[0].inputLabel, "Mix");
}

TEST (MixerViewModel, RebuildsOnlyWhenItsInputsChange)
{
    Rig rig;
    auto& p = rig.presenter();
    EXPECT_TRUE (p.refreshViewModel());
    // The version must stand still when a refresh returns false, so that anyone comparing versions
    // sees no change either.
    const auto version = p.getViewModel().version;
    EXPECT_FALSE (p.refreshViewModel());
    EXPECT_EQ (p.getViewModel().version, version);

    // Something the strips do not show: no rebuild.
    rig.store.dispatch (S::SetTrackHeightAction{0, 80, -2, -2, quiet()});
    EXPECT_FALSE (p.refreshViewModel());

    // One entry for each kind of input. The palette, output channel and view input entries
    // dispatch nothing, so the presenter cannot rely on store actions alone to notice a change; it
    // has to compare the values at each refresh.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"volume", [&] { rig.store.dispatch (S::SetTrackVolumeAction{1, 0.5f, quiet()}); }},
        {"name", [&] { rig.store.dispatch (S::SetTrackNameAction{2, "Bass", quiet()}); }},
        {"selection", [&] { rig.store.dispatch (S::SelectTracksAction{1, {1}, quiet()}); }},
        {"master pan", [&] { rig.store.dispatch (S::SetMasterPanAction{0.25f, quiet()}); }},
        {"palette", [&] { rig.palette[3] = juce::Colours::orange; }},
        {"output channel", [&] { rig.engine.masterOutputChannel = 2; }},
        {"view inputs", [&] { p.viewInputsProvider = [] { return MixerViewInputs{15, true, false}; }; }},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        c.change();
        // The first refresh must see the change. The second must not, which shows that the new
        // value was remembered; otherwise every later refresh would rebuild.
        EXPECT_TRUE (p.refreshViewModel());
        EXPECT_FALSE (p.refreshViewModel());
    }
}

TEST (MixerViewModel, MetersSurviveARebuild)
{
    Rig rig;
    auto& p = rig.presenter();
    p.refreshViewModel();
    // A reference to the view model itself, which stays valid across the rebuild below. The
    // channels are indexed afresh each time because the vector may move when it grows.
    auto& vm = p.getViewModel();
    vm.channels[1].peakDbL = -6.0f;
    vm.channels[1].clipL = true;
    vm.channels[1].peakText = "-6.0";
    // back() is the master, at index 4 for now.
    vm.channels.back().peakDbR = -3.0f;
    rig.store.dispatch (S::SetTrackVolumeAction{1, 0.5f, quiet()});
    // The added track takes index 4 and pushes the master to 5. Carrying meters over by position
    // alone would hand the master's -3 dB to the new track, which instead has to start at the
    // floor of -60.
    rig.store.dispatch (S::AddTrackAction{0, -1, rig.store.nextEntityId(), {}, {}, -1, quiet()});
    ASSERT_TRUE (p.refreshViewModel());
    EXPECT_EQ (vm.channels[1].peakDbL, -6.0f);
    EXPECT_TRUE (vm.channels[1].clipL);
    EXPECT_EQ (vm.channels[1].peakText, "-6.0");
    EXPECT_EQ (vm.channels.back().peakDbR, -3.0f);
    EXPECT_EQ (vm.channels[4].peakDbL, -60.0f); // the new track
}

TEST (MixerViewModel, StripTexts)
{
    Rig rig (6);
    rig.store.dispatch (S::SetTrackNameAction{4, "", quiet()});
    // Pan is shown in whole percent: -0.004 is -0.4 percent and rounds to "0", without a side
    // letter, while 0.5 gives R50 and -1 gives L100.
    rig.store.dispatch (S::SetTrackPanAction{0, -0.004f, quiet()});
    rig.store.dispatch (S::SetTrackPanAction{1, 0.5f, quiet()});
    rig.store.dispatch (S::SetTrackPanAction{2, -1.0f, quiet()});
    rig.presenter().refreshViewModel();
    EXPECT_EQ (channel (rig, 4).name, "Track 5");
    EXPECT_EQ (channel (rig, 0).panText, "0");
    EXPECT_EQ (channel (rig, 1).panText, "R50");
    EXPECT_EQ (channel (rig, 2).panText, "L100");
    EXPECT_EQ (channel (rig, 0).inputLabel, "Any device");
    EXPECT_EQ (channel (rig, 6).outputLabel, "HW 1");

    // Hardware outputs are stored from 0 and shown from 1, so channel 2 reads "HW 3".
    rig.engine.masterOutputChannel = 2;
    rig.presenter().refreshViewModel();
    EXPECT_EQ (channel (rig, 6).outputLabel, "HW 3");
}

TEST (MixerViewModel, Colours)
{
    Rig rig (5);
    auto state = rig.state();
    // Six hex digits are an opaque colour, eight bring their own alpha first, and malformed text
    // such as "abc" falls back to the colour index. Indices outside the twelve entries are not
    // treated alike at both ends: -2 becomes entry 0, while 13 wraps round to entry 1.
    const struct
    {
        const char* custom;
        int index;
    } rows[] = {{"336699", 0}, {"80336699", 0}, {"abc", 5}, {"", -2}, {"", 13}};
    for (size_t i = 0; i < 5; ++i)
    {
        state.tracks[i].customColor = rows[i].custom;
        state.tracks[i].colorIndex = rows[i].index;
    }
    // Builds the channels straight from the edited copy, so the state never has to go through the
    // store.
    const auto channels = rig.presenter().buildChannelViewModels (state, {});
    EXPECT_EQ (channels[0].colour.getARGB(), 0xff336699u);
    EXPECT_EQ (channels[1].colour.getARGB(), 0x80336699u);
    EXPECT_EQ (channels[2].colour, rig.palette[5]);
    EXPECT_EQ (channels[3].colour, rig.palette[0]);
    EXPECT_EQ (channels[4].colour, rig.palette[1]);
    EXPECT_EQ (channels[5].colour.getARGB(), 0xff333333u); // the master without a colour of its own
}

TEST (MixerViewModel, SendsAndOutputs)
{
    Rig rig (4);
    auto state = rig.state();
    // A target of -1 is a send to nowhere and still makes one entry, labelled "None". An empty
    // target list is something else: it stands for the master.
    state.tracks[0].effectOutputBusTargets = {-1};
    state.tracks[0].effectOutputBusSendLevels = {1.0f};
    state.tracks[1].effectOutputBusTargets = {};
    state.tracks[1].effectOutputBusSendLevels = {};
    // Targets are track ids, not indices. There are two targets but only one level, and the send
    // without a level must come out at 1.0 rather than be dropped or read past the end.
    state.tracks[2].effectOutputBusTargets = {state.tracks[3].trackId, state.tracks[1].trackId};
    state.tracks[2].effectOutputBusSendLevels = {0.5f};
    state.tracks[3].type = S::TrackState::Type::Audio;
    // The trim runs over the same scale as the level bar, from -100 to +20 dB: 20 dB gives (20 +
    // 100) / 120 = 1.
    state.tracks[3].audioInputGainDb = 20.0f;
    rig.store.replaceState (state, true);
    rig.presenter().refreshViewModel();

    const auto& none = channel (rig, 0);
    ASSERT_EQ (none.sends.size(), 1u);
    EXPECT_EQ (none.sends[0].label, "None");
    EXPECT_EQ (none.sends[0].targetId, -1);
    EXPECT_EQ (none.outputLabel, "None");
    const auto& empty = channel (rig, 1);
    ASSERT_EQ (empty.sends.size(), 1u);
    EXPECT_EQ (empty.sends[0].label, "Master");
    EXPECT_EQ (empty.outputLabel, "Master");
    const auto& two = channel (rig, 2);
    ASSERT_EQ (two.sends.size(), 2u);
    EXPECT_FLOAT_EQ (two.sends[0].level, 0.5f);
    EXPECT_FLOAT_EQ (two.sends[1].level, 1.0f);
    EXPECT_EQ (two.sends[0].label, "Track 4");
    EXPECT_EQ (channel (rig, 3).inputTrim, 1.0f);
    EXPECT_EQ (channel (rig, 3).inputLabel, "Audio In");
    EXPECT_TRUE (channel (rig, 3).hasMonitorButton);
    // The literal 0.833 is meant, not 5/6: the comparison allows four float steps, far less than
    // the gap between the two.
    EXPECT_FLOAT_EQ (channel (rig, 0).inputTrim, 0.833f);
}

TEST (MixerViewModel, InsertLabelsAndDuplicates)
{
    Rig rig (1);
    auto state = rig.state();
    // Two copies of one built-in effect, which need a number to tell them apart, and two slots
    // with the same plugin path that differ only in their names.
    S::EffectSlotState a, b, hosted, named;
    a.isInternal = b.isInternal = true;
    a.internalPluginId = b.internalPluginId = "reverb";
    hosted.pluginPath = "/usr/lib/vst3/Shimmer.vst3";
    hosted.name = "Audio effect 2";
    named.pluginPath = "/usr/lib/vst3/Shimmer.vst3";
    named.name = "My verb";
    state.tracks[0].effects = {a, b, hosted, named};
    rig.store.replaceState (state, true);
    rig.presenter().refreshViewModel();
    const auto& inserts = channel (rig, 0).inserts;
    ASSERT_EQ (inserts.size(), 4u);
    EXPECT_EQ (inserts[0].label, "reverb");
    EXPECT_EQ (inserts[1].label, "reverb 2");
    // Uses the presenter's own helper for the expected label; the next check adds that the generic
    // slot name must not show through. A name like "My verb" is kept as it is.
    EXPECT_EQ (inserts[2].label, Virodad::MixerPresenter::effectSlotLabel (hosted));
    EXPECT_NE (inserts[2].label, "Audio effect 2");
    EXPECT_EQ (inserts[3].label, "My verb");
}

// The master strip: no colour text gives 0xff333333; a malformed one gives the
// palette's fixed master colour, which stays put when the rack colours change.
TEST (MixerViewModel, AMalformedMasterColourTakesThePalettesFixedMasterColour)
{
    // These colours are global to the process and outlive the test, hence the reset at its end.
    ThemePalette::setRackColours (juce::Colour (0xff405060), juce::Colour (0xff102030), juce::Colour (0xff708090));
    const struct
    {
        const char* text;
        juce::uint32 expected;
    } rows[] = {{"", 0xff333333u}, {"336699", 0xff336699u}, {"80336699", 0x80336699u}, {"abc", 0xff353535u},
                {"zz33669", 0xff353535u}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        // A fresh Rig for each row, so no colour or cached view model carries over from the row
        // before. Without tracks, channel 0 is the master.
        Rig rig (0);
        auto state = rig.state();
        state.project.masterBusColor = row.text;
        rig.store.replaceState (state, true);
        rig.presenter().refreshViewModel();
        const auto& master = channel (rig, 0);
        ASSERT_TRUE (master.isMaster);
        EXPECT_EQ (master.colour.getARGB(), row.expected);
    }
    EXPECT_EQ (ThemePalette::instance().masterTrackColor.getARGB(), 0xff353535u);
    ThemePalette::resetToDefaultsForTesting();
}

// A built-in instrument's voice and group output targets are routing the strips
// stand for: a change of them rebuilds the view model; another instrument
// setting does not.
TEST (MixerViewModel, RebuildsWhenABuiltInInstrumentsExtraOutputsChange)
{
    Rig rig;
    auto& p = rig.presenter();
    EXPECT_TRUE (p.refreshViewModel());
    // Replaces the whole state, with just the instrument's settings of track 1 changed. The first
    // use below must still not rebuild, so it is the content that counts and not the fact that a
    // new state arrived.
    const auto withInstrumentState = [&rig] (const juce::String& json)
    {
        auto s = rig.state();
        s.tracks[1].internalInstrumentState = juce::JSON::parse (json);
        rig.store.replaceState (s, true);
    };
    withInstrumentState (R"({"volume": 0.5})");
    EXPECT_FALSE (p.refreshViewModel()) << "a setting that no strip shows";
    withInstrumentState (R"({"volume": 0.5, "groupOutputTargets": [[-1], [0]]})");
    EXPECT_TRUE (p.refreshViewModel()) << "group outputs";
    // Keeps the group targets as they were, so that the voice targets are the only difference that
    // can cause this rebuild.
    withInstrumentState (R"({"volume": 0.5, "groupOutputTargets": [[-1], [0]], "voiceOutputTargets": [[2]]})");
    EXPECT_TRUE (p.refreshViewModel()) << "voice outputs";
    EXPECT_FALSE (p.refreshViewModel());
}
