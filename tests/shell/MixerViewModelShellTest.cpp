// The Mixer tab in the running window: its ticks poll the meters without
// asking for the channel list again while nothing it shows has moved, and an
// edit of the project still shows at once.

#include "mixer/panel/MixerPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Idle", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 220,
  "tracks": [
    {"trackId": 171, "index": 0, "type": 3, "name": "Room", "volume": 0.8,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 38, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "volume": 0.7,
     "effectOutputBusTargets": [171], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class MixerTabTicks : public VirodadTest::ProjectWindowFixture
{
protected:
    MixerPanel* mixer = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
        ASSERT_TRUE (pumpMessagesUntil ([this] {
            mixer = find<MixerPanel>();
            return mixer != nullptr && mixer->isShowing() && mixer->channels().size() == 3;
        }));
        pumpMessages (20);
    }
    // Ticks for about a second: the panel repaints in full at least twice a second.
    bool idleForASecond()
    {
        const int repaints = mixer->getFullRepaintCount();
        return pumpMessagesUntil ([&] { return mixer->getFullRepaintCount() >= repaints + 2; }, 4000);
    }
    juce::var run (const juce::String& method, const juce::String& params)
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
};

TEST_F (MixerTabTicks, IdleTicksDoNotAskForTheChannelListAndAnEditShowsAtOnce)
{
    const int before = mixer->getViewModelRefreshCount();
    ASSERT_TRUE (idleForASecond()) << "the mixer's clock did not tick";
    EXPECT_EQ (mixer->getViewModelRefreshCount(), before) << "idle ticks asked for the channel list";

    ASSERT_TRUE ((bool) run ("track.setVolume", R"({"trackIndex": 1, "value": 0.25})")["ok"]);
    ASSERT_TRUE (pumpMessagesUntil ([this] {
        for (const auto& c : mixer->channels())
            if (c.name == "Keys")
                return std::abs (c.volume - 0.25f) < 1e-4f;
        return false;
    }, 2000)) << "the new volume is not shown";
    EXPECT_GT (mixer->getViewModelRefreshCount(), before);

    const int afterEdit = mixer->getViewModelRefreshCount();
    ASSERT_TRUE (idleForASecond());
    EXPECT_EQ (mixer->getViewModelRefreshCount(), afterEdit) << "idle again after the edit";
    screenshot ("mixer_tab_after_idle");
}
} // namespace
