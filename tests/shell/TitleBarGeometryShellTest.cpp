// The main window's title bar, laid out in the running window: the window
// buttons' strip, the panel toggles with their gaps, a menu bar of at least
// 250 pixels, and the cloud badge just left of the centred title.

#include "shell/ProjectWindowFixture.h"
#include "shell/ShellTitleBar.h"
#include "widgets/CollabIndicators.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessages;

constexpr const char* emptyProject = R"({
  "version": 1, "projectTitle": "Bar", "global": {"bpm": 123.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 7, "nextTrackId": 11, "tracks": [], "contents": []
})";

juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

class TitleBarGeometry : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (TitleBarGeometry, ButtonsTogglesMenuAndBadgeStandWhereTheLayoutPutsThem)
{
    ASSERT_TRUE (openWindow (emptyProject));
    auto* bar = shell->getTitleBar();
    ASSERT_NE (bar, nullptr);
    const int w = bar->getWidth(), h = bar->getHeight();
    ASSERT_GT (w, 600);

    struct Expected
    {
        const char* name;
        int x, width;
    };
    const Expected buttons[] = {
        {"Minimise", w - 138, 46},
        {"Maximise", w - 92, 46},
        {"Close", w - 46, 46},
        {"Toggle Bottom Panel", w - 138 - 8 - 24, 24},
        {"Toggle Browser Panel", w - 138 - 8 - 24 - 4 - 24, 24},
    };
    for (const auto& e : buttons)
    {
        SCOPED_TRACE (e.name);
        auto* b = childNamed (*bar, e.name);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (e.x, 0, e.width, h));
    }

    auto& menu = bar->getMenuBar();
    int items = 0;
    const auto names = menu.getModel()->getMenuBarNames();
    for (int i = 0; i < names.size(); ++i)
        items += bar->getLookAndFeel().getMenuBarItemWidth (menu, i, names[i]);
    EXPECT_EQ (menu.getBounds(), juce::Rectangle<int> (0, 0, juce::jmax (250, items), h));

    // Shown for a cloud project: c = clamp(h - 8, 10, 18) high, c + 4 wide, 7 px left of the centred title.
    bar->setTitleText ("Cloud Song - Virodad");
    bar->setCloudBadgeState (1);
    pumpMessages (3);
    const auto& badge = bar->getCloudBadge();
    EXPECT_TRUE (badge.isVisible());
    const int left = menu.getRight() + 8;
    const int right = childNamed (*bar, "Toggle Browser Panel")->getX() - 8;
    const int c = juce::jlimit (10, 18, h - 8);
    const int text = juce::roundToInt (std::ceil (juce::Font (12.0f).getStringWidthFloat ("Cloud Song - Virodad")));
    const int x = juce::jmax (left, left + (right - left) / 2 - text / 2 - (c + 4) - 7);
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (x, (h - c) / 2, c + 4, c));

    bar->setCloudBadgeState (0);
    EXPECT_FALSE (badge.isVisible());
}
} // namespace
