#include "shell/ops/OpsShellFixture.h"
#include "shell/ShellTabStrip.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
class ShellFocusAndTabs : public VirodadTest::OpsShellFixture
{
};
} // namespace

// The focus reaching a component inside the browser or the arrangement makes
// that panel the active one; anything else leaves the active panel alone.
TEST_F (ShellFocusAndTabs, TheFocusMovingIntoAPanelMakesItTheActivePanel)
{
    auto& browser = shell->getBrowserPanel();
    auto& arrangement = shell->getArrangementPanel();
    juce::Component insideBrowser, insideArrangement, elsewhere;
    browser.addChildComponent (insideBrowser);
    arrangement.addChildComponent (insideArrangement);

    const struct
    {
        juce::Component* focused;
        const char* panel;
    } cases[] = {
        {&insideBrowser, "browser"}, {nullptr, "browser"},        {&elsewhere, "browser"},
        {&insideArrangement, "tracks"}, {&browser, "browser"},    {&arrangement, "tracks"},
    };
    for (const auto& c : cases)
    {
        shell->globalFocusChanged (c.focused);
        EXPECT_EQ (shell->getActivePanelName(), c.panel);
    }
    browser.removeChildComponent (&insideBrowser);
    arrangement.removeChildComponent (&insideArrangement);
}

// Selecting a tab by name reopens a closed one; an unknown name selects nothing.
TEST_F (ShellFocusAndTabs, ATabSelectedByNameIsReopenedWhenClosed)
{
    auto& tabs = shell->getBottomTabs();
    ASSERT_GE (tabs.indexOfTab ("Mixer"), 0);
    shell->setBottomTabClosed ("Mixer", true);
    ASSERT_LT (tabs.indexOfTab ("Mixer"), 0);
    const auto before = tabs.getCurrentTabName();

    EXPECT_FALSE (shell->selectBottomTabByName ("No such tab"));
    EXPECT_FALSE (shell->selectBottomTabByName (""));
    EXPECT_EQ (tabs.getCurrentTabName(), before);

    EXPECT_TRUE (shell->selectBottomTabByName ("Mixer"));
    EXPECT_EQ (tabs.getCurrentTabName(), "Mixer");
    EXPECT_FALSE (shell->isBottomTabClosed ("Mixer"));

    EXPECT_TRUE (shell->selectBottomTabByName ("Content"));
    EXPECT_EQ (tabs.getCurrentTabName(), "Content");
}

// A tab is named without regard to case, a closed one too; the index look-up keeps case.
TEST_F (ShellFocusAndTabs, ATabIsSelectedByNameWhateverItsCase)
{
    auto& tabs = shell->getBottomTabs();
    shell->setBottomTabClosed ("Mixer", true);
    ASSERT_LT (tabs.indexOfTab ("Mixer"), 0);
    EXPECT_TRUE (shell->selectBottomTabByName ("mIXER"));
    EXPECT_EQ (tabs.getCurrentTabName(), "Mixer");
    EXPECT_FALSE (shell->isBottomTabClosed ("Mixer"));
    EXPECT_TRUE (shell->selectBottomTabByName ("content"));
    EXPECT_EQ (tabs.getCurrentTabName(), "Content");
    EXPECT_EQ (shell->findBottomTabIndex ("mixer"), -1);
}
