#include "widgets/ControllerLinkDialog.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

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
    EXPECT_EQ (dialog->ccEditor.getEditor().getText(), "1");
    EXPECT_EQ (dialog->formulaBox.getText(), "Linear (Direct)");
    EXPECT_EQ (dialog->takeoverBox.getText(), "Jump (Instant)");
    EXPECT_EQ (dialog->outMinEditor.getEditor().getText(), "0.00");
    EXPECT_EQ (dialog->outMaxEditor.getEditor().getText(), "1.00");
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
    EXPECT_EQ (dialog->ccEditor.getEditor().getText(), "74");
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
    EXPECT_EQ (dialog->ccEditor.getEditor().getText(), "10");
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

TEST_F (LinkDialog, NumberFieldsKeepTheirRangesAndWriteBack)
{
    auto& d = *dialog;
    const struct
    {
        const char* what;
        Virodad::NumericEditor* field;
        double minimum, maximum, step;
        int decimals;
    } ranges[] = {
        {"CC Number", &d.ccEditor, 0, 127, 1, 0},
        {"Output Range minimum", &d.outMinEditor, -1000000, 1000000, 0.01, 2},
        {"Output Range maximum", &d.outMaxEditor, -1000000, 1000000, 0.01, 2},
        {"Step N", &d.stepEditor, 0.001, 1000, 0.01, 3},
        {"Sensitivity", &d.sensitivityEditor, 0.01, 10, 0.1, 2},
        {"Attack (ms)", &d.attackEditor, 0.1, 5000, 1, 1},
        {"Release (ms)", &d.releaseEditor, 0.1, 5000, 1, 1},
    };
    for (const auto& r : ranges)
    {
        EXPECT_DOUBLE_EQ (r.field->getMinimum(), r.minimum) << r.what;
        EXPECT_DOUBLE_EQ (r.field->getMaximum(), r.maximum) << r.what;
        EXPECT_DOUBLE_EQ (r.field->getStep(), r.step) << r.what;
        EXPECT_EQ (r.field->getDecimals(), r.decimals) << r.what;
    }

    d.ccEditor.getUpButton().triggerClick();
    VirodadTest::pumpMessages (20);
    ASSERT_FALSE (applied.empty());
    EXPECT_EQ (applied.back().ccNumber, "2");

    juce::MouseWheelDetails up{};
    up.deltaY = 0.5f;
    d.outMaxEditor.mouseWheelMove (VirodadTest::mouseEventOn (d.outMaxEditor, {5.0f, 5.0f}), up);
    EXPECT_EQ (applied.back().outputMax, "1.01");

    d.typeBox.setSelectedId (3, juce::sendNotificationSync); // Sidechain
    d.sensitivityEditor.setValue (25.0, true);
    EXPECT_FLOAT_EQ (applied.back().sidechainSensitivity, 10.0f);
    d.releaseEditor.setValue (0.0, true);
    EXPECT_FLOAT_EQ (applied.back().sidechainReleaseMs, 0.1f);

    // Loading a link fills the fields without writing back.
    const auto count = applyCount;
    d.addLink();
    d.selectedRowsChanged (0);
    EXPECT_EQ (d.releaseEditor.getEditor().getText(), "0.1");
    EXPECT_EQ (d.sensitivityEditor.getEditor().getText(), "10.00");
    EXPECT_EQ (applyCount, count + 2) << "only the write-backs of the two rows left";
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

TEST_F (LinkDialog, TheSourceTrackBoxTextIsStoredAsTheTrackName)
{
    trackListProvider() = [] { return std::vector<ControllerMappingTrackInfo>{{0, "Kick"}, {3, "Bass"}}; };
    Link sc;
    sc.linkType = Link::sidechain;
    sc.sidechainTrackIndex = 3;
    dialog = std::make_unique<ControllerLinkDialogMockup> (LinkList{sc}, [this] (const LinkList& l) { applied = l; });
    const struct
    {
        int id;
        int trackIndex;
        const char* name;
    } picks[] = {{2, 0, "Kick"}, {5, 3, "Bass"}, {1, -1, "(None)"}};
    for (const auto& pick : picks)
    {
        dialog->trackBox.setSelectedId (pick.id, juce::sendNotificationSync);
        ASSERT_EQ (applied.size(), 1u) << pick.name;
        EXPECT_EQ (applied[0].sidechainTrackIndex, pick.trackIndex) << pick.name;
        EXPECT_EQ (applied[0].sidechainTrackName, pick.name);
    }
}
} // namespace
