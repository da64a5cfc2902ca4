/*
 * Records short takes into a recorder and checks which file, track and beat they are placed with.
 * The first three tests pair a bare processor with a take service whose callbacks are lambdas, so
 * a placement shows up as an entry in a list. The shell tests put the recorder in a real effect
 * chain, send rack intents, a take id or a drag drop through the shell, and read the resulting
 * clip, track and undo labels from the store. In both groups a take has to be recorded before it
 * can be sent, and its start beat depends on whether the transport was rolling meanwhile.
 */
#include "effecteditors/RecorderInternalEffect.h"
#include "shell/ops/OpsShellFixture.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/SystemMeters.h"
#include "shell/ops/RecorderTakeService.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "shell/ShellMixer.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
struct Drop
{
    juce::File file;
    int track;
    double beat;
};

// One second of a ramp at 48 kHz, captured as the audio thread would.
void record (RecorderEffectProcessor& recorder, bool rolling)
{
    // Fixes the rate of the take; the render test reads this 48000 back along with the samples.
    recorder.prepareToPlay (48000.0, 480);
    TransportInfo transport;
    transport.playing = rolling;
    // Both kinds of take carry beat 6.0 here. With `rolling` false that beat must not be used as
    // the start, which is what the playhead checks rely on.
    transport.beatPosition = 6.0;
    // A failed ASSERT leaves this helper only: the calling test is marked as failed but carries
    // on. ASSERT also needs the function to return void.
    ASSERT_TRUE (recorder.startRecording());
    juce::AudioBuffer<float> block (2, 480);
    // 100 blocks of 480 frames make 48000 frames, exactly one second at this rate.
    for (int b = 0; b < 100; ++b)
    {
        // Frame n of the take holds 0.25 + n / 96000 on both channels, rising from 0.25 to just
        // under 0.75. A sample's value therefore tells its position in the take, so a test can see
        // where an excerpt was cut.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                block.setSample (c, i, 0.25f + (float) (b * 480 + i) / 96000.0f);
        // The transport is set before the block is processed, so the first block is seen at beat
        // 6.0 and that becomes the start of a rolling take.
        recorder.setTransportInfo (transport);
        recorder.processBlock (block);
        // One block lasts 10 ms, and 0.02 beats in 10 ms is 120 BPM. The take thus runs from beat
        // 6 to beat 8.
        transport.beatPosition += 0.02;
    }
    recorder.stopRecording();
}

// A take service without a shell: its folder, drop and playhead callbacks read and write the
// members here. They capture `this`, so the members they use are declared ahead of the service.
struct Fixture
{
    // Supplies a unique path that is used as a folder, not as a file.
    juce::TemporaryFile folder;
    std::vector<Drop> drops;
    // Kept different from the 6.0 of a rolling take, so a placement's beat shows which of the two
    // sources it came from.
    double playhead = 3.5;
    // The callbacks are positional. The two empty ones are the state push and the failure message,
    // which these tests do without; the fifth receives a placement as file, track and beat, and
    // the last gives the playhead when it is asked.
    Virodad::RecorderTakeService service{{[this] { return folder.getFile(); }, [] { return 24; }, {}, {},
                                          [this] (const juce::File& f, int t, double b) { drops.push_back ({f, t, b}); },
                                          [this] { return playhead; }}};
    // Runs before the members are destroyed. The folder may hold takes by then, and the plain
    // delete in TemporaryFile does not remove a folder that has files in it.
    ~Fixture() { folder.getFile().deleteRecursively(); }
};
} // namespace

