// While a take records into the clip the piano roll shows, the roll follows
// it in the real window: held notes grow with the playhead, finished notes
// land, and the roll loops the clip's range.

#include "Common/AppLog.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/LiveMidiRecording.h"
#include "arrangement/presenter/ArrangementViewModel.h"
#include "editors/PianoRollContainer.h"
#include "editors/PianoRollNotes.h"
#include "shell/MainToolbar.h"
#include "shell/ShellMaker.h"
#include "store/actions/AutomationActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/TrackActions.h"
#include "store/json/AutomationLaneJson.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "support/MessagePump.h"
#include "shell/ops/TakeRecorder.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include "widgets/ToastNotification.h"

#include <gtest/gtest.h>

namespace
{
using VirodadStore::ContentState;
using VirodadTest::pumpMessagesUntil;

// Runs takes in the demo project's window and compares what the piano roll, the arrangement lanes
// and the store hold with what was played. This fixture hands messages straight to the live
// recorder and places the playhead by writing the engine's sample position. The fixture derived
// from it clicks the real buttons, injects MIDI through a control command and feeds the engine
// audio blocks by hand, so the transport moves as the test plays. Views and store catch up on the
// message loop, which is why steps are followed by a wait before anything is read.
class RecordingPianoRollFixture : public VirodadTest::DemoShellWindowFixture
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the shell
    // without checking it first.
    void SetUp() override { ASSERT_TRUE (openDemoWindow (1400, 1000)); }

    // The first test leaves its take running, and a failed ASSERT can leave any other one running
    // too. The take was started on a track and clip of the engine, so it is stopped before the
    // base fixture tears down.
    void TearDown() override
    {
        auto& live = shell->getLiveMidiRecording();
        if (live.isActive())
            live.stop (0.0);
        VirodadTest::DemoShellWindowFixture::TearDown();
    }

    // Selects the first notes clip in the store's order and returns the engine's clip for it, not
    // the store's entry. The shell follows the selection later, hence the wait; the id is compared
    // again afterwards because the wait's result is not used. Null means no notes clip, or a
    // selection that did not arrive in time.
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

    // Finds the track by the clip's address, so it needs the engine's own clip object. Slots
    // without a track are skipped, and -1 means no track holds the clip.
    int trackOf (const TrackContent* clip)
    {
        for (int t = 0; t < 128; ++t)
            if (auto* track = engine.getTrack (t); track != nullptr && track->contents.contains (clip))
                return t;
        return -1;
    }

    // Goes from beats through the tempo map to seconds and then to samples: at a steady 120 BPM
    // and 48 kHz, beat 1.5 is 0.75 s, or sample 36000. The lower limit of 1 keeps a sample rate of
    // zero from turning every beat into sample 0.
    void moveTransport (double beat)
    {
        const double seconds = engine.getTempoMap().beatToSeconds (beat);
        engine.positionSamples.store ((int64_t) std::llround (seconds * juce::jmax (1.0, engine.getEngineSampleRate())));
    }

