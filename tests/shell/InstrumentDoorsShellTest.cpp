// A track's instrument and its inputs as the running window reaches them:
// the track header's R button and its menu, the rack's instrument slot and a
// track preset picked for a track, with a project written here.

#include "browser/BrowserPanel.h"
#include "app/StartupOptions.h"
#include "browser/TrackPresetDialog.h"
#include "browser/TrackPresetPickerFixtures.h"
#include "browser/TrackPresetSelectorComponent.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackChainComponent.h"
#include "rack/RackIntent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/InstrumentSelectorComponent.h"
#include "shell/PluginEditorGuards.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ops/PendingInstrumentPrograms.h"
#include "widgets/RackSidebarComponent.h"

#include "instruments/InternalInstrumentRegistry.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and order unlike the program's own: an unnamed vocoder (named by its
// instrument) with a clip, a mono audio track, a named bass.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Doors", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 700, "nextTrackId": 400,
  "tracks": [
    {"trackId": 310, "index": 0, "type": 0, "name": "", "internalInstrumentId": "vocoder", "colorIndex": 5,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [612]},
    {"trackId": 44, "index": 1, "type": 1, "name": "Mic", "audioInputChannelIndex": 0, "audioInputStereo": false,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 87, "index": 2, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"contentId": 612, "name": "Phrase", "kind": 0, "startBeat": 4.0, "lengthBeats": 4.0,
     "notes": [{"pitch": 60, "startBeat": 0.0, "lengthBeats": 1.0, "velocity": 100}]}]
})";

class InstrumentDoors : public VirodadTest::ProjectWindowFixture
{
protected:
    // Nothing is opened in advance: the tests bring different projects, and each must call
    // openWindow before it uses track, header or the shell.
    void SetUp() override {}

    // The index is the position in the track list, not the id: track (0) is the one with trackId
    // 310. The state is asked for on each call, so a polling lambda that calls this sees the
    // latest change.
    const VirodadStore::TrackState& track (int i) { return shell->getStore().getState().tracks[(size_t) i]; }
    TrackInfoComponent& header (int i)
    {
        auto* h = shell->getArrangementPanel().getHeader (i);
        // A gtest ASSERT returns without a value and so cannot stand in a function that returns a
        // reference; hence the EXPECT. Callers pass the index of a row that exists.
        EXPECT_NE (h, nullptr);
        return *h;
    }
    void rightClick (juce::Component& c)
    {
        clickAt (c, c.getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
    }
    // The header's own menu, right-clicked beside its name; then one of its items.
    bool chooseHeaderMenuItem (int i, const juce::String& item)
    {
        auto& h = header (i);
        // Half the width across and 6 pixels down is a spot on the header itself, so its own menu
        // opens and not that of a button such as R.
        clickAt (h, {h.getWidth() * 0.5f, 6.0f}, {}, juce::ModifierKeys::rightButtonModifier);
        if (!pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
        {
            // On a timeout the failure lists the items that were open instead, and false lets the
            // caller's ASSERT_TRUE end the test.
            ADD_FAILURE() << item << " not in " << openMenuTexts().joinIntoString ("|");
            return false;
        }
        return chooseOpenMenuItem (item);
    }
    // Gives null as long as no chooser is open, which lets callers use it directly as the
    // condition they wait on.
    static InstrumentSelectorComponent* openChooser()
    {
        return TrackPresetTest::openView<InstrumentSelectorComponent>();
    }
};

// The R button's right press opens the track's input menu (MIDI for an
// instrument, audio for an audio track); the header menu's "Modulator
// source..." and "Replace Instrument..." open their menus and their choices
// reach the store.
TEST_F (InstrumentDoors, TheTrackHeaderOpensTheInputMenusAndTheInstrumentChooser)
{
    ASSERT_TRUE (openWindow (project));
    rightClick (header (2).armButton);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Any device") != nullptr; }, 3000))
        << "no MIDI input menu: " << openMenuTexts().joinIntoString ("|");
    EXPECT_FALSE (track (2).armed) << "a right press never flips R";
    // The first menu has to be gone before the next right press, or the search for an item could
    // still meet the old one. The short pump lets it close.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (20);

    rightClick (header (1).armButton);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Auto") != nullptr; }, 3000))
        << "no audio input menu: " << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Auto"));
    // The project starts this track on channel 0 in mono. "Auto" is stored as channel -1 and also
    // switches the input to stereo, so both fields must change.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track (1).audioInputChannelIndex == -1; }, 3000));
    EXPECT_TRUE (track (1).audioInputStereo);
    pumpMessages (20);

    ASSERT_TRUE (chooseHeaderMenuItem (0, "Modulator source..."));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Mic") != nullptr; }, 3000))
        << "no modulator source menu: " << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Mic"));
    // The menu shows the source by its name, but the store keeps its trackId: "Mic" is at index 1
    // and has the id 44. An id still points to the same track when the order changes.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track (0).instrumentSidechainSourceTrackId == 44; }, 3000));
    // Index 0 holds the latest step; the audio input choice made before this one does not get in
    // the way.
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Set instrument modulator source");
    pumpMessages (20);

    ASSERT_TRUE (chooseHeaderMenuItem (2, "Replace Instrument..."));
    InstrumentSelectorComponent* chooser = nullptr;
    // The assignment inside the condition keeps the pointer that ended the wait, so the chooser
    // need not be looked up again.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (chooser = openChooser()) != nullptr; }, 3000)) << "no chooser";
    // The option is found by its id, as its place in the list is not fixed. If the id is not
    // offered, the index stays -1 and the check after the loop stops the test before itemChosen
    // gets it.
    int synth = -1;
    for (int i = 0; i < (int) chooser->getOptions().size(); ++i)
        if (chooser->getOptions()[(size_t) i].id == "synth")
            synth = i;
    ASSERT_GE (synth, 0);
    chooser->itemChosen (synth);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track (2).internalInstrumentId == "synth"; }, 3000));
    EXPECT_EQ (track (0).internalInstrumentId, "vocoder") << "the chosen track only";
    pumpMessages (20);
}

