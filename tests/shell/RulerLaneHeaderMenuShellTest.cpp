// The menu of the ruler lanes' headers in the running window: a right click
// on a lane's header offers to hide that lane and lists every lane with a
// tick, and a choice shows or hides the lane.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Lanes", "global": {"bpm": 128.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 4, "nextTrackId": 40,
  "tracks": [
    {"trackId": 37, "index": 0, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class RulerLaneHeaderMenu : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::String visibleLanes()
    {
        juce::String s;
        for (int lane = 0; lane < 5; ++lane)
            s << (shell->getArrangementPanel().isRulerLaneVisible (lane) ? "1" : "0");
        return s;
    }
    // A right click at a point of the panel, where the window's pointer lands.
    juce::StringArray rightClickAt (juce::Point<float> p)
    {
        auto& panel = shell->getArrangementPanel();
        clickAt (panel, p, {}, juce::ModifierKeys::rightButtonModifier);
        if (! pumpMessagesUntil ([] { return openMenuItem ("Lanes") != nullptr; }, 2000))
            return {};
        auto texts = openMenuTexts();
        texts.removeRange (0, std::max (0, texts.indexOf ("Lanes") - 1));
        return texts;
    }
};

TEST_F (RulerLaneHeaderMenu, ARightClickOnALaneHeaderHidesItOrShowsAnother)
{
    ASSERT_TRUE (openWindow (project));
    pumpMessages (20);
    ASSERT_EQ (visibleLanes().substring (0, 2), "10") << "the ruler shown, the markers hidden";

    // The first band below the header bar is the ruler's.
    auto texts = rightClickAt ({10.0f, 40.0f});
    ASSERT_FALSE (texts.isEmpty()) << "no menu over the ruler's header";
    EXPECT_EQ (texts[0], "Hide ruler lane") << texts.joinIntoString ("|");
    EXPECT_TRUE (texts.contains ("Markers") && texts.contains ("Tempo") && texts.contains ("Harmony")) << texts.joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Markers"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return visibleLanes().substring (0, 2) == "11"; }, 2000)) << visibleLanes();

    // The markers' band comes below the ruler's now.
    texts = rightClickAt ({10.0f, 60.0f});
    EXPECT_EQ (texts[0], "Hide marker lane") << texts.joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Hide marker lane"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return visibleLanes().substring (0, 2) == "10"; }, 2000)) << visibleLanes();
}
}
