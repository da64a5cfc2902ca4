/*
 * Runs whole recordings without a sound device: a store feeds the engine through the sync, the
 * engine is rendered block by block with made-up input, and a TakeRecorder starts and stops takes.
 * TakeRig wires these together, and LivePreviewRig adds the preview of a running take and a sample
 * editor. Most tests follow one path: start the transport, start the recorder, render or write
 * events into the engine's clip, stop, then look at the store, the status text, the log and the
 * files. Expected lengths follow from 120 BPM, that is two beats per second, unless a test sets
 * its own meter.
 */
#include "shell/ops/TakeRecorder.h"

#include "editors/sample/SampleEditorContainer.h"
#include "shell/ops/LiveAudioTakePreview.h"

#include "engine/recording/TakeDiskStream.h"
#include "store/actions/TrackActions.h"
#include "store/json/AutomationLaneJson.h"
#include "sync/StateStoreSync.h"
#include "sync/TransportCoordinator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
// 375 blocks of 128 samples are exactly 48000 samples, one second at this rate. The block counts
// in the tests build on that.
constexpr int blockSize = 128;
using Type = VirodadStore::TrackState::Type;

// A store driving the engine through the sync, the engine rendered block by
// block with a known input, and the take's files in a scratch project folder.
struct TakeRig
{
    // The order of the members matters: sync refers to the engine, samples to the storage, and the
    // recorder to nearly all of them, so each is declared after what it uses and destroyed before
    // it.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("takes-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    VirodadStore::StateStoreSync sync{engine};
    Virodad::ProjectStorage storage{[this] { return root; }};
    Virodad::ProjectSampleFiles samples{storage};
    juce::String status;
    juce::StringArray logLines;
    // Read through callbacks at the time of use, so a test can still change them after the
    // recorder is built.
    int inputLatency = 0, outputLatency = 0, selected = -1;
    std::unique_ptr<Virodad::TakeRecorder> recorder;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;

    explicit TakeRig (std::vector<Type> types, std::vector<bool> armed)
    {
        auto state = VirodadStore::makeDefaultAppState ((int)types.size());
        // Both vectors need the same length, as armed is indexed by the count of types without a
        // check.
        for (size_t i = 0; i < types.size(); ++i)
        {
            state.tracks[i].type = types[i];
            state.tracks[i].armed = armed[i];
        }
        store.replaceState (state, true);
        // Store changes reach the engine through this subscription. It is how a clip the recorder
        // creates in the store gets the engine clip that findEngineContent returns.
        store.subscribe ([this] (const VirodadStore::AppState& s) { sync.syncToEngine (s); });
        // The state was replaced before anyone had subscribed, so the first push is made by hand.
        sync.syncToEngine (store.getState());
        engine.prepareToPlay (rate, blockSize);
        storage.ensure();
        // The provider is global, not part of the recorder, and holds a pointer to this rig. The
        // destructor has to clear it, or a later take would call into a destroyed object.
        Virodad::setTakeStreamTargetProvider (
            [this] (const juce::String& base) {
                return Virodad::TakeStreamTarget{storage.getSamplesFolder().getChildFile (base + ".wav"), 24};
            });
        // Services is filled by position, so a field added in the middle shifts everything after
        // it. The empty braces leave optional services unset.
        recorder = std::make_unique<Virodad::TakeRecorder> (Virodad::TakeRecorder::Services{
            store, engine, [this] (juce::int64 id) { return sync.findEngineContent (id); }, [this] { return selected; },
            [this] (const juce::String& t) { status = t; }, {}, [this] { return inputLatency; },
            [this] { return outputLatency; }, &samples, nullptr, {}, {}, {}, {}, {},
            [this] (const juce::String& line) { logLines.add (line); }, [] { return 24; }, 10.0});
    }

    ~TakeRig()
    {
        // The recorder goes first because it uses the provider and the files. After it the
        // provider is cleared, and the folder is deleted last.
        recorder.reset();
        Virodad::setTakeStreamTargetProvider ({});
        root.deleteRecursively();
    }