// The toolbar's "Add instrument track" opens the instrument chooser; a
// built-in instrument chosen there makes one "Create instrument track" step
// whose new track is named as the chooser lists that instrument.
TEST_F (InstrumentDoors, AnInstrumentTrackFromTheToolbarIsNamedAsTheChooserListsTheInstrument)
{
    ASSERT_TRUE (openWindow (project));
    auto& add = shell->getArrangementPanel().getToolbarButton (TracksArrangementPanel::addInstrumentTrackTool);
    ASSERT_TRUE (add.isShowing());
    clickAt (add, add.getLocalBounds().getCentre().toFloat());
    InstrumentSelectorComponent* chooser = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (chooser = openChooser()) != nullptr; }, 3000)) << "no chooser";
    int synth = -1;
    for (int i = 0; i < (int)chooser->getOptions().size(); ++i)
        if (chooser->getOptions()[(size_t)i].id == "synth")
            synth = i;
    ASSERT_GE (synth, 0);
    // The expected name is read from the registry and not written out here, so giving the
    // instrument another display name does not break the test.
    const auto listed = InternalInstrumentRegistry::instance().find ("synth")->second.displayName;
    ASSERT_TRUE (listed.isNotEmpty());
    chooser->itemChosen (synth);
    // The project has three tracks, so the new one is the fourth, at index 3. The wait for the
    // size has to come first, because track (3) does not exist before that.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() == 4; }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track (3).internalInstrumentId == "synth"; }, 3000));
    EXPECT_EQ (track (3).name, listed);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Create instrument track");
    pumpMessages (20);
}

