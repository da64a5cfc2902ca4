/*
 * Drives the track preset and instrument preset commands through the executor and checks both the
 * replies and what reached the host. PresetHost registers the commands, answers their questions
 * from plain fields and records writes, loads, choices and published topics. A command test sends
 * JSON params by method name, then reads the reply's code, message or data along with those
 * fields. Stepping, choosing and listing share one current program, so later checks in a test
 * depend on the calls before them. The wrap arithmetic and the info document are also tested as
 * plain functions, without a host.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/PresetCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Engine tracks 0 and 2 exist (none at 1); track 0 is the engine's current
// track and holds a hosted instrument with five programs.
struct PresetHost : TestHost
{
    PresetHost()
    {
        addPresetCommands (executor);
        // The temporary path serves as a directory: creating either folder creates it too. Both
        // folders are siblings below it, so a file elsewhere under the same path is outside both.
        userFolder = temp.getFile().getChildFile ("user-tracks");
        allowedFolder = temp.getFile().getChildFile ("projects");
        userFolder.createDirectory();
        allowedFolder.createDirectory();
    }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    // Handed over as the test filled it, so the reply's order can be compared with the host's
    // order.
    std::vector<TrackPresetListing> listTrackPresets() override { return listed; }
    juce::File getUserTrackPresetsFolder() override { return userFolder; }
    // The flag is ignored, so reading and writing see the same folder. The user preset folder is
    // not in this list: a load from there passes because the command accepts that folder as well.
    juce::Array<juce::File> getControlFileFolders (bool) override { return {allowedFolder}; }
    juce::Result writeTrackPreset (const juce::String& name, const juce::String& category, const juce::String& description,
                                   const juce::String& trackType, const juce::var& track) override
    {
        // Counted before the result is decided, so a refused write counts too. A count of 0
        // therefore proves that the command stopped before it asked for a write.
        ++writes;
        written = {name, category, description, trackType, track};
        // An empty failWrite means success; other text becomes the failure message that the reply
        // is expected to repeat.
        return failWrite.isEmpty() ? juce::Result::ok() : juce::Result::fail (failWrite);
    }
    // Records the request without reading the file, so the "{}" the tests write is enough for a
    // preset.
    void loadTrackPreset (int trackIndex, const juce::File& file) override
    {
        loadedTrack = trackIndex;
        loadedFile = file;
    }

    // Index 1 is a valid document track without an engine track. That gap lets a test tell the
    // range check ("trackIndex is out of range") from the engine check ("Track not found").
    bool hasEngineTrack (int trackIndex) override { return trackIndex == 0 || trackIndex == 2; }
    int getEngineCurrentTrack() override { return currentTrack; }
    InstrumentPresetListing listInstrumentPresets (int trackIndex) override
    {
        // Other tracks get an empty listing, which the info document shows as "(none)" with index
        // -1 and count 0.
        if (trackIndex != 0)
            return {};
        InstrumentPresetListing listing;
        // The spaces around the first name are deliberate: they show that the info document trims
        // names.
        listing.names = {" Warm Pad ", "Bass", "Lead", "Keys", "Pluck"};
        listing.current = program;
        return listing;
    }
    // The count 5 must match the number of names in listInstrumentPresets and the bound in
    // chooseInstrumentPreset.
    void stepInstrumentPreset (int step) override { program = stepProgramIndex (program, 5, step); }
    bool chooseInstrumentPreset (int trackIndex, int presetIndex) override
    {
        // Recorded before the bound is looked at, so a test can tell "the command refused" (still
        // -1, -1) from "the host had no such program".
        chosen = {trackIndex, presetIndex};
        // There is no lower bound here: the command has to refuse negative indices before it
        // calls. An index of 5 or more leaves the program alone.
        if (presetIndex < 5)
            program = presetIndex;
        // False even after a change. The set commands below still expect success, so their replies
        // must not hang on this value.
        return false;
    }
    void publishControlTopic (const juce::String& topic, const std::function<juce::var()>& makeValue) override
    {
        // The value is built at once, on one line, so the text shows the state at the moment of
        // publishing and can be compared by prefix.
        published.add (topic + ":" + juce::JSON::toString (makeValue(), true));
    }

    struct Written
    {
        juce::String name, category, description, trackType;
        juce::var track;
    };

    juce::TemporaryFile temp;
    juce::File userFolder, allowedFolder;
    std::vector<TrackPresetListing> listed;
    juce::String failWrite;
    int writes = 0;
    Written written;
    // -1 means that no load was requested; a real index starts at 0.
    int loadedTrack = -1;
    juce::File loadedFile;
    int currentTrack = 0;
    // Starts on the last of the five programs, so a single step forward already has to wrap.
    int program = 4;
    std::pair<int, int> chosen {-1, -1};
    juce::StringArray published;
};

// From 4 of 5, one step forward gives 5, which wraps to 0; from 0, one step back wraps to 4. The
// negative starts show that clamping comes first: -3 becomes 0 and steps back to 4, whereas
// wrapping -4 directly would give 1. With a single program a step stays on 0.
TEST (PresetStepping, WrapsBothWays)
{
    struct Case
    {
        int from, count, step, expected;
    };
    // Programs count from 0; a negative current counts as 0.
    const Case programs[] {{4, 5, 1, 0}, {0, 5, -1, 4}, {-1, 5, 1, 1}, {-3, 5, -1, 4}, {0, 1, -1, 0}, {2, 5, 1, 3}};
    for (const auto& c : programs)
        EXPECT_EQ (stepProgramIndex (c.from, c.count, c.step), c.expected) << c.from << " " << c.count << " " << c.step;
}

// "Zed" stands before "Alpha" on purpose: a command that sorted by name would fail. The index in
// the reply is the place in the host's list, and empty categories and descriptions stay as empty
// strings rather than being left out.
TEST (TrackPresetCommands, ListsTheStoresEntriesInOrder)
{
    PresetHost host;
    // An empty store still answers with a count and an array, so a client need not handle a
    // missing key.
    EXPECT_EQ (juce::JSON::toString (host.run ("track.preset.list", "{}")["data"], true), R"({"count": 0, "presets": []})");

    // The test creates no such files; the paths are expected back as the text given here.
    host.listed = {{"Zed", "Pads/Soft", "slow", "instrument", juce::File ("/x/Zed.json")},
                   {"Alpha", "", "", "bus", juce::File ("/x/Alpha.json")}};
    const auto data = host.run ("track.preset.list", "{}")["data"];
    EXPECT_EQ (juce::JSON::toString (data, true),
               R"({"count": 2, "presets": [{"index": 0, "name": "Zed", "category": "Pads/Soft", "description": "slow", )"
               R"("trackType": "instrument", "path": "/x/Zed.json"}, {"index": 1, "name": "Alpha", "category": "", )"
               R"("description": "", "trackType": "bus", "path": "/x/Alpha.json"}]})");
}

TEST (TrackPresetCommands, SaveChecksEverythingBeforeWriting)
{
    struct Case
    {
        const char* params;
        const char* code;
        const char* message;
    };
    // Each case has one fault. An unknown trackId gives the same message as an index past the end,
    // the number 12 is not turned into the name "12", and "Pads//Soft" fails on its empty middle
    // part.
    const Case cases[] {
        {R"({"trackIndex": 3, "name": "A"})", "INVALID_TRACK", "trackIndex is out of range"},
        {R"({"trackId": 999, "name": "A"})", "INVALID_TRACK", "trackIndex is out of range"},
        {R"({"trackIndex": 0, "name": "   "})", "INVALID_PARAM", "name is required"},
        {R"({"trackIndex": 0, "name": 12})", "INVALID_PARAM", "name is required"},
        {R"({"trackIndex": 0})", "INVALID_PARAM", "name is required"},
        {R"({"trackIndex": 0, "name": "a/b"})", "INVALID_PARAM", "name is not usable as a file name: "},
        {R"({"trackIndex": 0, "name": "A", "category": "Pads//Soft"})", "INVALID_PARAM",
         "category is not usable as a folder path: "},
    };
    for (const auto& c : cases)
    {
        // A new host for each case keeps the write count tied to that case alone.
        PresetHost host;
        const auto reply = host.run ("track.preset.save", c.params);
        EXPECT_EQ (codeOf (reply), c.code) << c.params;
        // Compared by prefix because two of the messages end in a colon followed by a detail that
        // is not fixed here.
        EXPECT_TRUE (messageOf (reply).startsWith (c.message)) << c.params << " -> " << messageOf (reply);
        EXPECT_EQ (host.writes, 0) << c.params;
    }
}

TEST (TrackPresetCommands, SaveWritesTheTrimmedNameAndAnswersItsPath)
{
    PresetHost host;
    // Track id 7 is the second track.
    const auto reply = host.run ("track.preset.save",
                                 R"({"trackId": 7, "name": "  My Pad  ", "category": " Pads/Soft ", "description": " keep "})");
    ASSERT_FALSE (isControlError (reply)) << juce::JSON::toString (reply);
    EXPECT_EQ (host.written.name, "My Pad");
    EXPECT_EQ (host.written.category, "Pads/Soft");
    // Unlike the name and category, the description keeps its outer spaces.
    EXPECT_EQ (host.written.description, " keep ");
    EXPECT_EQ (host.written.trackType, "instrument");
    // The track handed to the writer carries its own id, which proves that trackId 7 was resolved
    // to the right track and not taken as an index.
    EXPECT_EQ (static_cast<juce::int64> (host.written.track["trackId"]), 7);
    // The writer returns only success or failure, so the command works out the path itself: user
    // folder, then category as subfolders, then the trimmed name with ".json".
    EXPECT_EQ (reply["data"]["path"].toString(),
               host.userFolder.getChildFile ("Pads/Soft").getChildFile ("My Pad.json").getFullPathName());
    EXPECT_EQ (reply["data"]["name"].toString(), "My Pad");

    // A numeric category counts as none; the store's refusal is passed on.
    host.failWrite = "disk full";
    // The fake stores its arguments before it fails, so the category can be checked even though
    // the reply is an error.
    const auto failed = host.run ("track.preset.save", R"({"trackIndex": 0, "name": "B", "category": 5})");
    EXPECT_EQ (host.written.category, "");
    EXPECT_EQ (codeOf (failed), "COMMAND_FAILED");
    EXPECT_EQ (messageOf (failed), "disk full");
}

TEST (TrackPresetCommands, LoadReadsOnlyExistingFilesInsideTheAllowedFolders)
{
    PresetHost host;
    const auto inside = host.userFolder.getChildFile ("Pad.json");
    ASSERT_TRUE (inside.replaceWithText ("{}"));
    const auto project = host.allowedFolder.getChildFile ("Other.json");
    ASSERT_TRUE (project.replaceWithText ("{}"));
    ASSERT_TRUE (host.userFolder.getChildFile ("Pads").createDirectory());
    // Exists on disk but lies beside the two allowed folders, so its refusal can only come from
    // where it is.
    const auto outside = host.temp.getFile().getChildFile ("elsewhere/Pad.json");
    ASSERT_TRUE (outside.create());
    // A link inside the user folder that leads out is outside.
    const auto link = host.userFolder.getChildFile ("Link.json");
    ASSERT_TRUE (outside.createSymbolicLink (link, true));

    struct Case
    {
        // A String, not a pointer, because several cases join their text at run time and a pointer
        // into such a temporary would dangle.
        juce::String params;
        const char* code;
        const char* message;
    };
    // The relative "Pad.json" is refused although a file of that name exists in the user folder,
    // so relative paths are not looked up there. "Pads" lies inside but is a directory, which
    // counts as no file. Paths go through JSON::toString so that they are quoted properly.
    const Case cases[] {
        {R"({"trackIndex": 5, "path": "x"})", "INVALID_TRACK", "trackIndex is out of range"},
        {R"({"trackIndex": 0, "path": "  "})", "INVALID_PARAM", "path is required"},
        {R"({"trackIndex": 0})", "INVALID_PARAM", "path is required"},
        {R"({"trackIndex": 0, "path": 5})", "INVALID_PARAM", "path is required"},
        {R"({"trackIndex": 0, "path": "Pad.json"})", "INVALID_PARAM", "path is outside the allowed folders"},
        {"{\"trackIndex\": 0, \"path\": " + juce::JSON::toString (outside.getFullPathName()) + "}", "INVALID_PARAM",
         "path is outside the allowed folders"},
        {"{\"trackIndex\": 0, \"path\": " + juce::JSON::toString (link.getFullPathName()) + "}", "INVALID_PARAM",
         "path is outside the allowed folders"},
        {"{\"trackIndex\": 0, \"path\": " + juce::JSON::toString (host.userFolder.getChildFile ("Pads").getFullPathName()) + "}",
         "INVALID_PROJECT", "preset file does not exist"},
        {"{\"trackIndex\": 0, \"path\": " + juce::JSON::toString (host.userFolder.getChildFile ("None.json").getFullPathName())
             + "}",
         "INVALID_PROJECT", "preset file does not exist"},
    };
    for (const auto& c : cases)
    {
        const auto reply = host.executor.execute ("track.preset.load", parse (c.params));
        EXPECT_EQ (codeOf (reply), c.code) << c.params;
        EXPECT_EQ (messageOf (reply), c.message) << c.params;
    }
    // One host served all the cases, so a load by any of them would show here.
    EXPECT_EQ (host.loadedTrack, -1);

    // One file from the user preset folder and one from the control folder, as both are allowed.
    // The spaces added around the path must be trimmed, and track id 3 must arrive as index 2.
    for (const auto& file : {inside, project})
    {
        const auto reply = host.executor.execute (
            "track.preset.load", parse ("{\"trackId\": 3, \"path\": " + juce::JSON::toString (" " + file.getFullPathName() + " ") + "}"));
        ASSERT_FALSE (isControlError (reply)) << juce::JSON::toString (reply);
        EXPECT_EQ (host.loadedTrack, 2);
        EXPECT_EQ (host.loadedFile, file);
        EXPECT_EQ (static_cast<int> (reply["data"]["trackIndex"]), 2);
    }
}

TEST (InstrumentPresetCommands, StepOnTheEngineCurrentTrackAndPublish)
{
    PresetHost host;
    EXPECT_FALSE (isControlError (host.run ("plugin.preset.next", "{}")));
    // 4 + 1 wraps to 0, and the step back returns to 4.
    EXPECT_EQ (host.program, 0);
    EXPECT_FALSE (isControlError (host.run ("plugin.preset.prev", "{}")));
    EXPECT_EQ (host.program, 4);
    ASSERT_EQ (host.published.size(), 2);
    // Index 4 with "Pluck" shows that the document was made after the step. A prefix is enough,
    // since the info test compares the rest of the document.
    EXPECT_TRUE (host.published[1].startsWith (R"(plugin.preset:{"trackIndex": 0, "presetName": "Pluck", "presetIndex": 4)"))
        << host.published[1];

    // No engine track at the current index: nothing happens.
    host.currentTrack = 1;
    // Still a success reply, but without a step and without a publication: the count stays at 2.
    EXPECT_FALSE (isControlError (host.run ("plugin.preset.next", "{}")));
    EXPECT_EQ (host.program, 4);
    EXPECT_EQ (host.published.size(), 2);
}

TEST (InstrumentPresetCommands, InfoDocumentAndItsErrors)
{
    PresetHost host;
    // Selects the name with outer spaces, so trimming is checked both in presetName and in the
    // list.
    host.program = 0;
    EXPECT_EQ (juce::JSON::toString (host.run ("plugin.preset.getInfo", R"({"trackIndex": 0})")["data"], true),
               R"({"trackIndex": 0, "presetName": "Warm Pad", "presetIndex": 0, "presetCount": 5, "presets": [)"
               R"({"index": 0, "name": "Warm Pad"}, {"index": 1, "name": "Bass"}, {"index": 2, "name": "Lead"}, )"
               R"({"index": 3, "name": "Keys"}, {"index": 4, "name": "Pluck"}]})");
    // A plug-in without programs.
    EXPECT_EQ (juce::JSON::toString (host.run ("plugin.preset.getInfo", R"({"trackIndex": 2})")["data"], true),
               R"x({"trackIndex": 2, "presetName": "(none)", "presetIndex": -1, "presetCount": 0, "presets": []})x");
    EXPECT_EQ (codeOf (host.run ("plugin.preset.getInfo", R"({"trackIndex": 3})")), "INVALID_TRACK");
    // No selected track and no index.
    host.masterFocused = true;
    EXPECT_EQ (messageOf (host.run ("plugin.preset.getInfo", "{}")), "trackIndex is out of range");
    // The selected track stands in for a missing index.
    host.masterFocused = false;
    auto state = host.store.getState();
    // Track 2 rather than 0, so that falling back to the first track would not pass. The state is
    // edited as a copy and has to be put back with replaceState.
    state.editorView.selectedTrackIndices = {2};
    host.store.replaceState (state, true);
    EXPECT_EQ (static_cast<int> (host.run ("plugin.preset.getInfo", "{}")["data"]["trackIndex"]), 2);
}

// For a built-in instrument the current preset goes by currentName. With that empty, the single
// entry "Init" must not be taken as current.
TEST (InstrumentPresetCommands, BuiltInWithoutACurrentPresetIsNamedNone)
{
    InstrumentPresetListing listing;
    listing.builtIn = true;
    listing.names = {"Init"};
    listing.categories = {"Basic"};
    EXPECT_EQ (trackPresetInfoToVar (1, listing)["presetName"].toString(), "(none)");
    EXPECT_EQ (static_cast<int> (trackPresetInfoToVar (1, listing)["presetIndex"]), -1);
    // A current name no entry carries is still named.
    listing.currentName = "Lost";
    EXPECT_EQ (trackPresetInfoToVar (1, listing)["presetName"].toString(), "Lost");
}

TEST (InstrumentPresetCommands, SetChecksTrackThenIndexThenEngineTrack)
{
    struct Case
    {
        const char* params;
        const char* code;
        const char* message;
    };
    // The first case is wrong in both values and must report the track, which fixes the order of
    // the checks. Index 1 passes the range check and fails for want of an engine track. The two
    // huge indices are the same number written as a floating-point value and as an integer, so
    // both number forms are covered.
    const Case cases[] {
        {R"({"trackIndex": 9, "presetIndex": -1})", "INVALID_TRACK", "trackIndex is out of range"},
        {R"({"trackIndex": 0, "presetIndex": -1})", "INVALID_PARAM", "presetIndex is required"},
        {R"({"trackIndex": 0})", "INVALID_PARAM", "presetIndex is required"},
        {R"({"trackIndex": 1, "presetIndex": 2})", "INVALID_TRACK", "Track not found"},
        // Past any int: out of range, not the selected track.
        {R"({"trackIndex": 1e10, "presetIndex": 2})", "INVALID_TRACK", "trackIndex is out of range"},
        {R"({"trackIndex": 10000000000, "presetIndex": 2})", "INVALID_TRACK", "trackIndex is out of range"},
    };
    for (const auto& c : cases)
    {
        PresetHost host;
        // A selected track exists: an index read wrongly as negative would pick it.
        host.lastFocusedTrackIndex = 0;
        const auto reply = host.run ("plugin.preset.set", c.params);
        EXPECT_EQ (codeOf (reply), c.code) << c.params;
        EXPECT_EQ (messageOf (reply), c.message) << c.params;
        // chosen still holds its start value, so the refused call did not reach the host.
        EXPECT_EQ (host.chosen.first, -1) << c.params;
    }

    PresetHost host;
    host.lastFocusedTrackIndex = 0;
    // Two leniencies at once: the text "2" counts as a number, and the missing trackIndex falls
    // back to the last focused track, 0.
    EXPECT_FALSE (isControlError (host.run ("plugin.preset.set", R"({"presetIndex": "2"})")));
    EXPECT_EQ (host.chosen, std::make_pair (0, 2));
    EXPECT_EQ (host.program, 2);
    // Past the end: success, nothing changes.
    EXPECT_FALSE (isControlError (host.run ("plugin.preset.set", R"({"trackIndex": 0, "presetIndex": 99})")));
    EXPECT_EQ (host.program, 2);
    // Past any int: past the end too, not a missing index.
    EXPECT_FALSE (isControlError (host.run ("plugin.preset.set", R"({"trackIndex": 0, "presetIndex": 3e9})")));
    EXPECT_EQ (host.program, 2);
    // All three sets published, including the two past the end that changed nothing.
    EXPECT_EQ (host.published.size(), 3);
}
} // namespace
} // namespace Virodad
