/*
 * Checks how clips come into a project and what then follows them. The first tests call the rules
 * for placing, shaping, naming and filtering directly, without a shell. The others call the
 * shell's handlers, which change the store; editors and engine catch up while messages are pumped,
 * so the tests pump before they read those. Results are read from the store, from the active
 * editor and from the engine's loop state, which tells what is previewed or played and with which
 * gain and fades.
 */
#include "shell/ops/OpsShellFixture.h"
#include "shell/ShellTabStrip.h"
#include "shell/ops/PlaySource.h"
#include "shell/ops/ClipCreation.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/TrackActions.h"
#include "store/json/ProjectJson.h"
#include "support/MessagePump.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using Ranges = std::vector<std::pair<double, double>>;

TEST (ClipCreationRules, FreeSlotSearchFindsTheFirstQuarterBeatGapThatHoldsTheClip)
{
    // Each clip is given as a start and a length, not an end, and the list need not be sorted.
    struct Case
    {
        Ranges clips;
        double start, length, expected;
    };
    // A free start is kept, as with 5.0 after a clip that ends at 4. In the third case the second
    // clip ends at 4 + 2.3 = 6.3, and the next quarter beat is 6.5.
    const std::vector<Case> cases = {
        {{}, 3.0, 8.0, 3.0},
        {{{0.0, 4.0}}, 0.0, 4.0, 4.0},
        {{{0.0, 4.0}, {4.0, 2.3}}, 1.0, 4.0, 6.5},
        // The gap between two clips is too short: on past the second.
        {{{8.0, 2.0}, {0.0, 4.0}}, 0.0, 5.0, 10.0},
        {{{0.0, 4.0}}, 5.0, 1.0, 5.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (Virodad::findFreeClipStart (c.clips, c.start, c.length), c.expected) << c.start;
}

TEST (ClipCreationRules, PlacementAndBeatsLengthsFollowTheQuarterBeatGrid)
{
    // Rounding goes to the nearest quarter: 1.13 x 4 = 4.52 becomes 5, which is 1.25. Negative
    // beats are held at 0.
    EXPECT_DOUBLE_EQ (Virodad::snapToQuarterBeat (3.1), 3.0);
    EXPECT_DOUBLE_EQ (Virodad::snapToQuarterBeat (-2.0), 0.0);
    EXPECT_DOUBLE_EQ (Virodad::snapToQuarterBeat (1.13), 1.25);
    // There are 4 steps to a beat. A request of 0 gives the default of 32 steps, 20 beats would
    // need 80 and are cut to 64, and 0.1 still gets one step, 0.25 beats long.
    const struct
    {
        double requested;
        int steps;
        double length;
    } cases[] = {{0.0, 32, 8.0}, {20.0, 64, 16.0}, {0.1, 1, 0.25}, {2.0, 8, 2.0}};
    for (const auto& c : cases)
    {
        const auto shape = Virodad::beatsClipShape (c.requested);
        EXPECT_EQ (shape.steps, c.steps) << c.requested;
        EXPECT_DOUBLE_EQ (shape.lengthBeats, c.length) << c.requested;
    }
}

TEST (ClipCreationRules, GeneratedNotesAreClampedAndNonObjectsSkipped)
{
    // The 5 and the text are skipped, so three of the five entries remain and the result's indices
    // no longer match the input's: index 1 is the note that came fourth. Missing fields take
    // defaults, such as note 60, velocity 100 and a duration of 1.
    const auto input = juce::JSON::parse (R"([{"note": 200, "velocity": 0, "start": -1, "duration": 0},
        5, "text", {"velocity": 300, "start": 1.5}, {}])");
    const auto out = Virodad::normaliseGeneratedNotes (input);
    ASSERT_EQ (out.notes.size(), 3);
    EXPECT_EQ ((int)out.notes[0]["note"], 127);
    EXPECT_EQ ((int)out.notes[0]["velocity"], 1);
    EXPECT_DOUBLE_EQ ((double)out.notes[0]["start"], 0.0);
    EXPECT_DOUBLE_EQ ((double)out.notes[0]["duration"], 0.03125);
    EXPECT_EQ ((int)out.notes[1]["note"], 60);
    EXPECT_EQ ((int)out.notes[1]["velocity"], 127);
    EXPECT_DOUBLE_EQ ((double)out.notes[1]["duration"], 1.0);
    EXPECT_EQ ((int)out.notes[2]["velocity"], 100);
    // The second note ends last, at 1.5 + 1 = 2.5. The clip is then as long as was asked for, 4
    // beats, since that covers the notes; with almost nothing in it, it still gets a quarter beat.
    EXPECT_DOUBLE_EQ (out.lastEnd, 2.5);
    EXPECT_DOUBLE_EQ (Virodad::generatedClipLength (2.5, 4.0), 4.0);
    EXPECT_DOUBLE_EQ (Virodad::generatedClipLength (0.1, 0.0), 0.25);
    EXPECT_TRUE (Virodad::normaliseGeneratedNotes (juce::var ("not a list")).notes.isEmpty());
}

TEST (ClipCreationRules, NamesCountTheClipsAlreadyOnTheTrack)
{
    // The argument is the number of clips already there, so the new one is numbered one higher. A
    // name given for a generated clip wins over the number.
    EXPECT_EQ (Virodad::beatsClipName (0), "Pattern 1");
    EXPECT_EQ (Virodad::notesClipName (2), "Pianoroll3");
    EXPECT_EQ (Virodad::generatedClipName ({}, 0), "AI Clip 1");
    EXPECT_EQ (Virodad::generatedClipName ("Hook", 4), "Hook");
}

TEST (ClipCreationRules, ADropDeliveredTwiceWithin200MsCountsOnce)
{
    // A repeat is recognised by track, path and snapped beat together: 2.1 and 2.0 both snap to
    // 2.0. At 1150 only 150 ms have passed, so the drop is refused; at 1400 it counts as a new
    // one. The last two follow after 50 and 10 ms but differ in track or path.
    Virodad::ClipDropFilter filter;
    EXPECT_TRUE (filter.accept (1, "/a.kelvclip", 2.1, 1000));
    EXPECT_FALSE (filter.accept (1, "/a.kelvclip", 2.0, 1150)); // the same snapped beat
    EXPECT_TRUE (filter.accept (1, "/a.kelvclip", 2.0, 1400));
    EXPECT_TRUE (filter.accept (2, "/a.kelvclip", 2.0, 1450));
    EXPECT_TRUE (filter.accept (2, "/b.kelvclip", 2.0, 1460));
}

// The shell fixture and the clip made last.
class ClipCreation : public VirodadTest::OpsShellFixture
{
protected:
    // Takes the highest id as the newest, and returns null while the project has no clip. The
    // pointer leads into the store's state, so the tests ask again after making another clip.
    const VirodadStore::ContentState* newestClip() const
    {
        const auto& s = shell->getStore().getState();
        const VirodadStore::ContentState* newest = nullptr;
        for (const auto& [id, c] : s.contents)
            if (newest == nullptr || id > newest->id)
                newest = &c;
        return newest;
    }

    // A second of silence at 44.1 kHz on a new audio track, loaded and
    // selected, with the sample editor in front; its clip id.
    juce::int64 addSelectedSampleClip()
    {
        const auto file = home.getChildFile ("loop.wav");
        {
            // The inner scope ends the writer's life before the file is used: its destructor
            // completes the WAV header and closes the stream it took over.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> w (
                wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> buffer (1, 44100);
            buffer.clear();
            w->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }
        auto& store = shell->getStore();
        shell->handleSampleFilesToNewTracks (juce::Array<juce::File> {file}, 0.0);
        // The import finishes later, so the clip is awaited in the store first and then in the
        // engine with its sample loaded. On a timeout the result is 0, which callers catch with
        // ASSERT_NE.
        if (!VirodadTest::pumpMessagesUntil ([&] { return newestClip() != nullptr; }))
            return 0;
        const auto id = newestClip()->id;
        if (!VirodadTest::pumpMessagesUntil (
                [&]
                {
                    const auto* clip = shell->findEngineClip (id);
                    return clip != nullptr && clip->sampleLoaded;
                }))
            return 0;
        // Selecting the clip brings up its editor; the pump gives the editor area time to follow.
        store.dispatch (VirodadStore::SelectContentAction {id, false, VirodadStore::makeActionUndoInfo ("Select clip", false, false)});
        VirodadTest::pumpMessages (5);
        return id;
    }
};
} // namespace