// The R button's menu edits the track's MIDI inputs: a device that is not
// plugged in is not offered, "Any device" clears it as one undo step, and
// choosing "Any device" again changes nothing.
TEST_F (InstrumentDoors, TheMidiInputMenuClearsAnUnpluggedDeviceAsOneUndoStep)
{
    // The searched text occurs once, in the track at index 2, so just that track gets a filter. If
    // the project text changes and no longer matches, replace leaves it as it was and the size
    // check below fails.
    ASSERT_TRUE (openWindow (juce::String (project).replace (
        "\"name\": \"Lead\", ", "\"name\": \"Lead\", \"midiFilters\": [{\"name\": \"Gone Keys\", \"channel\": 3}], ")));
    ASSERT_EQ (track (2).midiFilters.size(), 1u);
    const auto openMenu = [this]
    {
        rightClick (header (2).armButton);
        return pumpMessagesUntil ([] { return openMenuItem ("Any device") != nullptr; }, 3000);
    };
    ASSERT_TRUE (openMenu()) << openMenuTexts().joinIntoString ("|");
    const auto texts = openMenuTexts();
    EXPECT_FALSE (texts.contains ("Gone Keys")) << "only plugged-in devices are offered";
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        EXPECT_TRUE (texts.contains (device.name)) << device.name;
    screenshotOf (*openMenuWindow ("Any device"), "midi-input-menu");
    // "Any device" is ticked exactly when the filter list is empty: not here, with one filter
    // stored, but after the choice below has cleared it.
    EXPECT_FALSE (openMenuItem ("Any device")->getCurrentState().isChecked());
    // The count before the choice is the base for both checks: the first choice must make it undos
    // + 1, and the second must leave it there.
    const auto undos = shell->getStore().getUndoLabels().size();
    ASSERT_TRUE (chooseOpenMenuItem ("Any device"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track (2).midiFilters.empty(); }, 3000));
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undos + 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Set track MIDI input");
    EXPECT_EQ (track (0).midiFilters.size(), 0u) << "the right-clicked track only";
    pumpMessages (20);

    ASSERT_TRUE (openMenu());
    EXPECT_TRUE (openMenuItem ("Any device")->getCurrentState().isChecked());
    ASSERT_TRUE (chooseOpenMenuItem ("Any device"));
    pumpMessages (20);
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undos + 1) << "an unchanged list is no step";

    // One undo has to bring the filter back whole, with its name and channel 3. Had the second
    // choice added a step of its own, this undo would take back that one and the list would stay
    // empty.
    key ('z', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track (2).midiFilters.size() == 1; }, 3000));
    EXPECT_EQ (track (2).midiFilters[0].name, "Gone Keys");
    EXPECT_EQ (track (2).midiFilters[0].channel, 3);
}

// The rack's remove button takes a plug-in instrument off the track the rack
// shows: its editor closes and the row it named is renamed at once.
TEST_F (InstrumentDoors, RemovingTheInstrumentInTheRackClosesItsEditorAndRenamesTheRowItNamed)
{
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName();
    // The path is placed inside a JSON string, where a backslash starts an escape, so each
    // backslash of a Windows path is doubled. The track has no name of its own, which lets the
    // plug-in name the row.
    ASSERT_TRUE (openWindow (juce::String (R"({
  "version": 1, "projectTitle": "Keys", "global": {"bpm": 120.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 90, "nextTrackId": 60,
  "tracks": [
    {"trackId": 58, "index": 0, "type": 1, "name": "Room", "contentIds": []},
    {"trackId": 23, "index": 1, "type": 0, "name": "", "instrumentPluginPath": "PATH", "contentIds": []}],
  "contents": []
})").replace ("PATH", synth.replace ("\\", "\\\\"))));
    auto* live = engine.getTrack (1);
    // The plug-in is loaded while messages run, and loading may be slow, hence the long limit. Its
    // name can be read only once the instance is there.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return live->hostedInstrument != nullptr; }, 20000));
    const auto name = live->hostedInstrument->getName();
    shell->selectTrack (1);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.getViewModel().hasRack && rack.getViewModel().instrument; }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return header (1).nameLabel.getText() == name; }, 3000))
        << header (1).nameLabel.getText().toStdString() << " / " << name;
    // The owner is given as trackId 23 with index 1. The table of editor windows is keyed by the
    // index, so the checks ask for 1 and not for 23.
    shell->handleRackIntent (Virodad::Rack::makeSlotIntent<Virodad::Rack::ToggleEditorIntent> (
        Virodad::Rack::RackSlotRef{Virodad::Rack::RackOwner::track (23, 1), Virodad::Rack::RackSlotKind::Instrument, {}, 0}));
    ASSERT_EQ (shell->getEditorWindows().instrumentWindows.count (1), 1u);

    RackSidebarComponent* sidebar = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        // Other slots may have a sidebar too, so a match must sit inside the host of the
        // instrument slot. The button must also be showing, or the click would have nothing to
        // hit.
        sidebar = find<RackSidebarComponent> ([&] (RackSidebarComponent& s) {
            auto* host = s.findParentComponentOfClass<Virodad::Rack::RackSlotHost>();
            return host != nullptr && host == rack.getChain().findSlotHost (Virodad::Rack::RackSlotKind::Instrument, 0)
                   && s.removeButton.isShowing();
        });
        return sidebar != nullptr;
    }, 3000));
    click (sidebar->removeButton);
    // Once the store has lost the path, the checks that follow run without another wait: the
    // label, the closed editor and the row's new name must all be there by then.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track (1).instrumentPluginPath.isEmpty(); }, 3000));
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Remove instrument");
    EXPECT_EQ (shell->getEditorWindows().instrumentWindows.count (1), 0u);
    // With neither a name nor an instrument the row falls back to its position counted from one,
    // so index 1 reads "Track 2".
    EXPECT_EQ (header (1).nameLabel.getText(), "Track 2") << "renamed without waiting for another change";
    EXPECT_EQ (track (0).name, "Room");
}