    // Start and end are beats from the clip's start, not song beats. The tolerance of a thousandth
    // of a beat absorbs the rounding to whole samples in moveTransport.
    bool rollHolds (int note, double start, double end) const
    {
        for (const auto& n : shell->getPianoRoll().getEditedNotes())
            if (n.pitch == note && std::abs (n.start - start) < 1e-3 && std::abs (n.end - end) < 1e-3)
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
    // Counted before the take starts, so the check at the end can tell one added note from a held
    // note and its committed copy both staying.
    const auto notesBefore = shell->getPianoRoll().getEditedNotes().size();

    auto& live = shell->getLiveMidiRecording();
    const double start = clip->startBeat;
    // The take goes into the clip the roll already shows, so no clip has to be selected after the
    // start. The recorder is given song beats while the roll answers in clip beats: a note at
    // start + 0.5 is expected at 0.5.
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
    // The playhead is now past the note-off. An end of 3.0 would mean the roll still stretches the
    // note to the playhead; 2.5 is the beat of the message.
    moveTransport (start + 3.0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rollHolds (5, 0.5, 2.5); }, 5000));
    EXPECT_EQ (shell->getPianoRoll().getEditedNotes().size(), notesBefore + 1);

    const auto [loopStart, loopEnd] = shell->getPianoRoll().getRoll().getLoopRange();
    EXPECT_DOUBLE_EQ (loopStart, clip->contentStartOffset);
    // The roll loops the clip's inner loop when that is at least a sixteenth of a beat and shorter
    // than the clip, otherwise the whole clip. With a clip of 8 beats, a loop length of 4 gives a
    // range of 4 beats, while 0 or 8 gives all 8.
    const double length = clip->loopLengthBeats >= 1.0 / 16.0 && clip->lengthBeats > clip->loopLengthBeats + 1e-9
                              ? clip->loopLengthBeats
                              : clip->lengthBeats;
    EXPECT_DOUBLE_EQ (loopEnd, clip->contentStartOffset + length);
}
} // namespace

namespace
{
// The whole path a user takes, in the running window: the arm button and the
// record button clicked, the take's clip clicked in the arrangement, notes
// played on a MIDI keyboard (delivered as its input would deliver them) while
// the audio device takes blocks.
class RecordingFromAKeyboard : public RecordingPianoRollFixture
{
protected:
    // Time stamp of the mouse events. Each event moves it on by one millisecond, so no two share a
    // time and they stay in order.
    juce::int64 time = juce::Time::currentTimeMillis();

