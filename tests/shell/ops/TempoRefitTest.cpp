/*
 * Checks that clips playing a sample from its beginning get a new beat length when the tempo
 * changes, while trimmed ones are left alone. The first two tests hand plain values to
 * planAudioClipRefits, once with a single tempo and once with a tempo change under the clip. The
 * last test goes through a whole shell: it writes a WAV file and a project, loads it, sets 60 BPM
 * by two different routes and follows the result from the store and its undo labels to the
 * engine's clip.
 */
#include "shell/ops/OpsShellFixture.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ops/TempoClipRefit.h"

#include "shell/MainToolbar.h"

#include <juce_audio_formats/juce_audio_formats.h>

// After "Set BPM" audio clips that start at their sample's beginning keep the
// sample's length in seconds; their beat lengths follow the tempo.
namespace
{
using Virodad::TempoRefitClip;

// One row of the table below. The values in its clip run in this order: id, audio or not, sample
// loaded or not, sample length in seconds, start beat, length in beats, start offset, loop length.
struct RefitCase
{
    const char* name;
    TempoRefitClip clip;
    double bpm;
    bool resized;
    double length, loop; // the action's length and loop length when resized
};

TEST (TempoClipRefit, EachAudioClipFollowsTheTempoAsItsKindAndTrimSay)
{
    // 2 s are 2 beats at 60 BPM and 6 beats at 180. The looped row keeps its 16 beats and only its
    // loop shrinks from 4 to 2; an action for a clip without a loop carries -1 as loop length.
    // Rows that expect no resize hold zeros that are not compared.
    const RefitCase cases[] = {
        {"unlooped 2 s from the sample's start, 120 to 60 BPM", {7, true, true, 2.0, 0.0, 4.0, 0.0, 0.0}, 60.0, true, 2.0, -1.0},
        {"the same with half a beat trimmed at its start", {7, true, true, 2.0, 0.0, 4.0, 0.5, 0.0}, 60.0, false, 0, 0},
        {"an offset below a thousandth of a beat counts as none", {7, true, true, 2.0, 0.0, 4.0, 0.0009, 0.0}, 60.0, true, 2.0, -1.0},
        {"looped: keeps its length, loops over the new one", {7, true, true, 2.0, 0.0, 16.0, 0.0, 4.0}, 60.0, true, 16.0, 2.0},
        {"a loop as long as the clip is no loop", {7, true, true, 2.0, 0.0, 4.0, 0.0, 4.0}, 60.0, true, 2.0, -1.0},
        {"later in the song, faster", {7, true, true, 2.0, 8.0, 4.0, 0.0, 0.0}, 180.0, true, 6.0, -1.0},
        {"already fitted", {7, true, true, 2.0, 0.0, 2.0, 0.0, 0.0}, 60.0, false, 0, 0},
        {"sample not loaded", {7, true, false, 2.0, 0.0, 4.0, 0.0, 0.0}, 60.0, false, 0, 0},
        {"no sample length", {7, true, true, 0.0, 0.0, 4.0, 0.0, 0.0}, 60.0, false, 0, 0},
        {"not an audio clip", {7, false, true, 2.0, 0.0, 4.0, 0.0, 0.0}, 60.0, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto actions = Virodad::planAudioClipRefits ({c.clip}, Virodad::TempoMap (c.bpm));
        // No change means no action at all, not an action repeating the old length. The assert
        // also guards front() below, which is undefined on an empty vector.
        ASSERT_EQ (actions.size(), c.resized ? 1u : 0u);
        if (!c.resized)
            continue;
        const auto& a = actions.front();
        EXPECT_EQ (a.contentId, 7);
        EXPECT_DOUBLE_EQ (a.newStartBeat, c.clip.startBeat);
        EXPECT_DOUBLE_EQ (a.newContentStartOffset, c.clip.contentStartOffset);
        EXPECT_NEAR (a.newLengthBeats, c.length, 1.0e-9);
        EXPECT_NEAR (a.newLoopLengthBeats, c.loop, 1.0e-9);
        EXPECT_EQ (a.undo.label, "Resize clip");
        EXPECT_TRUE (a.undo.recordsUndo);
        EXPECT_TRUE (a.undo.mergeable);
    }
}

TEST (TempoClipRefit, ATempoChangeInsideTheClipIsFollowed)
{
    // 120 BPM for four beats (2 s), then 60: a 3 s sample from beat 2 ends at
    // 1 s + 3 s = 4 s, beat 4 + 2 = 6.
    Virodad::TempoMap map;
    map.setPoints ({{0.0, 120.0}, {4.0, 60.0}});
    const auto actions = Virodad::planAudioClipRefits ({{3, true, true, 3.0, 2.0, 1.0, 0.0, 0.0}}, map);
    ASSERT_EQ (actions.size(), 1u);
    // End beat 6 less start beat 2. Using only the tempo at the clip's start would give 6 beats,
    // and using only the later one 3, so 4 shows that both parts are counted.
    EXPECT_NEAR (actions[0].newLengthBeats, 4.0, 1.0e-6);
}

// A 2 s WAV file and a project of two audio clips made from it at 120 BPM,
// one from the sample's start and one trimmed at its start, ids of its own.
class TempoRefitShell : public VirodadTest::OpsShellFixture
{
protected:
    // Only names the folder; the test has to create it before a sample or project is written
    // there.
    juce::File songs() const
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
    }

    juce::File writeSample()
    {
        const auto file = songs().getChildFile ("two-seconds.wav");
        juce::WavAudioFormat wav;
        // The writer owns the stream once it is created. Its destructor, run on return, completes
        // the WAV header and closes the file, so the caller gets a file that can be read.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        // 88200 frames at 44100 per second make exactly 2 s, the length that the expected beat
        // counts rest on.
        juce::AudioBuffer<float> b (1, 88200);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        return file;
    }

    juce::String project (const juce::File& sample)
    {
        // Turns the path into a quoted JSON string with its backslashes escaped, which is why the
        // text below puts no quotes of its own around it.
        const auto path = juce::JSON::toString (sample.getFullPathName());
        // At 120 BPM clip 512 is 4 beats long, just the sample's 2 s. Clip 404 starts half a beat
        // into its sample, so its 3 beats must survive the tempo change.
        return R"({"version": 1, "projectTitle": "Refit", "nextContentId": 600, "nextTrackId": 80,
          "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
          "tracks": [{"trackId": 31, "index": 0, "type": 1, "name": "Drums", "volume": 1.0, "pan": 0.0,
                      "contentIds": [512, 404]}],
          "contents": [
            {"id": 512, "trackIndex": 0, "type": 1, "name": "From start", "startBeat": 4.0, "lengthBeats": 4.0,
             "contentStartOffset": 0.0, "sampleFilePath": )" + path + R"(},
            {"id": 404, "trackIndex": 0, "type": 1, "name": "Trimmed", "startBeat": 12.0, "lengthBeats": 3.0,
             "contentStartOffset": 0.5, "sampleFilePath": )" + path + R"(}]})";
    }

    // Finds a clip on the engine's first track by id. It gives null while the track or the clip is
    // not there, so it can be polled during a load.
    TrackContent* engineClip (juce::int64 id)
    {
        if (auto* track = engine.getTrack (0))
            for (auto* clip : track->contents)
                if (clip->uniqueId == id)
                    return clip;
        return nullptr;
    }
};
} // namespace

