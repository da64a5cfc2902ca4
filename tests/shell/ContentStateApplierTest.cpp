/*
 * Applies an AppState to editors and engine clips through ContentStateApplier and checks what
 * reached them. The World fixture syncs four clips into an engine, shows clip 101 in the piano
 * roll and counts the callbacks. A test edits the state, calls applyContentStateToEditors and
 * compares the result with that of an earlier apply, since much of the behaviour is about not
 * redoing unchanged work. Further tests cover the sample editor's reload hooks, the wiring into
 * StateUiApplier and the painted bar lines.
 */
#include "shell/ContentStateApplier.h"

#include "Common/AppLog.h"
#include "editors/PianoRollContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/ContentEditorContainer.h"
#include "shell/ShellFakes.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "store/StateStore.h"
#include "sync/StateStoreSync.h"

#include <gtest/gtest.h>

using Virodad::ContentStateApplier;
using VirodadTest::notesJson;
using VirodadStore::AppState;
using VirodadStore::ContentState;

namespace
{
// Builds a stored clip with no notes and no loop set; callers add those. The positions are beats:
// start on the timeline, offset into the clip's own content.
ContentState clip (juce::int64 id, int track, ContentState::Type type, double start, double offset, double length)
{
    ContentState c;
    c.id = id;
    c.trackIndex = track;
    c.type = type;
    c.name = "clip " + juce::String (id);
    c.startBeat = start;
    c.contentStartOffset = offset;
    c.lengthBeats = length;
    return c;
}

// An engine with three tracks: MIDI clips 101 (shown, two notes, at beat 4
// from offset 1), 102 (one note, at beat 0) and 103 (no notes), and the
// audio clip 201.
struct World
{
    HostAudioProcessor engine;
    // Holds on to the engine, so it has to be declared after it and is destroyed before it.
    VirodadStore::StateStoreSync sync{engine};
    VirodadStore::StateStore store;
    Virodad::PianoRollContainer pianoRoll;
    Virodad::SampleEditorContainer sampleEditor;
    Virodad::ContentEditorContainer editors;
    AppState state = VirodadStore::makeDefaultAppState (3);
    TrackContent* shown = nullptr;
    int automationRefreshes = 0, sidePanelUpdates = 0;
    // One entry per selection callback from the roll, holding whether the applier reported that it
    // was applying state at that moment.
    std::vector<bool> selectionHookGuarded;
    std::unique_ptr<ContentStateApplier> applier;

    World()
    {
        engine.prepareToPlay (48000.0, 512);
        auto a = clip (101, 0, ContentState::Type::Notes, 4.0, 1.0, 8.0);
        a.loopLengthBeats = 2.0;
        // Each note is pitch, start and length in content beats, so the second one runs from 2.5
        // to 3.0.
        a.notesData = notesJson ({{60, 1.0, 1.0}, {64, 2.5, 0.5}});
        // Index 1 is the note of pitch 64. The selection refers to positions in notesData, not to
        // pitches.
        a.selectedNoteIndices = {1};
        auto b = clip (102, 1, ContentState::Type::Notes, 0.0, 0.0, 4.0);
        b.notesData = notesJson ({{67, 0.0, 2.0}});
        auto c = clip (103, 2, ContentState::Type::Notes, 8.0, 0.0, 4.0);
        // An empty array, as opposed to the void value that a clip without notesData would have.
        c.notesData = juce::var (juce::Array<juce::var>());
        auto d = clip (201, 2, ContentState::Type::Sample, 0.0, 0.0, 8.0);
        for (auto* content : {&a, &b, &c, &d})
            state.contents[content->id] = *content;
        // Creates the engine clips from the state. It has to run before the lookup of clip 101
        // below, which would otherwise find nothing to show.
        sync.syncToEngine (state);

        editors.registerEditor (&pianoRoll);
        editors.registerEditor (&sampleEditor);
        editors.setActiveEditor (&pianoRoll);
        pianoRoll.setContent (101);
        shown = sync.findEngineContent (101);

        ContentStateApplier::Parts parts;
        parts.engine = &engine;
        parts.store = &store;
        parts.sync = [this] { return &sync; };
        parts.pianoRoll = &pianoRoll;
        parts.sampleEditor = &sampleEditor;
        parts.contentEditors = &editors;
        parts.shownClip = [this] { return shown; };
        parts.refreshClipAutomationParameters = [this] { ++automationRefreshes; };
        parts.updateContentSidePanelToggle = [this] (const AppState&) { ++sidePanelUpdates; };
        applier = std::make_unique<ContentStateApplier> (parts);
        // The hook dereferences applier, so it is installed once the applier exists.
        pianoRoll.getRoll().onSelectionChanged = [this] (const std::set<int>&)
        { selectionHookGuarded.push_back (applier->isApplyingState()); };
    }
    ~World() { engine.releaseResources(); }