    // Takes a point in window coordinates. The global modifiers are set for the length of the
    // event, so a handler that asks for them sees the same button as the event carries, and
    // cleared afterwards so no button seems held in later steps.
    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                            juce::MouseInputSource::defaultPressure, 0.0f, ++time);
        juce::ModifierKeys::currentModifiers = {};
    }

    // The first event has no button and only moves the mouse over the spot; the press and the
    // release follow at the same point.
    void clickAt (juce::Point<float> at)
    {
        send (at, {});
        send (at, juce::ModifierKeys::leftButtonModifier);
        send (at, {});
    }

    // Clicks the middle of the component as the window sees it, so whatever lies on top there
    // receives the click. The target has to be showing and uncovered.
    void click (juce::Component& target)
    {
        clickAt (window.getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat()));
    }

    // Searches the component tree depth first for the header with this track index. Headers that
    // are not showing are passed over, since a click could not reach them; null means none was
    // found. The lambda is held in a std::function so that it can call itself.
    TrackInfoComponent* headerOf (int trackIndex)
    {
        std::function<TrackInfoComponent* (juce::Component&)> find = [&] (juce::Component& c) -> TrackInfoComponent*
        {
            if (auto* info = dynamic_cast<TrackInfoComponent*> (&c); info != nullptr && info->getTrackIndex() == trackIndex
                                                                      && info->isShowing())
                return info;
            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;
            return nullptr;
        };
        return find (*shell);
    }

    // Blocks as the audio device takes them, between message-loop passes.
    void play (int blocks)
    {
        // One block of 512 samples is about 10.7 ms at 48 kHz, so play (40) moves a running
        // transport by some 0.43 s, however long the machine needs for it.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
        // The message loop gets its turn after the whole batch, not after each block. Where the
        // views must keep up, playUntil plays single blocks instead.
        VirodadTest::pumpMessages (5);
    }

    // Gives up after ten seconds of real time and does not report it, so callers check the
    // condition again afterwards.
    void playUntil (const std::function<bool()>& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (!done() && juce::Time::getMillisecondCounter() < deadline)
            play (1);
    }

    // Builds a note message on channel 2 and sends it through the shell's test command. A failed
    // ASSERT leaves only this helper: the failure is recorded, but the calling test carries on.
    void keyboard (const char* type, int note)
    {
        const auto reply = shell->executeControlCommand (
            "test.midi.inject",
            juce::JSON::parse (juce::String (R"({"type": ")") + type + R"(", "note": )" + juce::String (note)
                               + R"(, "velocity": 96, "channel": 2, "source": "Keys"})"));
        ASSERT_TRUE ((bool)reply["ok"]) << juce::JSON::toString (reply);
    }

    // Sends a complete message given as JSON, for controllers, pitch bends and notes on other
    // channels.
    void inject (const juce::String& json)
    {
        const auto reply = shell->executeControlCommand ("test.midi.inject", juce::JSON::parse (json));
        ASSERT_TRUE ((bool)reply["ok"]) << juce::JSON::toString (reply);
    }

    // Every other track disarmed; the lead armed or not through its header's button.
    void armOnly (int trackIndex, bool armed)
    {
        auto& store = shell->getStore();
        // The other tracks are only set-up, so they are disarmed through the store; the button is
        // exercised on the lead alone.
        for (int t = 0; t < (int)store.getState().tracks.size(); ++t)
            if (t != trackIndex && store.getState().tracks[(size_t)t].armed)
                store.dispatch (VirodadStore::SetTrackArmedAction{t, false, VirodadStore::makeActionUndoInfo ("Arm", false, false)});
        auto* header = headerOf (trackIndex);
        ASSERT_NE (header, nullptr);
        // The button toggles, so it is clicked only when the state differs. A click on a track
        // that is already right would undo it.
        if (store.getState().tracks[(size_t)trackIndex].armed != armed)
            click (header->armButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().tracks[(size_t)trackIndex].armed == armed; }, 5000));
    }

    // Returns the first note of this pitch, so a test should play each pitch once. Callers look
    // the note up again after playing or pumping instead of keeping the pointer, because the
    // roll's notes change while the take runs.
    const Virodad::PianoRollNote* rollNote (int note) const
    {
        for (const auto& n : shell->getPianoRoll().getEditedNotes())
            if (n.pitch == note)
                return &n;
        return nullptr;
    }

    // Recognises a take by its clip name, "Recording", and returns 0 when the track has none,
    // which the waits use as "not yet". The index must be that of an existing track.
    juce::int64 recordingClipOn (int trackIndex) const
    {
        const auto& state = shell->getStore().getState();
        for (const auto id : state.tracks[(size_t)trackIndex].contentIds)
            if (const auto* c = state.findContent (id); c != nullptr && c->name == "Recording")
                return id;
        return 0;
    }

    // Writes nothing unless the environment variable names a folder, so ordinary runs leave no
    // pictures. An old file is deleted first because the stream would append to it.
    void saveScreenshot (const juce::String& name)
    {
        const auto* folder = std::getenv ("VIRODAD_TRIAL_SCREENSHOTS");
        if (folder == nullptr)
            return;
        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds()), out);
    }
};