// Without edits or a selection there is nothing to render, so the clip points at the saved take
// itself. The start is the recorded beat if there is one, otherwise the playhead.
TEST (RecorderPlacement, AnUneditedTakeIsPlacedAsItsOwnFileAtItsStart)
{
    Fixture f;
    RecorderEffectProcessor recorder;
    record (recorder, true);
    ASSERT_TRUE (f.service.sendTakeToTrack (recorder, 3, 0));
    // An ASSERT because the lines below index the first entry.
    ASSERT_EQ (f.drops.size(), 1u);
    EXPECT_EQ (f.drops[0].track, 3);
    EXPECT_DOUBLE_EQ (f.drops[0].beat, 6.0);
    EXPECT_EQ (f.drops[0].file.getFullPathName(), recorder.copyState().sampleFilePath) << "the very file the take went to";

    // A master-chain take goes to a new track (the drop decides), at the playhead when recorded stopped.
    RecorderEffectProcessor stopped;
    record (stopped, false);
    // Track -1 stands for the master chain. The service passes it on unchanged, and choosing a
    // real track is left to the drop callback.
    ASSERT_TRUE (f.service.sendTakeToTrack (stopped, -1, 2));
    EXPECT_EQ (f.drops.back().track, -1);
    EXPECT_DOUBLE_EQ (f.drops.back().beat, 3.5);
}

// Covers the two reasons for a new file, a selection and an edit, and how their names differ:
// "Take excerpt" against "Take edit".
TEST (RecorderPlacement, SelectionsAndEditsRenderNewFiles)
{
    Fixture f;
    RecorderEffectProcessor recorder;
    record (recorder, true);
    f.service.persistTake (recorder, 0, 0);

    juce::AudioBuffer<float> out;
    double rate = 0.0;
    // -1.0 for both ends means no selection. False tells the caller that the take's own file will
    // do.
    EXPECT_FALSE (recorder.renderTakeForPlacement (out, rate, -1.0, -1.0)) << "unedited, no selection";
    ASSERT_TRUE (recorder.renderTakeForPlacement (out, rate, 0.25, 0.5));
    // The take is one second long, so 0.25 to 0.5 covers frames 12000 to 24000, which is 12000
    // frames.
    EXPECT_EQ (out.getNumSamples(), 12000);
    EXPECT_EQ (rate, 48000.0);
    // The first rendered sample must be the ramp's value at frame 12000, 0.25 + 0.125 = 0.375. A
    // render that began at the start of the take would give 0.25.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.25f + 12000.0f / 96000.0f);

    const auto excerpt = f.service.renderTakeFile (recorder, 0.25, 0.5);
    EXPECT_TRUE (excerpt.getFileName().startsWith ("Take excerpt_r")) << excerpt.getFileName();
    auto state = recorder.getState();
    // A changed gain counts as an edit. The whole take then needs rendering even without a
    // selection, where the same arguments gave nothing to render before.
    state.getDynamicObject()->setProperty ("gain", 0.5);
    recorder.setState (state);
    const auto edited = f.service.renderTakeFile (recorder, -1.0, -1.0);
    EXPECT_TRUE (edited.getFileName().startsWith ("Take edit_r")) << edited.getFileName();

    // The editor's excerpt goes down at the playhead.
    juce::AudioBuffer<float> piece (2, 4800);
    piece.clear();
    // An excerpt is handed over as audio with its own rate and name and has no start beat, so the
    // playhead decides where it lands.
    recorder.setPendingExcerpt (piece, 48000.0, "Take excerpt");
    ASSERT_TRUE (f.service.sendExcerptToTrack (recorder, 1));
    EXPECT_EQ (f.drops.back().track, 1);
    EXPECT_DOUBLE_EQ (f.drops.back().beat, 3.5);
    // Sending consumes the pending excerpt, so a repeated request returns false instead of placing
    // a second clip.
    EXPECT_FALSE (f.service.sendExcerptToTrack (recorder, 1)) << "taken once";
}

