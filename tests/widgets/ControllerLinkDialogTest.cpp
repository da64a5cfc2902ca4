#include "widgets/ControllerLinkDialog.h"

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
using namespace MappedControlHelpers;
using Link = ControllerLinkUiState;

class LinkDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows(); // its controls open the display
        dialog = std::make_unique<ControllerLinkDialogMockup> (LinkList{},
                                                               [this] (const LinkList& l)
                                                               {
                                                                   applied = l;
                                                                   ++applyCount;
                                                               });
    }
    void TearDown() override
    {
        dialog.reset();
        trackListProvider() = nullptr;
        trackLevelsProvider() = nullptr;
    }

    std::unique_ptr<ControllerLinkDialogMockup> dialog;
    LinkList applied;
    int applyCount = 0;
};

TEST_F (LinkDialog, ANewDialogShowsOneDefaultLink)
{
    EXPECT_EQ (ControllerLinkDialogMockup::instance(), dialog.get());
    ASSERT_EQ (dialog->getLinks().size(), 1u);
    EXPECT_EQ (dialog->nameEditor.getText(), "Controller Link 1");
    EXPECT_EQ (dialog->typeBox.getText(), "MIDI CC");
    EXPECT_EQ (dialog->inputBox.getText(), "Any Input");
    EXPECT_EQ (dialog->channelBox.getText(), "Any");
    EXPECT_EQ (dialog->ccEditor.getText(), "1");
    EXPECT_EQ (dialog->formulaBox.getText(), "Linear (Direct)");
    EXPECT_EQ (dialog->takeoverBox.getText(), "Jump (Instant)");
    EXPECT_EQ (dialog->outMinEditor.getText(), "0.00");
    EXPECT_EQ (dialog->outMaxEditor.getText(), "1.00");
    EXPECT_EQ (dialog->getWidth(), 700);
    EXPECT_EQ (dialog->getHeight(), 550);
}

TEST_F (LinkDialog, AddingAndRemovingLinks)
{
    dialog->addLink();
    dialog->addLink();
    ASSERT_EQ (dialog->getLinks().size(), 3u);
    EXPECT_EQ (dialog->getLinks()[1].name, "Controller Link 2");
    EXPECT_EQ (dialog->getLinks()[2].name, "Controller Link 3");
    EXPECT_EQ (dialog->getSelectedIndex(), 2);
    dialog->removeSelectedLink();
    EXPECT_EQ (dialog->getSelectedIndex(), 1);
    EXPECT_EQ (dialog->nameEditor.getText(), "Controller Link 2");

    dialog->close();
    EXPECT_EQ (applied.size(), 2u);
    dialog.reset();
    EXPECT_EQ (ControllerLinkDialogMockup::instance(), nullptr);
}

TEST_F (LinkDialog, LearnCapturesTheFirstCc)
{
    EXPECT_FALSE (dialog->offerLearnCc (3, 74, 20, "Keys"));
    dialog->setLearning (true);
    EXPECT_TRUE (dialog->offerLearnCc (3, 74, 20, "Keys"));
    EXPECT_EQ (dialog->inputBox.getText(), "Keys");
    EXPECT_EQ (dialog->channelBox.getSelectedId(), 4);
    EXPECT_EQ (dialog->ccEditor.getText(), "74");
    EXPECT_EQ (dialog->statusLabel.getText(), "Captured CC74 on channel 3");
    EXPECT_FALSE (dialog->isLearning());
    ASSERT_EQ (applied.size(), 1u);
    EXPECT_EQ (applied[0].ccNumber, "74");
    EXPECT_EQ (applied[0].midiChannel, 4);
    EXPECT_EQ (applied[0].inputDevice, "Keys");
}

TEST_F (LinkDialog, TheMidiThreadHandsTheCaptureOver)
{
    EXPECT_FALSE (ControllerLinkDialogMockup::offerLearnCcFromMidiThread (1, 10, 5));
    dialog->setLearning (true);
    EXPECT_TRUE (ControllerLinkDialogMockup::offerLearnCcFromMidiThread (1, 10, 5));
    EXPECT_FALSE (ControllerLinkDialogMockup::offerLearnCcFromMidiThread (1, 11, 5)); // only the first
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (dialog->ccEditor.getText(), "10");
}

TEST_F (LinkDialog, LearnCapturesAShortcut)
{
    dialog->typeBox.setSelectedId (2, juce::sendNotificationSync); // Keyboard Shortcut
    dialog->setLearning (true);
    const juce::KeyPress key ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    EXPECT_TRUE (dialog->keyPressed (key));
    EXPECT_EQ (dialog->shortcutEditor.getText(), key.getTextDescription());
    EXPECT_EQ (dialog->statusLabel.getText(), "Captured shortcut: " + key.getTextDescription());
    EXPECT_EQ (applied.back().shortcut, key.getTextDescription());
}

TEST_F (LinkDialog, KindChangesKeepOnlyFormulasOfTheKind)
{
    dialog->formulaBox.setSelectedId (4, juce::sendNotificationSync);
    dialog->typeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (dialog->formulaBox.getSelectedId(), 101);
    EXPECT_TRUE (dialog->stepEditor.isVisible());
    EXPECT_FALSE (dialog->ccEditor.isVisible());
    dialog->typeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (dialog->formulaBox.getSelectedId(), 1);

    dialog->takeoverBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (applied.back().takeover, 2);
    dialog->addLink();
    dialog->selectedRowsChanged (0); // back to the first link
    EXPECT_EQ (dialog->takeoverBox.getSelectedId(), 3);
}

TEST_F (LinkDialog, CcActivityLightsTheRowWhateverTheChannel)
{
    dialog->channelBox.setSelectedId (5, juce::sendNotificationSync);
    dialog->feedPreviewCC (1, 64);
    dialog->timerCallback();
    EXPECT_TRUE (dialog->isActivityLampLit (0));
    EXPECT_NEAR (dialog->preview.inputValue, 64.0f / 127.0f, 1e-6f);
}

TEST_F (LinkDialog, SidechainLevelDrivesTheLampAndPreview)
{
    trackListProvider() = [] { return std::vector<ControllerMappingTrackInfo>{{0, "Kick"}}; };
    trackLevelsProvider() = [] (int track, bool pre) {
        return track == 0 && !pre ? ControllerMappingTrackLevels{0.3f, 0.1f} : ControllerMappingTrackLevels{};
    };
    Link sc;
    sc.linkType = Link::sidechain;
    sc.sidechainTrackIndex = 0;
    sc.sidechainSensitivity = 2.0f;
    dialog = std::make_unique<ControllerLinkDialogMockup> (LinkList{sc}, [] (const LinkList&) {});
    EXPECT_EQ (dialog->trackBox.getText(), "Kick");
    dialog->timerCallback();
    EXPECT_TRUE (dialog->isSensitivityLampLit());
    EXPECT_NEAR (dialog->preview.inputValue, 0.6f, 1e-6f);
    EXPECT_FALSE (dialog->learnButton.isVisible());
}
} // namespace
