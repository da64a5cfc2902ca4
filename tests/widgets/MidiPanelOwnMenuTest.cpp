/*
 * Drives a MIDI effect panel through its public calls and mouse handlers and checks what it
 * reports back. A minimal panel with a single button supplies the state, the default and the
 * counters, so a test can tell how often the base class called its overrides. The owner is played
 * by lambdas set on the panel's callbacks, and some tests first run without them, because the menu
 * behaves differently when nobody listens.
 */
#include "support/MouseEvents.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/RackSidebarComponent.h"

#include <gtest/gtest.h>

namespace
{
// A MIDI-effect panel with one button and a one-number state.
struct OneButtonPanel : InternalMidiEffectComponent
{
    OneButtonPanel()
    {
        addAndMakeVisible (button);
        setSize (300, 200);
        button.setBounds (100, 100, 40, 20);
    }
    juce::String getDisplayName() const override { return "Test"; }
    int getPreferredWidth() const override { return 360; }
    juce::var getState() const override { return value; }
    void setState (const juce::var& s) override { value = (int)s; }
    // Gives the two cases a reset must handle: a real default of 7, which differs from the
    // starting value 3, and a void var for a panel that has no default.
    juce::var getDefaultState() const override { return hasDefault ? juce::var (7) : juce::var(); }
    void updateEnabledStates() override { ++ruleRuns; }
    void refreshControlStates() override { ++refreshes; }

    juce::TextButton button{"b"};
    int value = 3;
    bool hasDefault = true;
    int ruleRuns = 0;
    int refreshes = 0;
};

bool mutedLookOf (const juce::Component& c)
{
    // A property that was never set reads as a void var, which converts to false, so an untouched
    // component counts as not muted.
    return (bool)c.getProperties()["virodadMutedLook"];
}
} // namespace

TEST (MidiPanelOwnMenu, BypassGivesEveryButtonTheMutedLook)
{
    OneButtonPanel panel;
    panel.setBypassed (true);
    EXPECT_TRUE (mutedLookOf (panel.button));
    // The panel's own enabling rules run once per bypass change, when it is switched off as well
    // as on.
    EXPECT_EQ (panel.ruleRuns, 1);
    panel.setBypassed (false);
    EXPECT_FALSE (mutedLookOf (panel.button));
    EXPECT_EQ (panel.ruleRuns, 2);
}

TEST (MidiPanelOwnMenu, ItemsAndResults)
{
    OneButtonPanel panel;
    // Builds the menu afresh on each call, since its enabled flags depend on the callbacks set at
    // that moment. The menu is kept in a local because the iterator points into it.
    auto items = [&]
    {
        std::vector<std::pair<int, bool>> out;
        const auto menu = panel.makeContextMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            out.emplace_back (it.getItem().itemID, it.getItem().isEnabled);
        return out;
    };
    // Item 1 asks for a replacement and stays disabled until onReplaceRequested is set. Item 4
    // resets to the default and needs no callback.
    EXPECT_EQ (items(), (std::vector<std::pair<int, bool>>{{1, false}, {4, true}}));
    int replaced = 0;
    panel.onReplaceRequested = [&] { ++replaced; };
    EXPECT_EQ (items(), (std::vector<std::pair<int, bool>>{{1, true}, {4, true}}));

    panel.applyContextMenuResult (1);
    EXPECT_EQ (replaced, 1);

    std::vector<juce::var> published;
    panel.onStateChanged = [&] (const juce::var& s) { published.push_back (s); };
    // The reset passes the default to setState and then publishes once: value goes from 3 to 7 and
    // the listener receives 7.
    panel.applyContextMenuResult (4);
    EXPECT_EQ (panel.value, 7);
    ASSERT_EQ (published.size(), 1u);
    EXPECT_EQ ((int)published[0], 7);

    // Back to 3, so a stray setState would show: a void var converts to 0.
    panel.value = 3;
    panel.hasDefault = false;
    panel.applyContextMenuResult (4);
    EXPECT_EQ (panel.value, 3) << "a void default changes nothing";
    EXPECT_EQ (published.size(), 1u);
}