    void render (int blocks, float level)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, level * (float)std::sin (0.05 * (double)i));
            engine.processBlock (buffer, midi);
        }
    }

    std::vector<juce::String> historyLabels() const
    {
        std::vector<juce::String> out;
        for (const auto& item : store.getUndoHistory())
            out.push_back (item.label);
        return out;
    }
};
} // namespace

TEST (TakeRecorder, AnAudioTakeAtBeatZeroWithTenMillisecondsOfLatencyKeepsBeatZeroAndTrimsItsHead)
{
    TakeRig rig ({Type::Audio}, {true});
    rig.inputLatency = 240;
    rig.outputLatency = 240;
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    EXPECT_EQ (rig.status, "Recording to 1 track(s)...");
    ASSERT_EQ (rig.recorder->getAudioTargets().size(), 1u);
    // Fetched while the take is running; after stop() the id is the way back to the clip in the
    // store.
    const auto id = rig.recorder->getAudioTargets()[0].contentId;
    EXPECT_EQ (rig.historyLabels().back(), "Start recording");

    rig.render (375, 0.5f); // 1 s
    EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::committed);
    EXPECT_EQ (rig.status, "Recording stopped");

    const auto* clip = rig.store.getState().findContent (id);
    ASSERT_NE (clip, nullptr);
    // The start cannot go below beat 0, so the 480 samples of latency become an offset into the
    // clip: 10 ms at two beats per second is 0.02 beats.
    EXPECT_DOUBLE_EQ (clip->startBeat, 0.0);
    EXPECT_NEAR (clip->contentStartOffset, 0.02, 1e-9) << "10 ms at 120 BPM";
    EXPECT_EQ (clip->name, "Recording 1");
    const juce::File file (clip->sampleFilePath);
    EXPECT_TRUE (file.existsAsFile());
    // The clip points at a file inside the project's own Samples folder, where the rig's stream
    // target put it.
    EXPECT_EQ (file.getParentDirectory(), rig.storage.getSamplesFolder());
    EXPECT_TRUE (rig.logLines.joinIntoString ("\n").contains ("ms taken off the head as a trim"));
    EXPECT_FALSE (rig.engine.recording.load());
}

// An empty song ends after its first bar (2 s at 120 BPM): a take goes on past it.
TEST (TakeRecorder, ATakeInAnEmptySongRecordsPastItsFirstBar)
{
    TakeRig rig ({Type::Audio}, {true});
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    const auto id = rig.recorder->getAudioTargets()[0].contentId;
    // 1125 x 128 = 144000 samples, one second more than the song's two-second bar.
    rig.render (1125, 0.5f); // 3 s
    EXPECT_TRUE (rig.engine.playing.load()) << "the song's end does not end the take";
    EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::committed);
    const auto* clip = rig.store.getState().findContent (id);
    ASSERT_NE (clip, nullptr);
    EXPECT_NEAR (clip->sampleLengthSeconds, 3.0, 0.01);
}

TEST (TakeRecorder, SeventeenArmedAudioTracksRecordOnSixteen)
{
    TakeRig rig (std::vector<Type> (17, Type::Audio), std::vector<bool> (17, true));
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    // There are 16 capture lanes. The take goes ahead on those and reports the one left over in
    // both the status and the log, instead of refusing to start.
    EXPECT_EQ (rig.recorder->getAudioTargets().size(), 16u);
    EXPECT_TRUE (rig.status.endsWith ("Some armed tracks had no free capture lane.")) << rig.status;
    // Index 16 is the seventeenth track.
    EXPECT_TRUE (rig.store.getState().trackContents (16).empty()) << "the 17th take clip is gone again";
    EXPECT_TRUE (rig.logLines.joinIntoString ("\n").contains ("1 armed sample track(s) got no capture lane"));
    rig.render (20, 0.0f);
    // Silence counts as nothing recorded, so even a take on sixteen tracks is discarded.
    EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::discarded);
}