TEST_F (RecordingFromAKeyboard, NotesShowInThePianoRollWhileTheyAreRecordedAndDisarmingEndsAHeldOne)
{
    // The block size matches the 512 samples that play hands to processBlock.
    engine.prepareToPlay (48000.0, 512);
    auto& store = shell->getStore();
    // The third track, "Robot Lead", records alone.
    constexpr int lead = 2;
    ASSERT_EQ (store.getState().tracks[lead].type, VirodadStore::TrackState::Type::Instrument);
    for (int t = 0; t < (int)store.getState().tracks.size(); ++t)
        if (t != lead && store.getState().tracks[(size_t)t].armed)
            store.dispatch (VirodadStore::SetTrackArmedAction{t, false, VirodadStore::makeActionUndoInfo ("Arm", false, false)});
    auto* header = headerOf (lead);
    ASSERT_NE (header, nullptr);
    // An armed lead is first clicked off, so the click after it arms the track whichever way the
    // demo project starts.
    if (store.getState().tracks[lead].armed)
        click (header->armButton);
    click (header->armButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().tracks[lead].armed; }, 5000));

    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getLiveMidiRecording().isActive() && recordingClipOn (lead) != 0; }, 5000));
    const auto take = recordingClipOn (lead);
    play (4);
    // Read once the take runs, so the steps that arming and starting may have added are not
    // counted against the roll.
    const auto undoSteps = store.getUndoCount();

    juce::Rectangle<float> clipArea;
    // The anchor's area comes back in the shell's coordinates, while clickAt wants the window's,
    // so its centre is converted. The click makes the take the active clip, which the roll has to
    // show before its notes can be looked up.
    ASSERT_TRUE (shell->resolveUiAnchor ("clip/" + juce::String (lead) + "/0.25/body", clipArea));
    clickAt (window.getLocalPoint (shell, clipArea.getCentre()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getActiveContent() != nullptr && shell->getActiveContent()->uniqueId == take; }, 5000));

    // A held key shows as a note up to the playhead, and grows with it.
    keyboard ("noteOn", 43);
    playUntil ([&] { return rollNote (43) != nullptr; });
    ASSERT_NE (rollNote (43), nullptr) << "the held note is not in the piano roll";
    const double firstEnd = rollNote (43)->end;
    const double noteStart = rollNote (43)->start;
    playUntil ([&] { return rollNote (43) != nullptr && rollNote (43)->end > firstEnd + 0.5; });
    ASSERT_NE (rollNote (43), nullptr);
    EXPECT_GT (rollNote (43)->end, firstEnd + 0.5) << "it does not grow with the playhead";
    // The roll is refreshed on the message loop and may trail the transport. At 120 BPM a block is
    // about 0.02 beats, so a quarter of a beat allows for a dozen blocks or so.
    EXPECT_NEAR (rollNote (43)->end, shell->getLiveMidiRecording().getTransportBeat(), 0.25);
    saveScreenshot ("recording_piano_roll_held");

    // Released: the note stays where it ended while the playhead runs on.
    keyboard ("noteOff", 43);
    playUntil ([&] { return !shell->getLiveMidiRecording().getRecorder().hasHeldNotes(); });
    // The recorder has let go of the note, but the roll may still show its last provisional end.
    // Pumping lets it take over the committed one before that end is stored for comparison.
    VirodadTest::pumpMessages (20);
    ASSERT_NE (rollNote (43), nullptr);
    const double released = rollNote (43)->end;
    play (40);
    ASSERT_NE (rollNote (43), nullptr);
    // Compared for equality after 40 more blocks: a finished note has to stay untouched, not just
    // close to where it was.
    EXPECT_DOUBLE_EQ (rollNote (43)->end, released);
    EXPECT_DOUBLE_EQ (rollNote (43)->start, noteStart);
    saveScreenshot ("recording_piano_roll");

    // Disarmed with a key down: the note ends at the playhead and the track stops sounding it.
    keyboard ("noteOn", 38);
    playUntil ([&] { return rollNote (38) != nullptr; });
    ASSERT_NE (rollNote (38), nullptr);
    play (40);
    auto heldOnTrack = [&]
    {
        // Each array needs 128 entries, one for each pitch. The third one answers the question
        // here: its entry for pitch 38 is above zero while the track holds the note.
        std::array<float, 128> velocities{}, all{};
        std::array<int32_t, 128> channels{};
        engine.getHeldNotes (lead, 0, velocities.data(), channels.data(), all.data());
        return all[38] > 0.0f;
    };
    // Checked before the disarming click, so that only the time in which the roll followed the
    // take is measured.
    EXPECT_EQ (store.getUndoCount(), undoSteps) << "the roll following the take wrote to the project";
    click (header->armButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !store.getState().tracks[lead].armed; }, 5000));
    // The test plays no block between the click and this read, so the beat is still the one at
    // which the held note was ended. That is what allows the tight tolerance below.
    const double disarmedAt = shell->getLiveMidiRecording().getTransportBeat();
    EXPECT_FALSE (shell->getLiveMidiRecording().getRecorder().hasHeldNotes());
    EXPECT_FALSE (heldOnTrack()) << "no note-off reached the track";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rollNote (38) != nullptr && std::abs (rollNote (38)->end - disarmedAt) < 1e-6; }, 5000))
        << "the piano roll does not show the note ended at " << disarmedAt << ": "
        << (rollNote (38) != nullptr ? juce::String (rollNote (38)->start) + ".." + juce::String (rollNote (38)->end) : juce::String ("none"));
    // The transport runs on for 20 blocks; a note still tied to the playhead would now end later
    // than the disarming.
    play (20);
    ASSERT_NE (rollNote (38), nullptr);
    EXPECT_NEAR (rollNote (38)->end, disarmedAt, 1e-6) << "it went on growing";

    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getLiveMidiRecording().isActive(); }, 5000));
    const auto* kept = store.getState().findContent (take);
    ASSERT_NE (kept, nullptr) << "the take was not kept";
    ASSERT_NE (kept->notesData.getArray(), nullptr);
    // Pitch 43 was ended by its note-off and pitch 38 by the disarming; both have to reach the
    // project.
    EXPECT_EQ (kept->notesData.getArray()->size(), 2) << "both notes are in the take";
}