// Follows the route of a dropped take handle: the caller gives the target track and beat, unlike a
// send, where the service works them out.
TEST (RecorderPlacement, ADroppedTakeIsSavedFirstAndItsSelectionLandsAtTheDropBeat)
{
    Fixture f;
    RecorderEffectProcessor recorder, other;
    // Ids are negative and differ between processors even before anything is recorded, so a drag
    // payload can name its recorder by id.
    EXPECT_LT (recorder.getTakeId(), 0);
    EXPECT_NE (recorder.getTakeId(), other.getTakeId());
    EXPECT_FALSE (f.service.placeTake (recorder, 0, 0, 2, 1.0, -1.0, -1.0)) << "no take yet";

    record (recorder, true);
    ASSERT_TRUE (recorder.isTakeUnsaved());
    // The arguments after the recorder are its own track and slot, the target track, the drop beat
    // and the selection. The beat of -3.0 is out of range on purpose and has to end up as 0.0.
    ASSERT_TRUE (f.service.placeTake (recorder, 0, 0, 2, -3.0, 0.5, 0.75));
    // The full take was written as well as the excerpt: its own file exists, while the drop
    // carries a second file with just the selection.
    EXPECT_FALSE (recorder.isTakeUnsaved());
    EXPECT_TRUE (juce::File (recorder.copyState().sampleFilePath).existsAsFile());
    ASSERT_EQ (f.drops.size(), 1u);
    EXPECT_EQ (f.drops[0].track, 2);
    EXPECT_DOUBLE_EQ (f.drops[0].beat, 0.0) << "never before the song start";
    EXPECT_TRUE (f.drops[0].file.getFileName().startsWith ("Take excerpt_r"));
    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream, hence the release; the `true` has the stream
    // deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.drops[0].file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // 0.5 to 0.75 of a one-second take is a quarter of its 48000 frames.
    EXPECT_EQ (reader->lengthInSamples, 12000);
}

namespace
{
// The shell with a recorder in a chain, sent to a track as the rack asks.
class RecorderPlacementShell : public VirodadTest::OpsShellFixture
{
protected:
    // Finds the recorder on a track, or on the master chain with -1. The processor may turn up
    // only after messages have run, so this pumps for up to 2000 ms and returns null on timeout;
    // callers assert on the result.
    RecorderEffectProcessor* recorderAt (int trackIndex)
    {
        RecorderEffectProcessor* found = nullptr;
        VirodadTest::pumpMessagesUntil (
            [&]
            {
                Virodad::forEachRecorderEffect (engine, [&] (RecorderEffectProcessor& r, int t, int)
                                                { if (t == trackIndex) found = &r; });
                return found != nullptr;
            },
            2000);
        return found;
    }
    // Takes the clip with the highest id as the newest, which holds as long as ids grow. Returns
    // null when there are no clips. The pointer leads into the store's state, so fetch it again
    // after anything that changes the store.
    const VirodadStore::ContentState* newestClip() const
    {
        const VirodadStore::ContentState* newest = nullptr;
        for (const auto& [id, c] : shell->getStore().getState().contents)
            if (newest == nullptr || id > newest->id)
                newest = &c;
        return newest;
    }
    // Works for any rack intent with an owner and a slot index. Slot 0 is fixed because the tests
    // add the recorder as the first effect of its chain.
    template <typename Intent>
    void send (Virodad::Rack::RackOwner owner)
    {
        Intent intent;
        intent.owner = owner;
        intent.slotIndex = 0;
        shell->handleRackIntent (intent);
    }
};
} // namespace

