/*
 * Runs edits on a sample editor wired to a real store and engine, and checks what reaches the undo
 * history, the stored clip and the engine's clip. An edit starts at the editor, either through its
 * own methods or through the callbacks the binding filled in, and becomes a store action.
 * SampleWorld builds the chain in a fixed order: file, store state, engine, content hooks,
 * binding, and last the shown clip. Clip 40 is the one that the tests share as a starting point.
 * After an undo the engine follows the store only once syncToEngine has run, which
 * SampleWorld::undo does.
 */
#include "shell/SampleEditorStoreBinding.h"

#include "editors/sample/SampleEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "engine/TrackContent.h"
#include "shell/ContentStateApplier.h"
#include "store/Action.h"
#include "store/StateStore.h"
#include "sync/StateStoreSync.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using VirodadStore::ContentState;

namespace
{
// A store, its engine and a sample editor showing one audio clip made from
// a one-second ramp, with the binding filled in as the shell fills it.
struct SampleWorld
{
    HostAudioProcessor engine;
    // Built on the engine, so the engine has to be declared first: members are constructed in this
    // order and destroyed in reverse.
    VirodadStore::StateStoreSync sync{engine};
    VirodadStore::StateStore store;
    Virodad::SampleEditorContainer editor;
    std::unique_ptr<Virodad::SampleEditorStoreBinding> binding;
    juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("virodad-sample-binding-" + juce::Uuid().toString() + ".wav");

    SampleWorld()
    {
        {
            // The writer owns the output stream. Closing this inner scope destroys it, which
            // completes the WAV header and flushes the data before the sync below has the engine
            // load the file.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
            juce::AudioBuffer<float> buffer (1, 48000);
            // The samples all hold 0.5, so a gain or fade factor can be read straight off a
            // processed sample: a factor of one half gives 0.25.
            for (int i = 0; i < 48000; ++i)
                buffer.setSample (0, i, 0.5f);
            writer->writeFromAudioSampleBuffer (buffer, 0, 48000);
        }
        auto state = VirodadStore::makeDefaultAppState (1);
        ContentState c;
        c.id = 40;
        c.trackIndex = 0;
        c.type = ContentState::Type::Sample;
        c.lengthBeats = 2.0;
        c.sampleFilePath = file.getFullPathName();
        c.sampleLoaded = true;
        c.sampleRate = 48000.0;
        c.sampleLengthSeconds = 1.0;
        state.contents[40] = c;
        // The engine gets its clip from this state, so the store is filled and synced before
        // setContent (40) asks the provider for it.
        store.replaceState (state, true);
        sync.syncToEngine (store.getState());
        Virodad::installSampleEditorContentHooks (sync.contentRepository(), &editor, [] { return false; });
        editor.contentProvider = [this] (juce::int64 id) { return sync.findEngineContent (id); };
        // Made after the hooks and the provider are in place and before the first setContent, so
        // the clip is shown with its callbacks already connected.
        binding = std::make_unique<Virodad::SampleEditorStoreBinding> (editor, store, &engine);
        editor.setSize (800, 300);
        editor.setContent (40);
    }
    ~SampleWorld()
    {
        // The binding goes first, while the editor and the store it was built on still exist, and
        // then the file is removed.
        binding.reset();
        file.deleteFile();
    }

    // Looked up on each call and dereferenced without a check, so clip 40 has to be in the engine.
    // Asking again after a sync gives the clip as it is then.
    TrackContent& clip() { return *sync.findEngineContent (40); }
    void undo()
    {
        // A failed ASSERT leaves only this helper, not the test that called it. Without the sync
        // below, clip() would still show the state from before the undo.
        ASSERT_TRUE (store.canUndo());
        store.dispatch (VirodadStore::UndoAction{});
        sync.syncToEngine (store.getState());
    }
};
} // namespace

TEST (SampleEditorStoreBinding, AnEditIsOneUndoStepThatUndoRemoves)
{
    SampleWorld w;
    ASSERT_NE (w.editor.getShownAudio(), nullptr);
    w.editor.setSelectionAndNotify (0.0, 0.5);
    ASSERT_TRUE (w.editor.applySampleEditOp ({SampleEditOp::fadeIn, 0.0, 0.5, 0.0f, 0}, "Fade in"));
    EXPECT_EQ (w.store.getUndoLabels(), juce::StringArray ("Modify sample"));
    EXPECT_EQ (w.store.getState().contents.at (40).sampleEditOpsData.size(), 1);
    // The fade covers 0 to 0.5 s, which is 24000 frames at 48 kHz. Frame 12000 is halfway up, so
    // 0.5 becomes 0.25.
    EXPECT_NEAR (w.clip().processedAudio->getSample (0, 12000), 0.25f, 1.0e-3);

    w.undo();
    EXPECT_TRUE (w.clip().sampleEditOps.empty());
    EXPECT_NEAR (w.clip().processedAudio->getSample (0, 12000), 0.5f, 1.0e-3);
    // Compares the buffers themselves, not their samples: the editor has to hold the very audio
    // the engine's clip now has.
    EXPECT_EQ (w.editor.getShownAudio(), w.clip().processedAudio) << "the editor shows the undone audio";
}

