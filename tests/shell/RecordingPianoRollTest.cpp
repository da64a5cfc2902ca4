// While a take records into the clip the piano roll shows, the roll follows
// it in the real window: held notes grow with the playhead, finished notes
// land, and the roll loops the clip's range.

#include "shell/AppShell.h"
#include "shell/ShellMaker.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadStore::ContentState;
using VirodadTest::pumpMessagesUntil;

class RecordingPianoRollFixture : public VirodadTest::DemoShellWindowFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (openDemoWindow (1400, 1000)); }

    void TearDown() override
    {
        auto& live = shell->getLiveMidiRecording();
        if (live.isActive())
            live.stop (0.0);
        VirodadTest::DemoShellWindowFixture::TearDown();
    }

    TrackContent* showFirstNotesClip()
    {
        juce::int64 id = 0;
        for (const auto& [contentId, content] : shell->getStore().getState().contents)
            if (content.type == ContentState::Type::Notes)
            {
                id = contentId;
                break;
            }
        if (id == 0)
            return nullptr;
        VirodadStore::SelectContentAction select;
        select.contentId = id;
        select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
        shell->getStore().dispatch (select);
        pumpMessagesUntil ([&] { return shell->getActiveContent() != nullptr && shell->getActiveContent()->uniqueId == id; },
                           5000);
        auto* clip = shell->getActiveContent();
        return clip != nullptr && clip->uniqueId == id ? clip : nullptr;
    }

    int trackOf (const TrackContent* clip)
    {
        for (int t = 0; t < 128; ++t)
            if (auto* track = engine.getTrack (t); track != nullptr && track->contents.contains (clip))
                return t;
        return -1;
    }

    void moveTransport (double beat)
    {
        const double seconds = engine.getTempoMap().beatToSeconds (beat);
        engine.positionSamples.store ((int64_t) std::llround (seconds * juce::jmax (1.0, engine.getEngineSampleRate())));
    }

    bool rollHolds (int note, double start, double end) const
    {
        for (const auto& n : shell->getPianoRoll().getEditedNotes())
            if (n.noteNumber == note && std::abs (n.start - start) < 1e-3 && std::abs (n.end - end) < 1e-3)
                return true;
        return false;
    }
};

TEST_F (RecordingPianoRollFixture, HeldNotesGrowWithThePlayheadAndFinishedNotesStay)
{
    auto* clip = showFirstNotesClip();
    ASSERT_NE (clip, nullptr) << "the demo project has a notes clip";
    const int trackIndex = trackOf (clip);
    ASSERT_GE (trackIndex, 0);
    const auto notesBefore = shell->getPianoRoll().getEditedNotes().size();

    auto& live = shell->getLiveMidiRecording();
    const double start = clip->startBeat;
    live.start ({{trackIndex, engine.getTrack (trackIndex), clip, start}});
    auto& recorder = live.getRecorder();

    // Note 5 held from half a beat in; the per-frame task shows it up to the playhead.
    recorder.recordTrackInputMessage (trackIndex, juce::MidiMessage::noteOn (1, 5, (juce::uint8)100), start + 0.5,
                                      live.onNoteCommitted);
    moveTransport (start + 1.25);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rollHolds (5, 0.5, 1.25); }, 5000)) << "held up to the playhead";
    moveTransport (start + 2.0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rollHolds (5, 0.5, 2.0); }, 5000)) << "and growing";

    // Its note-off: the committed note stays in the roll without the playhead's help.
    recorder.recordTrackInputMessage (trackIndex, juce::MidiMessage::noteOff (1, 5), start + 2.5, live.onNoteCommitted);
    moveTransport (start + 3.0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rollHolds (5, 0.5, 2.5); }, 5000));
    EXPECT_EQ (shell->getPianoRoll().getEditedNotes().size(), notesBefore + 1);

    const auto [loopStart, loopEnd] = shell->getPianoRoll().getRoll().getLoopRange();
    EXPECT_DOUBLE_EQ (loopStart, clip->contentStartOffset);
    const double length = clip->loopLengthBeats >= 1.0 / 16.0 && clip->lengthBeats > clip->loopLengthBeats + 1e-9
                              ? clip->loopLengthBeats
                              : clip->lengthBeats;
    EXPECT_DOUBLE_EQ (loopEnd, clip->contentStartOffset + length);
}
} // namespace
