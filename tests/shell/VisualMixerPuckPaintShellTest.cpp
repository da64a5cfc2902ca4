// The visual mixer's pucks as the running window draws them: a project written
// by hand, the Visual Mixer tab shown, the panel's picture read back.

#include "mixer/visual/VisualMixerPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Pucks", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 700,
  "tracks": [
    {"trackId": 611, "index": 0, "type": 1, "name": "Blue", "customColor": "4080c0", "volume": 1.0, "pan": -0.5,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

VisualMixerPanel* findVisualMixer (juce::Component& root)
{
    if (auto* v = dynamic_cast<VisualMixerPanel*> (&root))
        return v;
    for (auto* child : root.getChildren())
        if (auto* v = findVisualMixer (*child))
            return v;
    return nullptr;
}

int channelSum (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

class VisualMixerPuckPaint : public VirodadTest::ProjectWindowFixture
{
};

// Just inside its lower rim a puck's body is shaded darker than the body's own
// gradient ever gets there (at most its darkest stop, the colour darkened by 0.32).
TEST_F (VisualMixerPuckPaint, APuckIsShadedInsideItsLowerRim)
{
    ASSERT_TRUE (openWindow (project));
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Visual Mixer"));
    VisualMixerPanel* visual = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        visual = findVisualMixer (*shell);
        return visual != nullptr && visual->isShowing() && visual->puckBounds (611).has_value();
    }));
    pumpMessages (20);
    const auto square = *visual->puckBounds (611);
    ASSERT_EQ (square.getWidth(), 30);
    const auto image = visual->createComponentSnapshot (visual->getLocalBounds(), true, 1.0f);
    const auto colour = juce::Colour (0xff4080c0);

    const auto nearBottom = image.getPixelAt (square.getCentreX(), square.getBottom() - 3);
    EXPECT_LT (channelSum (nearBottom), channelSum (colour) * 70 / 100)
        << nearBottom.toDisplayString (true) << " against " << colour.darker (0.32f).toDisplayString (true);
    // The upper part of the body keeps the gradient's light side.
    const auto nearTop = image.getPixelAt (square.getCentreX(), square.getY() + 6);
    EXPECT_GT (channelSum (nearTop), channelSum (colour) * 90 / 100) << nearTop.toDisplayString (true);
}
} // namespace