    ContentState& shownState() { return state.contents[101]; }

    // The sample editor shows clip 201 as 3 s of loaded audio under the project loop.
    TrackContent* showLoadedAudio (double loopStart, double loopEnd, juce::int64 owner)
    {
        // The audio fields are set on the engine clip while the loop is set in the state. Nothing
        // reaches the editor until the test applies the state.
        auto* audio = engineClip (201);
        audio->sampleLoaded = true;
        audio->sampleLengthSeconds = 3.0;
        shown = audio;
        editors.setActiveEditor (&sampleEditor);
        state.project.loopStartBeat = loopStart;
        state.project.loopEndBeat = loopEnd;
        state.project.loopOwnerContentId = owner;
        return audio;
    }
    TrackContent* engineClip (juce::int64 id) { return sync.findEngineContent (id); }
};
} // namespace

// Follows the shown clip through one apply, from notes to loop, geometry and selection, then
// applies the same state again to show which steps are skipped and which are repeated.
TEST (ContentStateApplier, TheShownClipReachesThePianoRoll)
{
    World w;
    w.applier->applyContentStateToEditors (w.state);

    const auto& notes = w.pianoRoll.getEditedNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].pitch, 64);
    EXPECT_DOUBLE_EQ (notes[1].start, 2.5);
    EXPECT_DOUBLE_EQ (notes[1].end, 3.0);
    EXPECT_TRUE (w.pianoRoll.hasPendingRefresh());

    const auto& roll = w.pianoRoll.getRoll();
    EXPECT_EQ (roll.getLoopRange(), (std::pair<double, double> (1.0, 3.0))); // offset 1, loop of 2 beats
    EXPECT_DOUBLE_EQ (roll.getClipGeometry().startBeat, 4.0);
    EXPECT_DOUBLE_EQ (roll.getClipGeometry().offsetBeats, 1.0);
    EXPECT_DOUBLE_EQ (roll.getClipGeometry().lengthBeats, 8.0);
    EXPECT_DOUBLE_EQ (roll.getClipGeometry().loopLengthBeats, 2.0);
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{1}));
    EXPECT_EQ (w.selectionHookGuarded, (std::vector<bool>{true})); // the roll's hooks see the guard
    EXPECT_FALSE (w.applier->isApplyingState());
    EXPECT_EQ (w.automationRefreshes, 1); // the first clip shown counts as a change
    EXPECT_EQ (w.sidePanelUpdates, 1);

    // The same state again: the roll is not rebuilt, the clip automation is unchanged.
    w.pianoRoll.setPendingRefresh (false);
    w.applier->applyContentStateToEditors (w.state);
    EXPECT_FALSE (w.pianoRoll.hasPendingRefresh());
    EXPECT_EQ (w.automationRefreshes, 1);
    // The side panels are updated on each apply, unlike the automation parameters, which are
    // refreshed on a change.
    EXPECT_EQ (w.sidePanelUpdates, 2);
}

// A loop counts when it is at least 1/16 beat and no longer than the clip, with both limits
// included. The offset of 0.5 shifts both ends: a loop of 2 gives 0.5 to 2.5, while a loop of 5 on
// a clip of 4 falls back to the whole clip, 0.5 to 4.5.
TEST (ContentStateApplier, TheLoopBracketIsTheClipsLoopOnlyWhenItIsARealOne)
{
    struct Case
    {
        double length, loop, expectedEnd;
    };
    const Case cases[] = {
        {4.0, 0.05, 4.0},                       // under a 1/16 beat: the whole clip
        {4.0, 2.0, 2.0},                        // a real loop
        {4.0, 0.0625, 0.0625}, {4.0, 4.0, 4.0}, // as long as the clip
        {4.0, 0.0, 4.0},                        // none
        {4.0, 5.0, 4.0},                        // longer than the clip
    };
    for (const auto& c : cases)
    {
        // A new World for each row, so no bracket from the row before can pass for the expected
        // one.
        World w;
        w.shownState().contentStartOffset = 0.5;
        w.shownState().lengthBeats = c.length;
        w.shownState().loopLengthBeats = c.loop;
        w.applier->applyContentStateToEditors (w.state);
        EXPECT_EQ (w.pianoRoll.getRoll().getLoopRange(), (std::pair<double, double> (0.5, 0.5 + c.expectedEnd)))
            << "loop " << c.loop;
    }
}

