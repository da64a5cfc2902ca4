// Payloads other panels hand the arrangement, dropped on the running window's
// arrangement panel: a clip named by its id moves to the lane it is dropped
// on where its kind fits, generated notes become a clip on an instrument
// lane, and a track named by its id is selected, or added when there is none.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollContainer.h"
#include "arrangement/presenter/ArrangementIntent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and order unlike the program's own; the notes clip 7 lies on Lead.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Payloads", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 60,
  "tracks": [
    {"trackId": 52, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [7]},
    {"trackId": 18, "index": 1, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 33, "index": 2, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 7, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0,
     "notesData": [{"note": 60, "velocity": 100, "start": 0.0, "duration": 1.0}]}]
})";

class PanelPayloadDrops : public VirodadTest::ProjectWindowFixture
{
protected:
    TracksArrangementPanel* panel = nullptr;

    void open()
    {
        ASSERT_TRUE (openWindow (project));
        panel = &shell->getArrangementPanel();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getLane (2) != nullptr && panel->getLane (2)->isShowing(); }, 5000));
        pumpMessages (10);
    }
    // The payload dropped on a lane at a beat, as a drag from another panel ends.
    bool drop (juce::var payload, int track, double beat)
    {
        auto* lane = panel->getLane (track);
        const auto at = panel->getLocalPoint (lane, juce::Point<int> ((int) (beat * panel->getPixelsPerBeat()) + 1,
                                                                      lane->getHeight() / 2));
        const juce::DragAndDropTarget::SourceDetails details (payload, nullptr, at);
        if (! panel->isInterestedInDragSource (details))
            return false;
        panel->itemDragMove (details);
        panel->itemDropped (details);
        pumpMessages (10);
        return true;
    }
    static juce::var payload (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto* o = new juce::DynamicObject();
        for (const auto& [key, value] : values)
            o->setProperty (key, value);
        return juce::var (o);
    }
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
};

TEST_F (PanelPayloadDrops, AClipNamedByItsIdMovesWhereItsKindFits)
{
    open();
    const auto clip = payload ({{"type", "chat_clip"}, {"contentId", 7}, {"name", "Riff"}});
    ASSERT_NE (state().findContent (7), nullptr);
    ASSERT_TRUE (drop (clip, 1, 8.0));
    EXPECT_EQ (state().findContent (7)->trackIndex, 0) << "notes never land on an audio track";
    ASSERT_TRUE (drop (clip, 2, 8.0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().findContent (7)->trackIndex == 2; }, 3000)) << "the clip stayed";
    EXPECT_NEAR (state().findContent (7)->startBeat, 8.0, 0.26);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Move clip to track");
}

// Generated notes make an "AI clip": a quarter-beat start, the notes brought
// into range, one undo step, and the new clip selected and open in the piano roll.
TEST_F (PanelPayloadDrops, GeneratedNotesBecomeAClipOnAnInstrumentLane)
{
    open();
    juce::Array<juce::var> notes;
    for (int k = 0; k < 3; ++k)
        notes.add (payload ({{"note", 62 + 2 * k}, {"velocity", 90}, {"start", (double) k}, {"duration", 0.5}}));
    notes.add (payload ({{"note", 200}, {"velocity", 0}, {"start", 1.0}, {"duration", 0.0}}));
    notes.add (juce::var ("not a note"));
    const auto generated = payload ({{"type", "chat_generated_midi_clip"}, {"name", "Idea"}, {"notes", notes},
                                     {"lengthBeats", 3.0}});
    ASSERT_TRUE (drop (generated, 1, 4.0));
    EXPECT_TRUE (state().trackContents (1).empty()) << "no notes clip on an audio lane";
    const auto steps = shell->getStore().getUndoLabels().size();
    ASSERT_TRUE (drop (generated, 2, 4.1));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().trackContents (2).size() == 1; }, 3000)) << "no clip made";
    const auto* clip = state().trackContents (2)[0];
    const auto id = clip->id;
    EXPECT_EQ (clip->name, "Idea");
    ASSERT_EQ (clip->notesData.size(), 4);
    const auto& odd = clip->notesData[3];
    EXPECT_EQ ((int) odd["note"], 127);
    EXPECT_EQ ((int) odd["velocity"], 1);
    EXPECT_DOUBLE_EQ ((double) odd["duration"], 0.03125);
    EXPECT_DOUBLE_EQ (std::fmod (clip->startBeat, 0.25), 0.0) << clip->startBeat;
    EXPECT_NEAR (clip->startBeat, 4.0, 0.26);
    EXPECT_NEAR (clip->lengthBeats, 3.0, 1e-6);
    ASSERT_EQ (shell->getStore().getUndoLabels().size(), steps + 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create AI clip");
    EXPECT_EQ (shell->getCurrentTrackIndex(), 2);
    EXPECT_EQ (shell->getPianoRoll().getContent(), id);
    EXPECT_TRUE (shell->performUndo());
    pumpMessages (10);
    EXPECT_TRUE (state().trackContents (2).empty());
}