TEST (TakeRecorder, ATakeWithNothingInItLeavesNoTrace)
{
    TakeRig rig ({Type::Instrument, Type::Audio}, {true, true});
    VirodadStore::SetTrackNameAction rename;
    rename.name = "Before";
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
    rig.store.dispatch (rename);
    // Taken after the rename, so the comparison at the end also shows that discarding removes the
    // take's steps and no older one.
    const auto before = rig.historyLabels();
    const auto clipsBefore = rig.store.getState().contents.size();

    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    // Each armed track gets its clip at the start of the take, before anything is known to be
    // recorded. That is why a discard has something to take back.
    EXPECT_EQ (rig.store.getState().contents.size(), clipsBefore + 2);
    rig.render (40, 0.0f); // silence on the input, no key pressed
    EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::discarded);
    EXPECT_EQ (rig.status, "Recording discarded (nothing recorded)");
    EXPECT_EQ (rig.store.getState().contents.size(), clipsBefore);
    EXPECT_EQ (rig.historyLabels(), before);
    // Clips, undo history and sample files are three separate traces, and each has to be cleared.
    EXPECT_TRUE (Virodad::ProjectStorage::holdsNoFile (rig.storage.getSamplesFolder())) << "the streamed take went too";
}

TEST (TakeRecorder, AMidiTakeBecomesANamedNotesClip)
{
    TakeRig rig ({Type::Instrument}, {true});
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    // at() throws when there is no target, which ends the test cleanly where plain indexing would
    // be undefined.
    const auto id = rig.recorder->getMidiTargets().at (0).contentId;
    // The engine's clip exists already because the store change was synced when the take started.
    auto* engineClip = rig.sync.findEngineContent (id);
    ASSERT_NE (engineClip, nullptr);
    EXPECT_TRUE (engineClip->isRecording);
    // What the live intake writes: two notes, the second one's note-off first in time order of pairing.
    engineClip->notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0);
    engineClip->notes.addEvent (juce::MidiMessage::noteOff (1, 60), 2.5);
    EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::committed);
    const auto* clip = rig.store.getState().findContent (id);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->name, "Pianoroll1");
    ASSERT_NE (clip->notesData.getArray(), nullptr);
    // Note-on and note-off are two events in the engine but one note in the store.
    EXPECT_EQ (clip->notesData.getArray()->size(), 1);
    // The note ends at 2.5, and the clip's length is rounded up to the next whole beat, 3.
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 3.0);
}

