/*
 * Drives a real shell window and checks what each setter changes and what it leaves alone. Sizing
 * calls are judged by the stored arrangement height, colour calls by the palette's generation
 * counter, and preference calls by comparing the settings file's text before and after. The
 * palette and the knob popup flag are reached through static calls, so they are shared beyond one
 * shell.
 */
#include "ShellMaker.h"
#include "app/settings/SettingsFile.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ShellTabStrip.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

// The bottom panel's two sizing calls at their edges, the playhead colour set
// to what it already is, and a preference set while the settings load.
namespace
{
using VirodadTest::pumpMessages;

class ShellPanelSizingEdges : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        openShellWindow (1400, 1000);
        pumpMessages (20);
    }
};

TEST_F (ShellPanelSizingEdges, AHiddenBottomPanelIsNotSizedAndAShownOneSharesItsSpace)
{
    auto& values = shell->settingsValues();
    if (shell->isBottomPanelVisible())
        shell->toggleBottomPanelVisible();
    // An arbitrary marker height: if either sizing call below acted on the hidden panel, this
    // value would be overwritten.
    values.tracksPanelHeight = 321;
    shell->setBottomPanelHeight (200);
    shell->fitBottomPanelToContent();
    EXPECT_EQ (values.tracksPanelHeight, 321) << "hidden: nothing changes";
    EXPECT_FALSE (shell->isBottomPanelVisible());

    shell->toggleBottomPanelVisible();
    ASSERT_TRUE (shell->isBottomPanelVisible());
    auto& bottom = shell->getBottomTabs();
    auto& tracks = shell->getArrangementPanel();
    // The setting holds the arrangement's height, not the bottom panel's, so a request for 300 is
    // stored as the remainder: a shared 700 would give 400.
    const auto shared = bottom.getHeight() + tracks.getHeight();
    shell->setBottomPanelHeight (300);
    EXPECT_EQ (values.tracksPanelHeight, shared - 300);
}

TEST_F (ShellPanelSizingEdges, ThePlayheadColourItAlreadyHasMakesNoNewPalette)
{
    const auto& before = ThemePalette::instance();
    // Copied as a number, so the later checks still compare with the starting count after the
    // palette changes.
    const auto generation = before.generation;
    shell->setPlayheadColour (static_cast<Virodad::PlayheadColorSource> (before.playheadColorSource), before.playheadCustomColor);
    EXPECT_EQ (ThemePalette::instance().generation, generation);
    EXPECT_EQ (&ThemePalette::instance(), &before);

    shell->setPlayheadColour (static_cast<Virodad::PlayheadColorSource> (4), juce::Colour (0xff123456));
    EXPECT_EQ (ThemePalette::instance().generation, generation + 1);
    EXPECT_EQ (ThemePalette::instance().playheadCustomColor.getARGB(), 0xff123456u);
    // Puts the shared palette back so the custom colour does not reach later tests.
    ThemePalette::resetToDefaultsForTesting();
}

TEST_F (ShellPanelSizingEdges, TheKnobPopupSetWithoutSaveLeavesTheSettingsFile)
{
    // The second argument asks for a save, which gives the file a known text to compare with.
    shell->setKnobValuePopup (true, true);
    const auto saved = Virodad::settingsFile().loadFileAsString();
    ASSERT_TRUE (saved.contains ("knobValuePopup")) << saved;

    shell->setKnobValuePopup (false, false);
    EXPECT_FALSE (MappedKnob::valuePopupEnabled().load());
    EXPECT_FALSE (shell->settingsValues().knobValuePopup);
    EXPECT_EQ (Virodad::settingsFile().loadFileAsString(), saved) << "nothing saved";

    // Negating the current value makes this a real change whatever the default is, so an unchanged
    // file cannot come from setting the same value again.
    shell->setLv2EmbedGuis (! shell->settingsValues().lv2EmbedGuis, false);
    EXPECT_EQ (Virodad::settingsFile().loadFileAsString(), saved) << "nothing saved";
}
} // namespace
