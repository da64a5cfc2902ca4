/*
 * Drives the save dialog through its editors and buttons and looks at what reaches its onSave
 * callback, where its rows lie and how it paints. A recorder stored in onSave copies the arguments
 * into a struct, so a test can tell "not called" from "called with empty text". Each test starts
 * JUCE's GUI side before it builds the dialog; being declared first, it also outlives the dialog.
 */
#include "widgets/CloudSaveAsDialog.h"

#include "support/GoldenImages.h"

#include <gtest/gtest.h>

using VirodadCollab::CloudSaveAsDialog;

namespace
{
struct Saved
{
    int calls = 0;
    juce::String name, description, tags;
    bool isPublic = false;
};

// The callback keeps a reference to saved, so saved must still exist whenever the dialog may call
// it.
void record (CloudSaveAsDialog& dialog, Saved& saved)
{
    dialog.onSave = [&saved] (const juce::String& n, const juce::String& d, const juce::String& t, bool p)
    {
        ++saved.calls;
        saved.name = n;
        saved.description = d;
        saved.tags = t;
        saved.isPublic = p;
    };
}
} // namespace

TEST (CloudSaveAsDialog, SavesTrimmedFieldsAndRefusesAnEmptyName)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CloudSaveAsDialog dialog ("  Old name ", "", "a, b", true);
    EXPECT_EQ (dialog.getWidth(), 430);
    EXPECT_EQ (dialog.getHeight(), 330);
    EXPECT_TRUE (dialog.getPublicToggle().getToggleState());
    EXPECT_TRUE (dialog.getDescriptionEditor().isMultiLine());
    EXPECT_FALSE (dialog.getNameEditor().isMultiLine());
    Saved saved;
    record (dialog, saved);

    // Blanks alone trim to an empty name, so save returns without calling back.
    dialog.getNameEditor().setText ("   ", false);
    dialog.save();
    EXPECT_EQ (saved.calls, 0);

    dialog.getNameEditor().setText ("  Band song\t", false);
    dialog.getDescriptionEditor().setText ("\n first take \n", false);
    dialog.getPublicToggle().setToggleState (false, juce::dontSendNotification);
    // The click is delivered by the message loop; without the short run below, calls would still
    // be 0. The tags were not edited and come from the constructor.
    dialog.getSaveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (saved.calls, 1);
    EXPECT_EQ (saved.name, "Band song");
    EXPECT_EQ (saved.description, "first take");
    EXPECT_EQ (saved.tags, "a, b");
    EXPECT_FALSE (saved.isPublic);

    // The loop runs here as well, so that a save wrongly started by Cancel would have arrived
    // before the count is compared.
    dialog.getCancelButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (saved.calls, 1);
}

TEST (CloudSaveAsDialog, RowsStackFromTheTopAndButtonsSitBelow)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CloudSaveAsDialog dialog ("x", "", "", false);
    const auto name = dialog.getNameEditor().getBounds();
    const auto description = dialog.getDescriptionEditor().getBounds();
    const auto tags = dialog.getTagsEditor().getBounds();
    const auto toggle = dialog.getPublicToggle().getBounds();
    // The width is 430 less 16 on both sides, 398, and the top is 16 + 16 + 2 = 34. The
    // description follows at 60 + 28 = 88 and ends at 152, which puts the tags at 180.
    EXPECT_EQ (name, juce::Rectangle<int> (16, 34, 398, 26));
    EXPECT_EQ (description.getY(), name.getBottom() + 10 + 16 + 2);
    EXPECT_EQ (description.getHeight(), 64);
    EXPECT_EQ (tags.getY(), description.getBottom() + 28);
    EXPECT_EQ (toggle.getY(), tags.getBottom() + 10);
    EXPECT_GE (dialog.getSaveButton().getY(), toggle.getBottom());
    EXPECT_LE (dialog.getCancelButton().getBottom(), 330 - 16);
    EXPECT_LT (dialog.getSaveButton().getRight(), dialog.getCancelButton().getX());

    // A tiny page squeezes the rows without negative sizes.
    dialog.setSize (20, 20);
    for (auto* c : dialog.getChildren())
        EXPECT_GE (c->getHeight(), 0);
}

TEST (CloudSaveAsDialog, MatchesItsGoldenImage)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CloudSaveAsDialog dialog ("Band song", "First take of the chorus,\nrecorded live.", "rock, live", true);
    // The image takes the dialog's own size, so a new size, like a changed text above, needs a new
    // golden picture.
    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    {
        juce::Graphics g (image);
        dialog.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden/cloudSaveAsDialog.png")));
}