TEST (TakeRecorder, RecordedControllerPointsReachTheStoreWithOrWithoutNotes)
{
    // The length has to cover the controllers as well as the notes: a note ending at 2.5 alone
    // would give 3 beats, but the point at 4.2 needs 5. Both cases therefore expect 5.
    struct Case
    {
        const char* name;
        bool withNote;
        double expectedLength;
    };
    // The note ends at 2.5; the last point sits at 4.2, past the note's fit.
    for (const auto& c : {Case{"notes and controllers", true, 5.0}, Case{"controllers only", false, 5.0}})
    {
        // A new rig for each case, so clips and lanes of the first cannot show up in the second.
        TakeRig rig ({Type::Instrument}, {true});
        TransportCoordinator (rig.engine, rig.store).startEngineOnly();
        ASSERT_TRUE (rig.recorder->start()) << c.name;
        const auto id = rig.recorder->getMidiTargets().at (0).contentId;
        auto* engineClip = rig.sync.findEngineContent (id);
        ASSERT_NE (engineClip, nullptr);
        if (c.withNote)
        {
            engineClip->notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0);
            engineClip->notes.addEvent (juce::MidiMessage::noteOff (1, 60), 2.5);
        }
        auto* mod = engineClip->getOrCreateClipAutomationLane ("instrument:midi:modwheel");
        // The last argument picks the shape: true gives a held step, false a curve. The shapes
        // checked further down rely on it.
        mod->setPointAtBeat (0.5, 0.25f, true);
        mod->setPointAtBeat (4.2, 1.0f, true);
        engineClip->getOrCreateClipAutomationLane ("instrument:midi:pitch")->setPointAtBeat (1.0, 0.75f, false);

        EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::committed) << c.name;
        const auto* clip = rig.store.getState().findContent (id);
        ASSERT_NE (clip, nullptr) << c.name << ": the take was dropped";
        EXPECT_DOUBLE_EQ (clip->lengthBeats, c.expectedLength) << c.name;
        // Parsed back from the stored form, so this checks what a saved project would contain and
        // not the engine's own lanes.
        const auto lanes = VirodadStore::automationLanesFromVar (clip->clipAutomationData);
        // ASSERT, because the lines after it index into the vector and would read past its end if
        // a lane were lost.
        ASSERT_EQ (lanes.size(), 2u) << c.name;
        EXPECT_EQ (lanes[0].parameterId, "instrument:midi:modwheel");
        ASSERT_EQ (lanes[0].points.size(), 2u);
        EXPECT_DOUBLE_EQ (lanes[0].points[1].beatPosition, 4.2);
        EXPECT_FLOAT_EQ (lanes[0].points[1].value, 1.0f);
        EXPECT_EQ (lanes[0].points[1].shape, AutomationPoint::holdShape);
        EXPECT_EQ (lanes[1].parameterId, "instrument:midi:pitch");
        ASSERT_EQ (lanes[1].points.size(), 1u);
        EXPECT_EQ (lanes[1].points[0].shape, AutomationPoint::curveShape);

        // Reloading the project from the store gives the engine the same lanes back.
        rig.sync.syncToEngine (rig.store.getState());
        const auto* reloaded = rig.sync.findEngineContent (id);
        ASSERT_NE (reloaded, nullptr);
        ASSERT_NE (reloaded->findClipAutomationLane ("instrument:midi:pitch"), nullptr) << c.name;
    }
}

TEST (TakeRecorder, CountInLastsOneBarAndNothingArmedSaysSo)
{
    TakeRig rig ({Type::Instrument, Type::Drums}, {true, false});
    // A copy of the state is edited and then put back, as the store is not changed in place.
    auto state = rig.store.getState();
    state.project.beatsPerBar = 3;
    rig.store.replaceState (state, false);
    // The engine gets the three-beat meter directly, so the count-in does not depend on what the
    // sync passes on.
    rig.engine.publishMusicalTime (Virodad::TempoMap (120.0), state.project.buildMeterMap());
    rig.recorder->toggleWithCountIn (true, 10000.0);
    EXPECT_TRUE (rig.recorder->isCountingIn());
    EXPECT_TRUE (rig.engine.countInActive.load());
    // Three beats at 120 BPM last 1500 ms, counted from the 10000 ms handed in.
    EXPECT_DOUBLE_EQ (rig.recorder->getCountInEndMs(), 11500.0);
    // The caller polls with its own clock. The call returns true at the very end time, not only
    // past it, and by then the take is running and the count-in flag is cleared.
    EXPECT_FALSE (rig.recorder->serviceCountIn (11499.0));
    EXPECT_TRUE (rig.recorder->serviceCountIn (11500.0));
    EXPECT_TRUE (rig.recorder->isActive());
    EXPECT_FALSE (rig.engine.countInActive.load());
    rig.recorder->stop();

    // This second rig replaces the global stream target of the first, which does no harm since the
    // first take has been stopped by now.
    TakeRig drums ({Type::Drums}, {false});
    // The track is selected but not armed, and for a Drums track the selection does not stand in
    // for arming.
    drums.selected = 0;
    EXPECT_FALSE (drums.recorder->start());
    EXPECT_EQ (drums.status, "No tracks armed for recording");
    // A start that fails must not leave a clip behind.
    EXPECT_TRUE (drums.store.getState().contents.empty());
}

namespace
{
// The live display of a running take, with a clock the test moves and the
// sample editor showing the take's clip.
struct LivePreviewRig : TakeRig
{
    // The preview is declared after the editor it calls into and is destroyed before it; the
    // engine and sync live in the base and outlast both.
    double nowMs = 0.0;
    Virodad::SampleEditorContainer editor;
    std::unique_ptr<Virodad::LiveAudioTakePreview> preview;
    int arrangementRepaints = 0;

