// The playhead in the running window: a seek past the clips stops at their
// end in the store and the engine alike, so saving (which brings the engine
// to the store's playhead) leaves it where the user sees it.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// One clip over the first four bars at 120 BPM: the song ends at 8 s; ids unlike the program's own.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Past The End", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 90, "nextTrackId": 30,
  "tracks": [{"trackId": 27, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [83]}],
  "contents": [{"id": 83, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 0.0, "lengthBeats": 16.0,
                "lengthIsManual": true, "notesData": [{"note": 48, "start": 0.0, "duration": 16.0, "velocity": 90}]}]
})";

class SavePlayhead : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        engine.prepareToPlay (48000.0, 480);
        pumpMessages (10);
    }
    double storeBeat() { return shell->getStore().getState().transport.positionBeats; }
    double engineSeconds() { return (double) engine.positionSamples.load() / 48000.0; }
};

TEST_F (SavePlayhead, AClickPastTheClipsStopsAtTheirEndAndSavingLeavesThePlayheadThere)
{
    // A click on the empty lane past the clip, at beat 27: the seek stops at
    // the clips' end (beat 16, 8 s), in the store and in the engine alike.
    auto* lane = shell->getArrangementPanel().getLane (0);
    ASSERT_NE (lane, nullptr);
    clickAt (*lane, {(float) (27.0 * shell->getArrangementPanel().getPixelsPerBeat()), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (storeBeat() - 16.0) < 1e-6; }, 3000)) << storeBeat();
    EXPECT_NEAR (engineSeconds(), 8.0, 1e-3) << "the engine went elsewhere than the store's playhead";

    struct Step
    {
        const char* name;
        std::function<void()> save;
    } steps[] = {{"Ctrl+S", [&] { key ('s', juce::ModifierKeys::ctrlModifier); }},
                 {"File > Save Project", [&] { chooseMenuItem (0, "Save Project"); }}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto savedBefore = shell->getStore().getState().lastSavedTime;
        juce::Thread::sleep (5);
        step.save();
        pumpMessages (20);
        EXPECT_GT (shell->getStore().getState().lastSavedTime, savedBefore) << "not saved";
        EXPECT_NEAR (storeBeat(), 16.0, 1e-6);
        EXPECT_NEAR (engineSeconds(), 8.0, 1e-3) << "the save moved the playhead";
    }
    screenshot ("save_keeps_playhead");
}
} // namespace