// A MIDI file dragged from the browser: the ghost over the lane is as long as
// the clip the drop makes, for a file with a damaged note both leave out.
TEST_F (PanelPayloadDrops, AMidiFilesGhostIsAsLongAsTheClipItsDropMakes)
{
    open();
    // 480 ticks a beat: a note from beat 0 to 8, then at beat 40 a note-on and a note-off whose velocity bytes are 0xc0.
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0, 'M', 'T', 'r', 'k', 0, 0, 0, 22,
                                   0x00, 0x90, 0x3c, 0x40, 0x9e, 0x00, 0x80, 0x3c, 0x40,
                                   0xf8, 0x00, 0x90, 0x3d, 0xc0, 0x00, 0x80, 0x3d, 0xc0, 0x00, 0xff, 0x2f, 0x00};
    const auto file = home.getChildFile ("Damaged Riff.mid");
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes)));
    const auto midi = payload ({{"type", "browser_midi"}, {"path", file.getFullPathName()}});

    auto* lane = panel->getLane (2);
    const auto at = panel->getLocalPoint (lane, juce::Point<int> ((int) (4.0 * panel->getPixelsPerBeat()) + 1, lane->getHeight() / 2));
    const juce::DragAndDropTarget::SourceDetails details (midi, nullptr, at);
    ASSERT_TRUE (panel->isInterestedInDragSource (details));
    panel->itemDragEnter (details);
    const auto& ghost = panel->getDragHover().midiDropPreview;
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            panel->itemDragMove (details);
            return ghost.active && ghost.lengthBeats != 4.0;
        },
        3000))
        << "the estimate never came";
    const double ghostBeats = ghost.lengthBeats;
    panel->itemDropped (details);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().trackContents (2).size() == 1; }, 5000)) << "no clip made";
    EXPECT_DOUBLE_EQ (state().trackContents (2)[0]->lengthBeats, ghostBeats);
    EXPECT_DOUBLE_EQ (ghostBeats, 8.0);
}

TEST_F (PanelPayloadDrops, ATrackNamedByItsIdIsSelectedOrAdded)
{
    open();
    shell->selectTrack (0);
    pumpMessages (10);
    ASSERT_TRUE (drop (payload ({{"type", "chat_track"}, {"trackId", 18}, {"name", "Vox"}, {"trackType", "Audio"}}), 0, 2.0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getCurrentTrackIndex() == 1; }, 3000)) << "Vox not selected";
    EXPECT_EQ (state().tracks.size(), 3u);

    ASSERT_TRUE (drop (payload ({{"type", "chat_track"}, {"trackId", 999}, {"name", "Kit"}, {"trackType", "Drums"}}), 0, 2.0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks.size() == 4; }, 3000)) << "no track added";
    // The payload's name is not the new track's: it keeps its default name.
    EXPECT_NE (state().tracks[3].name, "Kit");
    EXPECT_EQ (state().tracks[3].type, VirodadStore::TrackState::Type::Drums);
    EXPECT_EQ (shell->getCurrentTrackIndex(), 3);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Add track");
}
} // namespace

namespace
{
// A chord clip dropped from the harmony panel is the clip the bottom editor shows next.
TEST_F (PanelPayloadDrops, ADroppedChordClipIsShownInTheContentEditor)
{
    open();
    // Riff open in the bottom editor first, as a double click opens it.
    auto* lead = panel->getLane (0);
    doubleClickAt (*lead, {(float) (1.0 * panel->getPixelsPerBeat()), lead->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 7; }, 3000));
    juce::Array<juce::var> notes;
    for (const int n : {60, 64, 67})
        notes.add (payload ({{"note", n}, {"velocity", 96}, {"start", 0.0}, {"duration", 4.0}}));
    ASSERT_TRUE (drop (payload ({{"type", "harmony_chord_clip"}, {"name", "C"}, {"notes", notes}, {"lengthBeats", 4.0}}), 2, 8.0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().trackContents (2).size() == 1; }, 3000)) << "no clip made";
    const auto id = state().trackContents (2)[0]->id;
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create chord clip");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == id; }, 3000))
        << "the content editor still shows another clip";
    EXPECT_EQ (shell->getCurrentTrackIndex(), 2);
}

// A sample dropped again uses the copy the project already holds of it.
TEST_F (PanelPayloadDrops, ADroppedSampleReferencesTheProjectsCopyOfIt)
{
    open();
    const auto write = [] (const juce::File& file)
    {
        juce::AudioBuffer<float> tone (1, 22050);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.3f * (float) std::sin (0.05 * i));
        juce::WavAudioFormat wav;
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    };
    const auto outside = home.getChildFile ("outside").getChildFile ("hit.wav");
    const auto copy = home.getChildFile ("kept").getChildFile ("hit_copy.wav");
    ASSERT_TRUE (outside.getParentDirectory().createDirectory() && copy.getParentDirectory().createDirectory());
    ASSERT_TRUE (write (outside) && write (copy));
    shell->rememberSampleCopy (outside.getFullPathName(), copy);

    panel->sendIntent (Virodad::Arrangement::DropSampleOnTrackIntent{1, outside.getFullPathName(), 2.0});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().trackContents (1).size() == 1; }, 5000)) << "no clip made";
    EXPECT_EQ (state().trackContents (1)[0]->sampleFilePath, copy.getFullPathName());
}
} // namespace
