/*
 * Checks the dialog that asks for output, channel and delay before SysEx is sent. The layout tests
 * build the dialog without a window and read its controls, with channel 0 standing for a file
 * without D50 data. The window tests launch it through ThemedDialog, click its buttons and pump
 * messages until the submit callback has filled the fixture's record or the window has gone.
 * Clicks and closing work through the message queue, so a result has to be waited for.
 */
#include "interchange/sysex/SysExSendDialog.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialog.h"

#include <gtest/gtest.h>

#include <optional>

using Virodad::SysExSendDialog;

namespace
{
std::vector<SysExSendDialog::OutputDevice> twoOutputs()
{
    // The order matters: the combo box numbers its items from 1, so "id-a" is item 1 and "id-b" is
    // item 2.
    return { { "id-a", "Port A" }, { "id-b", "Port B" } };
}

std::unique_ptr<SysExSendDialog> makeDialog (int channel)
{
    return std::make_unique<SysExSendDialog> ("patches.syx", 12, 4096, "Roland (41)", channel, twoOutputs());
}

struct Submitted
{
    juce::String identifier;
    // The -1 defaults cannot be mistaken for a submitted 0, which is a valid result for both
    // fields.
    int delay = -1, channel = -1;
};

class SysExSendDialogWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running, so the tests below need no display
        // check of their own.
        if (! VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        ThemePalette::resetToDefaultsForTesting();
    }
    // Runs after a failed or skipped test too. An open dialog's callback points at this fixture,
    // so windows left over are closed before the fixture goes.
    void TearDown() override { DialogTest::closeAll(); }

    SysExSendDialog* open (int channel)
    {
        // Ownership moves to the window, so the plain pointer is taken first and the callback is
        // set before launching. The returned pointer is good only while the dialog is open; later
        // checks look the dialog up by type instead.
        auto dialog = makeDialog (channel);
        auto* raw = dialog.get();
        raw->onSubmit = [this] (const juce::String& id, int delay, int ch) { submitted = Submitted { id, delay, ch }; };
        Virodad::ThemedDialog::launchWindow (std::move (dialog), "Send SysEx to Device", false, nullptr);
        return raw;
    }

    std::optional<Submitted> submitted;
};
} // namespace

// Components need the desktop's atoms in place before the first window.
class SysExSendDialogLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The result is not used, since these tests open no window and can run without a display.
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
    }
};

TEST_F (SysExSendDialogLayout, WithoutD50Data)
{
    auto d = makeDialog (0);
    EXPECT_EQ (d->getWidth(), 520);
    EXPECT_EQ (d->getHeight(), 224);
    EXPECT_FALSE (d->channelBox.isVisible());
    EXPECT_FALSE (d->detectedCaption.isVisible());
    EXPECT_EQ (d->delayEditor.getText(), "20");
    // The first output is already chosen when the dialog opens.
    EXPECT_EQ (d->outputBox.getSelectedId(), 1);
    EXPECT_EQ (d->summary.getText(), "Messages: 12    Total bytes: 4096    Manufacturer: Roland (41)");
    EXPECT_EQ (d->sendButton.getComponentID(), "SendSysExButton");
    EXPECT_EQ (d->cancelButton.getComponentID(), "CancelSysExButton");

    // Rows from the top inside the 16-pixel inset; buttons on the bottom row.
    EXPECT_EQ (d->fileCaption.getBounds(), juce::Rectangle<int> (16, 16, 210, 22));
    // The second column starts at 16 + 210 = 226 and ends at the right inset: 226 + 278 = 504 =
    // 520 - 16. The summary spans both columns, 520 - 32 = 488.
    EXPECT_EQ (d->fileName.getBounds(), juce::Rectangle<int> (226, 16, 278, 22));
    EXPECT_EQ (d->summary.getBounds(), juce::Rectangle<int> (16, 46, 488, 22));
    EXPECT_EQ (d->outputBox.getBounds(), juce::Rectangle<int> (226, 80, 278, 22));
    EXPECT_EQ (d->delayEditor.getBounds(), juce::Rectangle<int> (226, 110, 90, 22));
    EXPECT_EQ (d->cancelButton.getBottom(), 224 - 16);
    EXPECT_EQ (d->cancelButton.getRight(), 520 - 16);
    EXPECT_LT (d->sendButton.getRight(), d->cancelButton.getX());
    // At least 8 pixels stay free between the last input row and the buttons, here and in the
    // taller layout.
    EXPECT_LE (d->delayEditor.getBottom() + 8, d->sendButton.getY());
}