TEST_F (ClipCreation, ABeatsClipLandsOnTheQuarterBeatWithItsStepsAndIsSelected)
{
    const int drums = addTrack (VirodadStore::TrackState::Type::Drums);
    // Beat 3.1 snaps to 3.0, and a length of 0 asks for the default 8 beats.
    shell->handleAddBeatsContentAtBeat (drums, 3.1, 0.0);
    const auto* clip = newestClip();
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->name, "Pattern 1");
    EXPECT_EQ (clip->type, VirodadStore::ContentState::Type::Beats);
    EXPECT_DOUBLE_EQ (clip->startBeat, 3.0);
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 8.0);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create clip");
    EXPECT_EQ (shell->getStore().getState().editorView.selectedContentIds, std::vector<juce::int64>{clip->id});

    // The first clip covers beats 3 to 11. The 3 free beats before it cannot hold this one, cut
    // from 20 to 16 beats, so it starts at 11.
    shell->handleAddBeatsContentAtBeat (drums, 0.0, 20.0); // over the first clip: moves past it
    const auto* second = newestClip();
    EXPECT_EQ (second->name, "Pattern 2");
    EXPECT_DOUBLE_EQ (second->startBeat, 11.0);
    EXPECT_DOUBLE_EQ (second->lengthBeats, 16.0);
}