// The toolbar's knob and the control command are the two ways a tempo is
// set by hand; both refit the clip that plays its sample from the start.
TEST_F (TempoRefitShell, SetBpmFromTheToolbarOrTheControlCommandRefitsTheLoadedClipThatStartsAtItsSample)
{
    ASSERT_TRUE (songs().createDirectory());
    const auto file = songs().getChildFile ("refit.kelv");
    // The sample is written first, because the project text needs its path.
    ASSERT_TRUE (file.replaceWithText (project (writeSample())));
    // A failed assert inside the second entry leaves only that lambda, not the test; the wait for
    // 60 BPM further down then catches a tempo that was not set.
    const std::function<void()> doors[] = {
        [this] { shell->getToolbar().bpmKnob.setValue (60.0, juce::sendNotificationSync); },
        [this] {
            auto* p = new juce::DynamicObject();
            p->setProperty ("bpm", 60);
            const auto reply = shell->executeControlCommand ("transport.setTempo", juce::var (p));
            ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
        },
    };
    for (size_t door = 0; door < std::size (doors); ++door)
    {
        SCOPED_TRACE (door == 0 ? "toolbar knob" : "transport.setTempo");
        // The project is loaded anew for each route, so the second also starts from 120 BPM and
        // the old lengths instead of finding the first one's result.
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        const auto loaded = shell->executeControlCommand ("project.load", juce::var (params));
        ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
        // Both samples must be loaded before the tempo is set, as the planner gives no action for
        // a clip whose sample is not. The null checks here also cover the direct use of engineClip
        // (512) in the next assert.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            auto* a = engineClip (512);
            auto* b = engineClip (404);
            return !shell->getProjectController().isLoading() && shell->getStore().getState().project.bpm == 120.0
                   && a != nullptr && b != nullptr && a->sampleLoaded && b->sampleLoaded;
        }, 10000));
        ASSERT_NEAR (engineClip (512)->sampleLengthSeconds, 2.0, 1.0e-6);

        doors[door]();
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().project.bpm == 60.0; }));

        const auto& state = shell->getStore().getState();
        const auto* fromStart = state.findContent (512);
        const auto* trimmed = state.findContent (404);
        ASSERT_NE (fromStart, nullptr);
        ASSERT_NE (trimmed, nullptr);
        EXPECT_NEAR (fromStart->lengthBeats, 2.0, 1.0e-6) << "2 s at 60 BPM";
        EXPECT_DOUBLE_EQ (fromStart->startBeat, 4.0);
        EXPECT_DOUBLE_EQ (trimmed->lengthBeats, 3.0) << "a trimmed clip keeps the user's length";
        // Index 0 is the latest step. The resize lies on top of the tempo change as a step of its
        // own.
        const auto labels = shell->getStore().getUndoLabels();
        ASSERT_GE (labels.size(), 2);
        EXPECT_EQ (labels[0], "Resize clip");
        EXPECT_EQ (labels[1], "Set BPM");
        // The engine may catch up later than the store, so its clip is polled rather than read
        // once.
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return std::abs (engineClip (512)->lengthBeats - 2.0) < 1.0e-6; }))
            << "the engine's clip follows the store";
    }
}