// The arrangement follows a take as the piano roll does: the recording
// tracks' lanes show their take clips reaching the playhead, the MIDI one with
// the key held as a note up to it; no other lane shows anything, and nothing
// is left once the take ends.
TEST_F (RecordingFromAKeyboard, TheTakesLanesReachThePlayheadWithTheHeldKeyWhileItRuns)
{
    engine.prepareToPlay (48000.0, 512);
    auto& store = shell->getStore();
    constexpr int lead = 2;
    armOnly (lead, true);
    int audioTrack = -1;
    for (int t = 0; t < (int)store.getState().tracks.size() && audioTrack < 0; ++t)
        if (store.getState().tracks[(size_t)t].type == VirodadStore::TrackState::Type::Audio)
            audioTrack = t;
    ASSERT_GE (audioTrack, 0) << "the demo project has an audio track";
    // Has to come after armOnly, which disarms every track but the lead.
    store.dispatch (VirodadStore::SetTrackArmedAction{audioTrack, true, VirodadStore::makeActionUndoInfo ("Arm", false, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().tracks[(size_t)audioTrack].armed; }, 5000));

    auto& panel = shell->getArrangementPanel();
    // A lane that does not exist counts as one without an overlay. The overlay is returned as a
    // copy, so one reading can be examined while the lanes move on.
    const auto overlayOn = [&] (int t) -> std::optional<Virodad::Arrangement::ClipVM>
    {
        const auto* lane = panel.getLane (t);
        return lane != nullptr ? lane->getRecordingOverlay() : std::nullopt;
    };
    const auto noOtherOverlay = [&]
    {
        for (int t = 0; t < panel.getTrackCount(); ++t)
            if (t != lead && t != audioTrack && overlayOn (t).has_value())
                return false;
        return true;
    };
    // The held key's note in an overlay: its start and end in beats from the clip start.
    const auto noteOf = [] (const Virodad::Arrangement::ClipVM& clip, int pitch) -> std::optional<std::pair<double, double>>
    {
        // An overlay may come without miniature notes. The end is worked out from start and
        // length: 0.5 and 0.75 give 1.25.
        if (clip.miniNotes != nullptr)
            for (const auto& n : clip.miniNotes->notes)
                if (n.pitch == pitch)
                    return std::make_pair ((double)n.start, (double)(n.start + n.length));
        return std::nullopt;
    };

    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getTakeRecorder().isActive() && recordingClipOn (lead) != 0; }, 5000));
    const auto take = recordingClipOn (lead);
    play (4);
    keyboard ("noteOn", 43);
    playUntil ([&] { const auto o = overlayOn (lead); return o && noteOf (*o, 43) && noteOf (*o, 43)->second > 1.0; });

    const auto shown = overlayOn (lead);
    ASSERT_TRUE (shown.has_value()) << "the recording lane shows no take";
    EXPECT_EQ (shown->contentId, take);
    const auto held = noteOf (*shown, 43);
    ASSERT_TRUE (held.has_value()) << "the held key is not drawn";
    EXPECT_GT (held->second, 1.0);
    // The transport counts song beats and the overlay's length counts from its clip's start: with
    // a take starting at beat 4 and the transport at 5.5, the length should be near 1.5.
    const double playhead = shell->getLiveMidiRecording().getTransportBeat() - shown->startBeat;
    // The clock runs every 50 ms while the test's blocks go on: a few blocks behind at most.
    EXPECT_NEAR (shown->lengthBeats, playhead, 0.5) << "the take does not reach the playhead";
    // Both values come from the same overlay, so they are held to a far tighter tolerance than the
    // comparison with the moving playhead.
    EXPECT_NEAR (held->second, shown->lengthBeats, 1e-4) << "the held note does not sound up to the playhead"; // float miniature
    const auto* engineClip = shell->findEngineClip (take);
    ASSERT_NE (engineClip, nullptr);
    // The overlay may run ahead of the engine's clip but must not be shorter than it; the tiny
    // margin covers rounding.
    EXPECT_GT (shown->lengthBeats, engineClip->lengthBeats - 1e-9);
    EXPECT_TRUE (noOtherOverlay()) << "a lane that does not record shows a take";

    const auto audioShown = overlayOn (audioTrack);
    ASSERT_TRUE (audioShown.has_value()) << "the audio take's lane shows nothing";
    EXPECT_EQ (audioShown->kind, 1);
    // Both tracks record at once, each into a clip of its own, so the audio lane must carry the id
    // of the audio track's take.
    EXPECT_EQ (audioShown->contentId, recordingClipOn (audioTrack));

    // Held on: the note grows with the playhead.
    const double firstEnd = held->second;
    playUntil ([&] { const auto o = overlayOn (lead); return o && noteOf (*o, 43) && noteOf (*o, 43)->second > firstEnd + 0.5; });
    ASSERT_TRUE (overlayOn (lead) && noteOf (*overlayOn (lead), 43));
    EXPECT_GT (noteOf (*overlayOn (lead), 43)->second, firstEnd + 0.5) << "the held note does not grow";

    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getTakeRecorder().isActive(); }, 5000));
    for (int t = 0; t < panel.getTrackCount(); ++t)
        EXPECT_FALSE (overlayOn (t).has_value()) << "lane " << t << " kept an overlay after the take";
    // The lanes are checked a second time after more blocks and message passes, in case a later
    // refresh brings an overlay back.
    play (8);
    for (int t = 0; t < panel.getTrackCount(); ++t)
        EXPECT_FALSE (overlayOn (t).has_value()) << "lane " << t << " shows an overlay again";
}

