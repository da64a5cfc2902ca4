// The MIDI recorder's note view in the running window's rack draws its take
// as the user's piano-roll display preferences say.

#include "PreferencesFromMenu.h"

#include "effecteditors/MidiRecorderMidiEffect.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "interchange/midi/ClipFileJson.h"
#include "shell/ops/MidiTakeBackupWriter.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Loads a take with one very quiet note into a MIDI recorder, takes a picture of its note view,
// switches velocity dimming off in the preferences dialog and takes a second picture. Comparing
// the two pixel by pixel shows that the new preference reaches a view already on screen and
// changes nothing but the note.
class MidiRecorderNoteViewShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

// "Dim notes by velocity" switched off in Settings > Preferences... draws a
// quiet note of the take at full strength.
TEST_F (MidiRecorderNoteViewShell, AQuietNoteFollowsTheDimmingPreference)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Takes", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 7, "nextTrackId": 40,
  "tracks": [
    {"trackId": 33, "trackUid": "u-keys", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "rec-3", "internalPluginId": "midi_recorder", "name": "MIDI Recorder"}], "contentIds": []}],
  "contents": []
})"));
    const auto file = home.getChildFile ("Soft.mid");
    juce::String error;
    // Velocity 1 is the lowest a note-on can have, since 0 means note-off, so the effect of
    // dimming is easy to see.
    const Virodad::MidiRecorder::Take soft{{64, 1, 1, 0.0, 4.0}};
    ASSERT_TRUE (Virodad::writeNotesClipToMidiFile (file, "Soft", Virodad::MidiRecorder::notesToVar (soft, 0.0), 120.0, 4, 4,
                                                    error))
        << error;
    shell->loadMidiRecorderTakeFile (0, 0, file);
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    MidiRecorderMidiEffect* recorder = nullptr;
    // The rack builds its panels while messages are pumped, so the pointer is looked up again on
    // each pass.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (recorder = find<MidiRecorderMidiEffect>()) != nullptr && recorder->isShowing(); }, 5000))
        << "no MIDI recorder in the rack";
    auto& view = recorder->getNoteView();
    // Before its layout the view could be empty or tiny, and a picture of it would prove nothing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.getWidth() > 100 && view.getHeight() > 40; }, 3000));
    pumpMessages (5);
    const auto before = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);

    {
        auto open = VirodadTest::openPreferencesFromMenu (*shell, "pianoRollDisplay");
        ASSERT_NE (open.dialog, nullptr);
        juce::ToggleButton* dim = nullptr;
        // findRow gives null past the last row of this type, which ends the loop.
        for (int i = 0; auto* row = open.dialog->findRow<PreferencesDialog::ThemedBooleanPropertyComponent> (i); ++i)
            if (row->getName() == "Dim notes by velocity")
                dim = &row->getButton();
        ASSERT_NE (dim, nullptr);
        ASSERT_TRUE (dim->getToggleState()) << "dimmed, as the piano roll starts";
        dim->setToggleState (false, juce::sendNotificationSync);
        pumpMessages (10);
    }
    pumpMessages (5);
    const auto after = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    // Pixels are compared by position, so both pictures must have the same size.
    ASSERT_EQ (before.getBounds(), after.getBounds());
    // The note's pixels, and only they, change: its body comes out brighter
    // (its name on it turns darker to stay readable).
    const auto& roll = view.getRoll();
    ASSERT_EQ (roll.getNotes().size(), 1u);
    // noteBounds is in the roll's coordinates and the pictures are in the view's, hence the
    // conversion.
    const auto note = view.getLocalArea (&roll, roll.noteBounds (roll.getNotes()[0]));
    int brighter = 0, changedOutside = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
        {
            // Differences up to 0.05 are ignored: 0.40 to 0.70 counts as brighter, 0.40 to 0.43
            // does not. Darker pixels count only outside the note.
            const float d = after.getPixelAt (x, y).getBrightness() - before.getPixelAt (x, y).getBrightness();
            brighter += d > 0.05f ? 1 : 0;
            changedOutside += std::abs (d) > 0.05f && !note.contains (x, y) ? 1 : 0;
        }
    EXPECT_GT (brighter, 100) << "the quiet note is drawn at full strength";
    EXPECT_EQ (changedOutside, 0);
}
} // namespace