TEST_F (ClipCreation, ANotesClipOnlyGoesOnAnInstrumentTrackAndOpensInThePianoRoll)
{
    const int drums = addTrack (VirodadStore::TrackState::Type::Drums);
    const int audio = addTrack (VirodadStore::TrackState::Type::Audio);
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto clipsBefore = shell->getStore().getState().contents.size();
    // Four requests that must leave the project alone: notes on a drums and on an audio track,
    // beats on an instrument track, and a track index that does not exist.
    shell->handleAddNotesContentAtBeat (drums, 0.0, 0.0);
    shell->handleAddNotesContentAtBeat (audio, 0.0, 0.0);
    shell->handleAddBeatsContentAtBeat (keys, 0.0, 0.0);
    shell->handleAddNotesContentAtBeat (200, 0.0, 0.0);
    EXPECT_EQ (shell->getStore().getState().contents.size(), clipsBefore);

    shell->handleAddNotesContentAtBeat (keys, 0.0, 0.0);
    // The clip before it took the default of 4 beats for its length of 0, so this one, asked for
    // at beat 1, moves to beat 4. Its own length of 2 is kept.
    shell->handleAddNotesContentAtBeat (keys, 1.0, 2.0);
    const auto* clip = newestClip();
    EXPECT_EQ (clip->name, "Pianoroll2");
    EXPECT_DOUBLE_EQ (clip->startBeat, 4.0);
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 2.0);
    EXPECT_EQ (shell->getCurrentTrackIndex(), keys);
    const auto* editor = shell->getContentEditorContainer()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    // Editors are asked by kind: 1 is the piano roll, 2 the sample editor and 3 the beats editor,
    // as the tests below use them.
    EXPECT_TRUE (editor->handlesKind (1));
    EXPECT_EQ (editor->getContent(), clip->id);
}

TEST_F (ClipCreation, AGeneratedClipAndItsNotesAreOneUndoStep)
{
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    auto& store = shell->getStore();
    const auto clipsBefore = store.getState().contents.size();
    // A list with no objects in it and a value that is no list both leave no notes, so no clip is
    // made.
    shell->createAiClipAtBeat (keys, 2.1, {}, juce::JSON::parse (R"([7, "x"])"), 4.0);
    shell->createAiClipAtBeat (keys, 2.1, {}, juce::var ("nope"), 4.0);
    EXPECT_EQ (store.getState().contents.size(), clipsBefore);

    // The notes end at 1.5 + 1 = 2.5, and the 4 beats asked for are longer, so the clip is 4 beats
    // long. Beat 2.1 snaps to 2.0.
    shell->createAiClipAtBeat (keys, 2.1, {},
                               juce::JSON::parse (R"([{"note": 64, "start": 0, "duration": 1},
                                                      {"note": 67, "start": 1.5, "duration": 1}])"),
                               4.0);
    const auto* clip = newestClip();
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->name, "AI Clip 1");
    EXPECT_DOUBLE_EQ (clip->startBeat, 2.0);
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 4.0);
    ASSERT_TRUE (clip->notesData.isArray());
    EXPECT_EQ (clip->notesData.size(), 2);
    EXPECT_EQ (store.getUndoLabels()[0], "Create AI clip");

    const auto labelsNow = store.getUndoLabels();
    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (store.getState().contents.size(), clipsBefore) << labelsNow.joinIntoString ("|") << " -> "
                                                              << store.getUndoLabels().joinIntoString ("|");
}