    LivePreviewRig() : TakeRig ({Type::Audio}, {true})
    {
        preview = std::make_unique<Virodad::LiveAudioTakePreview> (Virodad::LiveAudioTakePreview::Services{
            engine, [this] (juce::int64 id) { return sync.findEngineContent (id); }, [this] { return nowMs; },
            [this] (juce::int64 id) { editor.refreshGrowingClip (id); }, [this] { ++arrangementRepaints; }});
        editor.setSize (900, 300);
        // The editor looks its clip up in the engine through this, the same object the preview
        // lengthens.
        editor.contentProvider = [this] (juce::int64 id) { return sync.findEngineContent (id); };
    }

    // True means the clip was given new audio; false means there was nothing new or the last
    // update was too recent.
    bool update() { return preview->update (recorder->getAudioTargets()); }

    // Every sample the clip plays is the one the lane captured there.
    ::testing::AssertionResult playsTheCapture (const TrackContent& clip) const
    {
        // Needs a running take, since it takes the lane from the first audio target.
        const auto take = engine.getCaptureLaneTake (recorder->getAudioTargets()[0].laneIndex);
        const auto& audio = *clip.processedAudio;
        // The clip may be shorter than the take, as audio goes on arriving between updates, but
        // never longer. Checking this first keeps the loops inside both buffers.
        if (audio.getNumChannels() != take.getNumChannels() || audio.getNumSamples() > take.getNumSamples())
            return ::testing::AssertionFailure() << audio.getNumChannels() << "x" << audio.getNumSamples()
                                                 << " against a take of " << take.getNumChannels() << "x"
                                                 << take.getNumSamples();
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (audio.getSample (ch, i) != take.getSample (ch, i))
                    return ::testing::AssertionFailure() << "sample " << i << " of channel " << ch;
        return ::testing::AssertionSuccess();
    }
};

// Input that differs from block to block, so a misplaced copy shows.
void renderRamp (LivePreviewRig& rig, int blocks)
{
    // Static, so the ramp goes on from call to call and a second take does not begin with the
    // first one's values. It repeats after 500 blocks.
    static int block = 0;
    for (int b = 0; b < blocks; ++b, ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                rig.buffer.setSample (ch, i, 0.001f * (float)(block % 500) + (ch == 0 ? 0.0f : 0.5f));
        rig.engine.processBlock (rig.buffer, rig.midi);
    }
}
} // namespace

