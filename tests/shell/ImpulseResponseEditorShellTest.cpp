// The impulse-response effect's editor in the running window's rack: its
// global controls carry the tooltips a user reads on them.

#include "effecteditors/IRInternalEffect.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Cab", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 31,
  "tracks": [
    {"trackId": 30, "index": 0, "type": 1, "name": "Guitar",
     "effects": [{"uid": "1a2b3c4d1a2b3c4d1a2b3c4d1a2b3c4d", "name": "Cabinet", "isInternal": true,
                  "internalPluginId": "ir", "mixLevel": 1.0}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ImpulseResponseEditor : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

TEST_F (ImpulseResponseEditor, TheGlobalControlsSayWhatTheyDo)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    IRInternalEffect* editor = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* host = shell->getRackTab().getChain().findSlotHost (Virodad::Rack::RackSlotKind::AudioEffect, 0);
        editor = host != nullptr ? dynamic_cast<IRInternalEffect*> (host->getPanel()) : nullptr;
        return editor != nullptr && editor->isShowing();
    }, 5000));
    EXPECT_EQ (editor->getOutputFader().getTooltip(), juce::String ("Output level of the effect."));
}
} // namespace