TEST (ContentStateApplier, StateEditsHaveTheirEditorEffects)
{
    // The defaults describe an apply with no effect, so a row lists only its leading differences:
    // {} expects nothing, {true, 3} a rebuilt roll with three notes and the selection still on
    // index 1.
    struct Effects
    {
        bool rebuilt = false; // the roll's notes were replaced
        size_t rollNotes = 2;
        std::set<int> rollSelection{1};
        int automationRefreshes = 0; // beyond the first apply
        bool alternateRefreshed = false;
    };
    struct Case
    {
        const char* what;
        std::function<void (World&)> edit;
        Effects expected;
    };
    const auto extraNote = [] (World& w) {
        w.shownState().notesData = notesJson ({{60, 1.0, 1.0}, {64, 2.5, 0.5}, {65, 3.0, 1.0}});
    };
    const Case cases[] = {
        {"nothing", [] (World&) {}, {}},
        {"a note more", extraNote, {true, 3}},
        {"the same notes in a new array",
         [] (World& w) {
             // Equal content in a different array object: notes are compared by value, not by
             // identity.
             w.shownState().notesData = notesJson ({{60, 1.0, 1.0}, {64, 2.5, 0.5}});
         },
         {}},
        {"a start moved by 1e-7",
         [] (World& w) {
             // Start times are compared with a tolerance. This shift of 1e-7 beat is within it,
             // while the shift of 1e-3 in the next row is beyond it and rebuilds the roll.
             w.shownState().notesData = notesJson ({{60, 1.0000001, 1.0}, {64, 2.5, 0.5}});
         },
         {}},
        {"a start moved by 1e-3",
         [] (World& w) {
             w.shownState().notesData = notesJson ({{60, 1.001, 1.0}, {64, 2.5, 0.5}});
         },
         {true}},
        {"notes removed", [] (World& w) { w.shownState().notesData = juce::var(); }, {true, 0, {}}},
        {"another note selected", [] (World& w) { w.shownState().selectedNoteIndices = {0}; }, {false, 2, {0}}},
        {"clip automation edited",
         [] (World& w) { w.shownState().clipAutomationData = juce::JSON::parse ("[{\"id\":\"cc1\"}]"); },
         {false, 2, {1}, 1}},
        {"the piano roll suppressed its own echo",
         [extraNote] (World& w)
         {
             // The state gains a third note but the roll stays at two, because the flag skips the
             // rebuild for this apply.
             extraNote (w);
             w.applier->suppressNextRefresh = true;
         },
         {false, 2}},
        {"the alternate view is refreshed and keeps its own selection",
         [extraNote] (World& w)
         {
             extraNote (w);
             // The state now selects note 0 while the roll has note 1 selected. The expected {1}
             // shows that the selection is not mirrored while the alternate view is active, though
             // the notes are.
             w.shownState().selectedNoteIndices = {0};
             w.pianoRoll.enterAlternateView();
         },
         {true, 3, {1}, 0, true}},
    };

    for (const auto& c : cases)
    {
        World w;
        w.applier->applyContentStateToEditors (w.state);
        // The first apply leaves a refresh pending. Clearing it here means that the check below
        // sees only what the second apply did.
        w.pianoRoll.setPendingRefresh (false);
        c.edit (w);
        // Read after the edit, so a refresh caused by entering the alternate view is not credited
        // to the apply.
        const int alternateAfterEdit = w.pianoRoll.getAlternateViewRefreshCount();
        w.applier->applyContentStateToEditors (w.state);

        EXPECT_EQ (w.pianoRoll.hasPendingRefresh(), c.expected.rebuilt) << c.what;
        EXPECT_EQ (w.pianoRoll.getEditedNotes().size(), c.expected.rollNotes) << c.what;
        EXPECT_EQ (w.pianoRoll.getRoll().getSelectedNotes(), c.expected.rollSelection) << c.what;
        // The first apply accounts for one refresh, which is taken off here.
        EXPECT_EQ (w.automationRefreshes - 1, c.expected.automationRefreshes) << c.what;
        EXPECT_EQ (w.pianoRoll.getAlternateViewRefreshCount() > alternateAfterEdit, c.expected.alternateRefreshed)
            << c.what;
        // The suppress flag lasts for one apply: it is down afterwards even in the row that raised
        // it.
        EXPECT_FALSE (w.applier->suppressNextRefresh) << c.what;
    }
}