// A mod wheel and a pitch bend played into the armed track while it records
// land in the take as clip automation, read back from the project.
TEST_F (RecordingFromAKeyboard, ControllersPlayedIntoATakeBecomeItsClipAutomationInTheProject)
{
    engine.prepareToPlay (48000.0, 512);
    auto& store = shell->getStore();
    constexpr int lead = 2;
    armOnly (lead, true);
    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getLiveMidiRecording().isActive() && recordingClipOn (lead) != 0; }, 5000));
    const auto take = recordingClipOn (lead);
    play (4);

    // The values are the ends of their ranges, so the expected points are exact: wheel 127 becomes
    // 1.0 and 0 becomes 0.0, and bend 16383, the top of 14 bits, becomes 1.0. The eight blocks
    // between messages set them apart in time, so the bend's point can be checked to lie between
    // the two of the wheel.
    inject (R"({"type": "cc", "controller": 1, "value": 127, "channel": 2, "source": "Keys"})");
    play (8);
    inject (R"({"type": "pitchBend", "value": 16383, "channel": 2, "source": "Keys"})");
    play (8);
    inject (R"({"type": "cc", "controller": 1, "value": 0, "channel": 2, "source": "Keys"})");
    play (8);
    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getLiveMidiRecording().isActive(); }, 5000));

    const auto* kept = store.getState().findContent (take);
    // No note was played, so the controller moves alone have to be reason enough to keep the clip.
    ASSERT_NE (kept, nullptr) << "a take of controllers alone was thrown away";
    const auto lanes = VirodadStore::automationLanesFromVar (kept->clipAutomationData);
    // The returned pointer refers into lanes, which stays unchanged until the test ends.
    const auto laneOf = [&] (const char* id) -> const AutomationLane*
    {
        for (const auto& lane : lanes)
            if (lane.parameterId == id)
                return &lane;
        return nullptr;
    };
    const auto* mod = laneOf ("instrument:midi:modwheel");
    ASSERT_NE (mod, nullptr) << juce::JSON::toString (kept->clipAutomationData);
    ASSERT_EQ (mod->points.size(), 2u);
    EXPECT_FLOAT_EQ (mod->points[0].value, 1.0f);
    EXPECT_FLOAT_EQ (mod->points[1].value, 0.0f);
    EXPECT_GT (mod->points[1].beatPosition, mod->points[0].beatPosition);
    EXPECT_EQ (mod->points[0].shape, AutomationPoint::holdShape);
    const auto* pitch = laneOf ("instrument:midi:pitch");
    ASSERT_NE (pitch, nullptr);
    ASSERT_EQ (pitch->points.size(), 1u);
    EXPECT_FLOAT_EQ (pitch->points[0].value, 1.0f);
    EXPECT_EQ (pitch->points[0].shape, AutomationPoint::curveShape);
    EXPECT_GT (pitch->points[0].beatPosition, mod->points[0].beatPosition);
    EXPECT_LT (pitch->points[0].beatPosition, mod->points[1].beatPosition);
    // The clip reaches at least the next whole beat after the last point. A point at 0.4 needs a
    // length of 1; one exactly on beat 1 needs 2, because the added 0.001 keeps it inside the
    // clip.
    EXPECT_GE (kept->lengthBeats, std::ceil (mod->points[1].beatPosition + 0.001));
}

