// A MIDI file chosen in the File menu's chooser, as the running window takes
// it: the import dialog in its own window, its Import button, and the load
// errors in the program's own message boxes.

#include "interchange/midi/MidiImportDialog.h"
#include "shell/ShellTabStrip.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using DialogTest::openWindowOf;
using Message = Virodad::ThemedDialog::detail::MessageDialogContent;

// Ids and order unlike the program's own: one named audio track.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Import here", "global": {"bpm": 90.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 300, "nextTrackId": 77,
  "tracks": [{"trackId": 41, "index": 0, "type": 1, "name": "Vox", "effectOutputBusTargets": [0],
              "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Two named tracks of notes (the second on channel 10) and a tempo of 5 BPM.
juce::File writeSong (const juce::File& file)
{
    juce::MidiMessageSequence keys, drums;
    keys.addEvent (juce::MidiMessage::textMetaEvent (3, "Organ"), 0);
    keys.addEvent (juce::MidiMessage::tempoMetaEvent (12000000), 0);
    for (int i = 0; i < 3; ++i)
    {
        keys.addEvent (juce::MidiMessage::noteOn (2, 62 + i, (juce::uint8) 90), i * 480);
        keys.addEvent (juce::MidiMessage::noteOff (2, 62 + i), i * 480 + 400);
    }
    drums.addEvent (juce::MidiMessage::textMetaEvent (3, "Kit"), 0);
    for (int i = 0; i < 5; ++i)
    {
        drums.addEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), i * 240);
        drums.addEvent (juce::MidiMessage::noteOff (10, 38), i * 240 + 100);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    for (auto* s : {&keys, &drums})
    {
        s->updateMatchedPairs();
        midi.addTrack (*s);
    }
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

class MidiImportDialogShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
    void TearDown() override
    {
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
    }
    const VirodadStore::AppState& state() { return shell->getStore().getState(); }
};

// The chosen file opens "Import MIDI File" with a row per track of notes, a
// fresh project and the file's tempo proposed (shown held to 10 BPM). As
// proposed, Import leaves only the file's tracks at the file's own tempo map; with both unticked it adds
// a track per row behind the project's own as one undo step.
TEST_F (MidiImportDialogShell, TheDialogsImportButtonMakesTheTracksAsTheBoxesSay)
{
    ASSERT_TRUE (openWindow (project));
    const auto file = writeSong (home.getChildFile ("Two parts.mid"));
    const auto openDialog = [&]
    {
        shell->completeLoadMidiChoice (file);
        std::pair<juce::DocumentWindow*, MidiImportDialog*> dialog;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return (dialog = openWindowOf<MidiImportDialog>()).first != nullptr; }, 5000));
        return dialog;
    };
    const auto names = [&]
    {
        juce::StringArray all;
        for (const auto& t : state().tracks)
            all.add (t.name);
        return all.joinIntoString (",");
    };

    auto dialog = openDialog();
    ASSERT_NE (dialog.first, nullptr);
    EXPECT_EQ (dialog.first->getName(), "Import MIDI File");
    ASSERT_EQ (dialog.second->rows.size(), 2u);
    EXPECT_TRUE (dialog.second->rows[0].selected && dialog.second->rows[1].selected);
    EXPECT_TRUE (dialog.second->newProjectBox.getToggleState());
    EXPECT_TRUE (dialog.second->tempoBox.getToggleState());
    EXPECT_EQ (dialog.second->tempoBox.getButtonText(), "Use MIDI tempo (10 BPM)") << "5 BPM is held to 10";
    EXPECT_TRUE (shell->getLastMidiImportInfo().contains ("Tempo: 10.00 BPM\n"));
    screenshotOf (*dialog.first, "midi-import-dialog");
    click (dialog.second->importButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return names() == "Organ,Kit"; }, 5000)) << names();
    EXPECT_TRUE (pumpMessagesUntil ([] { return openWindowOf<MidiImportDialog>().first == nullptr; }, 3000)) << "the dialog closes";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (engine.getTempoMap().initialTempo() - 5.0) < 1e-6; }, 3000))
        << engine.getTempoMap().initialTempo();
    EXPECT_EQ (state().trackContents (0).front()->notesData.size(), 3);
    EXPECT_EQ (state().trackContents (1).front()->notesData.size(), 5);

    dialog = openDialog();
    ASSERT_NE (dialog.first, nullptr);
    click (dialog.second->newProjectBox);
    click (dialog.second->tempoBox);
    EXPECT_FALSE (dialog.second->newProjectBox.getToggleState());
    EXPECT_FALSE (dialog.second->tempoBox.getToggleState());
    const auto undos = shell->getStore().getUndoLabels().size();
    click (dialog.second->importButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return names() == "Organ,Kit,Organ,Kit"; }, 5000)) << names();
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undos + 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Import MIDI File");
    EXPECT_EQ (shell->getArrangementPanel().getTrackCount(), 4);
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), "Content");
}

// A file that cannot be opened or read is named with its full path in the
// program's message box; nothing else happens.
TEST_F (MidiImportDialogShell, AFileThatCannotBeReadIsNamedInAMessageBox)
{
    ASSERT_TRUE (openWindow (project));
    const auto garbage = home.getChildFile ("Not midi.mid");
    ASSERT_TRUE (garbage.replaceWithText ("RIFF but not a song"));
    struct Case
    {
        juce::File file;
        juce::String text;
    };
    for (const auto& c : {Case{home.getChildFile ("Gone.mid"), "Could not open MIDI file: "},
                          Case{garbage, "Could not parse MIDI file: "}})
    {
        shell->completeLoadMidiChoice (c.file);
        std::pair<juce::DocumentWindow*, Message*> box;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (box = openWindowOf<Message>()).first != nullptr; }, 3000)) << c.text;
        EXPECT_EQ (box.first->getName(), "MIDI Load Error");
        EXPECT_EQ (box.second->message.getText(), c.text + c.file.getFullPathName());
        EXPECT_EQ (openWindowOf<MidiImportDialog>().first, nullptr);
        box.second->okButton.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([] { return openWindowOf<Message>().first == nullptr; }, 3000));
    }
    EXPECT_EQ (state().tracks.size(), 1u);
}
} // namespace