TEST (ContentStateApplier, AnOpenTransactionLeavesTheRollsSelectionAlone)
{
    World w;
    w.applier->applyContentStateToEditors (w.state);
    w.shownState().selectedNoteIndices = {0};
    {
        // The transaction is open until the end of this block. The apply inside it keeps the
        // roll's selection at {1}, and the first apply after it closes catches up with the state's
        // {0}.
        const VirodadStore::StateStore::ScopedTransaction group (w.store, "drag");
        w.applier->applyContentStateToEditors (w.state);
        EXPECT_EQ (w.pianoRoll.getRoll().getSelectedNotes(), (std::set<int>{1}));
    }
    w.applier->applyContentStateToEditors (w.state);
    EXPECT_EQ (w.pianoRoll.getRoll().getSelectedNotes(), (std::set<int>{0}));
}

TEST (ContentStateApplier, EngineClipsTakeTheEditorFieldsAndNotesUnlessRecording)
{
    World w;
    // Clip 102 is not the one shown, so its edits must reach the engine clip without touching the
    // roll.
    auto& other = w.state.contents[102];
    other.name = "renamed";
    other.generatorType = 2;
    other.generatorMode = 3;
    other.generatorState = juce::JSON::parse ("{\"seed\": 7}");
    other.notesData = notesJson ({{50, 0.0, 1.0}, {52, 1.0, 1.0}, {53, 2.0, 1.0}});
    other.lengthBeats = 6.0;
    other.contentStartOffset = 0.5;
    w.applier->applyContentStateToEditors (w.state); // no sync in between: the apply writes them itself

    auto* engineClip = w.engineClip (102);
    EXPECT_EQ (engineClip->name, "renamed");
    EXPECT_EQ (engineClip->generatorType, 2);
    EXPECT_EQ (engineClip->generatorMode, 3);
    EXPECT_EQ ((int)engineClip->generatorState["seed"], 7);
    // Three notes make six events, a note-on and a note-off each.
    EXPECT_EQ (engineClip->notes.getNumEvents(), 6);
    EXPECT_DOUBLE_EQ (engineClip->lengthBeats, 6.0);
    EXPECT_DOUBLE_EQ (engineClip->contentStartOffset, 0.5);
    EXPECT_TRUE (w.pianoRoll.getEditedNotes().size() == 2u) << "the roll shows clip 101 only";

    // A clip being recorded into keeps what the recording wrote.
    engineClip->isRecording = true;
    other.notesData = notesJson ({{50, 0.0, 1.0}});
    other.lengthBeats = 2.0;
    w.applier->applyContentStateToEditors (w.state);
    EXPECT_EQ (engineClip->notes.getNumEvents(), 6);
    EXPECT_DOUBLE_EQ (engineClip->lengthBeats, 6.0);
}