TEST_F (ClipCreation, ClipFileDropsReachTheInstalledHandlerOncePerGesture)
{
    std::vector<double> imported;
    int created = 0;
    // The shell installs its own handlers (the drop controller's); a test may replace them.
    EXPECT_TRUE (shell->importClipFileHandler && shell->createTrackFromClipFileHandler);
    shell->importClipFileHandler = [&] (int, const juce::String&, double beat) { imported.push_back (beat); };
    shell->createTrackFromClipFileHandler = [&] (const juce::String&, double) { ++created; };
    // The second call repeats the first within 200 ms and is dropped. Track 128 imports nothing,
    // although it is not a repeat. Drops that make a new track pass no such filter, so both of
    // them are counted.
    shell->importClipFileAtBeat (0, "/a.kelvclip", 1.1);
    shell->importClipFileAtBeat (0, "/a.kelvclip", 1.1);
    shell->importClipFileAtBeat (128, "/a.kelvclip", 1.1);
    shell->createTrackFromClipFile ("/a.kelvclip", 0.0);
    shell->createTrackFromClipFile ("/a.kelvclip", 0.0);
    EXPECT_EQ (imported, std::vector<double>{1.1}) << "the unsnapped beat goes on";
    EXPECT_EQ (created, 2);
}

TEST_F (ClipCreation, ALoopDrawnInThePianoRollPreviewsTheClipAndBecomesItsLoopRange)
{
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->createAiClipAtBeat (keys, 0.0, "Loop", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
    const auto id = newestClip()->id;
    auto* editor = shell->getContentEditorContainer()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getContent(), id);
    auto& store = shell->getStore();
    const auto before = store.getUndoLabels();

    // With the end before the start the clip's preview begins, but the project's loop, and with it
    // the undo list, stays as it was.
    shell->handleEditorLoopRangeChanged (editor, 2.0, 1.0); // drawn backwards: preview only
    EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::midiPreview);
    EXPECT_EQ (engine.loopState.source.load(), id);
    EXPECT_EQ (store.getUndoLabels(), before);

    // Half a second is one beat and 1.5 s are three; as the clip starts at beat 0, nothing is
    // added. Range, owner and looping change together as one undo entry.
    shell->handleEditorLoopRangeChanged (editor, 0.5, 1.5); // at 120 BPM: beats 1 to 3
    const auto& project = store.getState().project;
    EXPECT_DOUBLE_EQ (project.loopStartBeat, 1.0);
    EXPECT_DOUBLE_EQ (project.loopEndBeat, 3.0);
    EXPECT_EQ (project.loopOwnerContentId, id);
    EXPECT_TRUE (project.isLoopingEnabled);
    EXPECT_EQ (store.getUndoLabels()[0], "Set loop range");
    EXPECT_EQ (store.getUndoLabels().size(), before.size() + 1);

    shell->handleEditorLoopRangeChanged (nullptr, 0.0, 1.0);
    EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::noPreview);
}

TEST_F (ClipCreation, ALoopDrawnInTheSampleEditorStartsNoEarlierThanTheClip)
{
    auto& store = shell->getStore();
    const auto id = addSelectedSampleClip();
    ASSERT_NE (id, 0);
    auto* editor = shell->getContentEditorContainer()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (editor->handlesKind (2));

    // The start falls a beat before the clip, which begins at 0, and is held there; the end, 0.75
    // s x 2 = 1.5 beats, is kept.
    shell->handleEditorLoopRangeChanged (editor, -0.5, 0.75); // at 120 BPM: beats -1 to 1.5
    EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::samplePreview);
    const auto& project = store.getState().project;
    EXPECT_DOUBLE_EQ (project.loopStartBeat, 0.0);
    EXPECT_DOUBLE_EQ (project.loopEndBeat, 1.5);
    EXPECT_EQ (project.loopOwnerContentId, id);
    EXPECT_TRUE (project.isLoopingEnabled);
    EXPECT_EQ (store.getUndoLabels()[0], "Set loop range");
}