TEST (SampleEditorStoreBinding, MultiStepEditsAreOneTransactionNamedAfterTheEdit)
{
    SampleWorld w;
    w.editor.setSelectionAndNotify (0.25, 0.75);
    w.editor.trimToSelection();
    EXPECT_EQ (w.store.getUndoLabels(), juce::StringArray ("Trim selection"));
    EXPECT_NEAR (w.clip().sampleLengthSeconds, 0.5, 1.0e-6);

    w.editor.getPlaybackToggle (0).setToggleState (true, juce::sendNotificationSync);
    // The toggle notifies synchronously, and these 20 ms let messages posted by it run before the
    // store is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (w.store.getState().contents.at (40).sampleReverse);
    EXPECT_EQ (w.store.getUndoCount(), 2u);
    // Steps come off newest first: this one takes back the reverse, and the next one the trim,
    // which brings the length from 0.5 s back to 1 s.
    w.undo();
    EXPECT_FALSE (w.clip().sampleReverse);
    w.undo();
    EXPECT_NEAR (w.clip().sampleLengthSeconds, 1.0, 1.0e-6);
}

TEST (SampleEditorStoreBinding, HandleDragsBecomeFadeAndGainActions)
{
    SampleWorld w;
    ASSERT_TRUE (w.editor.onClipFadesCommitted != nullptr);
    w.editor.onClipFadesCommitted (40, 0.5, 0.25, 0.3f, 0.7f);
    w.editor.onSampleGainCommitted (40, 2.0f);
    const auto& c = w.store.getState().contents.at (40);
    EXPECT_DOUBLE_EQ (c.fadeInBeats, 0.5);
    EXPECT_DOUBLE_EQ (c.fadeOutBeats, 0.25);
    EXPECT_FLOAT_EQ (c.sampleGain, 2.0f);
    // The newest label comes first, so the gain stands before the fades although it was committed
    // after them.
    EXPECT_EQ (w.store.getUndoLabels(), juce::StringArray ({"Set sample gain", "Adjust clip fades"}));
}

TEST (SampleEditorStoreBinding, PitchEditsBecomeOneEditPitchStep)
{
    SampleWorld w;
    juce::DynamicObject::Ptr record (new juce::DynamicObject());
    record->setProperty ("enabled", true);
    // The var takes its own reference to the record, so the stored data does not depend on the
    // local pointer.
    w.editor.onPitchEditsChanged (40, juce::var (record.get()));
    EXPECT_EQ (w.store.getUndoLabels(), juce::StringArray ("Edit pitch"));
    EXPECT_TRUE (w.store.getState().contents.at (40).pitchEditsData.isObject());
}

TEST (SampleEditorStoreBinding, SecondsPerBeatFollowTheTempoAtTheClipsStart)
{
    SampleWorld w;
    ASSERT_TRUE (w.editor.secondsPerBeatProvider != nullptr);
    struct Case
    {
        const char* what;
        double projectBpm;
        std::vector<Virodad::TempoPoint> points;
        double clipStart;
        juce::int64 asked;
        double expected;
    };
    // 120 BPM from beat 0 and 60 BPM from beat 8, so a beat lasts 60 / 120 = 0.5 s before the
    // change and 1 s from beat 8 on, that beat included. With points present the project's 90 BPM
    // plays no part.
    const std::vector<Virodad::TempoPoint> change{{0.0, 120.0}, {8.0, 60.0}};
    for (const auto& c : std::vector<Case>{{"the project tempo", 90.0, {}, 16.0, 40, 60.0 / 90.0},
                                           {"before a tempo change", 90.0, change, 4.0, 40, 0.5},
                                           {"after it", 90.0, change, 8.0, 40, 1.0},
                                           {"an unknown clip reads the song's start", 90.0, change, 8.0, 7, 0.5}})
    {
        SCOPED_TRACE (c.what);
        auto state = w.store.getState();
        state.project.bpm = c.projectBpm;
        state.project.tempoPoints = c.points;
        state.contents[40].startBeat = c.clipStart;
        w.store.replaceState (state, true);
        EXPECT_NEAR (w.editor.secondsPerBeatProvider (c.asked), c.expected, 1.0e-9);
    }
}