TEST (ContentStateApplier, GhostNotesComeFromTheOtherMidiClipsWithNotes)
{
    World w;
    // Even with the option off, the clip is remembered as the one last handled.
    w.applier->refreshPianoRollGhostNotes (w.shown);
    EXPECT_TRUE (w.pianoRoll.getRoll().getGhostClips().empty()) << "the option is off";
    EXPECT_EQ (w.applier->getLastGhostNotesClip(), w.shown);

    w.pianoRoll.setGhostNotesEnabled (true);
    w.applier->refreshPianoRollGhostNotes (w.shown);
    const auto& ghosts = w.pianoRoll.getRoll().getGhostClips();
    ASSERT_EQ (ghosts.size(), 1u); // 103 has no notes, 201 is audio, 101 is shown
    // Ghost notes are given in the shown clip's content beats, so the two clips' material starts
    // are subtracted.
    EXPECT_EQ (ghosts[0].contentId, 102);
    // Clip 102 starts its material at beat 0, the shown one at 4 - 1 = 3:
    // its note sits three beats before the shown clip's material.
    ASSERT_EQ (ghosts[0].notes.size(), 1u);
    EXPECT_EQ (ghosts[0].notes[0].pitch, 67);
    EXPECT_DOUBLE_EQ (ghosts[0].notes[0].start, -3.0);
    EXPECT_DOUBLE_EQ (ghosts[0].notes[0].end, -1.0);
    EXPECT_EQ (ghosts[0].colour, juce::Colour (ContentStateApplier::ghostNoteColour));

    // Nothing is recomputed while the shown clip stays; another MIDI clip recomputes.
    w.pianoRoll.setGhostNotes ({});
    w.applier->refreshGhostNotesIfContentChanged();
    EXPECT_TRUE (w.pianoRoll.getRoll().getGhostClips().empty());
    w.shown = w.engineClip (102);
    w.applier->refreshGhostNotesIfContentChanged();
    ASSERT_EQ (w.pianoRoll.getRoll().getGhostClips().size(), 1u);
    EXPECT_EQ (w.pianoRoll.getRoll().getGhostClips()[0].contentId, 101);
    // The roles are now swapped: the material of clip 101 starts at beat 3 and that of the shown
    // clip 102 at beat 0, so the note at content beat 1 lands at 4.
    EXPECT_DOUBLE_EQ (w.pianoRoll.getRoll().getGhostClips()[0].notes[0].start, 1.0 + 3.0);

    // An audio clip shows no ghosts and is not remembered.
    w.shown = w.engineClip (201);
    w.applier->refreshGhostNotesIfContentChanged();
    EXPECT_TRUE (w.pianoRoll.getRoll().getGhostClips().empty());
    EXPECT_EQ (w.applier->getLastGhostNotesClip(), nullptr);

    // A clip about to be deleted is forgotten, so a new one at its address counts as new.
    w.shown = w.engineClip (101);
    w.applier->refreshGhostNotesIfContentChanged();
    // The applier compares clips by address, so the pointer has to be dropped before the clip goes
    // away.
    w.applier->forgetContent (w.shown);
    EXPECT_EQ (w.applier->getLastGhostNotesClip(), nullptr);
}

// Places the project loop in the sample editor, converted from beats to seconds and limited to the
// clip's audio, and leaves the editor's own range alone when the clip does not own the loop, asks
// for one skip or is not loaded.
TEST (ContentStateApplier, TheSampleEditorLoopFollowsTheProjectLoopInSeconds)
{
    struct Case
    {
        const char* what;
        // In beats, with -1 for no end; the expected pair is in seconds and uses -1 for a point
        // that is not set. Beats 2 to 10 are 1 to 5 s, cut to 3 s of audio. A start at beat 8 is 4
        // s, also cut to 3, and the end at beat 2 lies before it, so it is dropped.
        double loopStart, loopEnd;
        juce::int64 owner;
        std::pair<double, double> expected;
    };
    // 120 BPM: a beat is 0.5 s; the clip's audio is 3 s long.
    const Case cases[] = {
        {"inside", 2.0, 4.0, 201, {1.0, 2.0}},
        {"end past the audio", 2.0, 10.0, 201, {1.0, 3.0}},
        {"start only", 4.0, -1.0, 201, {2.0, -1.0}},
        {"no start", 0.0, -1.0, 201, {-1.0, -1.0}},
        {"start past the end", 8.0, 2.0, 201, {3.0, -1.0}},
        {"another clip owns the loop", 2.0, 4.0, 101, {7.0, 8.0}},
    };
    for (const auto& c : cases)
    {
        World w;
        w.showLoadedAudio (c.loopStart, c.loopEnd, c.owner);
        // A range that none of the conversions yields, so the row with another owner can tell
        // "left alone" from "placed again".
        w.sampleEditor.setLoopRange (7.0, 8.0);
        w.applier->applyContentStateToEditors (w.state);
        EXPECT_EQ (w.sampleEditor.getLoopRange(), c.expected) << c.what;
    }

    // The sample editor placed the loop itself: the next apply leaves it once.
    World w;
    auto* audio = w.showLoadedAudio (2.0, 4.0, 201);
    w.sampleEditor.setLoopRange (0.25, 0.5);
    // Good for one apply: the first one below keeps 0.25 to 0.5 and clears the flag, the second
    // places 1.0 to 2.0.
    w.applier->skipNextSampleLoop = true;
    w.applier->applyContentStateToEditors (w.state);
    EXPECT_EQ (w.sampleEditor.getLoopRange(), (std::pair<double, double> (0.25, 0.5)));
    EXPECT_FALSE (w.applier->skipNextSampleLoop);
    w.applier->applyContentStateToEditors (w.state);
    EXPECT_EQ (w.sampleEditor.getLoopRange(), (std::pair<double, double> (1.0, 2.0)));

    // Not loaded: nothing is placed.
    audio->sampleLoaded = false;
    w.sampleEditor.setLoopRange (0.25, 0.5);
    w.applier->applySampleEditorLoopRange (w.state, audio);
    EXPECT_EQ (w.sampleEditor.getLoopRange(), (std::pair<double, double> (0.25, 0.5)));
}

