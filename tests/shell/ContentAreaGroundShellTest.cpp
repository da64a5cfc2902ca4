// The Content tab with no clip chosen: the empty area and its hint are drawn
// on the theme's plug-in window ground, like the editors it stands for.

#include "shell/ProjectWindowFixture.h"

#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Ground", "global": {"bpm": 96.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 70,
  "tracks": [{"trackId": 61, "index": 0, "type": 1, "name": "Room mic"}],
  "contents": []
})";

class ContentAreaGround : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ContentAreaGround, TheEmptyContentTabIsDrawnOnThePluginWindowGround)
{
    ASSERT_TRUE (openWindow (project));
    // A loaded project leaves no empty "Content" tab in the bar; the control
    // surface's "show content" puts it back.
    shell->setBottomPanelVisible (true);
    EXPECT_FALSE (shell->selectBottomTabByName ("Content"));
    shell->showContentTab();
    auto& area = *shell->getContentEditorContainer();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return area.isShowing() && area.getHeight() > 60; }));
    ASSERT_FALSE (area.isPianoRollActive() || area.isSampleEditorActive() || area.isBeatsEditorActive());

    screenshot ("content_tab_empty");
    const auto image = area.createComponentSnapshot (area.getLocalBounds(), true, 1.0f);
    const auto ground = ThemePalette::instance().app.pluginWindow.background;
    // Corners and the band above the centred hint hold no text.
    const juce::Point<int> probes[]{{3, 3}, {image.getWidth() - 4, 3}, {3, image.getHeight() - 4},
                                    {image.getWidth() / 2, image.getHeight() / 2 - 20}};
    for (const auto& p : probes)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), ground.getARGB()) << p.toString();

    // The hint itself is drawn in its grey on that ground.
    bool hint = false;
    for (int x = 0; x < image.getWidth() && !hint; ++x)
        hint = image.getPixelAt (x, image.getHeight() / 2).getARGB() != ground.getARGB();
    EXPECT_TRUE (hint);
}
} // namespace
