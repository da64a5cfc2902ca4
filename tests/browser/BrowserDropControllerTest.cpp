/*
 * Runs a BrowserDropController against a live StateStore and checks what drops of samples, MIDI
 * files, clip files, instruments, effects, chords and stems do to tracks, clips and undo history.
 * Harness connects the controller's callbacks either to store actions, whose results show up in
 * the state, or to a text log that the tests search. The first test walks a table of drops: it
 * performs one, checks the result, expects exactly one new undo step and then undoes it. The other
 * tests cover refused drops, the limit of 128 tracks, replaced samples, effect chains and the
 * naming rules. Cloud downloads are held back as callbacks, so a test can move tracks or destroy
 * the controller before a download finishes.
 */
#include "browser/BrowserDropController.h"

#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
namespace S = VirodadStore;
using Virodad::BrowserDropController;
using Kind = S::TrackState::Type;

// Writes a silent mono 16-bit WAV and hands the path back. The writer owns the output stream and
// is destroyed on return, which completes the file before the caller opens it. Length in seconds
// is frames / rate, so 4800 frames at the default rate last 0.1 s.
juce::File writeWav (const juce::File& file, int frames, double rate = 48000.0)
{
    // Callers pass children of a temporary path that does not exist yet, so the directory has to
    // be made before the stream is opened.
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
    // The buffer keeps at least one sample even when no frames are asked for. Nothing is written
    // in that case, which yields a valid WAV with a header and no audio.
    juce::AudioBuffer<float> buffer (1, juce::jmax (1, frames));
    buffer.clear();
    if (frames > 0)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

// A store with the shell's track operations and a record of what the
// controller asked the window for.
struct Harness
{
    // Declared before drops, so it is destroyed after the controller that was built on it.
    S::StateStore store;
    std::unique_ptr<BrowserDropController> drops;
    juce::StringArray calls;
    // Completion callbacks in the order the fetches were asked for. Entries stay after they are
    // called, so a test addresses the n-th request as index n - 1 throughout.
    std::vector<std::function<void (const juce::File&)>> pendingFetches;

    // Builds a state with one track per entry of kinds, in that order, so {Instrument, Audio}
    // makes track 0 an instrument track and track 1 an audio track.
    explicit Harness (std::vector<Kind> kinds)
    {
        auto state = S::makeDefaultAppState ((int) kinds.size());
        for (size_t i = 0; i < kinds.size(); ++i)
            state.tracks[i].type = kinds[i];
        // A fixed tempo makes clip lengths predictable: at 120 a beat lasts 0.5 s, so a file of
        // 4800 frames at 48000 spans 0.2 beats.
        state.project.bpm = 120.0;
        // Tests that expect an undo count of 0 after refused drops depend on this replacement
        // leaving no undo step behind.
        store.replaceState (state, true);

        BrowserDropController::Dependencies d;
        // Dispatches an undoable action of its own, labelled "Add track". Rows that create a track
        // still expect a single step under the drop's label, so they also prove that the
        // controller folds this action into its own step.
        d.addTrack = [this] (int kind)
        {
            // The check comes before the dispatch, so a refused request leaves the state
            // untouched. The limit tests start at 127 or 128 tracks to reach this branch.
            if (store.getState().tracks.size() >= 128)
                return -1;
            store.dispatch (S::AddTrackAction{kind, -1, store.nextEntityId(), {}, {}, -1,
                                              S::makeActionUndoInfo ("Add track", true, false)});
            // The last index is the right answer only as long as the new track is appended.
            return (int) store.getState().tracks.size() - 1;
        };
        d.getTrackCount = [this] { return (int) store.getState().tracks.size(); };
        d.moveTrack = [this] (int from, int to)
        { store.dispatch (S::MoveTrackAction{from, to, 0, S::makeActionUndoInfo ("Move track", true, false)}); };
        d.loadInternalInstrument = [this] (int track, const juce::String& id)
        {
            // Every built-in instrument gets a state with one empty layer, whatever its id. The
            // sampler rows need that layer to exist, because they expect the sample path in
            // layers[0] as well. The raw object is reference counted and belongs to the var that
            // wraps it.
            auto* state = new juce::DynamicObject();
            state->setProperty ("layers", juce::Array<juce::var> {juce::var (new juce::DynamicObject())});
            store.dispatch (S::LoadInternalInstrumentAction{track, id, juce::var (state),
                                                            S::makeActionUndoInfo ("Load instrument", true, false)});
        };
        // Hosted instruments are logged and never reach the state, so tests look for the text,
        // such as "replace 1 /p/Big Synth.clap 9" for track, path and uid.
        d.replaceInstrument = [this] (int track, const juce::String& path, int uid)
        { calls.add ("replace " + juce::String (track) + " " + path + " " + juce::String (uid)); };
        d.rememberPendingPreset = [this] (int track, int index, const juce::String& name)
        { calls.add ("preset " + juce::String (track) + " " + juce::String (index) + " " + name); };
        d.selectTrack = [this] (int t) { calls.add ("select " + juce::String (t)); };
        d.showSampleLoadError = [this] (const juce::String& p) { calls.add ("load error " + p); };
        d.showMessage = [this] (const juce::String& title, const juce::String&) { calls.add ("message " + title); };
        d.reportCondition = [this] (const juce::String& code, const juce::String&, const juce::String&, const juce::String&)
        { calls.add ("report " + code); };
        // The callback is kept and not called, which leaves the moment a download completes to the
        // test.
        d.fetchCloudSample = [this] (const juce::String&, std::function<void (const juce::File&)> done)
        { pendingFetches.push_back (std::move (done)); };
        d.shiftEffectLanesOnInsert = [this] (int t, int slot) { calls.add ("shift " + juce::String (t) + " " + juce::String (slot)); };
        // The shell's import analysis stands in as the parts a test sets (one part by default).
        d.readMidiFileParts = [this] (const juce::File& file)
        {
            Virodad::MidiDropRead read;
            // A missing file gives a failure with no parts, and then whole stays unset too.
            if (!file.existsAsFile())
                read.failure = Virodad::MidiDropRead::Failure::open;
            else
                read.parts = midiParts.empty() ? std::vector<Virodad::MidiImportTrackPlan> {part (file.getFileNameWithoutExtension())}
                                               : midiParts;
            // The whole-file plan has three notes while the default single part has one. The note
            // count of a placed clip therefore tells which of the two the controller used.
            if (!read.parts.empty())
                read.whole = part ("whole", 3);
            return read;
        };
        d.applyGeneralMidiProgram = [this] (int t, const juce::String& id, int program)
        { calls.add ("program " + juce::String (t) + " " + id + " " + juce::String (program)); };
        // The file's text is never parsed. Its name decides the type: "Groove beats.kelvclip"
        // gives a beats clip and "Hook.kelvclip" a notes clip, and the match is case-sensitive.
        d.readClipFile = [] (const juce::File& file) -> std::optional<S::ContentState>
        {
            if (!file.existsAsFile())
                return std::nullopt;
            S::ContentState clip;
            // The id 77 and the start at beat 9 are marker values. The rows that place a clip
            // expect a start of their own, and one also expects an id other than 77, so a clip
            // taken over unchanged is noticed.
            clip.id = 77;
            clip.name = file.getFileNameWithoutExtension();
            clip.type = file.getFileName().contains ("beats") ? S::ContentState::Type::Beats : S::ContentState::Type::Notes;
            clip.lengthBeats = 4.0;
            clip.startBeat = 9.0;
            clip.selected = true;
            return clip;
        };
        // Changes nothing but the type, so the log entry is the proof that the conversion went
        // through this callback.
        d.notesClipToBeats = [this] (int t, const S::ContentState& notes)
        {
            calls.add ("to beats " + juce::String (t));
            auto beats = notes;
            beats.type = S::ContentState::Type::Beats;
            return beats;
        };
        // The clip id is ignored. The log shows on which track the editor was opened, not which
        // clip it was given.
        d.showClipInPianoRoll = [this] (int t, int64_t) { calls.add ("piano roll " + juce::String (t)); };
        // Runs posted work at once, so its effects are visible when the drop returns and no
        // message loop is needed.
        d.post = [] (std::function<void()> f) { f(); };
        d.showRack = [this] { calls.add ("rack"); };
        // Reads the flag on each call, so a test can change engineLacksClips between two drops on
        // the same Harness.
        d.engineHoldsAudioClip = [this] (int64_t) { return !engineLacksClips; };
        // The callbacks capture this, so a Harness has to stay at the address where it was built.
        // Holding the controller by pointer lets a test destroy it while the store lives on.
        drops = std::make_unique<BrowserDropController> (store, std::move (d));
    }

    // A part of a MIDI file with `count` notes (none: a part the loop must skip).
    static Virodad::MidiImportTrackPlan part (const juce::String& name, int count = 1, const juce::String& instrument = "synth",
                                              int program = -1)
    {
        Virodad::MidiImportTrackPlan spec;
        spec.name = name;
        spec.instrumentId = instrument;
        spec.generalMidiProgram = program;
        juce::Array<juce::var> notes;
        // Each note lasts one beat and starts where the one before it ends: a count of 3 gives
        // starts 0, 1 and 2.
        for (int i = 0; i < count; ++i)
            notes.add (juce::JSON::parse (R"({"note":60,"velocity":100,"start":)" + juce::String (i) + R"(,"duration":1})"));
        spec.notes = notes;
        // An empty part still gets a length of 1, so it is the lack of notes, not a zero length,
        // that has to make the controller skip it.
        spec.lengthBeats = juce::jmax (1, count);
        return spec;
    }
    // Left empty, each readable file yields one part named after it. A test that needs other parts
    // sets them before the drop, since the reader looks at this list during the call.
    std::vector<Virodad::MidiImportTrackPlan> midiParts;
    // The engine holds none of the clips the store makes.
    bool engineLacksClips = false;

    const S::AppState& state() const { return store.getState(); }
    // Returns pointers rather than copies, so the tests fetch them anew after each dispatch.
    std::vector<const S::ContentState*> clipsOn (int track) const { return state().trackContents (track); }
};

// One row of the table. The check runs after the drop and before the undo, so it sees the finished
// result.
struct DropCase
{
    const char* name;
    std::vector<Kind> tracks;
    std::function<void (Harness&, const juce::File& wav)> drop;
    // What the state shows afterwards.
    std::function<void (Harness&, const juce::File& wav)> check;
    // Compared with the first entry of the store's undo labels, which is the newest step.
    const char* undoLabel;
};

// All rows share the files created here, but each gets a Harness of its own, so a row can neither
// see the tracks nor the log of another.
TEST (BrowserDropController, EachDropIsOneUndoStepThatRestoresTheState)
{
    juce::TemporaryFile temp;
    // Written first because writeWav also creates the directory that the files below are put into.
    const auto wav = writeWav (temp.getFile().getChildFile ("Kick 808.wav"), 24000); // half a second: one beat at 120
    const auto mid = temp.getFile().getChildFile ("Riff.mid");
    mid.replaceWithText ("stand-in: the reader is the shell's");
    // Clip files and the MIDI file only have to exist, since the Harness readers never look at
    // their content.
    const auto notesClip = temp.getFile().getChildFile ("Hook.kelvclip"), beatsClip = temp.getFile().getChildFile ("Groove beats.kelvclip");
    notesClip.replaceWithText ("stand-in"), beatsClip.replaceWithText ("stand-in");

    const std::vector<DropCase> cases{
        {"sample on an audio track at a beat", {Kind::Instrument, Kind::Audio},
         [] (Harness& h, const juce::File& f) { h.drops->handleSampleDrop (1, f.getFullPathName(), 2.0); },
         [] (Harness& h, const juce::File&)
         {
             // ASSERT guards the [0] accesses that follow. Inside a lambda it ends the lambda
             // alone, so the undo checks of the row still run.
             ASSERT_EQ (h.clipsOn (1).size(), 1u);
             EXPECT_DOUBLE_EQ (h.clipsOn (1)[0]->startBeat, 2.0);
             EXPECT_NEAR (h.clipsOn (1)[0]->lengthBeats, 1.0, 1e-9);
             EXPECT_EQ (h.clipsOn (1)[0]->name, "Kick 808");
         },
         "Create clip"},
        {"sample on an instrument track lands on the first audio track", {Kind::Instrument, Kind::Bus, Kind::Audio, Kind::Audio},
         [] (Harness& h, const juce::File& f) { h.drops->handleSampleDrop (0, f.getFullPathName(), 3.0); },
         [] (Harness& h, const juce::File&) { EXPECT_EQ (h.clipsOn (2).size(), 1u); },
         "Create clip"},
        {"sample with no audio track makes one", {Kind::Instrument},
         [] (Harness& h, const juce::File& f) { h.drops->handleSampleDrop (0, f.getFullPathName(), 0.0); },
         [] (Harness& h, const juce::File&)
         {
             // One instrument track plus the new audio track.
             ASSERT_EQ (h.state().tracks.size(), 2u);
             EXPECT_EQ (h.state().tracks[1].type, Kind::Audio);
             EXPECT_EQ (h.clipsOn (1).size(), 1u);
         },
         "Create track with sample"},
        {"sample to a new track takes the dropped name", {Kind::Instrument},
         [] (Harness& h, const juce::File& f) { h.drops->handleSampleDropToNewTrack (f.getFullPathName(), "Drums"); },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.state().tracks.size(), 2u);
             EXPECT_EQ (h.state().tracks[1].name, "Drums");
         },
         "Create track with sample"},
        {"sample inserted at position 0", {Kind::Instrument, Kind::Instrument},
         [] (Harness& h, const juce::File& f) { h.drops->handleSampleDropToInsertedTrack (f.getFullPathName(), "", 0); },
         [] (Harness& h, const juce::File&)
         {
             // An appended track would land at index 2 and leave an instrument track at 0, so the
             // kind check at index 0 tells an insert from an append.
             ASSERT_EQ (h.state().tracks.size(), 3u);
             EXPECT_EQ (h.state().tracks[0].type, Kind::Audio);
             // The name passed in is empty here, so the track is named after the file without its
             // extension. In the row above, a given name wins over the file's.
             EXPECT_EQ (h.state().tracks[0].name, "Kick 808");
             EXPECT_EQ (h.clipsOn (0).size(), 1u);
         },
         "Insert track with sample"},
        {"sample to a new sampler track", {Kind::Audio},
         [] (Harness& h, const juce::File& f) { h.drops->handleSampleDropToNewSamplerTrack (f.getFullPathName(), ""); },
         [] (Harness& h, const juce::File& f)
         {
             ASSERT_EQ (h.state().tracks.size(), 2u);
             const auto& t = h.state().tracks[1];
             // The sampler keeps the path twice, at the top level and in its first layer, and both
             // must name the same file.
             EXPECT_EQ (t.internalInstrumentId, "sampler");
             EXPECT_EQ (t.internalInstrumentState["samplePath"].toString(), f.getFullPathName());
             EXPECT_EQ (t.internalInstrumentState["layers"][0]["samplePath"].toString(), f.getFullPathName());
         },
         "Create sampler track from sample"},
        {"sample on a sampler track loads its first layer (the name is not used)", {Kind::Instrument},
         [] (Harness& h, const juce::File& f)
         {
             // This set-up runs after the row's undo count was taken. It passes false as the first
             // flag of its undo info, and the row holds only if the load adds no step of its own.
             auto* st = new juce::DynamicObject();
             st->setProperty ("layers", juce::Array<juce::var> {juce::var (new juce::DynamicObject())});
             h.store.dispatch (S::LoadInternalInstrumentAction{0, "sampler", juce::var (st), S::makeActionUndoInfo ("Load", false, false)});
             h.drops->handleSampleDropOnInstrument (0, f.getFullPathName(), "Snare");
         },
         [] (Harness& h, const juce::File& f)
         {
             const auto& t = h.state().tracks[0];
             EXPECT_EQ (t.internalInstrumentState["samplePath"].toString(), f.getFullPathName());
             EXPECT_EQ (t.internalInstrumentState["layers"][0]["samplePath"].toString(), f.getFullPathName());
             EXPECT_NE (t.name, "Snare");
             EXPECT_TRUE (h.calls.contains ("select 0"));
         },
         "Update internal instrument"},
        {"MIDI file on an instrument track", {Kind::Instrument},
         [mid] (Harness& h, const juce::File&) { h.drops->handleMidiDrop (0, mid.getFullPathName(), 4.0); },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.clipsOn (0).size(), 1u);
             EXPECT_EQ (h.clipsOn (0)[0]->name, "Riff");
             EXPECT_DOUBLE_EQ (h.clipsOn (0)[0]->startBeat, 4.0);
             EXPECT_EQ (h.clipsOn (0)[0]->notesData.size(), 3) << "a one-part file places the whole file's notes";
             EXPECT_EQ (h.state().tracks.size(), 1u);
             EXPECT_TRUE (h.calls.contains ("piano roll 0"));
         },
         "Import MIDI clip"},
        {"three-part MIDI file on track 2: the others right below it", {Kind::Instrument, Kind::Instrument, Kind::Instrument, Kind::Audio},
         [mid] (Harness& h, const juce::File&)
         {
             // The note counts 2, 1 and 4 differ, so a clip can be traced back to its part, and
             // only Bass carries a program. The list has to be set before the drop reads it.
             h.midiParts = {Harness::part ("Lead", 2), Harness::part ("Bass", 1, "synth", 33), Harness::part ("Drums", 4, "drums")};
             h.drops->handleMidiDrop (2, mid.getFullPathName(), 4.0);
         },
         [] (Harness& h, const juce::File&)
         {
             const auto& tracks = h.state().tracks;
             // Four tracks plus two: the first part uses the dropped track 2, Bass goes to 3 and
             // Drums to 4, and the audio track moves from 3 to 5.
             ASSERT_EQ (tracks.size(), 6u);
             ASSERT_EQ (h.clipsOn (2).size(), 1u);
             EXPECT_EQ (h.clipsOn (2)[0]->name, "Lead");
             EXPECT_EQ (h.clipsOn (2)[0]->notesData.size(), 2);
             EXPECT_TRUE (tracks[2].internalInstrumentId.isEmpty()) << "the dropped track keeps its instrument";
             EXPECT_EQ (tracks[3].name, "Bass");
             EXPECT_EQ (tracks[3].internalInstrumentId, "synth");
             EXPECT_EQ (tracks[4].name, "Drums");
             EXPECT_EQ (tracks[4].internalInstrumentId, "drums");
             EXPECT_EQ (tracks[5].type, Kind::Audio) << "the track that was below moved down";
             for (int t : {3, 4})
             {
                 ASSERT_EQ (h.clipsOn (t).size(), 1u);
                 EXPECT_DOUBLE_EQ (h.clipsOn (t)[0]->startBeat, 4.0);
             }
             // Index 3 is where Bass ends up. Appended to four tracks it would first stand at 4,
             // so the logged 3 shows that the program was applied with the track's final position.
             EXPECT_TRUE (h.calls.contains ("program 3 synth 33"));
             EXPECT_EQ (h.calls.joinIntoString (",").indexOf ("program 4"), -1) << "a part without a program gets none";
         },
         "Import MIDI clip"},
        {"a MIDI part without notes makes no track", {Kind::Audio},
         [mid] (Harness& h, const juce::File&)
         {
             // The silent part sits in the middle, so the test also sees that C closes up to index
             // 2 and no gap or empty track is left.
             h.midiParts = {Harness::part ("A"), Harness::part ("Silent", 0), Harness::part ("C")};
             h.drops->handleMidiDropToNewTracks ({mid.getFullPathName()}, 1.0);
         },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.state().tracks.size(), 3u);
             EXPECT_EQ (h.state().tracks[1].name, "A");
             EXPECT_EQ (h.state().tracks[2].name, "C");
             EXPECT_TRUE (h.calls.contains ("select 1")) << "the first new track is selected and shown";
             EXPECT_TRUE (h.calls.contains ("piano roll 1"));
         },
         "Create tracks from MIDI"},
        {"the import dialog's plans become tracks at the insert index under its own label", {Kind::Instrument, Kind::Audio},
         [] (Harness& h, const juce::File&)
         {
             Virodad::MidiImportOptions options;
             // A start below 0 is given on purpose, and the insert index lies between the two
             // existing tracks so that an append would be noticed.
             options.startBeat = -1.0;
             options.insertIndex = 1;
             options.selectAndShow = false;
             const auto made = h.drops->importMidiParts (
                 {Harness::part ("Lead", 2), Harness::part ("Silent", 0), Harness::part ("Bass", 1, "sub")}, options,
                 "Import MIDI File");
             // Counts the tracks made, not the parts handed in: of three parts, the one without
             // notes is left out.
             EXPECT_EQ (made, 2);
         },
         [] (Harness& h, const juce::File&)
         {
             const auto& tracks = h.state().tracks;
             ASSERT_EQ (tracks.size(), 4u);
             EXPECT_EQ (tracks[1].name, "Lead");
             EXPECT_EQ (tracks[2].name, "Bass");
             EXPECT_EQ (tracks[2].internalInstrumentId, "sub");
             EXPECT_EQ (tracks[3].type, Kind::Audio) << "the tracks after the insert index move down";
             ASSERT_EQ (h.clipsOn (1).size(), 1u);
             EXPECT_DOUBLE_EQ (h.clipsOn (1)[0]->startBeat, 0.0) << "a start before 0 begins at 0";
             EXPECT_FALSE (h.calls.contains ("select 1")) << "not asked to select and show";
         },
         "Import MIDI File"},
        {"the options' createTrack makes each new track instead of addTrack, and -1 from it stops the import",
         {Kind::Instrument},
         [] (Harness& h, const juce::File&)
         {
             Virodad::MidiImportOptions options;
             options.selectAndShow = false;
             // Captured by reference, which works because the import calls createTrack before it
             // returns.
             int asked = 0;
             options.createTrack = [&h, &asked]
             {
                 // The first request makes a track and the second is refused. One track made after
                 // two requests shows that the import stops there but keeps and reports what it
                 // already has.
                 if (++asked > 1)
                     return -1;
                 h.store.dispatch (S::AddTrackAction{(int) Kind::Instrument, -1, h.store.nextEntityId(), {}, {}, -1,
                                                     S::makeActionUndoInfo ("Add track", true, false)});
                 h.calls.add ("created");
                 return (int) h.state().tracks.size() - 1;
             };
             const auto made = h.drops->importMidiParts ({Harness::part ("One", 2), Harness::part ("Two", 1)}, options,
                                                         "Import MIDI File");
             EXPECT_EQ (made, 1);
             EXPECT_EQ (asked, 2);
         },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.state().tracks.size(), 2u);
             // Harness::addTrack writes nothing to the log, so this entry can come from the
             // callback alone.
             EXPECT_EQ (h.calls.indexOf ("created"), 0) << "the callback made the track";
             EXPECT_EQ (h.state().tracks[1].name, "One");
             EXPECT_EQ (h.clipsOn (1).size(), 1u);
         },
         "Import MIDI File"},
        {"notes clip file on a drums track becomes steps", {Kind::Instrument, Kind::Drums},
         [notesClip] (Harness& h, const juce::File&) { EXPECT_TRUE (h.drops->importClipFileOnTrack (1, notesClip, 2.0)); },
         [] (Harness& h, const juce::File&)
         {
             // The drums track takes a notes clip after conversion, so both the type in the state
             // and the log entry are checked.
             ASSERT_EQ (h.clipsOn (1).size(), 1u);
             const auto* clip = h.clipsOn (1)[0];
             EXPECT_EQ (clip->type, S::ContentState::Type::Beats);
             EXPECT_DOUBLE_EQ (clip->startBeat, 2.0);
             EXPECT_NE (clip->id, 77) << "a new id, not the file's";
             EXPECT_TRUE (h.calls.contains ("to beats 1"));
             EXPECT_FALSE (h.calls.contains ("piano roll 1"));
         },
         "Import clip"},
        {"beats clip file to a new track makes a drums track", {Kind::Instrument},
         [beatsClip] (Harness& h, const juce::File&) { EXPECT_TRUE (h.drops->createTrackFromClipFile (beatsClip, -3.0)); },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.state().tracks.size(), 2u);
             // The track kind follows the clip's type: a beats clip makes a drums track, whereas
             // the notes clip in the next row makes an instrument track.
             EXPECT_EQ (h.state().tracks[1].type, Kind::Drums);
             EXPECT_EQ (h.state().tracks[1].name, "Groove beats");
             ASSERT_EQ (h.clipsOn (1).size(), 1u);
             // The drop asked for beat -3, and the clip is expected at the beginning.
             EXPECT_DOUBLE_EQ (h.clipsOn (1)[0]->startBeat, 0.0);
             EXPECT_FALSE (h.calls.contains ("piano roll 1")) << "a beats clip does not open the piano roll";
         },
         "Create track from clip"},
        {"notes clip file to a new track gets the synth and the piano roll", {Kind::Audio},
         [notesClip] (Harness& h, const juce::File&) { EXPECT_TRUE (h.drops->createTrackFromClipFile (notesClip, 5.0)); },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.state().tracks.size(), 2u);
             EXPECT_EQ (h.state().tracks[1].type, Kind::Instrument);
             EXPECT_EQ (h.state().tracks[1].internalInstrumentId, "synth");
             ASSERT_EQ (h.clipsOn (1).size(), 1u);
             EXPECT_EQ (h.clipsOn (1)[0]->type, S::ContentState::Type::Notes);
             EXPECT_DOUBLE_EQ (h.clipsOn (1)[0]->startBeat, 5.0);
             EXPECT_TRUE (h.calls.contains ("piano roll 1"));
         },
         "Create track from clip"},
        {"MIDI files to new tracks", {Kind::Audio},
         [mid] (Harness& h, const juce::File&) { h.drops->handleMidiDropToNewTracks ({mid.getFullPathName(), mid.getFullPathName()}, -2.0); },
         [] (Harness& h, const juce::File&)
         {
             // The same path is passed twice and gives two tracks, so repeated files are not
             // merged.
             ASSERT_EQ (h.state().tracks.size(), 3u);
             EXPECT_EQ (h.state().tracks[2].name, "Riff");
             EXPECT_DOUBLE_EQ (h.clipsOn (2)[0]->startBeat, 0.0);
         },
         "Create tracks from MIDI"},
        {"built-in effect appended", {Kind::Bus},
         [] (Harness& h, const juce::File&) { h.drops->handleEffectDrop (0, "internal-effect:delay", "Delay", -1, 0); },
         [] (Harness& h, const juce::File&) { EXPECT_EQ (h.state().tracks[0].effects.size(), 1u); },
         "Drop effect"},
        {"hosted instrument on a new track", {Kind::Audio},
         [] (Harness& h, const juce::File&) { h.drops->handleInstrumentDropToNewTrack ("/p/Big Synth.clap", "", 2, "Pad", 9); },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.state().tracks.size(), 2u);
             // The drop gave no name, so the plugin file's name without extension is used. The 2
             // and "Pad" come back in the preset entry and the 9 as the uid in the replace entry.
             EXPECT_EQ (h.state().tracks[1].name, "Big Synth");
             EXPECT_TRUE (h.calls.contains ("preset 1 2 Pad"));
             EXPECT_TRUE (h.calls.contains ("replace 1 /p/Big Synth.clap 9"));
         },
         "Create track with instrument"},
        {"built-in instrument inserted, named after its id", {Kind::Audio, Kind::Audio},
         [] (Harness& h, const juce::File&) { h.drops->handleInstrumentDropToInsertedTrack ("internal-instrument:synth", "", 3, "x", 1, 0); },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.state().tracks.size(), 3u);
             // The name is the id that follows the "internal-instrument:" prefix. Index 1 lies
             // between the two audio tracks, so a track that was merely appended would fail here.
             EXPECT_EQ (h.state().tracks[1].name, "synth");
             EXPECT_EQ (h.state().tracks[1].internalInstrumentId, "synth");
         },
         "Insert track with instrument"},
        {"chord clip", {Kind::Instrument},
         [] (Harness& h, const juce::File&)
         {
             // Both the length of 0.1 and the start of -1 are out of range: the clip is expected
             // to have at least 0.25 beats and to start at 0.
             h.drops->createChordClip (0, juce::JSON::parse (R"([{"note":60,"velocity":90,"start":0,"duration":0.1}])"), 0.1, "Cmaj", -1.0);
         },
         [] (Harness& h, const juce::File&)
         {
             ASSERT_EQ (h.clipsOn (0).size(), 1u);
             EXPECT_DOUBLE_EQ (h.clipsOn (0)[0]->startBeat, 0.0);
             EXPECT_GE (h.clipsOn (0)[0]->lengthBeats, 0.25);
             EXPECT_TRUE (h.calls.contains ("piano roll 0")) << "the new chord clip is the one the editor shows";
         },
         "Create chord clip"},
    };

    for (const auto& c : cases)
    {
        // Adds the row's name to failure messages, since all rows share the lines below.
        SCOPED_TRACE (c.name);
        Harness h (c.tracks);
        // A copy, not a reference, so it still shows the old state after the drop.
        const auto before = h.state();
        const auto undoBefore = h.store.getUndoCount();
        c.drop (h, wav);
        c.check (h, wav);
        // ASSERT ends the whole test here, because without the new step the label lookup and the
        // undo below would deal with something else.
        ASSERT_EQ (h.store.getUndoCount(), undoBefore + 1);
        EXPECT_EQ (h.store.getUndoLabels()[0], c.undoLabel);
        // A single undo has to take back everything the drop did, including a track that was
        // created, moved and filled along the way.
        h.store.dispatch (S::UndoAction{});
        EXPECT_EQ (h.state().tracks.size(), before.tracks.size());
        EXPECT_EQ (h.state().contents.size(), before.contents.size());
        // Names are compared by position, which notices a track restored in the wrong place where
        // the counts alone would agree.
        for (size_t i = 0; i < before.tracks.size(); ++i)
            EXPECT_EQ (h.state().tracks[i].name, before.tracks[i].name);
    }
}

