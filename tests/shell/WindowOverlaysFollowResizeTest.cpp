// The whole-window overlays follow the main window when it is resized: the
// command palette while it is open, and the tutorial overlay, which also stays
// above the panels laid out under it.

#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "widgets/CommandPalette.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "shell/ShellMaker.h"

#include <gtest/gtest.h>

namespace
{
class WindowOverlaysFollowResizeTest : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, true);
        shell->setSize (1600, 1000);
    }
    void TearDown() override
    {
        shell.reset();
        ShellHomeFixture::TearDown();
    }
};

int childOrder (const juce::Component& parent, const juce::Component& child)
{
    return parent.getIndexOfChildComponent (&child);
}
} // namespace

TEST_F (WindowOverlaysFollowResizeTest, AnOpenCommandPaletteCoversTheResizedWindow)
{
    shell->getMainCommands().execute ("view.commandPalette");
    auto* palette = shell->getCommandPalette();
    ASSERT_NE (palette, nullptr);
    ASSERT_TRUE (palette->isVisible());
    EXPECT_EQ (palette->getBounds(), shell->getLocalBounds());

    for (const auto size : {juce::Point<int> (1200, 800), juce::Point<int> (1900, 1060)})
    {
        shell->setSize (size.x, size.y);
        EXPECT_EQ (palette->getBounds(), shell->getLocalBounds()) << size.toString();
    }
}

TEST_F (WindowOverlaysFollowResizeTest, TheTutorialOverlayCoversTheWindowAndStaysInFront)
{
    auto& overlay = shell->ensureTutorialOverlay();
    // Another top-most overlay put in front of it meanwhile.
    juce::Component later;
    later.setAlwaysOnTop (true);
    shell->addAndMakeVisible (later);
    ASSERT_GT (childOrder (*shell, later), childOrder (*shell, overlay));

    shell->setSize (1300, 900);
    EXPECT_EQ (overlay.getBounds(), shell->getLocalBounds());
    EXPECT_GT (childOrder (*shell, overlay), childOrder (*shell, later)) << "brought to the front by the layout";
    shell->removeChildComponent (&later);
}
