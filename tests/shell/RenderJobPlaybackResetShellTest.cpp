// Freeze and bounce run through the real window over a project written here:
// when their job hands the engine back, the next live block starts from
// silent voices and picks the song up as after a jump.

#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// One track with a single note is enough to give both jobs something to render. At 140 bpm its
// start on beat 1 falls about 0.43 s into the song.
const char* const projectText = R"({
  "version": 1, "projectTitle": "Jobs", "global": {"bpm": 140.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 640, "nextTrackId": 95,
  "tracks": [
    {"trackId": 93, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "synth", "contentIds": [631]}],
  "contents": [
    {"contentId": 631, "name": "Chord", "kind": 0, "startBeat": 1.0, "lengthBeats": 2.0,
     "notes": [{"pitch": 60, "startBeat": 0.0, "lengthBeats": 1.0, "velocity": 100}]}]
})";

class RenderJobPlaybackReset : public VirodadTest::ProjectWindowFixture
{
protected:
    // Empty so that the fixture's own SetUp does not run; the test prepares the engine and opens
    // the window itself.
    void SetUp() override {}

    // Runs one engine block on the calling thread and drops the output, since only the request
    // flags matter here. The 512 samples match the size given to prepareToPlay.
    void renderLiveBlock()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        engine.processBlock (buffer, midi);
    }
};

TEST_F (RenderJobPlaybackReset, TheFirstLiveBlockAfterTheJobResetsVoicesAndPosition)
{
    engine.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (openWindow (projectText));
    ASSERT_NE (engine.getTrack (0), nullptr);

    struct Job
    {
        const char* what;
        std::function<void()> start;
        std::function<bool()> done;
    };
    // Both jobs run in this order on the same window, so the bounce starts with track 0 already
    // frozen and counts its new track as the second.
    const Job jobs[] = {
        {"freeze", [&] { shell->freezeTracks ({0}); },
         [&] { return shell->getStore().getState().tracks[0].frozen; }},
        {"bounce to a new track", [&] { shell->bounceTrack (0, true); },
         [&] { return shell->getStore().getState().tracks.size() == 2; }},
    };
    for (const auto& job : jobs)
    {
        SCOPED_TRACE (job.what);
        // Uses up requests left by opening the window or by the previous job, so that flags seen
        // after this job are its own.
        renderLiveBlock();
        ASSERT_FALSE (engine.voiceResetRequested.load());
        ASSERT_FALSE (engine.positionJumpRequested.load());

        job.start();
        ASSERT_TRUE (pumpMessagesUntil (job.done, 20000)) << "the job did not finish";
        // Read before another block is rendered, because that block clears both flags.
        EXPECT_TRUE (engine.voiceResetRequested.load()) << "no voice reset asked for";
        EXPECT_TRUE (engine.positionJumpRequested.load()) << "no resync asked for";

        renderLiveBlock();
        EXPECT_FALSE (engine.voiceResetRequested.load()) << "the block did not take the reset";
        EXPECT_FALSE (engine.positionJumpRequested.load()) << "the block did not take the resync";
        pumpMessages (20);
    }
}
} // namespace
