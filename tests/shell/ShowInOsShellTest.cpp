// "Show in OS" from the browser's menu in the running window: a right click
// on a sample hands that file (not its folder) to the file manager, so the
// desktop can show it selected.

#include "browser/BrowserPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class ShowInOs : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}

    static juce::TreeViewItem* findItem (juce::TreeViewItem* item, const juce::String& name)
    {
        if (item == nullptr)
            return nullptr;
        if (item->getUniqueName() == name)
            return item;
        const bool wasOpen = item->isOpen();
        item->setOpen (true);
        for (int i = 0; i < item->getNumSubItems(); ++i)
            if (auto* found = findItem (item->getSubItem (i), name))
                return found;
        item->setOpen (wasOpen);
        return nullptr;
    }
};

TEST_F (ShowInOs, TheBrowsersMenuHandsTheSampleItselfToTheFileManager)
{
    ASSERT_TRUE (openWindow ({}));
    auto& panel = shell->getBrowserPanel();
    const auto file = panel.getUserSamplesFolder().getChildFile ("Takes, old/Vox \"lead\" 2.wav");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("RIFF"));
    juce::Array<juce::File> handed;
    panel.openInFileManager = [&] (const juce::File& f) { handed.add (f); };
    panel.rebuildTree();
    pumpMessages (20);

    juce::TreeViewItem* item = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return (item = findItem (panel.getTree().getRootItem(), "sample-" + file.getFullPathName())) != nullptr;
    }, 3000)) << "the sample is not in the browser";
    item->setSelected (true, true);
    panel.getTree().scrollToKeepItemVisible (item);
    pumpMessages (20);
    auto& tree = panel.getTree();
    const auto row = tree.getLocalArea (tree.getViewport()->getViewedComponent(), item->getItemPosition (true));
    ASSERT_TRUE (tree.getLocalBounds().intersects (row)) << row.toString();
    clickAt (tree, {(float) row.getX() + 40.0f, (float) row.getCentreY()}, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Show in OS") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString (", ");
    ASSERT_TRUE (chooseOpenMenuItem ("Show in OS"));
    ASSERT_EQ (handed.size(), 1);
    EXPECT_EQ (handed[0], file);
}
} // namespace
