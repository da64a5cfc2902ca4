// MIDI files and clip files dropped on the arrangement, through the shell as
// the user's drop reaches it: a file's parts become tracks below the dropped
// one, clip files land on tracks that can play them, one undo step each.

#include "shell/ops/OpsShellFixture.h"

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "rack/RackTabComponent.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/framework/PresetFolders.h"

namespace
{
namespace S = VirodadStore;
using Kind = S::TrackState::Type;
constexpr int ppq = 96;

// A type 1 file, tracks in an unusual order: a conductor track with no
// notes, the bass (program 33, channel 3), drums on channel 10, then a
// piano part (program 0) on channel 1.
juce::File writeThreePartFile (const juce::File& file)
{
    juce::MidiMessageSequence conductor, bass, drums, keys;
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    bass.addEvent (juce::MidiMessage::textMetaEvent (3, "Bass"), 0);
    bass.addEvent (juce::MidiMessage::programChange (3, 33), 0);
    drums.addEvent (juce::MidiMessage::textMetaEvent (3, "Beat"), 0);
    keys.addEvent (juce::MidiMessage::textMetaEvent (3, "Keys"), 0);
    keys.addEvent (juce::MidiMessage::programChange (1, 0), 0);
    for (int beat = 0; beat < 4; ++beat)
    {
        bass.addEvent (juce::MidiMessage::noteOn (3, 40, (juce::uint8) 100), beat * ppq);
        bass.addEvent (juce::MidiMessage::noteOff (3, 40), beat * ppq + ppq / 2);
        drums.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), beat * ppq);
        drums.addEvent (juce::MidiMessage::noteOff (10, 36), beat * ppq + ppq / 4);
    }
    keys.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 2 * ppq);
    keys.addEvent (juce::MidiMessage::noteOff (1, 64), 3 * ppq);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ppq);
    for (auto* s : {&conductor, &bass, &drums, &keys})
    {
        s->updateMatchedPairs();
        s->sort();
        midi.addTrack (*s);
    }
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

// One part called "Lead" with program 81, "Lead 2 (sawtooth)".
juce::File writeLeadFile (const juce::File& file)
{
    juce::MidiMessageSequence lead;
    lead.addEvent (juce::MidiMessage::textMetaEvent (3, "Lead"), 0);
    lead.addEvent (juce::MidiMessage::programChange (2, 81), 0);
    lead.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 100), ppq);
    lead.addEvent (juce::MidiMessage::noteOff (2, 67), 2 * ppq);
    lead.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ppq);
    midi.addTrack (lead);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

class MidiAndClipDropsShell : public VirodadTest::OpsShellFixture
{
protected:
    std::vector<std::pair<juce::String, juce::String>> messages;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
    }
    const S::AppState& state() const { return shell->getStore().getState(); }
    template <typename Intent> void send (Intent intent) { shell->getArrangementPanel().sendIntent (std::move (intent)); }
    void dropBelowTheTracks (const juce::File& file)
    {
        auto& lanes = shell->getArrangementPanel().getLanesContent();
        auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (&lanes);
        ASSERT_NE (target, nullptr);
        ASSERT_TRUE (target->isInterestedInFileDrag ({file.getFullPathName()}));
        target->filesDropped ({file.getFullPathName()}, 40, juce::jmax (2, lanes.getHeight() - 2));
    }
};

TEST_F (MidiAndClipDropsShell, AThreePartFileOnATrackKeepsTheFirstPartThereAndTheOthersBelowItInOneStep)
{
    for (auto kind : {Kind::Instrument, Kind::Instrument, Kind::Audio})
        addTrack (kind);
    const auto file = writeThreePartFile (home.getChildFile ("Groove.mid"));
    const auto undoBefore = shell->getStore().getUndoCount();
    send (Virodad::Arrangement::DropMidiFileOnTrackIntent{1, file.getFullPathName(), 8.0});

    ASSERT_EQ (state().tracks.size(), 5u);
    EXPECT_EQ (state().tracks[4].type, Kind::Audio) << "the audio track moved below the new ones";
    ASSERT_EQ (state().trackContents (1).size(), 1u);
    EXPECT_EQ (state().trackContents (1)[0]->name, "Bass");
    EXPECT_EQ (state().trackContents (1)[0]->notesData.size(), 4);
    EXPECT_DOUBLE_EQ (state().trackContents (1)[0]->startBeat, 8.0);
    const auto& drums = state().tracks[2];
    EXPECT_EQ (drums.name, "Beat");
    EXPECT_TRUE (drums.internalInstrumentId == "drums" || drums.internalInstrumentId == "analogdrums")
        << drums.internalInstrumentId;
    EXPECT_EQ (state().tracks[3].name, "Keys");
    EXPECT_FALSE (state().tracks[3].internalInstrumentId.isEmpty());
    for (int t : {2, 3})
    {
        ASSERT_EQ (state().trackContents (t).size(), 1u) << t;
        EXPECT_DOUBLE_EQ (state().trackContents (t)[0]->startBeat, 8.0);
    }
    EXPECT_EQ (state().trackContents (3)[0]->notesData.size(), 1);
    EXPECT_TRUE (messages.empty());

    ASSERT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Import MIDI clip");
    EXPECT_TRUE (shell->performUndo());
    EXPECT_EQ (state().tracks.size(), 3u);
    EXPECT_TRUE (state().contents.empty());
    EXPECT_EQ (state().tracks[2].type, Kind::Audio);
}

