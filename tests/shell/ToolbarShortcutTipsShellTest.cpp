// The running window's tooltips, the toolbar's and the title bar's panel
// toggles', name the key of the command a control runs, as the user has bound it.

#include "editors/sample/SampleEditorContainer.h"
#include "shell/MainToolbar.h"
#include "shell/ShellTitleBar.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ShortcutRegistry.h"
#include "widgets/TooltipProvider.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

// Finds the window's tooltip provider and asks it for the tip of a given control, so no mouse
// hover or delay is involved. The fixture's openWindow has to succeed first, because the shell is
// searched and its controls are read.
class ToolbarShortcutTips : public VirodadTest::ProjectWindowFixture
{
protected:
    // Looks through the shell's direct children only and returns the first provider found. A
    // provider nested deeper would not be seen, and null comes back when there is none, hence the
    // ASSERT_NE before each use.
    Virodad::TooltipProvider* tips()
    {
        for (auto* child : shell->getChildren())
            if (auto* found = dynamic_cast<Virodad::TooltipProvider*> (child))
                return found;
        return nullptr;
    }
};

TEST_F (ToolbarShortcutTips, ToolbarTipsNameTheBoundKeysAndFollowARebinding)
{
    ASSERT_TRUE (openWindow (R"({"version": 1, "projectTitle": "Tips", "global": {"bpm": 120.0},
        "nextContentId": 5, "nextTrackId": 12,
        "tracks": [{"trackId": 11, "index": 0, "type": 1, "name": "Mic", "contentIds": []}], "contents": []})"));
    auto* window = tips();
    ASSERT_NE (window, nullptr);
    auto& t = shell->getToolbar();
    struct Case
    {
        juce::Component& control;
        const char* tip;
    };
    // The count-in tip ends in "(1 bar)", which is part of its own text and not a key.
    const Case cases[] = {
        {t.undoButton, "Undo (Ctrl+Z)"},
        {t.playPauseButton, "Play / Pause (spacebar)"},
        {t.returnToStartButton, "Return to Start (home)"},
        {t.stopButton, "Stop - press while stopped to silence all notes"}, // no command
        {t.countInButton, "Recording count-in (1 bar)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (window->getTipFor (c.control), c.tip);

    auto* bar = shell->getTitleBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (window->getTipFor (bar->getBrowserToggle()), "Toggle Browser Panel (Ctrl+Shift+B)");
    EXPECT_EQ (window->getTipFor (bar->getBottomToggle()), "Toggle Bottom Panel (Ctrl+Shift+T)");

    // Messages are pumped before this first read. The two reads further down directly follow their
    // binding change, so there the new text must be ready without a turn of the message loop.
    shell->getShortcuts().setBinding ("edit.undo", juce::KeyPress ('u', juce::ModifierKeys::altModifier, 0));
    pumpMessages (2);
    EXPECT_EQ (window->getTipFor (t.undoButton), "Undo (Alt+U)");
    // With no key bound the brackets go too: the tip is plain "Undo", not "Undo ()".
    shell->getShortcuts().clearBinding ("edit.undo");
    EXPECT_EQ (window->getTipFor (t.undoButton), "Undo");
    // The new key replaces the earlier one in the tip; Ctrl+Shift+B is no longer listed beside F7.
    shell->getShortcuts().setBinding ("view.toggleBrowser", juce::KeyPress (juce::KeyPress::F7Key));
    EXPECT_EQ (window->getTipFor (bar->getBrowserToggle()), "Toggle Browser Panel (F7)");
}

TEST_F (ToolbarShortcutTips, TheSampleEditorsClipboardButtonsNameTheirKeys)
{
    ASSERT_TRUE (openWindow (R"({"version": 1, "projectTitle": "Tips", "global": {"bpm": 120.0},
        "nextContentId": 5, "nextTrackId": 12,
        "tracks": [{"trackId": 11, "index": 0, "type": 1, "name": "Mic", "contentIds": []}], "contents": []})"));
    auto* window = tips();
    ASSERT_NE (window, nullptr);
    // The project has no contents, so these tips must be there before any sample is opened in the
    // editor.
    auto& editor = shell->getSampleEditor();
    EXPECT_EQ (window->getTipFor (editor.getCutButton()), "Cut selection (Ctrl+X)");
    EXPECT_EQ (window->getTipFor (editor.getCopyButton()), "Copy selection (Ctrl+C)");
    EXPECT_EQ (window->getTipFor (editor.getPasteButton()), "Paste audio at cursor (Ctrl+V)");
}
} // namespace