TEST (SampleEditorStoreBinding, AStoredSamplePathResolvesToTheFileOrTheProjectsCopy)
{
    SampleWorld w;
    const auto copy = w.file.getSiblingFile ("virodad-sample-binding-copy-" + juce::Uuid().toString() + ".wav");
    ASSERT_TRUE (w.file.copyFileTo (copy));
    const auto gone = w.file.getSiblingFile ("virodad-gone-" + juce::Uuid().toString() + ".wav");
    const auto fallback = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::StringArray looked;
    // Stands in for the project's list of copies: it notes each path it is asked for and knows a
    // copy for one missing file only. An empty File means there is none.
    w.binding->knownSampleCopy = [&] (const juce::String& path)
    {
        looked.add (path);
        return path == gone.getFullPathName() ? copy : juce::File();
    };
    struct Case
    {
        const char* what;
        juce::File stored;
        bool knownCopy;
        juce::File expected;
    };
    const auto other = w.file.getSiblingFile ("virodad-other-" + juce::Uuid().toString() + ".wav");
    for (const auto& c : std::vector<Case>{{"the file is there", w.file, false, w.file},
                                           {"moved into the project", gone, true, copy},
                                           {"lost", other, false, fallback}})
    {
        SCOPED_TRACE (c.what);
        // Emptied for each case, so the last check tells whether this path alone was looked up. A
        // file that still exists has to be found without asking.
        looked.clear();
        w.clip().sampleFilePath = c.stored.getFullPathName();
        EXPECT_EQ (w.editor.resolveSamplePath (fallback), c.expected);
        EXPECT_EQ (looked.contains (c.stored.getFullPathName()), c.stored != w.file);
    }
    // The hook goes on naming the copy after it is deleted, so the editor has to check that the
    // copy exists before it takes it.
    copy.deleteFile();
    w.clip().sampleFilePath = gone.getFullPathName();
    EXPECT_EQ (w.editor.resolveSamplePath (fallback), fallback) << "a copy that is gone too";
}

TEST (SampleEditorStoreBinding, ThePitchControlsLayTheSidePanelOutOnce)
{
    SampleWorld w;
    ASSERT_TRUE (w.editor.onPitchControlsEnabled != nullptr);
    const int before = w.editor.getSidePanelLayoutCount();
    w.editor.onPitchControlsEnabled();
    w.editor.onPitchControlsEnabled();
    EXPECT_EQ (w.editor.getSidePanelLayoutCount(), before + 1);
}

// A fade handle moved twice in a row is one undo step, back to where it started.
TEST (SampleEditorStoreBinding, FadeAdjustmentsInARowMergeIntoOneUndoStep)
{
    SampleWorld w;
    w.editor.onClipFadesCommitted (40, 0.5, 0.25, 0.3f, 0.7f);
    w.editor.onClipFadesCommitted (40, 0.75, 0.25, 0.3f, 0.7f);
    EXPECT_DOUBLE_EQ (w.store.getState().contents.at (40).fadeInBeats, 0.75);
    EXPECT_EQ (w.store.getUndoLabels(), juce::StringArray ({"Adjust clip fades"}));
    w.undo();
    // A merge that kept the value before the second drag would bring back 0.5 here. The merged
    // step has to remember the value before the first.
    EXPECT_DOUBLE_EQ (w.store.getState().contents.at (40).fadeInBeats, 0.0);
}

// Gain drags one after another make one undo step, as the gain knob's do.
TEST (SampleEditorStoreBinding, GainChangesInARowMergeIntoOneStep)
{
    SampleWorld w;
    w.editor.onSampleGainCommitted (40, 2.0f);
    w.editor.onSampleGainCommitted (40, 1.5f);
    EXPECT_FLOAT_EQ (w.store.getState().contents.at (40).sampleGain, 1.5f);
    EXPECT_EQ (w.store.getUndoLabels(), juce::StringArray ({"Set sample gain"}));
    w.undo();
    EXPECT_FLOAT_EQ (w.clip().sampleGain, 1.0f);
}

// A gain reported while the owner is still being built records nothing; once
// it is built the same report is an edit.
TEST (SampleEditorStoreBinding, AGainReportedBeforeTheOwnerIsBuiltRecordsNothing)
{
    SampleWorld w;
    bool built = false;
    // Captures the flag by reference, so setting it below changes the answer without installing
    // the callback again.
    w.binding->acceptsGainEdits = [&built] { return built; };
    w.editor.onSampleGainCommitted (40, 2.0f);
    EXPECT_FLOAT_EQ (w.store.getState().contents.at (40).sampleGain, 1.0f);
    EXPECT_TRUE (w.store.getUndoLabels().isEmpty());
    built = true;
    w.editor.onSampleGainCommitted (40, 2.0f);
    EXPECT_EQ (w.store.getUndoLabels(), juce::StringArray ({"Set sample gain"}));
}
