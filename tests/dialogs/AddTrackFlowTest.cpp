/*
 * Runs addTrackFromConfig against a real StateStore and checks the track it leaves behind, the
 * undo steps it costs and the services it calls. Flow supplies the services as lambdas: some
 * change the store, others only write their call into a list, so the order of calls can be
 * compared as one string. Tests fill a TrackConfig by hand, as the dialog would on OK, and compare
 * the store before and after. A new track is expected at the end of the track list.
 */
#include "dialogs/AddTrackFlow.h"
#include "store/Action.h"

#include <gtest/gtest.h>

namespace
{
namespace S = VirodadStore;

// The services hold the address of this object and of its store, so a Flow must stay where it was
// built.
struct Flow
{
    S::StateStore store;
    Virodad::AddTrackServices services;
    juce::StringArray calls;
    // Read at each capacity check, so a test can lower it after construction.
    int capacity = 128;

    Flow()
    {
        // Twelve different greys, entry 3 being 0xff333333. A colour such as 0xff123456 is
        // therefore surely not in the palette.
        for (int i = 0; i < 12; ++i)
            services.palette[(size_t)i] = juce::Colour (0xff000000u + (juce::uint32)i * 0x111111u);
        services.store = &store;
        // Adding n tracks is allowed up to and including the capacity.
        services.ensureTrackCapacity = [this] (int n) { return (int)store.getState().tracks.size() + n <= capacity; };
        // Plays the arrangement's part by dispatching the add action itself. The label given here
        // is the one the undo list must show at the end.
        services.addArrangementTrack = [this] (int type)
        {
            S::AddTrackAction add;
            add.trackType = type;
            add.insertIndex = -1;
            add.colorIndex = -1;
            add.undo = S::makeActionUndoInfo ("Add track", true, false);
            store.dispatch (add);
        };
        // Knows a single instrument; for any other id the name is empty.
        services.internalInstrumentName = [] (const juce::String& id) { return id == "sub" ? "Sub" : ""; };
        services.loadInternalInstrument = [this] (int i, const juce::String& id)
        { calls.add ("load " + juce::String (i) + " " + id); };
        services.selectTrack = [this] (int i) { calls.add ("select " + juce::String (i)); };
        services.focusArrangement = [this] { calls.add ("focus"); };
    }