// Each group tries several refusals on one Harness and looks at the undo count or the state
// afterwards, so a single drop that changes something fails the group.
TEST (BrowserDropController, RefusedDropsChangeNothing)
{
    juce::TemporaryFile temp;
    const auto wav = writeWav (temp.getFile().getChildFile ("a.wav"), 100);
    // The extension is that of an audio file but the content is plain text, so the refusal has to
    // come from reading the file and not from its name.
    const auto text = temp.getFile().getChildFile ("b.wav");
    text.replaceWithText ("not audio");

    std::vector<Kind> full (128, Kind::Instrument);
    Harness h (full);
    h.drops->handleSampleDrop (0, wav.getFullPathName(), 0.0); // no audio track and no room for one
    // With 128 tracks the last index is 127, so this is the first index out of range.
    h.drops->handleSampleDrop (128, wav.getFullPathName(), 0.0);
    h.drops->handleSampleDropToNewTrack (wav.getFullPathName(), "");
    h.drops->handleMidiEffectDrop (0, "/no/such/plugin.clap", -1, 0);
    // The prefix is there but no id follows it.
    h.drops->handleMidiEffectDrop (0, "internal-midi-effect:", -1, 0);
    EXPECT_EQ (h.store.getUndoCount(), 0u);
    EXPECT_EQ (h.state().tracks.size(), 128u);

    Harness audio ({Kind::Audio});
    EXPECT_FALSE (audio.drops->handleSampleDrop (0, text, 0.0));
    EXPECT_TRUE (audio.calls.contains ("load error " + text.getFullPathName()));
    audio.drops->handleInstrumentDrop (0, "internal-instrument:synth", -1, {}, 0);
    // The Harness reader accepts any existing file, so the message expected next comes from the
    // kind of the track and not from the content of the file.
    audio.drops->handleMidiDrop (0, wav.getFullPathName(), 0.0);
    EXPECT_TRUE (audio.calls.contains ("message Cannot Drop MIDI Here"));
    EXPECT_EQ (audio.store.getUndoCount(), 0u);

    // Clips that do not fit their track, files that hold none and empty chords.
    const auto notesClip = temp.getFile().getChildFile ("n.kelvclip"), beatsClip = temp.getFile().getChildFile ("beats.kelvclip");
    notesClip.replaceWithText ("x"), beatsClip.replaceWithText ("x");
    // Beats do not fit the instrument track and notes do not fit the audio track.
    Harness keys ({Kind::Instrument, Kind::Audio});
    EXPECT_FALSE (keys.drops->importClipFileOnTrack (0, beatsClip, 0.0));
    EXPECT_FALSE (keys.drops->importClipFileOnTrack (1, notesClip, 0.0));
    EXPECT_FALSE (keys.drops->importClipFileOnTrack (0, temp.getFile().getChildFile ("gone.kelvclip"), 0.0));
    // The missing file must be noticed without leaving an empty track behind, which the track
    // count of 2 below confirms.
    EXPECT_FALSE (keys.drops->createTrackFromClipFile (temp.getFile().getChildFile ("gone.kelvclip"), 0.0));
    keys.drops->createChordClip (0, juce::JSON::parse ("[]"), 1.0, "C", 0.0);
    EXPECT_TRUE (keys.state().contents.empty());
    EXPECT_EQ (keys.state().tracks.size(), 2u);

    // MIDI files that cannot be read: the message names the file; nothing changes.
    Harness reader ({Kind::Instrument});
    reader.drops->handleMidiDrop (0, temp.getFile().getChildFile ("gone.mid").getFullPathName(), 0.0);
    EXPECT_TRUE (reader.calls.contains ("message MIDI Load Error"));
    EXPECT_EQ (reader.store.getUndoCount(), 0u);
}