// A built-in instrument chosen over a hosted plug-in from the header's
// "Replace Instrument...": the plug-in and its editor go first, the track is
// armed, all in one undo step that brings the plug-in back unarmed.
TEST_F (InstrumentDoors, ABuiltInInstrumentOverAPlugInIsOneArmedUndoStep)
{
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName();
    ASSERT_TRUE (openWindow (juce::String (R"({
  "version": 1, "projectTitle": "Swap", "global": {"bpm": 104.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 50, "nextTrackId": 75,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Vox", "contentIds": []},
    {"trackId": 9, "index": 1, "type": 0, "name": "Keys", "armed": false, "instrumentPluginPath": "PATH",
     "contentIds": []}],
  "contents": []
})").replace ("PATH", synth.replace ("\\", "\\\\"))));
    auto* live = engine.getTrack (1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return live->hostedInstrument != nullptr; }, 20000));
    shell->selectTrack (1);
    shell->handleRackIntent (Virodad::Rack::makeSlotIntent<Virodad::Rack::ToggleEditorIntent> (
        Virodad::Rack::RackSlotRef{Virodad::Rack::RackOwner::track (9, 1), Virodad::Rack::RackSlotKind::Instrument, {}, 0}));
    ASSERT_EQ (shell->getEditorWindows().instrumentWindows.count (1), 1u);
    auto& store = shell->getStore();
    // Taken after the editor was opened, so whatever came before the choice is not counted in the
    // difference.
    const auto undoBefore = store.getUndoCount();

    ASSERT_TRUE (chooseHeaderMenuItem (1, "Replace Instrument..."));
    InstrumentSelectorComponent* chooser = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (chooser = openChooser()) != nullptr; }, 3000)) << "no chooser";
    int choice = -1;
    for (int i = 0; i < (int) chooser->getOptions().size(); ++i)
        if (chooser->getOptions()[(size_t) i].id == "sub")
            choice = i;
    ASSERT_GE (choice, 0);
    chooser->itemChosen (choice);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track (1).internalInstrumentId == "sub"; }, 3000));
    // Messages still waiting are run before the steps are counted, so a second step that came late
    // would show up in the count.
    pumpMessages (20);

    EXPECT_EQ (store.getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Load internal instrument");
    EXPECT_TRUE (track (1).instrumentPluginPath.isEmpty());
    EXPECT_TRUE (track (1).armed);
    EXPECT_EQ (shell->getEditorWindows().instrumentWindows.count (1), 0u);
    // The engine's track is checked as well as the store: the plug-in instance and its description
    // must be gone and the built-in instrument in place, so that the two never sound side by side.
    EXPECT_EQ (live->hostedInstrument, nullptr);
    EXPECT_TRUE (live->hostedInstrumentDescription.name.isEmpty());
    ASSERT_NE (live->builtInInstrument, nullptr);
    EXPECT_FALSE (track (0).armed) << "the chosen track only";

    key ('z', juce::ModifierKeys::ctrlModifier);
    // The undo restores the path in the store, but the plug-in has to be loaded again, so this
    // waits as long as the first load did. The state is compared only after that.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return live->hostedInstrument != nullptr; }, 20000));
    EXPECT_EQ (track (1).instrumentPluginPath, synth);
    EXPECT_TRUE (track (1).internalInstrumentId.isEmpty());
    EXPECT_FALSE (track (1).armed);
}