// Without a MIDI take, a controller played while the transport runs writes
// the lanes that use its id: the track's lane in the project gets the moves.
TEST_F (RecordingFromAKeyboard, AControllerPlayedWhileTheTransportRunsWritesTheLaneWithItsId)
{
    engine.prepareToPlay (48000.0, 512);
    auto& store = shell->getStore();
    constexpr int lead = 2;
    // With the lead disarmed as well, no track is armed and the controller cannot end up in a
    // take.
    armOnly (lead, false);
    const juce::String modWheel ("instrument:midi:modwheel");
    // Creates the lane that the wheel's moves should find. Its point has the value 0.5 at beat 0,
    // so it cannot be mistaken for the 1.0 and 0.0 played later.
    store.dispatch (VirodadStore::AddAutomationPointAction{lead, modWheel, 0.0, 0.5f,
                                                            VirodadStore::makeActionUndoInfo ("Add automation point", true, false)});
    store.dispatch (VirodadStore::SetAutomationModeAction{2, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    // Copies the points out of the store, so the result stays usable after the state changes. A
    // missing lane gives an empty list.
    const auto lanePoints = [&]
    {
        for (const auto& lane : store.getState().tracks[(size_t)lead].automationLanes)
            if (lane.parameterId == modWheel)
                return std::vector<VirodadStore::AutomationPointState> (lane.points->begin(), lane.points->end());
        return std::vector<VirodadStore::AutomationPointState>{};
    };
    ASSERT_EQ (lanePoints().size(), 1u);

    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 5000));
    play (8);
    inject (R"({"type": "cc", "controller": 1, "value": 127, "channel": 2, "source": "Keys"})");
    play (8);
    inject (R"({"type": "cc", "controller": 1, "value": 0, "channel": 2, "source": "Keys"})");
    play (8);
    click (shell->getToolbar().stopButton);
    // Waits for the points as well as for the stop, since they may reach the project only after
    // the transport has halted.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load() && lanePoints().size() > 1; }, 5000))
        << "the lane has " << lanePoints().size() << " point(s)";

    const auto points = lanePoints();
    // Looks for a point of this value after beat 0, which leaves out the one the test placed
    // itself.
    const auto near = [&] (float v)
    { return std::any_of (points.begin(), points.end(), [v] (const auto& p) { return std::abs (p.value - v) < 1.0e-4f && p.beatPosition > 0.0; }); };
    EXPECT_TRUE (near (1.0f)) << "the wheel's top is not in the lane";
    EXPECT_TRUE (near (0.0f)) << "the wheel's return is not in the lane";
}