// With 127 tracks there is room for one more: "One" becomes index 127, the next request gets -1
// and the import ends. What was made remains and is undone in one step.
TEST (BrowserDropController, TheTrackLimitStopsAMidiImportAndKeepsWhatWasMadeInOneStep)
{
    juce::TemporaryFile temp;
    const auto mid = temp.getFile().getChildFile ("Song.mid");
    // No WAV is written in this test, so nothing else has created the directory yet.
    mid.getParentDirectory().createDirectory();
    mid.replaceWithText ("stand-in");
    Harness h (std::vector<Kind> (127, Kind::Audio));
    h.midiParts = {Harness::part ("One"), Harness::part ("Two"), Harness::part ("Three")};
    h.drops->handleMidiDropToNewTracks ({mid.getFullPathName()}, 0.0);
    ASSERT_EQ (h.state().tracks.size(), 128u);
    EXPECT_EQ (h.state().tracks[127].name, "One");
    EXPECT_EQ (h.store.getUndoCount(), 1u);
    EXPECT_EQ (h.store.getUndoLabels()[0], "Create tracks from MIDI");
    h.store.dispatch (S::UndoAction{});
    EXPECT_EQ (h.state().tracks.size(), 127u);
}

TEST (BrowserDropController, AVeryShortSampleStillGetsALength)
{
    juce::TemporaryFile temp;
    // With no frames the duration is 0, so a length taken straight from it would be 0 as well and
    // the clip could not be seen or grabbed.
    const auto wav = writeWav (temp.getFile().getChildFile ("click.wav"), 0);
    Harness h ({Kind::Audio});
    ASSERT_TRUE (h.drops->handleSampleDrop (0, wav, 0.0));
    EXPECT_GT (h.clipsOn (0)[0]->lengthBeats, 0.0);
}