TEST (LiveAudioTakePreview, TheTakesClipPlaysWhatWasCapturedSoFarAtMostEvery125Milliseconds)
{
    LivePreviewRig rig;
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    const auto id = rig.recorder->getAudioTargets()[0].contentId;
    // The editor has to show the clip before the first update, as the test later checks that it
    // picked up the longer audio.
    rig.editor.setContent (id);
    const auto* clip = rig.sync.findEngineContent (id);
    ASSERT_NE (clip, nullptr);

    EXPECT_FALSE (rig.update()) << "nothing captured yet";
    EXPECT_EQ (clip->processedAudio->getNumSamples(), 0);

    renderRamp (rig, 375); // 1 s
    ASSERT_TRUE (rig.update());
    EXPECT_EQ (clip->processedAudio->getNumSamples(), 48000);
    // Both members share one buffer, so the preview keeps a single copy of the audio.
    EXPECT_EQ (clip->sourceAudio, clip->processedAudio);
    EXPECT_TRUE (clip->sampleLoaded);
    EXPECT_DOUBLE_EQ (clip->sampleRate, rate);
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 2.0) << "1 s at 120 BPM";
    EXPECT_TRUE (rig.playsTheCapture (*clip));
    EXPECT_EQ (rig.editor.getShownAudio(), clip->processedAudio) << "the sample editor took the longer audio";
    // One successful update, one repaint: the refused call before it did not ask for any.
    EXPECT_EQ (rig.arrangementRepaints, 1);

    // Nothing new: nothing happens however long it waits.
    const auto first = clip->processedAudio;
    // A full second is far beyond the 125 ms limit, so the refusal comes from the lack of new
    // samples and not from the clock.
    rig.nowMs += 1000.0;
    EXPECT_FALSE (rig.update());
    EXPECT_EQ (clip->processedAudio, first);

    // New audio inside 125 ms of the last update waits for the next run.
    renderRamp (rig, 50);
    const double last = rig.nowMs;
    // This update restarts the waiting time at last + 1000. At last + 1124 only 124 ms have gone
    // by and the 20 new blocks wait; at last + 1125 the limit is reached and they are taken.
    rig.nowMs = last + 1000.0;
    ASSERT_TRUE (rig.update());
    renderRamp (rig, 20);
    rig.nowMs = last + 1124.0;
    EXPECT_FALSE (rig.update());
    EXPECT_EQ (clip->processedAudio->getNumSamples(), 48000 + 50 * blockSize);
    rig.nowMs = last + 1125.0;
    ASSERT_TRUE (rig.update());
    // The blocks held back are not lost: 48000 + 70 x 128 = 56960 samples.
    EXPECT_EQ (clip->processedAudio->getNumSamples(), 48000 + 70 * blockSize);
    EXPECT_TRUE (rig.playsTheCapture (*clip));

    // Past the first reservation the buffer grows; what an earlier view
    // (a published snapshot, say) showed is still there, unchanged.
    const auto reserved = rig.preview->getReservedSamples (id);
    // Keeps the old audio alive past the update, as a reader on another thread might. Growing must
    // therefore build a new buffer and leave this one alone.
    const auto held = clip->processedAudio;
    const auto heldFirst = held->getSample (0, 1000), heldLast = held->getSample (1, held->getNumSamples() - 1);
    // The division drops any part of a block, and the ten extra blocks make sure the reservation
    // is passed even without the audio already captured.
    renderRamp (rig, (int)(reserved / blockSize) + 10);
    rig.nowMs += 200.0;
    ASSERT_TRUE (rig.update());
    EXPECT_GT (rig.preview->getReservedSamples (id), reserved) << "it never shrinks";
    EXPECT_GT ((size_t)clip->processedAudio->getNumSamples(), reserved);
    EXPECT_TRUE (rig.playsTheCapture (*clip));
    EXPECT_EQ (held->getSample (0, 1000), heldFirst);
    EXPECT_EQ (held->getSample (1, held->getNumSamples() - 1), heldLast);
    // Still two beats per second after the growth, so length in beats and length in seconds were
    // updated together.
    EXPECT_NEAR (clip->lengthBeats, 2.0 * clip->sampleLengthSeconds, 1e-9);

    EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::committed);
    // The buffer is released through reset(), called here after the take has stopped.
    rig.preview->reset();
    EXPECT_EQ (rig.preview->getReservedSamples (id), 0u) << "the take's end frees the buffer";
}

TEST (LiveAudioTakePreview, AClipStartingLaterIsAtLeastOneBeatAndFewerSamplesStartTheCountAgain)
{
    LivePreviewRig rig;
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    const auto id = rig.recorder->getAudioTargets()[0].contentId;
    auto* clip = rig.sync.findEngineContent (id);
    ASSERT_NE (clip, nullptr);
    // Set directly on the engine's clip, so the preview has to measure the length from the clip's
    // start and not from beat 0.
    clip->startBeat = 3.0;

    renderRamp (rig, 30); // 80 ms: far less than a beat
    ASSERT_TRUE (rig.update());
    // 30 x 128 = 3840 samples are 80 ms or 0.16 beats, so the minimum of one beat applies.
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 1.0);
    EXPECT_EQ (rig.preview->getLastCount(), 30 * blockSize);

    // A new take on the same lane: a shorter count is taken as new.
    EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::committed);
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    // 1280 samples after the 3840 of the first take. The preview was not reset in between, so the
    // smaller count is its sign that a new take has begun and that the old samples must not be
    // kept.
    renderRamp (rig, 10);
    // Past the 125 ms limit, so the update cannot be refused for coming too soon.
    rig.nowMs += 500.0;
    ASSERT_TRUE (rig.update());
    const auto* second = rig.sync.findEngineContent (rig.recorder->getAudioTargets()[0].contentId);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->processedAudio->getNumSamples(), 10 * blockSize);
    EXPECT_TRUE (rig.playsTheCapture (*second));
    EXPECT_EQ (rig.recorder->stop(), Virodad::TakeRecorder::Outcome::committed);
}

