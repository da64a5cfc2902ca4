// The MIDI import dialog's instrument buttons open the program's instrument
// selector over the dialog's options, and a choice there names the row.

#include "interchange/midi/MidiImportDialog.h"
#include "shell/InstrumentSelectorComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/DialogTestWindows.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;
using DialogTest::openWindowOf;

constexpr const char* pickerProject = R"({
  "version": 1, "projectTitle": "Pick here", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 500, "nextTrackId": 90,
  "tracks": [{"trackId": 55, "index": 0, "type": 1, "name": "Take", "contentIds": []}],
  "contents": []
})";

// One named track of notes.
juce::File writePickerSong (const juce::File& file)
{
    // The notes lie one quarter apart and do not touch: with i = 2 the note starts at tick 960 and
    // ends at 1360, 80 ticks before the next one at 1440.
    juce::MidiMessageSequence keys;
    keys.addEvent (juce::MidiMessage::textMetaEvent (3, "Lead"), 0);
    for (int i = 0; i < 4; ++i)
    {
        keys.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 90), i * 480);
        keys.addEvent (juce::MidiMessage::noteOff (1, 60 + i), i * 480 + 400);
    }
    keys.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (keys);
    // A FileOutputStream on an existing file writes after its old contents, so a leftover file
    // must go first or the new song would sit behind the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

// Searches the desktop's top-level windows for a visible call-out box with the selector as its
// direct child. It returns null while there is none, so a test can poll it until the selector
// appears.
InstrumentSelectorComponent* shownInstrumentSelector()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)); box != nullptr && box->isShowing())
            for (auto* child : box->getChildren())
                if (auto* selector = dynamic_cast<InstrumentSelectorComponent*> (child))
                    return selector;
    return nullptr;
}

class MidiImportInstrumentPicker : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
    void TearDown() override
    {
        // This also runs when an ASSERT has ended the test halfway, with the selector still open.
        // Menus and modal components go first, then the dialog windows, and the main window's
        // fixture last.
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
    }
};
} // namespace

TEST_F (MidiImportInstrumentPicker, TheRowButtonOpensTheInstrumentSelectorOverTheDialogsOptions)
{
    ASSERT_TRUE (openWindow (pickerProject));
    shell->completeLoadMidiChoice (writePickerSong (home.getChildFile ("Lead.mid")));
    std::pair<juce::DocumentWindow*, MidiImportDialog*> dialog;
    // The assignment inside the condition keeps the window and dialog pointers found by the last
    // poll.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (dialog = openWindowOf<MidiImportDialog>()).first != nullptr; }, 5000));
    auto& d = *dialog.second;
    ASSERT_EQ (d.rows.size(), 1u);
    ASSERT_EQ (d.instrumentButtons.size(), 1u);

    click (*d.instrumentButtons[0]);
    InstrumentSelectorComponent* selector = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (selector = shownInstrumentSelector()) != nullptr; }, 3000))
        << "the program's instrument selector opens";
    screenshotOf (*selector, "midi-import-instrument-selector");
    // One entry per option of the dialog, in the dialog's order.
    const auto& entries = selector->getOptions();
    // The loop below indexes both lists with the same i, so unequal sizes have to end the test
    // here.
    ASSERT_EQ (entries.size(), d.options.size());
    // Becomes the first entry of kind 2 whose id differs from the row's present one. Choosing the
    // row's own instrument would make the wait after the choice succeed without anything having
    // changed.
    int pick = -1;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].name, d.options[i].displayName);
        EXPECT_EQ (entries[i].id, d.options[i].builtInId);
        if (entries[i].kind == 2 && entries[i].id != d.rows[0].builtInId && pick < 0)
            pick = (int) i;
    }
    // With pick still at -1, the cast to size_t below would index far outside the options.
    ASSERT_GE (pick, 0) << "another built-in instrument to choose";
    selector->itemChosen (pick);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return d.rows[0].builtInId == d.options[(size_t) pick].builtInId; }, 2000));
    EXPECT_EQ (d.rows[0].kind, 2);
    EXPECT_EQ (d.instrumentButtons[0]->getButtonText(), d.options[(size_t) pick].displayName);
}