    // Looks at the current state on each call, so after another track is added it means that one.
    const S::TrackState& last() const { return store.getState().tracks.back(); }
};

TEST (AddTrackFlow, ManualInstrumentIsOneUndoStepAndSelectedAndFocused)
{
    Flow f;
    const auto before = f.store.getUndoCount();
    const auto tracks = f.store.getState().tracks.size();
    AddTrackDialog::TrackConfig c;
    c.mode = 0;
    c.trackType = 0;
    c.name = "New Instrument";
    c.customColour = true;
    // Although customColour is set, a colour found in the palette is stored as its index, here 3.
    c.colour = f.services.palette[3];
    c.outputTargets = {0};
    c.instrumentKind = 1;
    c.internalInstrumentId = "sub";
    c.midiInputs = {{"Keys", 2}};
    ASSERT_TRUE (Virodad::addTrackFromConfig (c, f.services));
    ASSERT_EQ (f.store.getState().tracks.size(), tracks + 1);
    // Adding the track and setting its name, colour, output and instrument must together cost a
    // single undo step.
    EXPECT_EQ (f.store.getUndoCount(), before + 1);
    EXPECT_EQ (f.store.getUndoLabels()[f.store.getUndoLabels().size() - 1], "Add track");
    // The dialog's default name differs from the shell's, so the instrument's name is not applied.
    EXPECT_EQ (f.last().name, "New Instrument");
    EXPECT_EQ (f.last().colorIndex, 3);
    const auto n = juce::String ((int)tracks);
    // The old track count is the new track's index, because the track is appended. The instrument
    // is loaded first, then the track is selected, and focus comes last.
    EXPECT_EQ (f.calls.joinIntoString (","), "load " + n + " sub,select " + n + ",focus");

    // One undo takes the whole track away, which would fail if any setting had become a step of
    // its own.
    f.store.dispatch (S::UndoAction{});
    EXPECT_EQ (f.store.getState().tracks.size(), tracks);
}

TEST (AddTrackFlow, TheShellsDefaultNameLetsTheInstrumentNameTheTrack)
{
    Flow f;
    AddTrackDialog::TrackConfig c;
    c.trackType = 0;
    // Builds the name the shell would give, which counts from 1: with no tracks it is "Instrument
    // 1". A name equal to that one counts as not chosen by the user, so the instrument's name
    // replaces it.
    c.name = "Instrument " + juce::String ((int)f.store.getState().tracks.size() + 1);
    c.instrumentKind = 1;
    c.internalInstrumentId = "sub";
    c.customColour = true;
    c.colour = juce::Colour (0xff123456);
    ASSERT_TRUE (Virodad::addTrackFromConfig (c, f.services));
    EXPECT_EQ (f.last().name, "Sub");
    // A colour outside the palette is kept as hex text with the alpha first.
    EXPECT_EQ (f.last().customColor, "FF123456");
}

TEST (AddTrackFlow, OutputsFollowTheModeRules)
{
    struct Case
    {
        int mode;
        std::vector<juce::int64> targets;
        bool edited;
        std::vector<juce::int64> expected;
    };
    juce::TemporaryFile preset (".json");
    preset.getFile().replaceWithText ("{}");
    const Case cases[]{{0, {}, true, {0}}, // nothing ticked: no action, the default master stays
                       {0, {0}, false, {0}},
                       {1, {}, false, {0}},
                       {1, {}, true, {0}}};
    for (const auto& k : cases)
    {
        // A new store for each case, so tracks and undo steps of one case cannot affect the next.
        Flow f;
        // A bus to send to.
        AddTrackDialog::TrackConfig bus;
        bus.trackType = 3;
        bus.name = "FX";
        ASSERT_TRUE (Virodad::addTrackFromConfig (bus, f.services));
        // The id has to be read now, since last() will mean the audio track after the next add.
        const auto busId = f.last().trackId;
        // Taken after the bus was added, so the comparison below counts only the audio track's
        // step.
        const auto actionsBefore = f.store.getUndoCount();
        AddTrackDialog::TrackConfig c;
        c.mode = k.mode;
        c.trackType = 1;
        c.presetFile = preset.getFile();
        c.outputTargets = k.targets;
        c.outputsEdited = k.edited;
        ASSERT_TRUE (Virodad::addTrackFromConfig (c, f.services));
        EXPECT_EQ (f.store.getUndoCount(), actionsBefore + 1);
        // The master, id 0, remains the only target in every case, whether or not the empty list
        // counts as edited.
        EXPECT_EQ (f.last().effectOutputBusTargets, k.expected);
        juce::ignoreUnused (busId);
    }

    Flow f;
    AddTrackDialog::TrackConfig bus;
    bus.trackType = 3;
    ASSERT_TRUE (Virodad::addTrackFromConfig (bus, f.services));
    const auto busId = f.last().trackId;
    AddTrackDialog::TrackConfig c;
    c.trackType = 1;
    // Both targets must be stored, in this order: the master and the bus made above.
    c.outputTargets = {0, busId};
    c.inputChannel = 2;
    c.stereo = false;
    ASSERT_TRUE (Virodad::addTrackFromConfig (c, f.services));
    EXPECT_EQ (f.last().effectOutputBusTargets, (std::vector<juce::int64>{0, busId}));
    EXPECT_EQ (f.last().audioInputChannelIndex, 2);
    EXPECT_FALSE (f.last().audioInputStereo);
}

TEST (AddTrackFlow, TheTrackLimitOnOkCreatesNothing)
{
    Flow f;
    const auto tracks = f.store.getState().tracks.size();
    const auto undo = f.store.getUndoCount();
    // With the limit equal to the present count, one more track no longer fits.
    f.capacity = (int)tracks;
    AddTrackDialog::TrackConfig c;
    // The limit is checked before anything else happens: the store, the undo list and the call
    // list all stay as they were.
    EXPECT_FALSE (Virodad::addTrackFromConfig (c, f.services));
    EXPECT_EQ (f.store.getState().tracks.size(), tracks);
    EXPECT_EQ (f.store.getUndoCount(), undo);
    EXPECT_TRUE (f.calls.isEmpty());
    // The second argument is the number of tracks already there, so 4 gives the number 5.
    EXPECT_EQ (Virodad::shellDefaultTrackName (2, 4), "Drums 5");
}
} // namespace