// Runs the public entry points with Parts left at its defaults and with null clips. There is
// nothing to compare; the test passes when the calls return.
TEST (ContentStateApplier, MissingPartsAreSkipped)
{
    const auto state = VirodadStore::makeDefaultAppState (2);
    ContentStateApplier bare ({});
    bare.applyContentStateToEditors (state);
    bare.applyTrackPropertiesToEditors (state);
    bare.refreshPianoRollGhostNotes (nullptr);
    bare.refreshGhostNotesIfContentChanged();
    bare.applySampleEditorLoopRange (state, nullptr);
    SUCCEED();
}

namespace
{
// Writes a mono 24-bit file at 48 kHz holding a ramp from 0 towards 1, under a unique name in the
// temp directory. The caller deletes it.
juce::File writeWav (int samples)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("virodad-editor-reload-" + juce::Uuid().toString() + ".wav");
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the file when it is destroyed on return, so the
    // file can be read only after this function has ended.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> buffer (1, samples);
    for (int i = 0; i < samples; ++i)
        buffer.setSample (0, i, (float)i / (float)samples);
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
    return file;
}
} // namespace

// Checks through the reload counter that a sync reloads the sample editor for edits to the sound
// of the clip it shows, and not for other clips, names or positions.
TEST (ContentStateApplier, TheSampleEditorReloadsOnlyWhenItsOwnClipChanged)
{
    HostAudioProcessor engine;
    VirodadStore::StateStoreSync sync{engine};
    Virodad::SampleEditorContainer editor;
    bool shuttingDown = false;
    // The shutdown callback is asked again later rather than sampled here, so setting the flag at
    // the end of the test takes effect.
    Virodad::installSampleEditorContentHooks (sync.contentRepository(), &editor, [&] { return shuttingDown; });
    editor.contentProvider = [&] (juce::int64 id) { return sync.findEngineContent (id); };

    const auto file = writeWav (1000);
    auto state = VirodadStore::makeDefaultAppState (2);
    for (const juce::int64 id : {40, 41})
    {
        // Clips 40 and 41 go on tracks 0 and 1 and share the same file, so only the id tells them
        // apart for the editor.
        auto c = clip (id, (int)(id - 40), ContentState::Type::Sample, 0.0, 0.0, 4.0);
        c.sampleFilePath = file.getFullPathName();
        c.sampleLoaded = true;
        c.sampleRate = 48000.0;
        c.sampleLengthSeconds = 1000.0 / 48000.0; // as loaded, so only real edits reload
        state.contents[id] = c;
    }
    sync.syncToEngine (state);
    // Needs the sync above, as contentProvider looks the clip up in the engine.
    editor.setContent (40);
    ASSERT_NE (editor.getShownAudio(), nullptr);
    const int reloadsAtStart = editor.getReloadCount();

    struct Edit
    {
        const char* what;
        juce::int64 clipId;
        std::function<void (ContentState&)> apply;
        int reloads;
    };
    const Edit edits[] = {
        {"the other clip reversed", 41, [] (ContentState& c) { c.sampleReverse = true; }, 0},
        {"the shown clip renamed", 40, [] (ContentState& c) { c.name = "renamed"; }, 0},
        {"the shown clip moved", 40, [] (ContentState& c) { c.startBeat = 8.0; }, 0},
        {"the shown clip reversed", 40, [] (ContentState& c) { c.sampleReverse = true; }, 1},
        {"the shown clip normalised", 40, [] (ContentState& c) { c.sampleNormalize = true; }, 1},
    };
    // The edits build up in one state: the clip is already renamed, moved and reversed when it is
    // normalised. Only the difference in the counter is compared.
    for (const auto& e : edits)
    {
        const int before = editor.getReloadCount();
        e.apply (state.contents[e.clipId]);
        sync.syncToEngine (state);
        EXPECT_EQ (editor.getReloadCount() - before, e.reloads) << e.what;
    }
    EXPECT_EQ (editor.getShownAudio(), sync.findEngineContent (40)->processedAudio) << "shows the reprocessed audio";

    shuttingDown = true;
    const int before = editor.getReloadCount();
    // Changes the reversal of the shown clip, which reloaded the editor in the table above, so an
    // unchanged counter here is due to the shutdown flag.
    state.contents[40].sampleReverse = false;
    sync.syncToEngine (state);
    EXPECT_EQ (editor.getReloadCount(), before) << "nothing while shutting down";
    // The first display through setContent is not counted as a reload.
    EXPECT_EQ (reloadsAtStart, 0);
    file.deleteFile();
}