// A sample clip the store made but the engine does not hold is reported and
// the drop fails: nothing is placed, selected or added to the project samples.
TEST (BrowserDropController, ASampleClipTheEngineLacksIsReportedAndTheDropFails)
{
    juce::TemporaryFile temp;
    const auto wav = writeWav (temp.getFile().getChildFile ("kick.wav"), 4800);
    Harness h ({Kind::Audio});
    h.engineLacksClips = true;
    EXPECT_FALSE (h.drops->handleSampleDrop (0, wav, 0.0));
    EXPECT_TRUE (h.calls.contains ("report content_missing_after_create")) << h.calls.joinIntoString ("; ");
    EXPECT_FALSE (h.calls.contains ("select 0"));

    // The log still holds the earlier report, which would make the check for its absence fail. The
    // second drop on the same Harness shows that the failure does not block later ones.
    h.calls.clear();
    h.engineLacksClips = false;
    EXPECT_TRUE (h.drops->handleSampleDrop (0, wav, 4.0));
    EXPECT_FALSE (h.calls.joinIntoString (";").contains ("report"));
    EXPECT_TRUE (h.calls.contains ("select 0"));
}

TEST (BrowserDropController, ReplacingAClipsSampleKeepsItsStartInOneStep)
{
    juce::TemporaryFile temp;
    const auto a = writeWav (temp.getFile().getChildFile ("a.wav"), 4800);
    const auto b = writeWav (temp.getFile().getChildFile ("b.wav"), 9600);
    Harness h ({Kind::Audio});
    ASSERT_TRUE (h.drops->handleSampleDrop (0, a, 6.0));
    // The id is copied out before the replacement, since the clip it belongs to may no longer
    // exist afterwards.
    const auto id = h.clipsOn (0)[0]->id;
    h.drops->handleSampleDropOnContent (0, id, b.getFullPathName());
    ASSERT_EQ (h.clipsOn (0).size(), 1u);
    EXPECT_EQ (h.clipsOn (0)[0]->name, "b");
    EXPECT_DOUBLE_EQ (h.clipsOn (0)[0]->startBeat, 6.0);
    EXPECT_EQ (h.store.getUndoLabels()[0], "Replace sample clip");
    // One step for the first drop and one for the replacement, so removing the old clip and adding
    // the new one do not count separately.
    EXPECT_EQ (h.store.getUndoCount(), 2u);
    // A clip of another track is not replaced: the sample lands at beat 0.
    h.drops->handleSampleDropOnContent (0, 424242, a.getFullPathName());
    EXPECT_EQ (h.clipsOn (0).size(), 2u);
}