// Runs from the rack intent to the clip in the store, then repeats it from the master chain, where
// a track has to be made first, and ends with placement by take id.
TEST_F (RecorderPlacementShell, TheRackSendsATakeToItsTrackAndAMasterTakeToANewAudioTrack)
{
    auto& store = shell->getStore();
    const int audio = addTrack (VirodadStore::TrackState::Type::Audio);
    store.dispatch (VirodadStore::AddInternalEffectAction{audio, "recorder", -1, {},
                                                          VirodadStore::makeActionUndoInfo ("Add effect", true, false)});
    auto* recorder = recorderAt (audio);
    ASSERT_NE (recorder, nullptr);
    using Virodad::Rack::RackOwner;
    send<Virodad::Rack::SendRecorderTakeToTrackIntent> (RackOwner::track (store.getState().tracks[(size_t) audio].trackId, audio));
    // The same intent is sent again after recording, so the missing take is the one difference
    // between the two outcomes.
    EXPECT_EQ (newestClip(), nullptr) << "no take, nothing placed";

    record (*recorder, true);
    send<Virodad::Rack::SendRecorderTakeToTrackIntent> (RackOwner::track (store.getState().tracks[(size_t) audio].trackId, audio));
    const auto* clip = newestClip();
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->trackIndex, audio);
    EXPECT_DOUBLE_EQ (clip->startBeat, 6.0);
    EXPECT_EQ (clip->sampleFilePath, recorder->copyState().sampleFilePath);

    VirodadStore::AddMasterEffectAction master;
    master.isInternal = true;
    master.internalPluginId = "recorder";
    master.insertIndex = -1;
    master.undo = VirodadStore::makeActionUndoInfo ("Add effect", true, false);
    store.dispatch (master);
    auto* onMaster = recorderAt (-1);
    ASSERT_NE (onMaster, nullptr);
    // Recorded with the transport stopped, so this take has no start beat of its own.
    record (*onMaster, false);
    // The old count is also the index of the new track, since that one is appended at the end; the
    // clip's track index is compared with it below.
    const auto tracksBefore = store.getState().tracks.size();
    send<Virodad::Rack::SendRecorderTakeToTrackIntent> (RackOwner::master());
    ASSERT_EQ (store.getState().tracks.size(), tracksBefore + 1);
    EXPECT_EQ (store.getState().tracks.back().type, VirodadStore::TrackState::Type::Audio);
    EXPECT_EQ (newestClip()->trackIndex, (int) tracksBefore);

    // A take handle dropped on the arrangement: a stale id places nothing.
    const auto clipsBefore = store.getState().contents.size();
    // An id 1000 below a live one matches neither recorder here, as if the handle's recorder had
    // gone during the drag.
    shell->placeRecorderTake (recorder->getTakeId() - 1000, audio, 2.0, -1.0, -1.0);
    EXPECT_EQ (store.getState().contents.size(), clipsBefore);
    // The selection covers the first half of the take, so an excerpt file is expected rather than
    // the take's own. The given beat 12.0 wins over the recorded 6.0.
    shell->placeRecorderTake (recorder->getTakeId(), audio, 12.0, 0.0, 0.5);
    ASSERT_EQ (store.getState().contents.size(), clipsBefore + 1);
    EXPECT_EQ (newestClip()->trackIndex, audio);
    EXPECT_DOUBLE_EQ (newestClip()->startBeat, 12.0);
    EXPECT_TRUE (juce::File (newestClip()->sampleFilePath).getFileName().startsWith ("Take excerpt_r"));
}