TEST (ContentStateApplier, AnUndoToTheShownNotesRebuildsNothingAndSaysSoWhenVerbose)
{
    World w;
    w.applier->applyContentStateToEditors (w.state);
    const auto shownNotes = w.shownState().notesData;

    // The log file is shared by the whole process, so the current one is kept and put back after
    // the two applies.
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto logFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("virodad-undo-diag-" + juce::Uuid().toString() + ".log");
    Virodad::AppLog::setLogFile (logFile);
    Virodad::AppLog::setVerbose (true);

    // The undo restores a copy (new arrays) of the notes the roll shows; then a real edit.
    w.pianoRoll.setPendingRefresh (false);
    // A round trip through JSON text gives separate arrays with equal values.
    w.shownState().notesData = juce::JSON::parse (juce::JSON::toString (shownNotes));
    w.applier->applyContentStateToEditors (w.state);
    // Read before the second edit, which makes a refresh pending of its own.
    const bool rebuiltByUndo = w.pianoRoll.hasPendingRefresh();
    w.shownState().notesData = notesJson ({{60, 1.0, 1.0}});
    w.applier->applyContentStateToEditors (w.state);

    // Restored ahead of the checks, because a failing ASSERT leaves the test at once and would
    // keep the temporary log in place.
    Virodad::AppLog::setVerbose (false);
    Virodad::AppLog::setLogFile (previousLog);
    juce::StringArray lines;
    // Keeps the tagged lines and cuts whatever stands before the tag, so the texts below can be
    // compared exactly.
    for (const auto& line : juce::StringArray::fromLines (logFile.loadFileAsString()))
        if (line.contains ("[undo-diag]"))
            lines.add (line.fromFirstOccurrenceOf ("[undo-diag]", true, false));
    logFile.deleteFile();

    EXPECT_FALSE (rebuiltByUndo);
    EXPECT_EQ (w.pianoRoll.getEditedNotes().size(), 1u);
    // The undo writes two lines, its summary and the mirrored selection. The real edit writes
    // three, with the refresh in between.
    ASSERT_EQ (lines.size(), 5) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "[undo-diag] applyContentState clip=101 notesInState=2 notesChanged=0 suppress=0 "
                         "insideGroup=0 pianoNotes=2 selInState=1 selInPiano=1");
    EXPECT_EQ (lines[1], "[undo-diag]  -> mirrored selection: pianoSel=1");
    // pianoNotes still reads 2 because the summary is written before the roll is refreshed to one
    // note.
    EXPECT_EQ (lines[2], "[undo-diag] applyContentState clip=101 notesInState=1 notesChanged=1 suppress=0 "
                         "insideGroup=0 pianoNotes=2 selInState=1 selInPiano=1");
    EXPECT_EQ (lines[3], "[undo-diag]  -> refreshed pianoNotes=1");
    EXPECT_EQ (lines[4], "[undo-diag]  -> mirrored selection: pianoSel=0"); // index 1 is past the one note
}

TEST (ContentStateApplier, TheUiApplyRunsTheContentStepAfterTheTrackProperties)
{
    World w;
    int colourPushes = 0;
    // The index -1 stands for no current track. The applier and the UI hooks both point to this
    // variable, so a track chosen by one is seen by the other.
    int currentTrack = -1;
    ContentStateApplier::Parts parts;
    parts.engine = &w.engine;
    parts.sync = [&w] { return &w.sync; };
    parts.pianoRoll = &w.pianoRoll;
    parts.shownClip = [&w] { return w.shown; };
    parts.currentTrackIndex = &currentTrack;
    parts.syncEditorTrackColour = [&] { ++colourPushes; };
    parts.updateContentSidePanelToggle = [&] (const AppState&)
    { EXPECT_EQ (w.pianoRoll.getEditedNotes().size(), 2u) << "the notes are in before the side panels"; };
    // A second applier beside the World's own, with the store, the sample editor and the container
    // left unset.
    ContentStateApplier applier (parts);

    Virodad::StateUiApplier::Hooks hooks;
    hooks.engine = &w.engine;
    hooks.currentTrackIndex = &currentTrack;
    Virodad::fillContentHooks (hooks, applier);
    Virodad::StateUiApplier ui (hooks);
    ui.apply (w.state);
    EXPECT_EQ (w.pianoRoll.getEditedNotes().size(), 2u);
    // There is no current track yet, so this push comes from the shown clip's track.
    EXPECT_EQ (colourPushes, 1) << "the shown clip's track exists in the engine";

    // No current track and no shown clip: nobody's colour to push.
    w.shown = nullptr;
    ui.apply (w.state);
    EXPECT_EQ (colourPushes, 1);
    // Selecting track 2 makes it the current track, which is enough to push a colour although no
    // clip is shown.
    w.state.editorView.selectedTrackIndices = {2};
    ui.apply (w.state);
    EXPECT_EQ (currentTrack, 2);
    EXPECT_EQ (colourPushes, 2);
}