TEST_F (SysExSendDialogLayout, WithD50Data)
{
    auto d = makeDialog (1);
    // The D50 rows add 72 pixels to the 224 of the plain layout, and the suggested delay rises
    // from 20 to 100.
    EXPECT_EQ (d->getHeight(), 296);
    EXPECT_TRUE (d->channelBox.isVisible());
    EXPECT_TRUE (d->detectedDevice.isVisible());
    EXPECT_EQ (d->channelBox.getSelectedId(), 1);
    EXPECT_EQ (d->channelBox.getNumItems(), 16);
    EXPECT_EQ (d->delayEditor.getText(), "100");
    EXPECT_EQ (d->detectedDevice.findColour (juce::Label::textColourId), ThemePalette::instance().dialog.titleText);
    EXPECT_EQ (d->channelBox.getWidth(), 90);
    EXPECT_LE (d->delayEditor.getBottom() + 8, d->sendButton.getY());
    // Checks the order of the rows, output above channel above delay, without tying it to exact
    // positions.
    EXPECT_LT (d->outputBox.getBottom(), d->channelBox.getY());
    EXPECT_LT (d->channelBox.getBottom(), d->delayEditor.getY());
}

TEST_F (SysExSendDialogWindow, SendPostsTheChoiceAfterTheWindowClosed)
{
    auto* d = open (3);
    // The choices are set without notifying listeners, so the right result shows that the dialog
    // reads its controls when Send is clicked.
    d->outputBox.setSelectedId (2, juce::dontSendNotification);
    d->channelBox.setSelectedId (7, juce::dontSendNotification);
    d->delayEditor.setText ("1000", false);
    DialogTest::saveScreenshot (*d->getTopLevelComponent(), "sysex-send-dialog-d50");
    d->sendButton.triggerClick();
    // triggerClick only posts the click, so nothing has been submitted until messages are pumped.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return submitted.has_value(); }, 3000));
    EXPECT_EQ (submitted->identifier, "id-b");
    // 1000 is the largest delay accepted; the next test shows 1001 being refused.
    EXPECT_EQ (submitted->delay, 1000);
    EXPECT_EQ (submitted->channel, 7);
    // The dialog may already be deleted, so it is searched for by type and d is not touched again.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<SysExSendDialog>() == nullptr; }, 3000));
}

TEST_F (SysExSendDialogWindow, TooLongADelayKeepsTheDialogOpenWithAMessage)
{
    auto* d = open (0);
    DialogTest::saveScreenshot (*d->getTopLevelComponent(), "sysex-send-dialog");
    d->delayEditor.setText ("1001", false);
    d->sendButton.triggerClick();
    // Waits for the second dialog, the message. The extra 50 ms after it let a wrongly posted
    // submit or close arrive, so the checks below would notice it.
    VirodadTest::pumpMessagesUntil ([] { return DialogTest::openDialogs().size() >= 2; }, 3000);
    VirodadTest::pumpMessages (50);
    EXPECT_FALSE (submitted.has_value());
    EXPECT_NE (DialogTest::lastOpened<SysExSendDialog>(), nullptr);
    EXPECT_EQ (DialogTest::openDialogs().size(), 2u) << "the dialog and the message";
}

TEST_F (SysExSendDialogWindow, EmptyDelaySendsZeroAndChannelZeroWithoutD50Data)
{
    auto* d = open (0);
    // An empty field counts as a delay of 0, not as an error and not as the default of 20.
    d->delayEditor.setText ({}, false);
    d->sendButton.triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([this] { return submitted.has_value(); }, 3000));
    EXPECT_EQ (submitted->identifier, "id-a");
    EXPECT_EQ (submitted->delay, 0);
    EXPECT_EQ (submitted->channel, 0);
}

TEST_F (SysExSendDialogWindow, CancelClosesWithoutCallback)
{
    auto* d = open (0);
    d->cancelButton.triggerClick();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<SysExSendDialog>() == nullptr; }, 3000));
    // A submit is posted after the window closes, so a wrong one could arrive late; the extra
    // pumping gives it time to show.
    VirodadTest::pumpMessages (30);
    EXPECT_FALSE (submitted.has_value());
}