TEST_F (MidiAndClipDropsShell, AFileOnTheEmptyAreaMakesATrackPerPartAndShowsTheFirst)
{
    const auto file = writeThreePartFile (home.getChildFile ("Groove.mid"));
    send (Virodad::Arrangement::DropMidiFilesAsTracksIntent{{file.getFullPathName()}, -4.0});
    ASSERT_EQ (state().tracks.size(), 3u);
    for (int t = 0; t < 3; ++t)
    {
        ASSERT_EQ (state().trackContents (t).size(), 1u);
        EXPECT_DOUBLE_EQ (state().trackContents (t)[0]->startBeat, 0.0);
    }
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create tracks from MIDI");
    const auto* shown = shell->getActiveContent();
    ASSERT_NE (shown, nullptr) << "the first new track's clip is shown in the editor";
    EXPECT_EQ (shown->uniqueId, state().trackContents (0)[0]->id);

    // A file without notes, on a track or on the empty area: told by name, nothing made.
    juce::MidiFile empty;
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    empty.addTrack (tempo);
    const auto silent = home.getChildFile ("Silent.mid");
    {
        juce::FileOutputStream out (silent);
        empty.writeTo (out, 1);
    }
    send (Virodad::Arrangement::DropMidiFilesAsTracksIntent{{silent.getFullPathName()}, 0.0});
    send (Virodad::Arrangement::DropMidiFileOnTrackIntent{0, home.getChildFile ("none.mid").getFullPathName(), 0.0});
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].first, "MIDI Load Error");
    EXPECT_EQ (messages[0].second, "No notes found in MIDI file: " + silent.getFullPathName());
    EXPECT_EQ (messages[1].second, "Could not open MIDI file: " + home.getChildFile ("none.mid").getFullPathName());
    EXPECT_EQ (state().tracks.size(), 3u);
}

TEST_F (MidiAndClipDropsShell, ClipFilesLandOnTracksThatPlayThemAndMakeTracksOfTheirKind)
{
    const auto notesFile = home.getChildFile ("Hook.kelvclip");
    notesFile.replaceWithText (R"({"clipType": "notes", "name": "Hook", "lengthBeats": 2,
        "notesData": [{"note": 36, "velocity": 110, "start": 0, "duration": 0.25},
                      {"note": 38, "velocity": 90, "start": 1, "duration": 0.25}]})");
    const auto beatsFile = home.getChildFile ("Groove.kelvclip");
    beatsFile.replaceWithText (R"({"clipType": " Beats ", "name": "", "lengthBeats": 4, "beatsNumSteps": 16})");
    const auto drums = addTrack (Kind::Drums);

    // A notes clip on a drums track becomes its steps.
    send (Virodad::Arrangement::DropClipFileOnTrackIntent{drums, notesFile, -1.0});
    ASSERT_EQ (state().trackContents (drums).size(), 1u);
    const auto* steps = state().trackContents (drums)[0];
    EXPECT_EQ (steps->type, S::ContentState::Type::Beats);
    EXPECT_DOUBLE_EQ (steps->startBeat, 0.0);
    EXPECT_TRUE (steps->beatsGridData.isNotEmpty());
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Import clip");

    // The empty area: a beats file makes a drums track named after the file, a notes file an instrument track with the synth.
    send (Virodad::Arrangement::DropClipFileAsTrackIntent{beatsFile, 4.0});
    send (Virodad::Arrangement::DropClipFileAsTrackIntent{notesFile, 2.0});
    ASSERT_EQ (state().tracks.size(), 3u);
    EXPECT_EQ (state().tracks[1].type, Kind::Drums);
    EXPECT_EQ (state().tracks[1].name, "Groove");
    EXPECT_EQ (state().tracks[2].type, Kind::Instrument);
    EXPECT_EQ (state().tracks[2].internalInstrumentId, "synth");
    ASSERT_EQ (state().trackContents (2).size(), 1u);
    EXPECT_EQ (state().trackContents (2)[0]->notesData.size(), 2);
    EXPECT_DOUBLE_EQ (state().trackContents (2)[0]->startBeat, 2.0);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create track from clip");

    // A beats clip on an instrument track is refused, and so is a file that holds no clip.
    const auto refused = home.getChildFile ("bad.kelvclip");
    refused.replaceWithText (R"({"clipType": "audio"})");
    const auto undo = shell->getStore().getUndoCount();
    shell->importClipFileHandler (2, beatsFile.getFullPathName(), 0.0);
    shell->importClipFileHandler (2, refused.getFullPathName(), 0.0);
    EXPECT_EQ (state().trackContents (2).size(), 1u);
    EXPECT_EQ (shell->getStore().getUndoCount(), undo);

    EXPECT_TRUE (shell->performUndo());
    EXPECT_EQ (state().tracks.size(), 2u) << "the new track and its clip go in one step";
}
// The File menu's import chooser: a clip file, whatever the case of its
// extension, becomes a new track at beat 0 with the Content tab in front.
TEST_F (MidiAndClipDropsShell, TheImportChoosersClipFileBecomesANewTrackAtTheStart)
{
    const auto clipFile = home.getChildFile ("Riff.KELVCLIP");
    clipFile.replaceWithText (R"({"clipType": "notes", "name": "Riff", "lengthBeats": 2,
        "notesData": [{"note": 60, "velocity": 100, "start": 0.5, "duration": 0.5}]})");
    shell->completeLoadMidiChoice (clipFile);

    ASSERT_EQ (state().tracks.size(), 1u);
    EXPECT_EQ (state().tracks[0].type, Kind::Instrument);
    ASSERT_EQ (state().trackContents (0).size(), 1u);
    EXPECT_DOUBLE_EQ (state().trackContents (0)[0]->startBeat, 0.0);
    EXPECT_EQ (state().trackContents (0)[0]->notesData.size(), 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create track from clip");
    EXPECT_EQ (shell->getCurrentBottomTabName(), "Content");
}

