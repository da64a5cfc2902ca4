/*
 * Tests what the toolbar's tuning and metronome menus do once a choice is made, without opening a
 * menu. The pure rules and the volume slider are checked by themselves; the fixture tests then
 * pass choice numbers or typed text to a real shell and read the effect in the engine's reference
 * tone, the project, the settings and the tooltips.
 */
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/MainToolbar.h"
#include "shell/MetronomeVolumeMenuItem.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ops/ToolbarMenuRules.h"

#include <gtest/gtest.h>

namespace
{
TEST (ToolbarMenuRules, TuningChoicesAndTheCustomRange)
{
    // A choice without a fixed pitch gives 0, which the custom range below refuses as well.
    EXPECT_EQ (Virodad::tuningMenuFrequency (1), 440.0);
    EXPECT_EQ (Virodad::tuningMenuFrequency (2), 432.0);
    EXPECT_EQ (Virodad::tuningMenuFrequency (4), 444.0);
    EXPECT_EQ (Virodad::tuningMenuFrequency (100), 0.0);
    // Both ends are excluded: 20 and 20000 are refused, 20.01 and 19999.9 accepted.
    const struct
    {
        double hz;
        bool accepted;
    } cases[] = {{20.0, false}, {20.01, true}, {0.0, false}, {19999.9, true}, {20000.0, false}};
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::isCustomTuningAccepted (c.hz), c.accepted) << c.hz;
}

TEST (MetronomeVolumeMenuItem, ADragCommitsOnceAtItsEndAndAChangeOutsideADragAtOnce)
{
    std::vector<float> changes, commits;
    Virodad::MetronomeVolumeMenuItem item (0.5f, [&] (float v) { changes.push_back (v); },
                                           [&] (float v) { commits.push_back (v); });
    EXPECT_DOUBLE_EQ (item.slider.getValue(), 0.5) << "set without notification";
    EXPECT_TRUE (changes.empty());
    // The drag callbacks are called by hand in place of a mouse. Between them each value is
    // reported as a change, 0.6 and then 0.8, but only the last is committed.
    item.slider.onDragStart();
    item.slider.setValue (0.6, juce::sendNotificationSync);
    item.slider.setValue (0.8, juce::sendNotificationSync);
    item.slider.onDragEnd();
    EXPECT_EQ (changes, (std::vector<float>{0.6f, 0.8f}));
    EXPECT_EQ (commits, (std::vector<float>{0.8f}));
    item.slider.setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (commits.back(), 0.3f);
    // The text is a rounded percentage: 33.7 becomes 34.
    EXPECT_EQ (item.slider.getTextFromValue (0.337), "34%");
    int w = 0, h = 0;
    item.getIdealSize (w, h);
    EXPECT_EQ (w, 250);
    EXPECT_EQ (h, 26);
}

class ToolbarMenus : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};
} // namespace

TEST_F (ToolbarMenus, ChoicesSetTheToneTheAccentAndTheCountIn)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->applyTuningMenuChoice (2);
    EXPECT_EQ (engine.testToneFrequency.load(), 432.0);
    EXPECT_EQ (shell->getToolbar().tuningForkButton.getTooltip(),
               "Tuning Fork (A432.0)\nClick to toggle reference tone\nRight-click to change tuning");
    // Neither text may change the tone: one holds no number, the other is the excluded upper end.
    // The tone staying at 432 shows that both were ignored.
    shell->applyCustomTuning ("not a number");
    shell->applyCustomTuning ("20000");
    EXPECT_EQ (engine.testToneFrequency.load(), 432.0);
    shell->applyCustomTuning ("441.5");
    EXPECT_EQ (engine.testToneFrequency.load(), 441.5);

    auto& store = shell->getStore();
    // Read first and compared with its opposite, so the test does not depend on the default.
    const bool accent = store.getState().project.metronomeAccentEnabled;
    shell->applyMetronomeMenuChoice (102);
    EXPECT_EQ (store.getState().project.metronomeAccentEnabled, !accent);
    EXPECT_EQ (store.getUndoLabels()[0], "Set metronome accent");
    // The count-in is kept in the settings, unlike the accent, which belongs to the project and
    // can be undone.
    const bool countIn = shell->settingsValues().countInEnabled;
    shell->applyMetronomeMenuChoice (103);
    EXPECT_EQ (shell->settingsValues().countInEnabled, !countIn);
    // A JUCE popup menu gives 0 when it is dismissed without a choice.
    shell->applyMetronomeMenuChoice (0);
}

TEST_F (ToolbarMenus, TheToolbarStartsFromTheEnginesReferenceToneAndAWaitingHeadline)
{
    // Set before the shell is made, because the tooltip has to show the tone the engine already
    // holds.
    engine.testToneFrequency.store (415.0);
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& toolbar = shell->getToolbar();
    EXPECT_EQ (toolbar.tuningForkButton.getTooltip(),
               "Tuning Fork (A415.0)\nClick to toggle reference tone\nRight-click to change tuning");
    EXPECT_EQ (toolbar.newsButton->getTooltip(), "Open News");
}