// The sample editor's play button plays its clip; a loop drawn there plays the
// clip's audio as a preview, which hears gain and fade edits as they are made,
// in the engine's tempo, and stops hearing them once the song plays instead.
TEST_F (ClipCreation, APlayedSampleClipsPreviewTakesGainAndFadeEditsLive)
{
    auto& store = shell->getStore();
    const auto id = addSelectedSampleClip();
    ASSERT_NE (id, 0);
    auto* editor = shell->getContentEditorContainer()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    auto& loop = engine.loopState;

    shell->startPlayback (Virodad::PlaySource::sampleClip, id);
    EXPECT_EQ (loop.playMode.load(), (uint8_t)Virodad::PlaySource::sampleClip);
    EXPECT_EQ (loop.playContentId.load(), id);
    // Drawing the loop publishes the preview's payload. The edits below are looked for in it, and
    // it is read again after each pump because they reach it only then.
    shell->handleEditorLoopRangeChanged (editor, 0.0, 0.75);
    ASSERT_NE (loop.samplePayload.readForMessageThread(), nullptr);

    store.dispatch (VirodadStore::SetSampleGainAction {id, 0.25f, VirodadStore::makeActionUndoInfo ("Set sample gain", true, false)});
    VirodadTest::pumpMessages (3);
    auto payload = loop.samplePayload.readForMessageThread();
    ASSERT_NE (payload, nullptr);
    EXPECT_FLOAT_EQ (payload->gain, 0.25f);

    VirodadStore::SetContentFadesAction fades;
    fades.contentId = id;
    fades.fadeInBeats = 0.5;
    fades.fadeOutBeats = 0.25;
    fades.fadeInCurveY = 0.2f;
    fades.fadeOutCurveY = 0.7f;
    fades.undo = VirodadStore::makeActionUndoInfo ("Set fades", true, false);
    store.dispatch (fades);
    VirodadTest::pumpMessages (3);
    payload = loop.samplePayload.readForMessageThread();
    ASSERT_NE (payload, nullptr);
    // Fades are stored in beats but the payload has seconds, so the expected values are worked out
    // from the engine's tempo: at 120 BPM 0.5 beats are 0.25 s and 0.25 beats are 0.125 s.
    const double secondsPerBeat = 60.0 / engine.tempo.load();
    EXPECT_NEAR (payload->fadeInSeconds, 0.5 * secondsPerBeat, 1e-9);
    EXPECT_NEAR (payload->fadeOutSeconds, 0.25 * secondsPerBeat, 1e-9);
    EXPECT_FLOAT_EQ (payload->fadeInShape, 0.2f);
    EXPECT_FLOAT_EQ (payload->fadeOutShape, 0.7f);
    EXPECT_FLOAT_EQ (payload->gain, 0.25f) << "the gain stays";

    // The song plays: the clip's preview is over and its edits go to the song's clip alone.
    shell->startPlayback (Virodad::PlaySource::song, 0);
    EXPECT_EQ (loop.playMode.load(), (uint8_t)Virodad::PlaySource::song);
    EXPECT_EQ (loop.playContentId.load(), 0);
    // With the payload gone, no preview is left that could take up a later edit.
    EXPECT_EQ (loop.samplePayload.readForMessageThread(), nullptr);
    shell->stopPlayback();
}

// A new clip is the arrangement's active clip and its kind's editor is in
// front; removing its track lets go of it everywhere.
TEST_F (ClipCreation, ANewClipIsTheActiveClipUntilItsTrackIsReleased)
{
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    const int drums = addTrack (VirodadStore::TrackState::Type::Drums);
    auto& panel = shell->getArrangementPanel();
    auto& editors = *shell->getContentEditorContainer();

    shell->handleAddNotesContentAtBeat (keys, 0.0, 0.0);
    const auto notes = newestClip()->id;
    EXPECT_EQ (panel.getActiveContentId(), notes);
    EXPECT_EQ (panel.getActiveContentTrack(), keys);
    ASSERT_NE (editors.getActiveEditor(), nullptr);
    EXPECT_TRUE (editors.getActiveEditor()->handlesKind (1));
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), "Content");

    // The newer clip takes over as the active one and the editor changes with it, from kind 1 for
    // notes to kind 3 for beats.
    shell->handleAddBeatsContentAtBeat (drums, 0.0, 0.0);
    const auto beats = newestClip()->id;
    EXPECT_EQ (panel.getActiveContentId(), beats);
    EXPECT_EQ (panel.getActiveContentTrack(), drums);
    ASSERT_NE (editors.getActiveEditor(), nullptr);
    EXPECT_TRUE (editors.getActiveEditor()->handlesKind (3));

    // The container follows the kind it is asked about; an unknown clip leaves no editor.
    editors.showEditorForContent (notes);
    EXPECT_TRUE (editors.getActiveEditor()->handlesKind (1));
    // No clip has this id, so the container shows its empty overlay.
    editors.showEditorForContent (987654);
    EXPECT_EQ (editors.getActiveEditor(), nullptr);
    EXPECT_TRUE (editors.getEmptyOverlay().isVisible());
    // Back to the beats clip, so that the release below has an open editor to close.
    editors.showEditorForContent (beats);

    shell->releaseTrackClipsFromEditors (drums);
    EXPECT_EQ (editors.getActiveEditor(), nullptr);
    EXPECT_TRUE (editors.getEmptyOverlay().isVisible());
    EXPECT_EQ (panel.getActiveContentId(), 0);
    EXPECT_EQ (shell->getActiveContent(), nullptr);
    EXPECT_NE (shell->getBottomTabs().getCurrentTabName(), "Content") << "no empty editor left in front";
    EXPECT_LT (shell->getBottomTabs().indexOfTab ("Content"), 0) << "the emptied tab leaves the bar";
}