// A one-part file with a program change, dropped below the tracks: the new
// track's instrument takes the preset whose name matches the program, looked
// up in the presets the installation brings as well as the user's own.
TEST_F (MidiAndClipDropsShell, AProgramChangeGivesTheNewInstrumentTheMatchingInstalledPreset)
{
    const auto installed = home.getChildFile ("Installed presets");
    const auto synthPresets = installed.getChildFile ("internal-synth");
    ASSERT_TRUE (synthPresets.getChildFile ("Leads").createDirectory());
    synthPresets.getChildFile ("Leads").getChildFile ("Sawtooth Lead.json")
        .replaceWithText (R"({"device": {"marker": 31}, "modulators": []})");
    synthPresets.getChildFile ("Warm Pad.json").replaceWithText (R"({"marker": 32})");
    const Virodad::ScopedInstalledPresetsRoot installation{installed};
    // The user's own folder holds nothing that matches.
    const auto mine = Virodad::getUserPresetsRootFolder().getChildFile ("internal-synth");
    ASSERT_TRUE (mine.createDirectory());
    mine.getChildFile ("Bright Keys.json").replaceWithText (R"({"marker": 33})");

    dropBelowTheTracks (writeLeadFile (home.getChildFile ("Solo.mid")));

    ASSERT_EQ (state().tracks.size(), 1u);
    const auto& track = state().tracks[0];
    EXPECT_EQ (track.internalInstrumentId, "synth");
    EXPECT_EQ ((int) track.internalInstrumentState.getProperty ("marker", 0), 31)
        << juce::JSON::toString (track.internalInstrumentState);
    EXPECT_TRUE (messages.empty());
}

// Preset names are cut into words at what is neither a letter nor a digit in
// any script: a name in Chinese with "Sawtooth" joined to it is one word, not
// a second match that would tie with the preset that does share a word.
TEST_F (MidiAndClipDropsShell, PresetNamesInAnyScriptAreWholeWords)
{
    const auto installed = home.getChildFile ("Installed presets");
    const auto synthPresets = installed.getChildFile ("internal-synth");
    ASSERT_TRUE (synthPresets.createDirectory());
    synthPresets.getChildFile (juce::CharPointer_UTF8 ("\xe9\x94\xaf\xe9\xbd\xbf" "Sawtooth.json"))
        .replaceWithText (R"({"marker": 41})");
    synthPresets.getChildFile ("Bright Lead.json").replaceWithText (R"({"device": {"marker": 42}, "modulators": []})");
    const Virodad::ScopedInstalledPresetsRoot installation{installed};

    dropBelowTheTracks (writeLeadFile (home.getChildFile ("Solo.mid")));

    ASSERT_EQ (state().tracks.size(), 1u);
    EXPECT_EQ (state().tracks[0].internalInstrumentId, "synth");
    EXPECT_EQ ((int) state().tracks[0].internalInstrumentState.getProperty ("marker", 0), 42)
        << juce::JSON::toString (state().tracks[0].internalInstrumentState);
}

} // namespace
