// The window shows which panel the user works in: the other panels dimmed by
// the focus-dimming preference, a thin accent outline round the active one.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ShellTabStrip.h"
#include "mixer/panel/MixerPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Panels", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 300, "nextTrackId": 40,
  "tracks": [
    {"trackId": 37, "index": 0, "type": 1, "name": "Guitar", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class PanelFocusOverlayShell : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::Image picture()
    {
        pumpMessages (5);
        return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    }
    static int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue());
    }
    static juce::Colour blend (juce::Colour under, juce::Colour over, float alpha)
    {
        return under.interpolatedWith (over, alpha);
    }
};

TEST_F (PanelFocusOverlayShell, PanelsOutsideTheActiveOneAreDimmedAndTheActiveOneOutlined)
{
    ASSERT_TRUE (openWindow (project));
    shell->setBottomPanelVisible (true);
    shell->setFocusDimPercent (0); // as the preferences set it
    pumpMessages (10);
    ASSERT_EQ (shell->getActivePanel(), 0);
    auto& tracks = shell->getArrangementPanel();
    auto& bottom = shell->getBottomTabs();
    ASSERT_TRUE (bottom.isShowing());
    // A point in each panel's body and one on each panel's top edge, in the window.
    const auto at = [&] (juce::Component& panel, int x, int y) { return window.getLocalPoint (&panel, juce::Point<int> (x, y)); };
    const auto tracksBody = at (tracks, tracks.getWidth() - 40, tracks.getHeight() - 30);
    const auto bottomBody = at (bottom, bottom.getWidth() - 40, bottom.getHeight() - 30);
    const auto tracksEdge = at (tracks, tracks.getWidth() / 2, 0);
    const auto bottomEdge = at (bottom, bottom.getWidth() / 2, 0);

    // Without dimming: only the outline round the tracks area.
    const auto plain = picture();
    const auto accent = ThemePalette::instance().accent.primary;

    // Tab moves the work to the bottom panel.
    key (juce::KeyPress::tabKey);
    ASSERT_EQ (shell->getActivePanel(), 2) << shell->getActivePanelName();
    const auto moved = picture();
    // The outline left the tracks area for the bottom panel.
    const auto tracksEdgeBare = moved.getPixelAt (tracksEdge.x, tracksEdge.y);
    const auto bottomEdgeBare = plain.getPixelAt (bottomEdge.x, bottomEdge.y);
    EXPECT_LE (distance (plain.getPixelAt (tracksEdge.x, tracksEdge.y), blend (tracksEdgeBare, accent, 0.33f)), 6)
        << "no outline round the active tracks area";
    EXPECT_LE (distance (moved.getPixelAt (bottomEdge.x, bottomEdge.y), blend (bottomEdgeBare, accent, 0.33f)), 6)
        << "no outline round the active bottom panel";

    // 30 %: the tracks area (not active) is dimmed, the bottom panel is not.
    shell->setFocusDimPercent (30);
    const auto dimmed = picture();
    const juce::Colour shade (40, 40, 45);
    EXPECT_LE (distance (dimmed.getPixelAt (tracksBody.x, tracksBody.y),
                         blend (moved.getPixelAt (tracksBody.x, tracksBody.y), shade, 0.3f)), 6);
    EXPECT_LE (distance (dimmed.getPixelAt (bottomBody.x, bottomBody.y), moved.getPixelAt (bottomBody.x, bottomBody.y)), 2);
    screenshot ("panel_focus_bottom_active_dim30");

    // Above 50 counts as 50 (the preference clamps too); 0 turns it off.
    shell->setFocusDimPercent (80);
    EXPECT_LE (distance (picture().getPixelAt (tracksBody.x, tracksBody.y),
                         blend (moved.getPixelAt (tracksBody.x, tracksBody.y), shade, 0.5f)), 6);
    shell->setFocusDimPercent (0);
    EXPECT_LE (distance (picture().getPixelAt (tracksBody.x, tracksBody.y), moved.getPixelAt (tracksBody.x, tracksBody.y)), 2);
}
// A click in the bottom panel makes it the panel the Edit menu and the shell's
// keys act on, and a click on a track header gives the work back to the tracks.
TEST_F (PanelFocusOverlayShell, AClickInAPanelMakesItTheActiveOne)
{
    ASSERT_TRUE (openWindow (project));
    shell->setBottomPanelVisible (true);
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    MixerPanel* mixer = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        mixer = find<MixerPanel>();
        return mixer != nullptr && mixer->isShowing() && !mixer->channels().empty();
    }));
    auto& arrangement = shell->getArrangementPanel();
    ASSERT_NE (arrangement.getHeader (0), nullptr);
    auto& strips = mixer->getStripsCanvas();
    const struct
    {
        const char* where;
        juce::Component* target;
        juce::Point<float> at;
        const char* panel;
        int editKind;
    } clicks[] = {
        {"track header", arrangement.getHeader (0), {20.0f, 10.0f}, "tracks", 1},
        {"mixer strip", &strips, strips.layoutFor (0).name.getCentre().toFloat(), "bottom", 2},
        {"track header again", arrangement.getHeader (0), {20.0f, 10.0f}, "tracks", 1},
    };
    for (const auto& c : clicks)
    {
        clickAt (*c.target, c.at);
        EXPECT_EQ (shell->getActivePanelName(), c.panel) << c.where;
        EXPECT_EQ (shell->getEditFocusKind(), c.editKind) << c.where;
    }
}
} // namespace