// A sample clip stored in a project file (ids and track order unlike the
// program's own), opened the way the program opens it: its preview starts at
// the stored gain and follows a gain edit made while it plays.
TEST_F (ClipCreation, AStoredSampleClipsPreviewStartsAtItsGainAndFollowsAnEdit)
{
    const auto wav = home.getChildFile ("stored.wav");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (w, nullptr);
        juce::AudioBuffer<float> buffer (1, 88200);
        // A tone instead of silence, 88200 samples at 44.1 kHz, which are the 2 s given below as
        // the clip's sample length.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
        w->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    auto state = VirodadStore::makeDefaultAppState (3);
    const juce::int64 ids[] = {8803, 8801, 8850};
    for (int i = 0; i < 3; ++i)
        state.tracks.edit()[(size_t) i].trackId = ids[i];
    auto& audio = state.tracks.edit()[2];
    audio.type = VirodadStore::TrackState::Type::Audio;
    const juce::int64 clipId = 777123;
    VirodadStore::ContentState clip;
    clip.id = clipId;
    clip.trackIndex = 2;
    clip.type = VirodadStore::ContentState::Type::Sample;
    clip.name = "Stored";
    clip.startBeat = 6.0;
    clip.lengthBeats = 4.0;
    clip.sampleFilePath = wav.getFullPathName();
    clip.sampleLengthSeconds = 2.0;
    clip.sampleGain = 0.5f;
    clip.sampleLoaded = true; // as a saved project has it
    // Three places have to agree about the clip: the key in contents, its track index and the
    // track's own list of ids. The next track id lies above the largest one used, 8850, so a new
    // track does not repeat one.
    state.contents.edit()[clipId] = clip;
    audio.contentIds = {clipId};
    state.nextTrackId = 9000;
    const auto file = home.getChildFile ("stored.kelv");
    ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (VirodadStore::appStateToVar (state), true)));
    // The shell as the program makes it, which opens files the way a user does.
    shell.reset();
    // The former shell is destroyed first, because the new one is built on the same engine and
    // devices.
    shell = VirodadTest::makeShell (engine, devices, false);
    shell->openProjectFile (file);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == file.getFullPathName(); }))
        << shell->getStore().getState().filePath;
    // A matching file path does not tell whether the sample has been loaded, so the engine's clip
    // is awaited as well before anything is played.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        const auto* loaded = shell->findEngineClip (clipId);
        return loaded != nullptr && loaded->sampleLoaded;
    })) << "the stored clip reaches the engine with its sample";

    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SelectContentAction {clipId, false, VirodadStore::makeActionUndoInfo ("Select clip", false, false)});
    VirodadTest::pumpMessages (5);
    auto* editor = shell->getContentEditorContainer()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    auto& loop = engine.loopState;
    shell->startPlayback (Virodad::PlaySource::sampleClip, clipId);
    EXPECT_EQ (loop.playContentId.load(), clipId);
    // No gain edit has been made yet, so the 0.5 expected below comes from the stored clip.
    shell->handleEditorLoopRangeChanged (editor, 0.25, 1.0);
    auto payload = loop.samplePayload.readForMessageThread();
    ASSERT_NE (payload, nullptr);
    EXPECT_FLOAT_EQ (payload->gain, 0.5f) << "the gain stored in the file";

    store.dispatch (VirodadStore::SetSampleGainAction {clipId, 0.125f, VirodadStore::makeActionUndoInfo ("Set sample gain", true, false)});
    VirodadTest::pumpMessages (3);
    payload = loop.samplePayload.readForMessageThread();
    ASSERT_NE (payload, nullptr);
    EXPECT_FLOAT_EQ (payload->gain, 0.125f);
    shell->stopPlayback();
}
