// The terrain panel's filter display in the running window: a project written
// by hand with the filter closed all the way, the track's header clicked and
// the rack shown; the display carries its own level scale.

#include "arrangement/headers/TrackInfoComponent.h"
#include "shell/ShellTabStrip.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Ground", "global": {"bpm": 90.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 40,
  "tracks": [
    {"trackId": 27, "index": 0, "type": 0, "name": "Ground", "internalInstrumentId": "terrain",
     "internalInstrumentState": {"presetName": "Mine", "filterCutoff": 20.0, "filterResonance": 0.0},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class TerrainFilterDisplayShell : public VirodadTest::ProjectWindowFixture
{
protected:
    TerrainInstrumentPanel* panel()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* p = dynamic_cast<TerrainInstrumentPanel*> (chain.getHost (i)->getInstrumentPanel()); p != nullptr && p->isShowing())
                return p;
        return nullptr;
    }

    // Pixels of row a that differ from row b, over the columns from x0 to x1.
    static int rowDifference (const juce::Image& image, int a, int b, int x0, int x1)
    {
        int differing = 0;
        for (int x = x0; x <= x1; ++x)
        {
            const auto p = image.getPixelAt (x, a), q = image.getPixelAt (x, b);
            if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) > 6)
                ++differing;
        }
        return differing;
    }
};

// With the response lying on the floor above 1 kHz, the rows of the 0, -12 and
// -24 dB lines stand out between the 1k and 10k lines; the rows just above them do not.
TEST_F (TerrainFilterDisplayShell, TheFilterDisplayDrawsItsLevelLines)
{
    ASSERT_TRUE (openWindow (project));
    auto& arrangement = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getHeader (0) != nullptr; }));
    clickAt (*arrangement.getHeader (0), {8.0f, 8.0f});
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel() != nullptr; }));
    pumpMessages (50);

    auto& display = panel()->filterDisplay;
    ASSERT_GT (display.getHeight(), 30);
    ASSERT_NEAR (display.cutoff, 20.0f, 0.5f);
    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    const float L = 4.0f, T = 4.0f, W = (float) display.getWidth() - 8.0f, H = (float) display.getHeight() - 8.0f;
    auto xOf = [&] (float f) { return L + std::log (f / 20.0f) / std::log (1000.0f) * W; };
    const int x0 = (int) xOf (1000.0f) + 4, x1 = (int) xOf (10000.0f) - 4;
    ASSERT_GT (x1 - x0, 20);
    for (float db : {0.0f, -12.0f, -24.0f})
    {
        const int y = (int) std::floor (T - (db - 12.0f) / 48.0f * H);
        EXPECT_GT (rowDifference (image, y, y - 2, x0, x1), (x1 - x0) / 2) << db << " dB line at row " << y;
    }
}
} // namespace