namespace
{
// The clip's content beats in [1, 9) where the painted roll has a bar line, read off one empty row.
std::vector<double> paintedBarLines (Virodad::PianoRollComponent& roll)
{
    // Clip 101 has no note of pitch 50, so no note covers the lines in this row.
    const int y = roll.rowTop (50) + 3;
    juce::Image image (juce::Image::ARGB, roll.xForBeat (10.0), 1, true);
    {
        juce::Graphics g (image);
        // Moves the chosen row to the top of the one-pixel image; the clip region then limits
        // painting to it.
        g.setOrigin ({0, -y});
        g.reduceClipRegion ({0, y, image.getWidth(), 1});
        roll.paintEntireComponent (g, true);
    }
    std::vector<double> beats;
    // Beat 9 is left out: in 4/4 the bar lines are at 1, 5 and 9, and only the first two are
    // returned.
    for (int x = roll.xForBeat (1.0); x < roll.xForBeat (9.0); ++x)
        if (image.getPixelAt (x, 0) == ThemePalette::instance().app.tracks.editorGridBg.brighter (0.15f))
            beats.push_back (roll.beatForX (x));
    return beats;
}
} // namespace

TEST (ContentStateApplier, ThePianoRollsBarLinesFollowTheProjectsMeter)
{
    // Clip 101 starts at timeline beat 4 from content beat 1: content beat b is timeline beat b + 3.
    struct Case
    {
        const char* name;
        int numerator, denominator;
        std::vector<Virodad::MeterPoint> changes;
        // In 7/8 a bar is 3.5 beats, so timeline lines at 7 and 10.5 become content beats 4 and
        // 7.5. In the last row the first bar ends at timeline beat 4 and bars of 3 follow, at 4, 7
        // and 10, which gives 1, 4 and 7.
        std::vector<double> bars; // content beats
    };
    const Case cases[] = {
        {"4/4", 4, 4, {}, {1.0, 5.0}},
        {"6/8", 6, 8, {}, {3.0, 6.0}},
        {"3/4", 3, 4, {}, {3.0, 6.0}},
        {"7/8", 7, 8, {}, {4.0, 7.5}},
        {"4/4 then 3/4 from bar 2", 4, 4, {{0, 4, 4, 0}, {1, 3, 4, 0}}, {1.0, 4.0, 7.0}},
    };
    for (const auto& c : cases)
    {
        World w;
        auto& roll = w.pianoRoll.getRoll();
        roll.gridStep = 0.5;
        w.shownState().loopLengthBeats = 0.0;
        w.state.project.beatsPerBar = c.numerator;
        w.state.project.beatUnit = c.denominator;
        w.state.project.meterPoints = c.changes;
        w.applier->applyContentStateToEditors (w.state);
        roll.clearLoopRange(); // its edge lines lie over the grid
        // The roll has to be wide enough for the whole scanned stretch, or lines could be absent
        // for lack of width.
        ASSERT_GE (roll.getWidth(), roll.xForBeat (10.0)) << c.name;

        std::vector<double> expected;
        // Sent through the pixel position and back, so the expected beat is rounded just like the
        // painted one and the lists can be compared exactly.
        for (const double b : c.bars)
            expected.push_back (roll.beatForX (roll.xForBeat (b)));
        EXPECT_EQ (paintedBarLines (roll), expected) << c.name;
        EXPECT_NEAR (roll.getBarLengthBeats(), c.bars[1] - c.bars[0], 1e-9) << c.name;
    }
}