// Where a new track's name comes from, and a bus made without the arrangement.
TEST (AddTrackFlow, NamesFromTheFieldThePresetOrTheInstrumentAndBusesByAction)
{
    juce::TemporaryFile preset (".json");
    preset.getFile().replaceWithText ("{}");
    const auto presetName = preset.getFile().getFileNameWithoutExtension();
    // The expected name comes from the typed name if there is one, otherwise from the file name of
    // the plug-in or preset without its extension.
    struct Case
    {
        const char* what;
        int mode, type, instrumentKind;
        juce::String name, plugin;
        juce::String expected;
    };
    const Case cases[]{
        {"typed name with a plug-in", 0, 0, 2, "Lead", "/plugins/Big Synth.vst3", "Lead"},
        {"no name with a plug-in", 0, 0, 2, "", "/plugins/Big Synth.vst3", "Big Synth"},
        {"preset without a name", 1, 1, 0, "", "", presetName},
        {"preset with a name", 1, 1, 0, "Vox", "", "Vox"},
    };
    for (const auto& k : cases)
    {
        Flow f;
        juce::StringArray replaced;
        // Records the call in place of loading a plug-in; the last argument plays no part in the
        // check.
        f.services.replaceInstrument = [&] (int i, const juce::String& id, int)
        { replaced.add (juce::String (i) + " " + id); };
        AddTrackDialog::TrackConfig c;
        c.mode = k.mode;
        c.trackType = k.type;
        c.name = k.name;
        c.presetFile = preset.getFile();
        c.instrumentKind = k.instrumentKind;
        c.pluginId = k.plugin;
        ASSERT_TRUE (Virodad::addTrackFromConfig (c, f.services)) << k.what;
        EXPECT_EQ (f.last().name, k.expected) << k.what;
        // Kind 2 goes through replaceInstrument exactly once, even when the typed name wins over
        // the plug-in's.
        EXPECT_EQ (replaced.size(), k.plugin.isNotEmpty() ? 1 : 0) << k.what;
    }

    Flow f;
    int arrangementAdds = 0;
    // Counts calls but adds no track, so a bus sent this way would show up both in the counter and
    // in the unchanged track list.
    f.services.addArrangementTrack = [&] (int) { ++arrangementAdds; };
    const auto before = f.store.getState().tracks.size();
    const auto undo = f.store.getUndoCount();
    AddTrackDialog::TrackConfig bus;
    bus.trackType = 3;
    ASSERT_TRUE (Virodad::addTrackFromConfig (bus, f.services));
    EXPECT_EQ (arrangementAdds, 0);
    ASSERT_EQ (f.store.getState().tracks.size(), before + 1);
    // Id 0 stands for the master among output targets, so a bus with that id could not be
    // addressed.
    EXPECT_NE (f.last().trackId, 0);
    EXPECT_EQ (f.store.getUndoCount(), undo + 1);
}

// A theme that repeats a colour: the chosen colour is stored as its first position.
TEST (AddTrackFlow, ARepeatedPaletteColourIsStoredAtItsFirstPosition)
{
    Flow f;
    // Entries 4 and 9 now hold the same grey, and the lookup must settle on the lower index.
    f.services.palette[9] = f.services.palette[4];
    AddTrackDialog::TrackConfig c;
    c.trackType = 1;
    c.customColour = true;
    c.colour = f.services.palette[4];
    ASSERT_TRUE (Virodad::addTrackFromConfig (c, f.services));
    EXPECT_EQ (f.last().colorIndex, 4);
    // A colour stored by index leaves the hex text empty.
    EXPECT_TRUE (f.last().customColor.isEmpty());
}