TEST (BrowserDropController, CloudSamplesLandOnTheirTrackAfterItMovedAndNowhereAfterItWent)
{
    juce::TemporaryFile temp;
    const auto wav = writeWav (temp.getFile().getChildFile ("kits/Kick.wav"), 4800);
    Harness h ({Kind::Audio, Kind::Audio, Kind::Instrument});
    h.drops->handleCloudSampleDrop (1, "kits/808/Kick.wav", "");
    // The track moves from 1 to 2 while the download is pending. The sample is expected on track
    // 2, so an index remembered at the time of the drop would miss it.
    h.store.dispatch (S::MoveTrackAction{1, 2, 0, S::makeActionUndoInfo ("Move track", true, false)});
    ASSERT_EQ (h.pendingFetches.size(), 1u);
    h.pendingFetches[0] (wav);
    EXPECT_EQ (h.clipsOn (2).size(), 1u);

    h.drops->handleCloudSampleDropToNewTrack ("kits/808/Kick.wav", "");
    h.pendingFetches[1] (wav);
    EXPECT_EQ (h.state().tracks.back().name, "Kick");

    h.drops->handleCloudSampleDrop (0, "x/y.wav", "");
    // Calls back with a file that was never written, as if the cached download had vanished.
    h.pendingFetches[2] (temp.getFile().getChildFile ("missing.wav"));
    EXPECT_TRUE (h.calls.contains ("report cloud_sample_cache_missing"));

    // A download finishing after the controller went does nothing.
    h.drops->handleCloudSampleDropToNewTrack ("kits/808/Kick.wav", "");
    // Counted after the request and before the late callback, so the comparison below covers just
    // what the callback does.
    const auto tracks = h.state().tracks.size();
    // The pending callback lives on in the Harness and is called once the controller is gone, so
    // it has to notice that by itself.
    h.drops.reset();
    h.pendingFetches[3] (wav);
    EXPECT_EQ (h.state().tracks.size(), tracks);
}

