// What the piano roll tells about notes in the running window: the chord the
// selected notes make is named in the status line, and a note's properties
// give its length at the tempo where it sounds, not where the playhead is.

#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// C major; 120 BPM for four bars, then 90. The clip sits in bar 6.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Readouts",
  "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4, "scaleRoot": 0, "scaleType": 0,
    "tempoPoints": [{"beat": 0.0, "bpm": 120.0}, {"beat": 16.0, "bpm": 90.0}]},
  "nextContentId": 5200, "nextTrackId": 610,
  "tracks": [
    {"trackId": 603, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [5127]}],
  "contents": [
    {"id": 5127, "trackIndex": 0, "type": 0, "name": "Changes", "startBeat": 20.0, "lengthBeats": 8.0,
     "lengthIsManual": true,
     "notesData": [{"note": 67, "start": 0.0, "duration": 1.0, "velocity": 90},
                   {"note": 60, "start": 0.0, "duration": 1.0, "velocity": 90},
                   {"note": 64, "start": 0.0, "duration": 1.0, "velocity": 90},
                   {"note": 69, "start": 2.0, "duration": 1.0, "velocity": 90}]}]
})";

using MessageContent = Virodad::ThemedDialog::detail::MessageDialogContent;

// Finds an open message dialog by its window name, walking the top-level windows from the last to
// the first. The window must be a GuardableDialogWindow and its content a MessageContent, so
// another window with the same title is passed over. Returns null while there is none, which lets
// a test poll it until the dialog appears.
MessageContent* openMessage (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<Virodad::ThemedDialog::GuardableDialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<MessageContent*> (w->getContentComponent()); c != nullptr && w->getName() == title)
                return c;
    return nullptr;
}

class PianoRollReadouts : public VirodadTest::ProjectWindowFixture
{
protected:
    // A dialog left open by a failed test is dismissed here while the window still exists. The
    // dismissal is delivered through the message loop, so messages are pumped before the fixture
    // takes the rest down.
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    // The clip opened by a double click on it in the arrangement.
    bool openTheClip()
    {
        if (!openWindow (project))
            return false;
        shell->setBottomPanelVisible (true);
        auto& panel = shell->getArrangementPanel();
        if (!pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000))
            return false;
        auto* lane = panel.getLane (0);
        // The clip covers beats 20 to 28, so beat 21 lies one beat inside it, clear of its left
        // edge.
        const auto x = (float) (21.0 * panel.getPixelsPerBeat());
        doubleClickAt (*lane, {x, lane->getHeight() * 0.5f});
        auto& roll = shell->getPianoRoll();
        const bool shown = pumpMessagesUntil ([&] { return roll.getContent() == 5127 && roll.isShowing(); }, 3000);
        pumpMessages (10);
        return shown;
    }
    // Gives the centre in the roll's own coordinates. The four notes have different pitches, so
    // the pitch alone picks one. A missing note is recorded as a failure and yields the point (0,
    // 0), since a function that returns a value cannot use a fatal assertion.
    juce::Point<float> noteCentre (int pitch)
    {
        auto& roll = shell->getPianoRoll().getRoll();
        for (const auto& n : roll.getNotes())
            if (n.pitch == pitch)
                return roll.noteBounds (n).getCentre().toFloat();
        ADD_FAILURE() << "no note " << pitch;
        return {};
    }
    // A note scrolled out of view fails here with its pitch named. The fatal assertion leaves only
    // this helper, so the calling test runs on and checks the selection size itself.
    void clickNote (int pitch, juce::ModifierKeys mods = {})
    {
        auto& container = shell->getPianoRoll();
        const auto at = noteCentre (pitch);
        ASSERT_TRUE (container.getViewport().getViewArea().contains (at.toInt())) << "note " << pitch << " is out of view";
        clickAt (container.getRoll(), at, mods);
        pumpMessages (3);
    }
};

TEST_F (PianoRollReadouts, TheSelectedNotesChordIsNamedInTheStatusLine)
{
    ASSERT_TRUE (openTheClip());
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    auto& status = shell->getStatusLabel();
    auto& roll = shell->getPianoRoll().getRoll();

    // Clicked out of pitch order on purpose of the check: 60, 67 and 64 are C, G and E, all
    // starting at beat 0 of the clip. With the project's scale root 0 the chord is the first
    // degree, hence "I".
    clickNote (60);
    clickNote (67, shift);
    clickNote (64, shift);
    ASSERT_EQ (roll.getSelectedNotes().size(), 3u);
    EXPECT_EQ (status.getText(), "C - Major  I  -  in key");
    screenshot ("piano-roll-chord-line");

    // Notes that do not start together make no chord: the line is not replaced.
    clickNote (69, shift);
    // Note 69 starts at beat 2 while the other three start at 0. The size is checked first,
    // because an unchanged line would also be seen if the click had missed.
    ASSERT_EQ (roll.getSelectedNotes().size(), 4u);
    EXPECT_EQ (status.getText(), "C - Major  I  -  in key");
}

TEST_F (PianoRollReadouts, ANotesPropertiesUseTheTempoWhereItSounds)
{
    ASSERT_TRUE (openTheClip());
    ASSERT_EQ (engine.positionSamples.load(), 0) << "the playhead is at the song's start, at 120 BPM";
    auto& container = shell->getPianoRoll();
    const auto at = noteCentre (69);
    ASSERT_TRUE (container.getViewport().getViewArea().contains (at.toInt()));
    doubleClickAt (container.getRoll(), at);
    MessageContent* shown = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (shown = openMessage ("Note Properties")) != nullptr; }, 3000));
    // The note starts at beat 2 of a clip that starts at beat 20, so it sounds at beat 22, past
    // the change to 90 BPM at beat 16. One beat there lasts 60000 / 90 = 666.7 ms; at the
    // playhead's 120 BPM it would be 500 ms.
    EXPECT_TRUE (shown->message.getText().endsWith ("Length: 1.000 beats (666.7 ms @ 90.0 BPM)")) << shown->message.getText();
    shown->okButton.triggerClick();
    pumpMessages (10);
}
} // namespace