// The recorder panel's take handle dragged onto a track lane of the shell's
// arrangement: the panel hands the payload to the shell, which places the take
// (its highlighted part) at the beat under the drop.
TEST_F (RecorderPlacementShell, ATakeHandleDroppedOnALanePlacesTheTake)
{
    auto& store = shell->getStore();
    const int source = addTrack (VirodadStore::TrackState::Type::Audio);
    const int target = addTrack (VirodadStore::TrackState::Type::Audio);
    store.dispatch (VirodadStore::AddInternalEffectAction{source, "recorder", -1, {},
                                                          VirodadStore::makeActionUndoInfo ("Add effect", true, false)});
    auto* recorder = recorderAt (source);
    ASSERT_NE (recorder, nullptr);

    // The panel stands outside the shell and shares just the processor with it, so the drop can
    // reach the take only through the payload.
    RecorderInternalEffect panel;
    panel.bindProcessor (recorder);
    panel.setBounds (0, 0, panel.getPreferredWidth(), RecorderInternalEffect::panelHeight);
    record (*recorder, true);
    // Called by hand so the panel notices the finished take now rather than at its next timer
    // tick; the grip has to be enabled before it is dragged.
    panel.timerCallback();
    ASSERT_TRUE (panel.getTakeGrip().isEnabled());
    // The middle half of the take is highlighted. It must be set before the payload is made below,
    // as the drop is expected to place an excerpt.
    panel.getSampleEditor().setSelectionAndNotify (0.25, 0.75);
    panel.refreshStatus();

    // The lane components follow the store through messages, so the new track's lane may not exist
    // yet.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getArrangementPanel().getLane (target) != nullptr; },
                                                 2000));
    auto* lane = shell->getArrangementPanel().getLane (target);
    // The framework hands a drag over a row to the lanes content, in its coordinates.
    auto& lanes = dynamic_cast<juce::DragAndDropTarget&> (shell->getArrangementPanel().getLanesContent());
    // The lane's origin plus (240, 10) is a point in the lanes content. In the lane's own
    // coordinates its x is 240, the value given to the snapping call below.
    const juce::DragAndDropTarget::SourceDetails drop (panel.getTakeGrip().makeDragPayload(), &panel.getTakeGrip(),
                                                       lane->getPosition() + juce::Point<int> (240, 10));
    ASSERT_TRUE (lanes.isInterestedInDragSource (drop));
    // Asked of the lane before the drop, so the expected beat follows the same zoom and grid as
    // the drop.
    const double beat = lane->snapBeatAtX (240.0f);
    const auto clipsBefore = store.getState().contents.size();
    lanes.itemDropped (drop);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store.getState().contents.size() == clipsBefore + 1; }, 2000));
    const auto* clip = newestClip();
    EXPECT_EQ (clip->trackIndex, target);
    EXPECT_DOUBLE_EQ (clip->startBeat, beat);
    EXPECT_TRUE (juce::File (clip->sampleFilePath).getFileName().startsWith ("Take excerpt_r")) << clip->sampleFilePath;
    EXPECT_FALSE (recorder->isTakeUnsaved()) << "saved before it was placed";
    // Unbinds while the recorder still exists, so the panel does not hold on to a processor owned
    // elsewhere when it is destroyed.
    panel.bindProcessor (nullptr);
}

// Each placement is one step back: the clip, and for a master take its new track too.
TEST_F (RecorderPlacementShell, ASentTakeOrExcerptIsUndoneInOneStep)
{
    auto& store = shell->getStore();
    const int audio = addTrack (VirodadStore::TrackState::Type::Audio);
    store.dispatch (VirodadStore::AddInternalEffectAction{audio, "recorder", -1, {},
                                                          VirodadStore::makeActionUndoInfo ("Add effect", true, false)});
    auto* recorder = recorderAt (audio);
    ASSERT_NE (recorder, nullptr);
    record (*recorder, true);
    // The shell's own pass writes the take and its state first, as it does within 50 ms of the stop.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !recorder->isTakeUnsaved() && !recorder->needsDocumentUpdate(); },
                                                 3000));
    using Virodad::Rack::RackOwner;
    const auto owner = RackOwner::track (store.getState().tracks[(size_t) audio].trackId, audio);

    // Expects exactly one clip, undoes once, and expects no clip and the given number of tracks.
    // Each use leaves the project empty for the next case; the trace names the case that failed.
    const auto undoOnce = [&] (const char* what, size_t tracks)
    {
        SCOPED_TRACE (what);
        ASSERT_EQ (store.getState().contents.size(), 1u);
        ASSERT_TRUE (shell->performUndo());
        EXPECT_TRUE (store.getState().contents.empty());
        EXPECT_EQ (store.getState().tracks.size(), tracks);
    };
    const auto tracks = store.getState().tracks.size();
    auto steps = store.getUndoLabels().size();
    send<Virodad::Rack::SendRecorderTakeToTrackIntent> (owner);
    EXPECT_EQ (store.getUndoLabels().size(), steps + 1);
    undoOnce ("take", tracks);

    juce::AudioBuffer<float> piece (2, 4800);
    piece.clear();
    recorder->setPendingExcerpt (piece, 48000.0, "Chorus");
    // Read again because the undo before it changed the list of labels.
    steps = store.getUndoLabels().size();
    send<Virodad::Rack::SendRecorderExcerptToTrackIntent> (owner);
    EXPECT_EQ (store.getUndoLabels().size(), steps + 1);
    ASSERT_EQ (store.getState().contents.size(), 1u);
    // The count was asserted just above, so the first entry is the excerpt's clip. Its file takes
    // the name given with the excerpt.
    EXPECT_TRUE (juce::File (store.getState().contents.begin()->second.sampleFilePath).getFileName().startsWith ("Chorus_r"));
    undoOnce ("excerpt", tracks);

    VirodadStore::AddMasterEffectAction master;
    master.isInternal = true;
    master.internalPluginId = "recorder";
    master.insertIndex = -1;
    master.undo = VirodadStore::makeActionUndoInfo ("Add effect", true, false);
    store.dispatch (master);
    auto* onMaster = recorderAt (-1);
    ASSERT_NE (onMaster, nullptr);
    record (*onMaster, false);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !onMaster->isTakeUnsaved() && !onMaster->needsDocumentUpdate(); },
                                                 3000));
    steps = store.getUndoLabels().size();
    send<Virodad::Rack::SendRecorderTakeToTrackIntent> (RackOwner::master());
    EXPECT_EQ (store.getUndoLabels().size(), steps + 1);
    // The new track and the clip arrive together under one label. The single undo that follows
    // must bring the track count back to `tracks` as well.
    EXPECT_EQ (store.getState().tracks.size(), tracks + 1);
    undoOnce ("master take on a new track", tracks);
}