// Two sampler tracks are in play, so a sample that lands on the wrong one is seen. When both lack
// a uid the target cannot be identified, and then neither track may receive it.
TEST (BrowserDropController, ACloudSampleForASamplerLandsOnlyOnTheTrackItWasDroppedOn)
{
    juce::TemporaryFile temp;
    const auto wav = writeWav (temp.getFile().getChildFile ("kits/Snare.wav"), 4800);
    const auto samplePathOf = [] (const S::TrackState& t) { return t.internalInstrumentState["samplePath"].toString(); };

    struct Case
    {
        const char* name;
        bool emptyUids;
        // The value -1 matches no track index, so the loop at the end expects both tracks to be
        // without a sample.
        int expectLoadedOn; // -1: none
    };
    for (const auto& c : {Case {"own uid", false, 1}, Case {"no uid", true, -1}})
    {
        SCOPED_TRACE (c.name);
        Harness h ({Kind::Instrument, Kind::Instrument});
        for (int t = 0; t < 2; ++t)
        {
            auto* state = new juce::DynamicObject();
            state->setProperty ("samplePath", "");
            h.store.dispatch (S::LoadInternalInstrumentAction {t, "sampler", juce::var (state),
                                                               S::makeActionUndoInfo ("Load instrument", true, false)});
        }
        if (c.emptyUids)
        {
            // Works on a copy and puts it back into the store before the drop, so the uid is
            // already blank when the drop is made.
            auto state = h.state();
            for (auto& t : state.tracks)
                t.trackUid = {};
            h.store.replaceState (state, true);
        }
        h.drops->handleCloudSampleDropOnInstrument (1, "kits/Snare.wav", "");
        ASSERT_EQ (h.pendingFetches.size(), 1u);
        h.pendingFetches[0] (wav);
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ (samplePathOf (h.state().tracks[(size_t) t]), t == c.expectLoadedOn ? wav.getFullPathName() : juce::String())
                << "track " << t;
    }
}

