// A slot that starts reporting latency while a block renders only raises the
// engine's request flag; the window's clock must then run the latency refresh.

#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Late", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 40,
  "tracks": [{"trackId": 37, "index": 0, "type": 1, "name": "Vox", "contentIds": []}],
  "contents": []
})";

class LatencyRefreshShell : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (LatencyRefreshShell, ARequestRaisedByTheRenderIsServicedByTheClock)
{
    ASSERT_TRUE (openWindow (project));
    engine.prepareToPlay (48000.0, 512);
    for (int round = 0; round < 2; ++round)
    {
        engine.latencyRefreshRequested.store (true);
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return !engine.latencyRefreshRequested.load(); }, 2000))
            << "round " << round << ": the request is still waiting";
    }
}
} // namespace