// A track preset picked for a track rebuilds it: its instrument is made
// afresh even when the preset names the same one, its clip and colour stay.
TEST_F (InstrumentDoors, APickedTrackPresetRebuildsTheTrackAroundItsClips)
{
    ASSERT_TRUE (openWindow (project));
    TrackPresetTest::SharedStateGuard guard (false);
    Virodad::TrackPresetManager::clearEntryCache();
    const auto saved = shell->executeControlCommand (
        "track.preset.save", juce::JSON::parse (R"({"trackId": 310, "name": "Talk Box", "category": "Voices"})"));
    ASSERT_TRUE (static_cast<bool> (saved["ok"])) << juce::JSON::toString (saved);
    // Cleared a second time after the save, so that a list of presets read before it cannot hide
    // the new one from the picker.
    Virodad::TrackPresetManager::clearEntryCache();
    auto* live = engine.getTrack (0);
    ASSERT_NE (live, nullptr);
    // Kept only to be compared with the later pointer; it must not be used after the preset is
    // loaded, when the instrument it points to has been replaced.
    auto* before = live->builtInInstrument;
    ASSERT_NE (before, nullptr);
    ASSERT_EQ (live->contents.size(), 1);
    const auto clipId = live->contents[0]->uniqueId;

    // The picker has more than one style, and the wait below looks for the list view, so the style
    // is set before the picker is opened.
    Virodad::TrackPresetPicker::setStyle (Virodad::TrackPresetPicker::Style::List);
    header (0).showTrackPresetPicker ({300, 300, 1, 1});
    TrackPresetSelectorComponent* list = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (list = TrackPresetTest::openView<TrackPresetSelectorComponent>()) != nullptr; }, 3000));
    list->itemChosen (0);
    // Reading index 0 is fine even with no steps yet: juce::StringArray gives an empty string for
    // an index out of range, and the wait goes on.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getUndoLabels()[0] == "Load track preset"; }, 3000));
    ASSERT_NE (live->builtInInstrument, nullptr);
    EXPECT_NE (live->builtInInstrument, before) << "the same instrument, made afresh";
    EXPECT_EQ (live->builtInInstrumentId, "vocoder");
    pumpMessages (20);
    // Count and id are checked together: one clip with another id would mean that the clip was
    // made anew and not kept.
    ASSERT_EQ (live->contents.size(), 1) << "the clip stays on the track";
    EXPECT_EQ (live->contents[0]->uniqueId, clipId);
    EXPECT_EQ (track (0).trackId, 310);
    EXPECT_EQ (track (0).colorIndex, 5);
    // The live track and the stored one must still carry the same uid after the rebuild, as it
    // ties the engine's track to its state.
    EXPECT_EQ (live->uid, track (0).trackUid);
}
// The files named on the command line are the first state: the instrument and
// the effect on the first track, the MIDI file its clip, nothing to undo and
// nothing to save.
using CommandLineFiles = VirodadTest::ShellHomeFixture;

TEST_F (CommandLineFiles, AreTheFirstState)
{
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName();
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName();
    const auto midi = home.getChildFile ("riff.mid");
    {
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 0.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 64), 480.0);
        notes.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 480.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 67), 960.0);
        // Links each note-on to its note-off. At 480 ticks to the quarter note, the two notes last
        // one beat each, from 0 to 480 and from 480 to 960.
        notes.updateMatchedPairs();
        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        file.addTrack (notes);
        // The stream lives in this inner block, so it is flushed and closed before the shell opens
        // the file.
        juce::FileOutputStream out (midi);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (file.writeTo (out));
    }
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    {
        // The three paths go straight into the constructor, and the state is read with no messages
        // pumped in between, so instrument, effect and clip must be in it when the constructor
        // returns.
        AppShell shell (engine, devices, synth, gain, midi.getFullPathName(), false, {}, true, false, 5555,
                        Virodad::GpuStartupOverride::none, {});
        const auto& state = shell.getStore().getState();
        ASSERT_FALSE (state.tracks.empty());
        const auto& first = state.tracks[0];
        EXPECT_EQ (first.instrumentPluginPath, synth);
        ASSERT_FALSE (first.effects.empty());
        EXPECT_EQ (first.effects[0].pluginPath, gain);
        ASSERT_EQ (first.contentIds.size(), 1u) << "the MIDI file's clip";
        EXPECT_FALSE (shell.getStore().canUndo()) << shell.getStore().getUndoLabels().joinIntoString ("|");
        EXPECT_FALSE (state.isDirty);
    }
    // The shell has gone at the end of the block above, while engine and devices still exist;
    // messages it left behind are run here before those two go.
    pumpMessages (20);
}

