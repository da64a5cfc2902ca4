#include "shell/ops/OpsShellFixture.h"
#include "editors/PianoRollContainer.h"
#include "ml/singer/SingerPhonemes.h"
#include "ml/singer/SingerVoiceBank.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

#include <algorithm>

// What the piano roll shows of the selected clip when the shell loads it
// (after a take, a new project, a history jump), and the singer's status
// that every load resets.
namespace
{
class PianoRollClipLoad : public VirodadTest::OpsShellFixture
{
protected:
    juce::int64 newestClipId() const
    {
        juce::int64 newest = 0;
        for (const auto& [id, clip] : shell->getStore().getState().contents)
            newest = juce::jmax (newest, id);
        return newest;
    }
    void select (juce::int64 id)
    {
        shell->getStore().dispatch (
            VirodadStore::SelectContentAction{id, false, VirodadStore::makeActionUndoInfo ("Select clip", false, false)});
        VirodadTest::pumpMessages (3);
    }
};

TEST_F (PianoRollClipLoad, ANotesClipBringsItsRegionAndNameAndAnyOtherClipEmptiesTheRoll)
{
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    const int drums = addTrack (VirodadStore::TrackState::Type::Drums);
    auto& store = shell->getStore();
    auto& roll = shell->getPianoRoll();

    // A loop at least 1/16 beat long and shorter than the clip is what the roll shows; else the whole clip.
    struct Case
    {
        double loopLength, offset, shownStart, shownEnd;
    };
    for (const auto& c : {Case{2.0, 1.0, 1.0, 3.0}, Case{0.05, 0.0, 0.0, 8.0}, Case{-1.0, 0.5, 0.5, 8.5}})
    {
        shell->createAiClipAtBeat (keys, 4.0, "Hook", juce::JSON::parse (R"([{"note": 64, "start": 0, "duration": 1}])"), 8.0);
        const auto id = newestClipId();
        store.dispatch (VirodadStore::ResizeContentAction{id, 4.0, 8.0, c.offset, c.loopLength,
                                                          VirodadStore::makeActionUndoInfo ("Resize clip", true, false)});
        select (id);
        roll.showContent (nullptr); // whatever the roll showed before the load
        shell->loadSelectedClipIntoPianoRoll();
        EXPECT_EQ (roll.getContent(), id) << c.loopLength;
        EXPECT_EQ (roll.getTitle(), "Hook") << c.loopLength;
        const auto [start, end] = roll.getRoll().getLoopRange();
        EXPECT_DOUBLE_EQ (start, c.shownStart) << c.loopLength;
        EXPECT_DOUBLE_EQ (end, c.shownEnd) << c.loopLength;
        EXPECT_EQ (roll.getRoll().getNotes().size(), 1u) << c.loopLength;
    }

    // A beats clip: the roll holds no clip, no name and no notes.
    shell->handleAddBeatsContentAtBeat (drums, 0.0, 0.0);
    select (newestClipId());
    shell->loadSelectedClipIntoPianoRoll();
    EXPECT_EQ (roll.getContent(), 0);
    EXPECT_EQ (roll.getTitle(), "");
    EXPECT_TRUE (roll.getRoll().getNotes().empty());
}

TEST_F (PianoRollClipLoad, TheSingerStatusIsTheProbesMessageElseTheDictionarysAndNeverAvailable)
{
    Virodad::SingerVoiceProbe probe;
    probe.available = true; // what the probe found is not what this build can sing with
    probe.status = "Voice bank incomplete: 3 files missing";
    shell->markSingerVoiceUnavailable (probe);
    EXPECT_FALSE (shell->isSingerAvailable());
    EXPECT_EQ (shell->getSingerStatusText(), probe.status);

    // A clip load resets it to the empty probe: the dictionary's complaint, empty when it is built in.
    shell->loadSelectedClipIntoPianoRoll();
    EXPECT_FALSE (shell->isSingerAvailable());
    EXPECT_EQ (shell->getSingerStatusText(), Virodad::checkCmuDictResource());
}
} // namespace

// With no clip in the roll it shows what the selected track plays, each note
// at its song beat under the project's tempo changes; no notes, none shown.
TEST_F (PianoRollClipLoad, WithNoClipTheRollShowsTheSelectedTracksNotesAtTheirSongBeats)
{
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    auto& store = shell->getStore();
    auto& roll = shell->getPianoRoll();
    store.dispatch (VirodadStore::SetTempoMapAction{{Virodad::TempoPoint{0.0, 120.0}, Virodad::TempoPoint{4.0, 60.0}},
                                                    VirodadStore::makeActionUndoInfo ("Set tempo map", true, false)});
    VirodadTest::pumpMessages (3);
    shell->createAiClipAtBeat (keys, 2.0, "A", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
    shell->createAiClipAtBeat (keys, 8.0, "B", juce::JSON::parse (R"([{"note": 67, "start": 0.5, "duration": 1}])"), 4.0);
    shell->selectTrack (keys);
    store.dispatch (VirodadStore::DeselectAllAction{VirodadStore::makeActionUndoInfo ("Deselect all", false, false)});
    VirodadTest::pumpMessages (3);
    shell->clearActiveContent();
    ASSERT_EQ (engine.getSelectedTrackNotes().getNumEvents(), 4) << "two notes, played in seconds";

    shell->loadSelectedClipIntoPianoRoll();
    EXPECT_EQ (roll.getContent(), 0);
    auto notes = roll.getRoll().getNotes();
    std::sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_NEAR (notes[0].start, 2.0, 1e-6);
    EXPECT_NEAR (notes[0].end, 3.0, 1e-6);
    EXPECT_EQ (notes[1].pitch, 67);
    EXPECT_NEAR (notes[1].start, 8.5, 1e-6) << "6.5 s into the song, past the change to 60 BPM";
    EXPECT_NEAR (notes[1].end, 9.5, 1e-6);

    // A track that plays no notes leaves the roll empty.
    const int other = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->selectTrack (other);
    VirodadTest::pumpMessages (3);
    shell->loadSelectedClipIntoPianoRoll();
    EXPECT_TRUE (roll.getRoll().getNotes().empty());
}