// While the song plays, a take recorded with the transport stopped and an
// excerpt land where the engine plays, not at the store's resting playhead.
TEST_F (RecorderPlacementShell, ATakeWithoutAStartAndAnExcerptLandAtTheEnginesPosition)
{
    auto& store = shell->getStore();
    const int audio = addTrack (VirodadStore::TrackState::Type::Audio);
    store.dispatch (VirodadStore::AddInternalEffectAction{audio, "recorder", -1, {},
                                                          VirodadStore::makeActionUndoInfo ("Add effect", true, false)});
    auto* recorder = recorderAt (audio);
    ASSERT_NE (recorder, nullptr);
    record (*recorder, false);
    // A negative start beat marks a take recorded without a rolling transport.
    ASSERT_LT (recorder->copyState().recordStartBeat, 0.0);
    // The store's playhead rests at 0, so a clip at beat 6 can only have got its position from the
    // engine.
    ASSERT_DOUBLE_EQ (store.getState().transport.positionBeats, 0.0);

    const double rate = engine.getEngineSampleRate();
    const double beat = 6.0;
    // Rolling without a device: nothing moves the position on from where it is put.
    shell->togglePlayback ("space");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.playing.load(); }, 2000));
    // Goes from beats to seconds to whole samples. At 120 BPM and 48 kHz, beat 6 would be 3 s or
    // sample 144000. The trip there and back is why the beats are compared with a tolerance.
    engine.positionSamples.store (std::llround (engine.getTempoMap().beatToSeconds (beat) * rate));
    using Virodad::Rack::RackOwner;
    const auto owner = RackOwner::track (store.getState().tracks[(size_t) audio].trackId, audio);

    send<Virodad::Rack::SendRecorderTakeToTrackIntent> (owner);
    ASSERT_NE (newestClip(), nullptr);
    EXPECT_NEAR (newestClip()->startBeat, beat, 1.0e-6);

    juce::AudioBuffer<float> piece (2, 4800);
    piece.clear();
    recorder->setPendingExcerpt (piece, 48000.0, "Chorus");
    send<Virodad::Rack::SendRecorderExcerptToTrackIntent> (owner);
    // Makes sure the newest clip is now the excerpt; otherwise the beat check would read the
    // take's clip a second time.
    ASSERT_TRUE (juce::File (newestClip()->sampleFilePath).getFileName().startsWith ("Chorus_r"));
    EXPECT_NEAR (newestClip()->startBeat, beat, 1.0e-6);
    // Stops playback again, so the fixture is not torn down with the transport rolling.
    shell->togglePlayback ("space");
}