// A hosted instrument's preset row double-clicked in the browser: the row's
// program is kept with the new track for its plug-in (taking it is
// EditorWindowsFixture.AProgramKeptForATrackReachesThePlugInThatArrivesLater;
// the test synth reports no programs).
TEST_F (InstrumentDoors, APresetRowsProgramIsKeptForTheNewTracksPlugIn)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Rows", "global": {"bpm": 97.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 33,
  "tracks": [{"trackId": 31, "index": 0, "type": 1, "name": "Drums", "contentIds": []}],
  "contents": []
})"));
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName();
    auto& panel = shell->getBrowserPanel();
    // Calling an empty std::function throws, so the test first makes sure that the shell has
    // connected the browser's callback.
    ASSERT_TRUE (panel.onInstrumentDoubleClicked);
    panel.onInstrumentDoubleClicked (synth, "Synth", 0, {}, 0);
    ASSERT_EQ (shell->getStore().getState().tracks.size(), 2u);
    // Asked before any messages are pumped: once the plug-in arrives it may take the program, and
    // then nothing would be pending. Index 1 is the new track, after the project's single one.
    EXPECT_TRUE (shell->getPendingInstrumentPrograms().isPending (1)) << "the row's program was not kept for the plug-in";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->hostedInstrument != nullptr; }, 20000));
}
} // namespace

// The pickers' order and column count are the user's: chosen in the
// instrument chooser, they are saved at once and the next start reads them.
TEST_F (InstrumentDoors, ThePickersOrderAndColumnsSurviveARestart)
{
    // Both choices are static and outlive a window, so an earlier test could have left them set.
    // Starting from false and 0 makes sure that the values found later were chosen here.
    SelectorComponentBase::setSortAlphabetical (false);
    SelectorComponentBase::setColumnsPreference (0);
    ASSERT_TRUE (openWindow (project));
    ASSERT_TRUE (chooseHeaderMenuItem (2, "Replace Instrument..."));
    InstrumentSelectorComponent* chooser = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (chooser = openChooser()) != nullptr; }, 3000)) << "no chooser";
    chooser->showSortMenuPopup();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("A-Z") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("A-Z"));
    chooser->setColumnCount (2);
    ASSERT_TRUE (SelectorComponentBase::isSortAlphabetical());
    // The file is read while the window is still open, which shows that the choice itself saved it
    // and not the closing.
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr) << "a change saves the settings";
    EXPECT_TRUE (saved->getBoolAttribute ("pickerSortAlphabetical"));
    EXPECT_EQ (saved->getIntAttribute ("pickerColumns"), SelectorComponentBase::getColumnsPreference());
    // The stored preference is read back instead of expecting the 2 passed in. It must be above 0,
    // as 0 is the reset value and would match after the restart even if nothing had been loaded.
    const int columns = SelectorComponentBase::getColumnsPreference();
    EXPECT_GT (columns, 0);
    juce::PopupMenu::dismissAllActiveMenus();
    // The first shell closes before the two values are reset, so a save during closing still
    // writes the chosen ones. Without the reset, the next shell would seem to have read what was
    // merely left in memory.
    closeShell();
    pumpMessages (10);

    // A new start of the program: the process-wide choices begin unset.
    SelectorComponentBase::setSortAlphabetical (false);
    SelectorComponentBase::setColumnsPreference (0);
    {
        HostAudioProcessor nextEngine;
        juce::AudioDeviceManager nextDevices;
        auto next = VirodadTest::makeShell (nextEngine, nextDevices, true);
        EXPECT_TRUE (SelectorComponentBase::isSortAlphabetical());
        EXPECT_EQ (SelectorComponentBase::getColumnsPreference(), columns);
    }
    // Puts the shared values back for the tests that run later in the same process.
    SelectorComponentBase::setSortAlphabetical (false);
    SelectorComponentBase::setColumnsPreference (0);
}
