/*
 * Exercises the commands that read and edit clip contents: listing, notes, drum steps, sample
 * peaks and the content fingerprint. ClipHost prepares one sample clip and one beats clip in the
 * store and lends an audio buffer in place of the engine's sample. Commands run through the
 * executor, and the tests compare the reply with the stored clips and the undo labels. The
 * fingerprint test needs no host and calls its function directly on two content values.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/commands/ClipContentCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;
using Type = VirodadStore::ContentState::Type;

struct ClipHost : TestHost
{
    // The clip types are set before any command runs. Afterwards 12 is a sample clip and 31 a
    // beats clip with 16 steps, while 9 remains a notes clip, so each command can be tried on a
    // clip of the wrong kind.
    ClipHost()
    {
        auto state = store.getState();
        state.contents[12].type = Type::Sample;
        state.contents[12].sampleFilePath = "/samples/loop.wav";
        state.contents[31].type = Type::Beats;
        state.contents[31].beatsNumSteps = 16;
        store.replaceState (state, true);
        addClipContentCommands (executor);
    }
    // The buffer is lent by reference and read is called before this returns, so the reader has to
    // finish with it inside the call. For other outcomes read is not called at all.
    EngineSampleLookup withEngineSample (int, juce::int64,
                                         const std::function<void (const juce::AudioBuffer<float>&, double)>& read) override
    {
        if (lookup == EngineSampleLookup::found)
            read (sample, 48000.0);
        return lookup;
    }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    EngineSampleLookup lookup = EngineSampleLookup::found;
    juce::AudioBuffer<float> sample {2, 100};
};

TEST (ClipContentCommands, ListAndGetFollowTheTargetRules)
{
    ClipHost host;
    // An empty request lists the clips of all tracks, and a trackIndex narrows the list.
    EXPECT_EQ (host.run ("content.list", "{}")["data"]["count"], juce::var (4));
    const auto track0 = host.run ("content.list", R"({"trackIndex": 0})")["data"]["contents"];
    ASSERT_EQ (track0.size(), 2);
    EXPECT_EQ (static_cast<juce::int64> (track0[0]["contentId"]), 9); // the stored order
    // Text is refused even when it spells a valid index. Index 3 in the next check is out of
    // range.
    EXPECT_EQ (messageOf (host.run ("content.list", R"({"trackIndex": "0"})")), "trackIndex must be numeric");
    EXPECT_EQ (codeOf (host.run ("content.list", R"({"trackIndex": 3})")), "INVALID_TRACK");

    // Finds the clip by position: beat 5 on track 1 falls in clip 12, the one made a sample clip
    // above.
    const auto summary = host.run ("content.get", R"({"trackIndex": 1, "atBeat": 5})")["data"];
    EXPECT_EQ (static_cast<juce::int64> (summary["contentId"]), 12);
    EXPECT_EQ (static_cast<juce::int64> (summary["sourceContentId"]), 12);
    EXPECT_EQ (summary["type"], juce::var (1));
    EXPECT_EQ (summary["sampleFilePath"].toString(), "/samples/loop.wav");
}

TEST (ClipContentCommands, NotesAreLimitedAndReplaceTheClipsNotes)
{
    ClipHost host;
    // Every field of the first note is out of range and moves to its limit: 200 to 127, velocity 0
    // to 1, start -2 to 0 and duration 0 to 0.03125, which is 1/32. The entries 5 and "x" are not
    // objects and are dropped. The last note gets velocity 100, start 0 and duration 1 by default,
    // and its pan of 3 becomes 1. Two notes remain.
    const auto reply = host.run ("content.notes.set", R"({"contentId": 9, "notes": [
        {"note": 200, "velocity": 0, "start": -2, "duration": 0}, 5, "x", {"note": 64, "pan": 3}]})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (juce::JSON::toString (reply["data"]["notes"], true),
               R"([{"note": 127, "velocity": 1, "start": 0.0, "duration": 0.03125, "pan": 0.0}, )"
               R"({"note": 64, "velocity": 100, "start": 0.0, "duration": 1.0, "pan": 1.0}])");
    EXPECT_EQ (reply["data"]["count"], juce::var (2));
    // Index 0 holds the label of the newest undo step.
    EXPECT_EQ (host.store.getUndoLabels()[0], "Edit notes");

    // An empty array is a valid request that clears the clip, whereas an object in its place is an
    // error.
    EXPECT_EQ (host.run ("content.notes.set", R"({"contentId": 9, "notes": []})")["data"]["count"], juce::var (0));
    EXPECT_EQ (messageOf (host.run ("content.notes.set", R"({"contentId": 9, "notes": {}})")), "notes must be an array");
    EXPECT_EQ (messageOf (host.run ("content.notes.set", R"({"contentId": 12, "notes": []})")), "contentId is not a notes clip");
    EXPECT_EQ (messageOf (host.run ("content.notes.list", R"({"contentId": 31})")), "contentId is not a notes clip");

    // Notes stay on the timeline however far off or long they are sent.
    const auto far = host.run ("content.notes.set", R"({"contentId": 9, "notes": [{"start": 1e308, "duration": 1e308},
        {"start": 4, "duration": 1e300}]})");
    ASSERT_TRUE (static_cast<bool> (far["ok"])) << juce::JSON::toString (far);
    EXPECT_EQ (static_cast<double> (far["data"]["notes"][0]["start"]), 1048576.0);
    EXPECT_EQ (static_cast<double> (far["data"]["notes"][0]["duration"]), 0.03125);
    EXPECT_EQ (static_cast<double> (far["data"]["notes"][1]["duration"]), 1048572.0);
}

// Notes sent one after another to the same clip (a growing list, as a lesson places them) fold into one undo step.
TEST (ClipContentCommands, NotesSentInARowFoldIntoOneUndoStep)
{
    ClipHost host;
    // Counts from the present size, so steps already in the history do not affect the result.
    const auto before = host.store.getUndoLabels().size();
    ASSERT_TRUE (static_cast<bool> (host.run ("content.notes.set", R"({"contentId": 9, "notes": [{"note": 60}]})")["ok"]));
    ASSERT_TRUE (static_cast<bool> (
        host.run ("content.notes.set", R"({"contentId": 9, "notes": [{"note": 60}, {"note": 62, "start": 1}]})")["ok"]));
    EXPECT_EQ (host.store.getUndoLabels().size(), before + 1);
    EXPECT_EQ (host.store.getUndoLabels()[0], "Edit notes");
}

TEST (ClipContentCommands, OneNoteListIsBoundedAndALongerOneRefusedWhole)
{
    ClipHost host;
    juce::Array<juce::var> notes;
    // Fills the list to exactly the limit, which must still be accepted.
    for (int i = 0; i < maxNotesPerCommand; ++i)
        notes.add (juce::JSON::parse (R"({"note": 60, "start": )" + juce::String (i * 0.25) + "}"));
    auto params = juce::JSON::parse (R"({"contentId": 9})");
    params.getDynamicObject()->setProperty ("notes", notes);
    EXPECT_EQ (host.run ("content.notes.set", juce::JSON::toString (params))["data"]["count"], juce::var (maxNotesPerCommand));
    // Taken after the accepted list, so the refused one can be shown to add no undo step.
    const auto undo = host.store.getUndoCount();

    notes.add (juce::JSON::parse (R"({"note": 61})"));
    // The var holds its own copy of the array, so the note added above reaches the parameters only
    // by setting the property again.
    params.getDynamicObject()->setProperty ("notes", notes);
    EXPECT_EQ (messageOf (host.run ("content.notes.set", juce::JSON::toString (params))),
               "notes may hold at most " + juce::String (maxNotesPerCommand) + " notes in one command");
    EXPECT_EQ (host.store.getUndoCount(), undo);
    EXPECT_EQ (host.store.getState().findContent (9)->notesData.size(), maxNotesPerCommand);
}

TEST (ClipContentCommands, BeatsStepsCheckTheirTypes)
{
    ClipHost host;
    // The number 1 does not count as a boolean, so active is treated as missing. Optional fields
    // are checked too: a pan given as text refuses the request.
    EXPECT_EQ (messageOf (host.run ("content.beats.setStep", R"({"contentId": 31, "drumTrack": 0, "step": 1, "active": 1})")),
               "drumTrack, step, and active are required");
    EXPECT_EQ (messageOf (host.run ("content.beats.setStep",
                                    R"({"contentId": 31, "drumTrack": 0, "step": 1, "active": true, "pan": "left"})")),
               "velocity and pan must be numeric");
    EXPECT_EQ (messageOf (host.run ("content.beats.setStep", R"({"contentId": 9, "drumTrack": 0, "step": 1, "active": true})")),
               "contentId is not a beats clip");
    const auto reply = host.run ("content.beats.setStep", R"({"contentId": 31, "drumTrack": 0, "step": 1, "active": true, "velocity": 3})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (host.store.getUndoLabels()[0], "Toggle drum step");

    EXPECT_EQ (messageOf (host.run ("content.beats.setNumSteps", R"({"contentId": 31})")), "numSteps is required");
    // The reply carries the clip after the change, with 32 steps in place of the 16 set by the
    // host.
    EXPECT_EQ (host.run ("content.beats.setNumSteps", R"({"contentId": 31, "numSteps": 32})")["data"]["beatsNumSteps"],
               juce::var (32));
}

TEST (ClipContentCommands, PeaksBucketTheChannelAverageAroundZero)
{
    ClipHost host;
    // The second channel changes value at frame 24000, so the averages are (0.5 + 0.1) / 2 = 0.3
    // and then (0.5 - 0.9) / 2 = -0.2.
    host.sample.setSize (2, 48000);
    host.sample.clear();
    for (int f = 0; f < 48000; ++f)
    {
        host.sample.setSample (0, f, 0.5f);
        host.sample.setSample (1, f, f < 24000 ? 0.1f : -0.9f);
    }
    struct Case
    {
        const char* params;
        int buckets;
    };
    // A request for 5 buckets is raised to 16 and one for 50000 lowered to 2000, while the text
    // "64" is ignored and gives the default of 200. These counts divide 48000 into 3000, 24 and
    // 240 frames, so the change at frame 24000 falls on a bucket edge and no bucket mixes the two
    // halves.
    for (const auto& c : {Case {R"({"contentId": 12, "numBuckets": 5})", 16}, Case {R"({"contentId": 12, "numBuckets": 50000})", 2000},
                          Case {R"({"contentId": 12, "numBuckets": "64"})", 200}})
    {
        SCOPED_TRACE (c.params);
        const auto data = host.run ("content.sample.peaks", c.params)["data"];
        EXPECT_EQ (data["numBuckets"], juce::var (c.buckets));
        EXPECT_EQ (data["peaks"].size(), c.buckets);
        EXPECT_EQ (data["totalFrames"], juce::var (48000));
        // first half averages +0.3: min stays at 0; second half -0.2: max stays at 0
        EXPECT_DOUBLE_EQ (static_cast<double> (data["peaks"][0]["min"]), 0.0);
        EXPECT_NEAR (static_cast<double> (data["peaks"][0]["max"]), 0.3, 1.0e-6);
        EXPECT_NEAR (static_cast<double> (data["peaks"][c.buckets - 1]["min"]), -0.2, 1.0e-6);
        EXPECT_DOUBLE_EQ (static_cast<double> (data["peaks"][c.buckets - 1]["max"]), 0.0);
    }

    // There are never more buckets than frames here: 100 frames reduce the default of 200 to 100.
    // The buffer now has one channel, so mono is covered as well.
    host.sample.setSize (1, 100);
    EXPECT_EQ (host.run ("content.sample.peaks", R"({"contentId": 12})")["data"]["numBuckets"], juce::var (100));

    const std::pair<EngineSampleLookup, const char*> errors[] = {{EngineSampleLookup::noTrack, "track not found"},
                                                                 {EngineSampleLookup::noClip, "content not found on track"},
                                                                 {EngineSampleLookup::notLoaded, "sample not loaded yet"}};
    for (const auto& [lookup, message] : errors)
    {
        host.lookup = lookup;
        EXPECT_EQ (messageOf (host.run ("content.sample.peaks", R"({"contentId": 12})")), message);
    }
    // The lookup is still notLoaded from the loop, yet the reply is about the clip type, so the
    // type takes precedence over the engine's answer.
    EXPECT_EQ (messageOf (host.run ("content.sample.peaks", R"({"contentId": 9})")), "contentId is not a sample clip");
}

TEST (ClipContentCommands, FingerprintFollowsTheMaterialOnly)
{
    VirodadStore::ContentState a;
    a.notesData = parse (R"([{"note": 60, "start": 0.0}])");
    // The copy differs only in id, name and position, none of which may change the fingerprint.
    auto b = a;
    b.id = 99;
    b.name = "other";
    b.startBeat = 8.0;
    EXPECT_EQ (contentFingerprint (a), contentFingerprint (b));
    b.notesData = parse (R"([{"note": 61, "start": 0.0}])");
    EXPECT_NE (contentFingerprint (a), contentFingerprint (b));
    // Zero and minus zero are equal as numbers but differ in their bits and their text, so the
    // fingerprint has to treat them alike.
    b.notesData = parse (R"([{"note": 60, "start": -0.0}])");
    EXPECT_EQ (contentFingerprint (a), contentFingerprint (b));
    // The value stays within an unsigned 32-bit range, 0 to 4294967295, and is not negative even
    // when the top bit is set.
    EXPECT_GE (contentFingerprint (a), 0);
    EXPECT_LE (contentFingerprint (a), 0xffffffffll);
}
} // namespace
} // namespace Virodad