// Three built-in effects are appended first, which gives the hosted one a slot in the middle of
// the chain to go to.
TEST (BrowserDropController, HostedEffectsInsertWithLanesShiftedAndRespectTheChainLimit)
{
    Harness h ({Kind::Audio});
    for (int i = 0; i < 3; ++i)
        h.drops->handleEffectDrop (0, "internal-effect:gain", "", -1, 0);
    // Removes whatever the first three drops logged, so the shift and rack entries below belong to
    // the hosted effect.
    h.calls.clear();
    h.drops->handleEffectDrop (0, "/p/Verb.clap", "Verb", 1, 4);
    const auto& fx = h.state().tracks[0].effects;
    ASSERT_EQ (fx.size(), 4u);
    // Track 0, slot 1: the lanes of effects from the insert slot on have to follow their effects
    // when those move back by one.
    EXPECT_TRUE (h.calls.contains ("shift 0 1"));
    EXPECT_TRUE (h.calls.contains ("rack"));
    h.drops->handleEffectDrop (0, "/p/Verb.clap", "", 9, 4); // past the end: appended
    EXPECT_EQ (h.state().tracks[0].effects.size(), 5u);
}

TEST (DropRules, KindsVerdictsHintsAndStemNames)
{
    using Virodad::DropFileKind;
    EXPECT_EQ (Virodad::classifyDroppedFile ("/a/B.WAV"), DropFileKind::Audio);
    // The last extension decides, so a ".mid" further forward in the name does not count. In the
    // next line the dot belongs to the folder, and the file itself has no extension.
    EXPECT_EQ (Virodad::classifyDroppedFile ("/a/b.mid.txt"), DropFileKind::None);
    EXPECT_EQ (Virodad::classifyDroppedFile ("/a.b/c"), DropFileKind::None);
    EXPECT_EQ (Virodad::classifyDroppedFile ("x.kelvclip"), DropFileKind::Clip);
    // Returns a position in the list and not a kind: the text file at 0 is passed over and the
    // MIDI file at 1 is found.
    EXPECT_EQ (Virodad::indexOfFirstSupportedDroppedFile ({"a.txt", "b.mid"}), 1);
    EXPECT_EQ (Virodad::dropVerdictForTrack (DropFileKind::Audio, (int) Kind::Instrument), 1);
    EXPECT_EQ (Virodad::dropVerdictForTrack (DropFileKind::Midi, (int) Kind::Drums), 2);
    EXPECT_EQ (Virodad::dropVerdictForTrack (DropFileKind::Clip, (int) Kind::Drums), 0);
    EXPECT_EQ (Virodad::dropHintForTrack (DropFileKind::Audio, (int) Kind::Bus), "Buses hold automation only");
    EXPECT_EQ (Virodad::dropHintForEmptyArea ({}), "");
    // The hint names the track kind when all files agree on it, and falls back to plain "tracks"
    // for the mix of MIDI and audio below.
    EXPECT_EQ (Virodad::dropHintForEmptyArea ({"a.mid", "b.midi"}), "Drop to create Instrument tracks");
    EXPECT_EQ (Virodad::dropHintForEmptyArea ({"a.mid", "b.wav"}), "Drop to create tracks");

    const auto names = [] (juce::StringArray files)
    {
        juce::Array<juce::File> list;
        for (const auto& f : files)
            list.add (juce::File ("/s/" + f));
        return Virodad::deriveStemTrackNames (list);
    };
    // The leading number goes first, which leaves "Song_Drums" and "Song_Bass". The part they
    // share, "Song_", is then dropped.
    EXPECT_EQ (names ({"01 Song_Drums.wav", "02 Song_Bass.wav"}), juce::StringArray ({"Drums", "Bass"}));
    EXPECT_EQ (names ({"01 - Kick.wav"}), juce::StringArray ({"Kick"}));
    // Both names are the same, so taking off what they share would leave nothing. The full name is
    // kept for each.
    EXPECT_EQ (names ({"Song_.wav", "Song_.wav"}), juce::StringArray ({"Song_", "Song_"}));
}

// Starting from 127 tracks, the first stem takes the last free place and the other two are counted
// as skipped.
TEST (BrowserDropController, StemsBeyondTheTrackLimitAreSkipped)
{
    juce::TemporaryFile temp;
    std::vector<std::pair<juce::File, juce::File>> pairs;
    for (const char* n : {"01 Song_Drums.wav", "02 Song_Bass.wav", "03 Song_Keys.wav"})
    {
        const auto f = writeWav (temp.getFile().getChildFile (n), 4800);
        pairs.emplace_back (f, f);
    }
    Harness h (std::vector<Kind> (127, Kind::Instrument));
    const auto result = h.drops->importStems (pairs, 0.0);
    EXPECT_EQ (result.imported, 1);
    EXPECT_EQ (result.skipped, 2);
    // "Drums" and not "Song_Drums": the part shared by the stems is taken off even though just one
    // of them gets a track.
    EXPECT_EQ (h.state().tracks.back().name, "Drums");
    EXPECT_EQ (h.store.getUndoLabels()[0], "Import stems");
}
} // namespace