TEST (MidiPanelOwnMenu, ARightPressWithoutAMenuCallbackOpensThePanelsOwnMenu)
{
    OneButtonPanel panel;
    // Clears menus left open earlier, so that the true result below can only come from this press.
    // That second call also closes the panel's menu before the next press.
    juce::PopupMenu::dismissAllActiveMenus();
    panel.mouseDown (VirodadTest::mouseEventOn (panel, {20.0f, 50.0f},
                                                juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    int asked = 0;
    panel.onContextMenuRequested = [&] (juce::Rectangle<int>) { ++asked; };
    panel.mouseDown (VirodadTest::mouseEventOn (panel, {20.0f, 50.0f},
                                                juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (asked, 1);
}

// Folding the panel and opening or closing its strip each report one layout
// change; asking for what already holds reports none.
TEST (MidiPanelLayout, FoldingAndTheStripReportALayoutChangeOnlyWhenTheyChange)
{
    OneButtonPanel panel;
    int layouts = 0;
    panel.onLayoutChanged = [&layouts] { ++layouts; };
    // The expected numbers are running totals, so the order of the steps matters: a repeated
    // request keeps the total of the step before it.
    const struct
    {
        std::function<void()> step;
        int expected;
    } steps[] = {{[&] { panel.setCollapsed (true); }, 1},      {[&] { panel.setCollapsed (true); }, 1},
                 {[&] { panel.setCollapsed (false); }, 2},     {[&] { panel.setModulatorsOpen (true); }, 3},
                 {[&] { panel.setModulatorsOpen (true); }, 3}, {[&] { panel.setModulatorsOpen (false); }, 4}};
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE (i);
        steps[i].step();
        EXPECT_EQ (layouts, steps[i].expected);
    }
}

// The panel's own header column works before any layout: its arrow folds the
// panel and turns at once, its strip button follows the strip, and its remove
// and mute buttons reach the owner.
TEST (MidiPanelLayout, OwnColumnButtonsActAtOnce)
{
    OneButtonPanel panel;
    auto* column = panel.getOwnSidebar();
    ASSERT_NE (column, nullptr);
    const auto click = [] (juce::Component& c)
    {
        // No layout has run, so the button gets a size here and both press and release land at its
        // centre.
        c.setBounds (0, 0, 20, 20);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        c.mouseDown (VirodadTest::mouseEventOn (c, {10.0f, 10.0f}, left));
        c.mouseUp (VirodadTest::mouseEventOn (c, {10.0f, 10.0f}, left));
    };
    int removes = 0;
    std::vector<bool> bypasses;
    panel.onRemoveRequested = [&removes] { ++removes; };
    panel.onBypassChanged = [&bypasses] (bool on) { bypasses.push_back (on); };

    click (column->collapseButton);
    EXPECT_TRUE (panel.isCollapsed());
    EXPECT_EQ (column->collapseButton.text, ">");
    EXPECT_EQ (panel.refreshes, 1);
    click (column->collapseButton);
    EXPECT_EQ (column->collapseButton.text, "<");
    EXPECT_EQ (panel.refreshes, 2);

    click (column->modulatorButton);
    EXPECT_TRUE (panel.areModulatorsOpen());
    EXPECT_TRUE (column->modulatorButton.toggledOn);

    click (column->removeButton);
    EXPECT_EQ (removes, 1);
    click (column->muteButton);
    // The owner is told the new bypass state, true, and the panel applies it itself, down to the
    // look of its button.
    EXPECT_EQ (bypasses, std::vector<bool>{true});
    EXPECT_TRUE (panel.isSlotMuted());
    EXPECT_TRUE (mutedLookOf (panel.button));
}
