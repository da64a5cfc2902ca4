// While a project load's thread writes the engine's message-side state, the
// window's clock leaves it alone: the toolbar's digits hold still however the
// position moves, and follow it again once the load is over.

#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
#include "widgets/PlaybackTimeDisplay.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* heldClockProject = R"({
  "version": 1, "projectTitle": "Held clock", "global": {"bpm": 97.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 912,
  "tracks": [
    {"trackId": 905, "index": 0, "type": 1, "name": "Keys",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ProjectLoadClock : public VirodadTest::ProjectWindowFixture
{
};
} // namespace

TEST_F (ProjectLoadClock, TheToolbarDigitsHoldWhileALoadWritesTheEngineAndFollowAfterwards)
{
    ASSERT_TRUE (openWindow (heldClockProject));
    VirodadTest::pumpMessages (100);
    auto& clock = *shell->getToolbar().playbackTime;
    const double rate = juce::jmax (1.0, engine.getEngineSampleRate());

    engine.setProjectLoadInProgress (true);
    const int before = clock.getRepaintRequestCount();
    for (int second = 1; second <= 4; ++second)
    {
        engine.positionSamples.store ((int64_t) (second * 7.3 * rate));
        VirodadTest::pumpMessages (60);
    }
    EXPECT_EQ (clock.getRepaintRequestCount(), before) << "no clock task read the engine during the load";

    engine.setProjectLoadInProgress (false);
    VirodadTest::pumpMessages (100);
    EXPECT_GT (clock.getRepaintRequestCount(), before) << "the digits follow the position again";
    engine.positionSamples.store (0);
}