// An expressive controller bending on a second channel: its expression is left
// out of the take, the notes and plain controllers stay, and the stop says why.
TEST_F (RecordingFromAKeyboard, ExpressionOnSeveralChannelsIsLeftOutOfTheTakeAndItsNotesKept)
{
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = juce::File::createTempFile (".log");
    // The log goes to a temporary file, so the message searched for below can only come from this
    // test.
    Virodad::AppLog::setLogFile (log);
    engine.prepareToPlay (48000.0, 512);
    auto& store = shell->getStore();
    constexpr int lead = 2;
    armOnly (lead, true);
    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getLiveMidiRecording().isActive() && recordingClipOn (lead) != 0; }, 5000));
    const auto take = recordingClipOn (lead);
    play (4);
    // Bends on channels 2 and 3 make the expression span several channels. The note follows on
    // channel 3, then more expression on channel 2, and last the mod wheel, which is a plain
    // controller. Only the note and the wheel's single move are expected in the take.
    for (const auto* message : {R"({"type": "pitchBend", "value": 12000, "channel": 2})",
                                R"({"type": "pitchBend", "value": 4000, "channel": 3})",
                                R"({"type": "noteOn", "note": 60, "velocity": 90, "channel": 3})",
                                R"({"type": "noteOff", "note": 60, "channel": 3})",
                                R"({"type": "pitchBend", "value": 16383, "channel": 2})",
                                R"({"type": "cc", "controller": 74, "value": 99, "channel": 2})",
                                R"({"type": "cc", "controller": 1, "value": 100, "channel": 2})"})
    {
        inject (message);
        play (4);
    }
    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getLiveMidiRecording().isActive(); }, 5000));
    // Put back before the checks that can end the test early, so that later tests log to the usual
    // file.
    Virodad::AppLog::setLogFile (previousLog);

    const auto* kept = store.getState().findContent (take);
    ASSERT_NE (kept, nullptr);
    ASSERT_NE (kept->notesData.getArray(), nullptr);
    EXPECT_EQ (kept->notesData.getArray()->size(), 1) << "the note was lost";
    juce::StringArray ids;
    // Each lane becomes its id with its number of points, so one comparison shows both that the
    // wheel has a single point and that no bend or CC74 lane exists.
    for (const auto& lane : VirodadStore::automationLanesFromVar (kept->clipAutomationData))
        ids.add (lane.parameterId + " x" + juce::String ((int)lane.points.size()));
    EXPECT_EQ (ids.joinIntoString (", "), "instrument:midi:modwheel x1");
    EXPECT_TRUE (log.loadFileAsString().contains (
        "[RECORDING] track 2: per-note expression (pitch bend, pressure, CC74) arrived on several MIDI channels"))
        << log.loadFileAsString().getLastCharacters (2000);
    log.deleteFile();
    // The toast may appear a little after the recording has ended, so it is waited for before its
    // text is read.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getToast() != nullptr; }, 3000)) << "the stop does not say why";
    EXPECT_EQ (shell->getToast()->getMessage(),
               "Per-note expression (MPE pitch bend, pressure and slide) is not recorded yet - the notes were kept");
    EXPECT_TRUE (shell->getToast()->isVisible());
}
} // namespace
