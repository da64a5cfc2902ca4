// The routing view of the running window colours a track's card from its
// stored colour text, reading the hex digits in it and skipping the rest.

#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ShellMixer.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// "FF12ZZ34" holds the hex digits FF1234: red; "12345" is too short and takes the palette.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Hues", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 640,
  "tracks": [
    {"trackId": 611, "index": 0, "type": 1, "name": "Red", "customColor": "FF12ZZ34", "colorIndex": 4,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 639, "index": 1, "type": 1, "name": "Plain", "customColor": "12345", "colorIndex": 4,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 620, "index": 2, "type": 1, "name": "Bare", "colorIndex": 4,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class RoutingNodeColour : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (RoutingNodeColour, ACardsStripeReadsTheHexDigitsOfItsColourText)
{
    ASSERT_TRUE (openWindow (project));
    shell->executeControlCommand ("ui.setTracksView", juce::JSON::parse (R"({"name": "routing"})"));
    auto& canvas = shell->getMixer().getRoutingPanel().getCanvas();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return canvas.isShowing() && canvas.getWidth() > 200; }));
    // The view fits itself to the cards as it opens: wait until they stay put.
    juce::Rectangle<int> before;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto now = canvas.nodeScreenArea ("track:2");
        pumpMessagesUntil ([] { return false; }, 100);
        const bool settled = now == canvas.nodeScreenArea ("track:2") && now == before;
        before = now;
        return settled;
    }, 5000));
    const auto shot = canvas.createComponentSnapshot (canvas.getLocalBounds(), true, 1.0f);
    // The stripe down the card's left edge, in the card's colour at 0.88 (above the input port).
    auto stripe = [&] (const char* id) {
        const auto area = canvas.getLocalArea (nullptr, canvas.nodeScreenArea (id));
        return shot.getPixelAt (area.getX() + 2, area.getY() + 8);
    };
    screenshotOf (canvas, "routing_node_colours");
    const auto red = stripe ("track:0"), plain = stripe ("track:1"), bare = stripe ("track:2");
    EXPECT_GT (red.getRed(), 200) << red.toDisplayString (false);
    EXPECT_LT (red.getGreen(), 60) << red.toDisplayString (false);
    EXPECT_LT (red.getBlue(), 80) << red.toDisplayString (false);
    EXPECT_EQ (plain.toDisplayString (true), bare.toDisplayString (true)) << "a text of five characters takes the palette";
    EXPECT_NE (red.toDisplayString (true), bare.toDisplayString (true));
}
} // namespace
