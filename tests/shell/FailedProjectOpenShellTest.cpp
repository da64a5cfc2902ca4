// Opening a file that does not load leaves the open project playing: the
// running window over a project written here, then a damaged file opened
// the way the program opens one.

#include "shell/ProjectWindowFixture.h"
#include "shell/ProjectLifecycleController.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and positions differ on purpose of the check below: Keys has trackId 52 but sits at index 1,
// and the clip names that position in trackIndex while Keys lists it by id 205.
const char* const projectText = R"({
  "version": 1, "projectTitle": "Kept", "global": {"bpm": 111.0},
  "nextContentId": 300, "nextTrackId": 90,
  "tracks": [
    {"trackId": 77, "trackUid": "vox-x3", "index": 0, "type": 1, "name": "Vox", "contentIds": []},
    {"trackId": 52, "trackUid": "keys-r8", "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "volume": 0.7, "contentIds": [205]}],
  "contents": [{"id": 205, "trackIndex": 1, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0,
                "notes": [{"noteNumber": 60, "startBeat": 0.0, "lengthBeats": 1.0, "velocity": 0.8}]}]
})";

class FailedProjectOpen : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty so the test body opens the window itself; shell must not be used before
    // openWindow has succeeded.
    void SetUp() override {}
    void TearDown() override
    {
        // A dialog still open would outlive the test. JUCE delivers the cancellation through the
        // message loop, hence the pumping before the base class tears down.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (10);
        ProjectWindowFixture::TearDown();
    }

    // Looks the track up by position and checks for null first, so it can be polled while the
    // engine has no tracks yet.
    bool keysInEngine()
    {
        auto* keys = engine.getTrack (1);
        return keys != nullptr && keys->builtInInstrument != nullptr && keys->builtInInstrumentId == "sub"
               && keys->contents.size() == 1;
    }
};

TEST_F (FailedProjectOpen, TheOpenProjectStillReachesTheEngineAfterADamagedFile)
{
    ASSERT_TRUE (openWindow (projectText));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return keysInEngine(); }, 5000)) << "the stored tracks never reached the engine";

    const auto damaged = home.getChildFile ("damaged.kelv");
    // The JSON breaks off inside its first track, so it cannot be parsed.
    ASSERT_TRUE (damaged.replaceWithText ("{\"version\": 1, \"tracks\": [ {\"trackId\": 3,"));
    shell->openProjectFile (damaged);
    // Waiting for the load to start comes first; otherwise the next wait could pass before it had
    // begun.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getProjectController().isLoading(); }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getProjectController().isLoading(); }, 10000));
    pumpMessages (50);

    // The store kept the project, and so must what plays.
    const auto& state = shell->getStore().getState();
    // Two tracks means Vox and Keys; the damaged text names just one.
    ASSERT_EQ (state.tracks.size(), 2u);
    EXPECT_EQ (state.projectTitle, "Kept");
    EXPECT_TRUE (keysInEngine()) << "the failed open left the engine without the project's tracks";
}
} // namespace