// Every start writes the take's timing line, with the user's offset and the
// compensation it gives, and the open device's line; also a start that finds
// nothing to record.
TEST (TakeRecorder, EveryStartLogsItsTimingAndTheOpenDevice)
{
    TakeRig rig ({Type::Audio}, {false});
    juce::StringArray lines;
    juce::String status;
    // Builds its own recorder with just the store, the engine and four callbacks. The services
    // left unset must not be needed by a start that fails.
    Virodad::TakeRecorder::Services services{rig.store, rig.engine};
    services.log = [&lines] (const juce::String& line) { lines.add (line); };
    services.showStatus = [&status] (const juce::String& text) { status = text; };
    services.outputLatencySamples = [] { return 64; };
    services.deviceTimingText = [] { return juce::String ("device=Interface type=ALSA bufferSamples=128"); };
    // Declared after the strings its callbacks write to, so it is destroyed before them.
    Virodad::TakeRecorder recorder (std::move (services));
    EXPECT_FALSE (recorder.start());
    EXPECT_EQ (status, "No tracks armed for recording");
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("[MIDI TIMING] take start: rate=")) << lines[0];
    // 64 samples of output latency, no input latency service and a user offset of 0 add up to 64
    // samples earlier. The numbers after pluginPathSamples and masterSamples are left open.
    EXPECT_TRUE (lines[0].contains (" outputLatencySamples=64 userOffsetMs=0 effectiveEarlierSamples=64 pluginPathSamples="))
        << lines[0];
    EXPECT_TRUE (lines[0].contains (" masterSamples=")) << lines[0];
    // The device text is passed on unchanged behind the common prefix.
    EXPECT_EQ (lines[1], "[MIDI TIMING] device=Interface type=ALSA bufferSamples=128");
}

// An audio take's clip holds an empty sample from the start, at the device's rate.
TEST (TakeRecorder, AnAudioTakeClipStartsAsAnEmptyLoadedSample)
{
    TakeRig rig ({Type::Audio}, {true});
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    ASSERT_EQ (rig.recorder->getAudioTargets().size(), 1u);
    auto* clip = rig.sync.findEngineContent (rig.recorder->getAudioTargets()[0].contentId);
    ASSERT_NE (clip, nullptr);
    // Loaded with a length of 0 is a state of its own: the clip can be drawn and extended from the
    // start, with the rate already known, before any sample has arrived.
    EXPECT_TRUE (clip->sampleLoaded);
    EXPECT_EQ (clip->sampleRate, rate);
    EXPECT_EQ (clip->sampleLengthSeconds, 0.0);
    // Lets the take run and end normally, so the rig is not torn down in the middle of a
    // recording.
    rig.render (20, 0.0f);
    rig.recorder->stop();
}

// A take without MIDI still writes the take-end timing line, with nothing counted.
TEST (TakeRecorder, AnAudioTakeLogsItsTimingEndToo)
{
    TakeRig rig ({Type::Audio}, {true});
    TransportCoordinator (rig.engine, rig.store).startEngineOnly();
    ASSERT_TRUE (rig.recorder->start());
    rig.render (20, 0.5f);
    rig.recorder->stop();
    // StringArray::contains compares whole entries, so the complete line has to match, down to the
    // age range of 0.00..0.00 written when no event was counted.
    EXPECT_TRUE (rig.logLines.contains ("[MIDI TIMING] take end: timestampEvents=0 fallbackEvents=0 driverToBlockAgeMs=0.00..0.00"))
        << rig.logLines.joinIntoString ("\n");
}
