// The water instrument's panel in the running window's rack: the colour
// scheme box sits at the top right of the water picture, where the Rate
// slider ends before it, so every part of the slider can be reached.

#include "shell/ProjectWindowFixture.h"
#include "shell/ShellTabStrip.h"

#include "instrumentpanels/water/WaterInstrumentComponent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* pondProject = R"({
  "version": 1, "projectTitle": "Pond", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 70, "nextTrackId": 640,
  "tracks": [{"trackId": 633, "index": 0, "type": 0, "name": "Drops", "internalInstrumentId": "water",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class WaterPanelLayout : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}

    WaterInstrumentComponent* showRack()
    {
        shell->setBottomPanelVisible (true);
        shell->selectTrack (0);
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        WaterInstrumentComponent* found = nullptr;
        pumpMessagesUntil ([&] {
            auto& chain = shell->getRackTab().getChain();
            for (int i = 0; i < chain.getHostCount(); ++i)
                if (auto* p = dynamic_cast<WaterInstrumentComponent*> (chain.getHost (i)->getInstrumentPanel()))
                    found = p;
            return found != nullptr && found->isShowing() && found->getWidth() > 0;
        }, 5000);
        return found;
    }
};

TEST_F (WaterPanelLayout, TheColourBoxSitsBesideTheRateSliderAtTheTopRight)
{
    ASSERT_TRUE (openWindow (pondProject));
    auto* panel = showRack();
    ASSERT_NE (panel, nullptr) << "no water panel in the rack";
    pumpMessages (10);

    const auto area = panel->getWaterArea();
    const int c = area.getWidth();
    const int e = juce::jlimit (84, 120, c / 4);
    EXPECT_EQ (panel->colourScheme.getBounds(), juce::Rectangle<int> (area.getX() + c - e - 10, area.getY() + 10, e, 22));
    const auto rate = panel->rate.getBounds();
    EXPECT_FALSE (rate.intersects (panel->colourScheme.getBounds())) << rate.toString();
    EXPECT_EQ (rate.getY(), area.getY() + 2);
    EXPECT_EQ (rate.getX(), panel->rateLabel.getRight() + 2);
    EXPECT_EQ (rate.getRight(), panel->colourScheme.getX() - 6) << "the slider reaches up to the box";
    EXPECT_GT (rate.getWidth(), 20) << "the slider keeps room to drag";

    // The top of the panel as it shows, for a look.
    juce::File ("/tmp/shots").createDirectory();
    const auto shot = panel->createComponentSnapshot (area.withHeight (60), false);
    juce::FileOutputStream out (juce::File ("/tmp/shots/water-panel-top.png"));
    if (out.openedOk())
    {
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
}
} // namespace
