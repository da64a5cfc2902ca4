/*
 * Sends control commands by name and JSON parameters to a running shell window, then compares the
 * replies with the store, the engine and the widgets. Most tests first load the same three-track
 * project from disk, and its fixed ids and track order are what their expected values rest on.
 * Work that finishes after a reply is awaited by pumping messages until a condition holds. Within
 * a test the steps build on each other, so selection, effects and open menus carry over from one
 * command to the next.
 */
#include "ShellMaker.h"
#include "shell/ShellTabStrip.h"
#include "shell/ProjectLifecycleController.h"
#include "editors/PianoRollContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/support/EngineBuilder.h"
#include "engine/EffectStandIns.h"
#include "theme/AppearanceChoices.h"
#include "engine/master/MasterOutputRenderer.h"
#include "shell/FreshEffectState.h"
#include "shell/ShellMixer.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "support/MessagePump.h"
#include "support/RoutedProjects.h"

#include <gtest/gtest.h>

// Every method a control client may call answers through the running window's
// own executor: none may fall through to "METHOD_NOT_FOUND". Each is called
// with empty parameters, so most answer a parameter error, which is fine.
namespace
{
using namespace VirodadTest::RoutedProjects;

// The methods the documented control interface offers, by family.
const char* const documentedMethods[] = {
    // test harness and surround
    "test.audio.getState", "test.recording.getStreamState", "test.audio.getCapture", "test.audio.clearCapture",
    "test.audio.clearInput", "test.audio.reset", "test.audio.pushInputSine", "surround.getState",
    "surround.setMonitorMode", "surround.setMasterLayout", "test.midi.clear", "test.midi.getCaptured",
    "test.ui.getPianoRollActiveNotes", "test.midi.inject",
    // host, collaboration, cloud and project
    "host.getSnapshot", "collab.status", "cloud.setSessionToken", "cloud.saveAs", "test.collab.sweepInfo",
    "test.collab.sweepDispatch", "test.collab.injectDivergence", "cloud.save", "cloud.openProject", "project.getInfo",
    "project.setMetadata", "project.save", "project.load",
    // controller mappings, instruments and mixer
    "control.mapping.list", "control.mapping.set", "control.mapping.delete", "internal.instrument.list",
    "internal.instrument.load", "internal.instrument.setState", "internal.instrument.getState",
    "internal.instrument.setModulators", "internal.instrument.modulatorTypeMenu",
    "internal.instrument.ambient.themeMenu", "internal.instrument.showModulatorWire", "plugin.db.list",
    "plugin.loadInstrument", "mixer.getState", "general.getUndoInfo", "controller.log",
    // transport
    "transport.getState", "transport.setPlaying", "transport.setRecording", "transport.loop.toggle",
    "transport.setLoopEnabled", "transport.setLoopRange", "transport.metronome.toggle", "transport.setMetronomeEnabled",
    "transport.countIn.toggle", "transport.setCountInEnabled", "tuningFork.toggle", "tuningFork.setActive",
    "tuningFork.getState", "transport.setTempo", "transport.start", "transport.stop",
    // captures and editors
    "ui.captureSurface", "ui.compareImage", "ui.pianoRoll.focusNotes", "ui.pianoRoll.prepare", "ui.beats.prepare",
    "plugin.preset.next", "plugin.preset.prev", "plugin.preset.getInfo", "plugin.preset.set",
    // track properties and the track list
    "track.setVolume", "track.setVolumeById", "track.setPan", "track.setMute", "track.setSolo", "track.setArmed",
    "track.setMonitor", "track.setAudioInput", "track.setName", "track.setColor", "track.setHeight",
    "track.setHeightById", "track.count", "track.create", "track.delete", "track.move",
    // clips and automation
    "content.list", "content.get", "content.notes.list", "content.notes.set", "content.sample.peaks",
    "content.beats.setStep", "content.beats.setNumSteps", "content.create", "automation.addLane",
    "automation.addPoint", "automation.openMenu", "automation.openSliderMenu", "automation.menuSearch",
    "automation.menuPick", "content.move", "content.resize", "content.setLoop", "content.delete", "content.duplicate",
    "content.split", "content.select", "content.deselectAll",
    // sends, outputs, devices and presets
    "track.sends.list", "track.send.add", "track.send.remove", "track.send.setLevel", "track.instrumentOutputs.list",
    "track.instrumentOutputs.setTargets", "effect.list", "effect.internal.add", "midiEffect.vst.load",
    "midiEffect.internal.add", "midiEffect.internal.setState", "midiEffect.list", "effect.vst.load",
    "effect.internal.setState", "effect.setMute", "effect.remove", "track.preset.list", "track.preset.save",
    "track.preset.load",
    // views
    "mixer.getPeaks", "ui.listCommands", "ui.getSnapMode", "ui.getViewState", "ui.getGuiLoad", "ui.routing.getGraph",
    "ui.routing.getOutputChoices", "ui.routing.connect", "ui.routing.disconnect", "ui.routing.setLevel",
    "ui.routing.fit", "ui.setFollowPlayheadMode", "ui.arrangement.frameBeats", "ui.getWindowState", "ui.setSnapMode",
    "ui.setZoom", "ui.setScrollPosition", "ui.setWindowSize", "ui.setActivePanel", "ui.setBottomPanelHeight",
    "ui.setBottomTab", "ui.setTracksView", "ui.browser.next", "ui.browser.prev", "ui.browser.select",
    "ui.browser.toggle", "ui.focusNextTrack", "ui.focusPrevTrack", "plugin.editor.getState", "plugin.editor.setOpen",
    // tracks, selection and the master bus
    "track.getInfo", "track.getInfoById", "beats.getDrumTracks", "track.selectById", "track.select",
    "track.selectAll", "track.deselectAll", "mixer.setMasterVolume", "mixer.setMasterPan",
    // markers, meters, undo, plug-in parameters, live MIDI, audio import
    "transport.record", "transport.setPosition", "marker.list", "marker.add", "marker.update", "marker.delete",
    "meter.list", "transport.insertMarkerAtPlayhead", "transport.prevMarker", "transport.nextMarker",
    "transport.panic", "general.undo", "general.redo", "general.setUndoHistoryPos", "plugin.getParamCount",
    "plugin.getParamName", "plugin.getParamValue", "plugin.getPluginName", "plugin.setParam", "midi.noteOn",
    "midi.noteOff", "midi.cc", "midi.pitchBend", "audio.importClip", "audio.importFile",
    // gestures and the tutorial overlay
    "arrangement.gesture", "routing.gesture", "pianoroll.gesture", "beats.gesture", "lanes.gesture", "ui.gesture",
    "tutorial.prepareLayout", "tutorial.caption", "tutorial.clear", "tutorial.click", "tutorial.cursor",
    "tutorial.drag", "tutorial.highlight", "tutorial.pointTo", "tutorial.selectItem", "tutorial.zoomTo",
    // last, as they replace what the others act on
    "track.deleteAll", "project.new",
};

class ControlMethodsReached : public VirodadTest::ShellWindowFixture
{
protected:
    // A hand-written project: an audio track, a beats track and a bus, with ids
    // the program would never pick.
    void openThreeTrackProject()
    {
        // The window has to exist first, because the project is loaded through the shell's own
        // command executor.
        openShellWindow (1200, 800);
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
        folder.createDirectory();
        writeLevelSample (folder);
        const auto file = folder.getChildFile ("methods.kelv");
        // The ids do not match the positions: 8800 is the audio track at index 0, 3301 the beats
        // track at index 1 and 5512 the bus at index 2. Expected values in the tests depend on
        // this order, and a command that confused an id with an index would miss its track.
        file.replaceWithText (projectJson ({TrackFile {8800, 1}, TrackFile {3301, 2, 1.0f, 0.0f, false, false, {0}, {1.0f}, false},
                                            TrackFile {5512, 3, 1.0f, 0.0f, false, false, {0}, {1.0f}, false}}));
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        ASSERT_TRUE (ok (shell->executeControlCommand ("project.load", juce::var (params))));
        // An ok reply is not taken as proof that loading is over. Both conditions are needed: the
        // controller must be idle and the store must hold the three tracks.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! shell->getProjectController().isLoading()
                                                                 && shell->getStore().getState().tracks.size() == 3; }));
    }

    // Reduces a reply to one string, so that a single comparison covers success and failure. A
    // success gives "ok"; a failure gives the code, a space and the message, such as
    // "INVALID_PARAM trackId is required".
    juce::String code (const juce::String& method, const juce::String& params = "{}")
    {
        const auto reply = run (method, params);
        return ok (reply) ? juce::String ("ok") : reply["error"]["code"].toString() + " " + reply["error"]["message"].toString();
    }

    std::vector<int> selection() const { return shell->getStore().getState().editorView.selectedTrackIndices; }
};

TEST_F (ControlMethodsReached, EveryDocumentedMethodIsAnswered)
{
    openThreeTrackProject();

    juce::StringArray unanswered;
    for (const auto* method : documentedMethods)
    {
        const auto reply = run (method);
        // A method may leave a popup menu open. Menus are dismissed and their messages pumped so
        // that the next method does not run with one still showing.
        juce::PopupMenu::dismissAllActiveMenus();
        VirodadTest::pumpMessages (2);
        // A successful reply has no error object, so this lookup gives an empty string and passes.
        // Failing names are collected instead of asserted at once, so that one run reports them
        // all.
        if (reply["error"]["code"].toString() == "METHOD_NOT_FOUND")
            unanswered.add (method);
    }
    EXPECT_TRUE (unanswered.isEmpty()) << unanswered.joinIntoString (", ");
}

// An active kit without a name reads as its empty name; only a drum engine
// with no active kit at all reads "(none)".
TEST_F (ControlMethodsReached, TheDrumQueryTellsAnUnnamedKitFromNoKit)
{
    openThreeTrackProject();
    // Track 1 is the beats track. The cast gives null if its engine is of another kind, which the
    // next line turns into a clear failure.
    auto* kit = dynamic_cast<KitBeatsEngine*> (engine.getTrack (1)->beatsEngine);
    ASSERT_NE (kit, nullptr);
    // Queries again on each call, so the same lambda shows the answer before and after the kit
    // list changes.
    const auto kitName = [this] { return run ("beats.getDrumTracks", R"({"trackIndex": 1})")["data"]["kitName"]; };

    // The kit has a drum but no name, so it is a real kit and only the name is empty.
    DrumKitEntry unnamed;
    unnamed.drumNames.add ("Kick");
    kit->setKitList ({unnamed});
    kit->loadKit (0);
    ASSERT_NE (kit->getActiveKitEntry(), nullptr);
    EXPECT_EQ (kitName(), juce::var (juce::String()));

    kit->setKitList ({});
    ASSERT_EQ (kit->getActiveKitEntry(), nullptr);
    EXPECT_EQ (kitName(), juce::var ("(none)"));
}

TEST_F (ControlMethodsReached, TrackQueriesSelectionAndMasterReachTheWindow)
{
    openThreeTrackProject();
    // The explicit return type keeps this a reference. Each call reads the store's state at that
    // moment, with no copy of the whole project.
    const auto& state = [this]() -> const VirodadStore::AppState& { return shell->getStore().getState(); };

    // the master bus: limited, strict, one undo step each
    const struct
    {
        const char* method;
        const char* params;
        const char* answer;
        float volume, pan;
    } masterCases[] = {
        {"mixer.setMasterVolume", R"({"value": 3})", "ok", 1.5f, 0.0f},
        {"mixer.setMasterVolume", R"({"value": -1})", "ok", 0.0f, 0.0f},
        {"mixer.setMasterVolume", R"({"value": "0.5"})", "INVALID_PARAM value must be numeric", 0.0f, 0.0f},
        {"mixer.setMasterPan", R"({"value": -4})", "ok", 0.0f, -1.0f},
        {"mixer.setMasterPan", R"({})", "INVALID_PARAM value must be numeric", 0.0f, -1.0f},
    };
    // The rows run in order on the same store, so a refused value must leave what the row before
    // it set. A volume of 3 is limited to 1.5 and -1 to 0; the string "0.5" is refused, so the
    // volume stays 0. A pan of -4 becomes -1 and is still -1 after the call without a value.
    for (const auto& c : masterCases)
    {
        EXPECT_EQ (code (c.method, c.params), c.answer) << c.method << " " << c.params;
        EXPECT_FLOAT_EQ (state().project.masterVolume, c.volume) << c.params;
        EXPECT_FLOAT_EQ (state().project.masterPan, c.pan) << c.params;
    }
    // Entry 0 is the newest undo step, so the pan change sits above the volume changes made
    // earlier.
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Set master pan");

    // one track's summary, by index or by id
    const auto info = run ("track.getInfoById", R"({"trackId": 3301})");
    ASSERT_TRUE (ok (info)) << juce::JSON::toString (info);
    EXPECT_EQ (info["data"]["trackId"].toString(), "3301");
    // An index is not accepted in place of the id, even though index 1 is a valid track here.
    EXPECT_EQ (code ("track.getInfoById", R"({"trackIndex": 1})"), "INVALID_PARAM trackId is required");
    EXPECT_EQ (code ("track.getInfo", R"({"trackIndex": 7})"), "INVALID_TRACK trackIndex is out of range");

    // the drum rows of the beats track only
    EXPECT_EQ (code ("beats.getDrumTracks", R"({"trackIndex": 0})"), "NOT_BEATS Track is not a beats track or has no engine");
    EXPECT_EQ (code ("beats.getDrumTracks", R"({"trackIndex": 3})"), "INVALID_TRACK trackIndex is out of range");
    const auto drums = run ("beats.getDrumTracks", R"({"trackIndex": 1})");
    ASSERT_TRUE (ok (drums)) << juce::JSON::toString (drums);
    EXPECT_EQ (drums["data"]["trackIndex"], juce::var (1));
    EXPECT_TRUE (drums["data"]["drumTracks"].isArray());
    EXPECT_TRUE (drums["data"]["kitName"].toString().isNotEmpty());
    // A kit without rows is accepted. If there is a first row, its colour must be seven characters
    // long, the length of "#" followed by six hex digits.
    if (const auto* rows = drums["data"]["drumTracks"].getArray(); rows != nullptr && ! rows->isEmpty())
    {
        EXPECT_EQ ((*rows)[0]["color"].toString().length(), 7);
    }

    // selection: by id as a click does it, all, none, and the master strip
    EXPECT_EQ (code ("track.selectById", R"({"trackId": 5512})"), "ok");
    EXPECT_EQ (selection(), std::vector<int> ({2}));
    // The engine's current track has to move along with the store's selection; id 5512 is the bus
    // at index 2.
    EXPECT_EQ (engine.currentTrackIndex, 2);
    EXPECT_EQ (code ("track.selectAll"), "ok");
    EXPECT_EQ (selection(), std::vector<int> ({0, 1, 2}));
    EXPECT_EQ (code ("track.deselectAll"), "ok");
    // Deselecting everything falls back to the first track and does not leave the list empty.
    EXPECT_EQ (selection(), std::vector<int> ({0}));
    // Of the negative indices, -1 is accepted below as the master strip, so this checks that -2 is
    // still out of range.
    EXPECT_EQ (code ("track.select", R"({"trackIndex": -2})"), "INVALID_TRACK trackIndex is out of range");
    EXPECT_EQ (code ("track.select", R"({"trackIndex": "1"})"), "INVALID_PARAM trackIndex is required");
    EXPECT_EQ (code ("track.select", R"({"trackIndex": 1})"), "ok");
    EXPECT_EQ (selection(), std::vector<int> ({1}));
    EXPECT_EQ (code ("track.select", R"({"trackIndex": -1})"), "ok");
    // The master is not a track index: the list still holds track 1, and only the mixer panel's
    // flag shows that the master is selected.
    EXPECT_EQ (selection(), std::vector<int> ({1}));
    EXPECT_TRUE (shell->getMixer().getPanel().masterSelected);
    // with the master focused, a command without a track has none
    EXPECT_EQ (code ("track.getInfo"), "INVALID_TRACK trackIndex is out of range");
    // Selecting a track takes the focus back from the master, so the query without parameters has
    // a track to answer for again.
    EXPECT_EQ (code ("track.select", R"({"trackIndex": 0})"), "ok");
    EXPECT_EQ (static_cast<int> (run ("track.getInfo")["data"]["trackIndex"]), 0);

    // the meters: one entry per track, by its engine slot
    const auto peaks = run ("mixer.getPeaks");
    ASSERT_TRUE (ok (peaks));
    ASSERT_EQ (peaks["data"]["tracks"].size(), 3);
    EXPECT_EQ (static_cast<int> (peaks["data"]["tracks"][2]["trackIndex"]), 2);
    // Checks the type, not the level, so the test passes whether or not anything is sounding.
    EXPECT_TRUE (peaks["data"]["masterPeakL"].isDouble());
}
// Live MIDI from a client plays as a keyboard would: the piano roll's keys
// light and go out again, and a note to a beats track sounds its drum row.
TEST_F (ControlMethodsReached, LiveMidiLightsThePianoRollAndPlaysDrumRows)
{
    openThreeTrackProject();
    // Asks for the lit keys through the same command interface a client uses. A reply without a
    // notes array counts as no lit keys, and the comparisons below depend on the order in which
    // the reply lists the notes.
    const auto lit = [this]
    {
        std::vector<int> notes;
        const auto reply = run ("test.ui.getPianoRollActiveNotes");
        if (const auto* list = reply["data"]["notes"].getArray())
            for (const auto& n : *list)
                notes.push_back (static_cast<int> (n));
        return notes;
    };
    ASSERT_EQ (code ("midi.noteOn", R"({"note": 60})"), "ok");
    ASSERT_EQ (code ("midi.noteOn", R"({"note": 64})"), "ok");
    EXPECT_EQ (lit(), std::vector<int> ({60, 64}));
    ASSERT_EQ (code ("midi.noteOff", R"({"note": 60})"), "ok");
    EXPECT_EQ (lit(), std::vector<int> ({64}));
    // Controller 123 is MIDI's All Notes Off. It has to release note 64, which was never given a
    // note-off of its own.
    ASSERT_EQ (code ("midi.cc", R"({"controller": 123, "value": 0})"), "ok");
    EXPECT_TRUE (lit().empty());

    auto* kit = dynamic_cast<KitBeatsEngine*> (engine.getTrack (1)->beatsEngine);
    ASSERT_NE (kit, nullptr);
    ASSERT_GT (kit->getNumRows(), 0);
    // Uses the last row, which the check above guarantees exists, and gives it a note chosen by
    // the test, so the hit must be matched through the row's assigned note.
    const int row = kit->getNumRows() - 1;
    kit->setRowMidiNote (row, 77); // as the row's note picker sets it
    engine.prepareToPlay (44100.0, 256);
    // The count is taken before the note is sent, so only a rise from this value counts as a hit.
    // The note number is then read back from the row, not repeated as a constant.
    const auto before = kit->getHitCounter (row);
    const auto note = kit->getRowInfo (row).midiNote;
    ASSERT_EQ (code ("midi.noteOn", R"({"trackIndex": 1, "note": )" + juce::String (note) + "}"), "ok");
    EXPECT_TRUE (lit().empty()) << "a beats track takes the note as a drum hit, not a key";
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        // The test renders the audio itself, as the hit is only counted once blocks are processed.
        // Each poll renders two blocks at the 256 frames given to prepareToPlay, and polling ends
        // when the counter rises or the time limit is reached.
        VirodadTest::renderBlocks (engine, 2, 256);
        return kit->getHitCounter (row) > before;
    }, 3000));
}
// The view queries and the registered transport commands read the real
// window: its command registry, bottom tabs, track palette and markers.
TEST_F (ControlMethodsReached, ViewQueriesAndRegisteredCommandsReadTheWindow)
{
    openThreeTrackProject();
    const auto commands = run ("ui.listCommands")["data"]["commands"];
    ASSERT_GT (commands.size(), 20);
    juce::StringArray ids;
    for (const auto& c : *commands.getArray())
        ids.add (c["id"].toString());
    EXPECT_TRUE (ids.contains ("transport.panic"));
    // Sorting a copy and comparing it with the original proves the order of the reply. Passing
    // false makes the sort case-sensitive, so ids in capitals would come before those in lower
    // case.
    auto sorted = ids;
    sorted.sort (false);
    EXPECT_EQ (ids, sorted) << "in ascending order of id";

    const auto view = run ("ui.getViewState")["data"];
    EXPECT_EQ (static_cast<bool> (view["bottomPanelVisible"]), shell->isBottomPanelVisible());
    ASSERT_GT (view["bottomTabs"].size(), 0);
    EXPECT_EQ (view["bottomTabs"][0].toString(), shell->getBottomTabs().getTabNames()[0]);

    const auto tracks = run ("mixer.getState")["data"]["tracks"];
    ASSERT_EQ (tracks.size(), 3);
    // toDisplayString (false) leaves out the alpha, so the expected text is "#" and six upper-case
    // hex digits.
    EXPECT_EQ (tracks[0]["color"].toString(), "#" + Virodad::currentTrackColours()[0].toDisplayString (false).toUpperCase())
        << "the window's own palette";

    // the audio clip's sample as the engine holds it (clip ids count down from 900)
    juce::var clipPeaks;
    // The engine may not have the sample ready right after the project loads, so the query is
    // repeated until it succeeds. The reply is kept outside the lambda so that the last one can be
    // printed on failure and examined afterwards.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        clipPeaks = run ("content.sample.peaks", R"({"contentId": 900, "numBuckets": 8})");
        return ok (clipPeaks);
    })) << juce::JSON::toString (clipPeaks);
    EXPECT_GT (static_cast<int> (clipPeaks["data"]["totalFrames"]), 0);
    EXPECT_GT (clipPeaks["data"]["peaks"].size(), 0);

    const auto markers = [this] { return run ("marker.list")["data"]["markers"].size(); };
    // Only the difference is checked, so the test does not depend on how many markers the project
    // starts with.
    const auto before = markers();
    EXPECT_EQ (code ("transport.insertMarkerAtPlayhead"), "ok");
    EXPECT_EQ (markers(), before + 1);
    EXPECT_EQ (code ("transport.panic"), "ok");

    // the surround monitor mode reaches the engine's master output
    const auto surround = run ("surround.setMonitorMode", R"({"mode": "binaural"})");
    ASSERT_TRUE (ok (surround)) << juce::JSON::toString (surround);
    // The reply names the mode in its own words: the request "binaural" comes back as "Binaural",
    // and "stereo" below as "StereoFold".
    EXPECT_EQ (surround["data"]["monitorMode"].toString(), "Binaural");
    EXPECT_EQ (engine.masterOutput.getMode(), 1);
    EXPECT_EQ (run ("surround.setMonitorMode", R"({"mode": "stereo"})")["data"]["monitorMode"].toString(), "StereoFold");

    // a built-in effect added by a client starts from its editor's default, as the rack's add does
    ASSERT_EQ (code ("effect.internal.add", R"({"trackIndex": 0, "internalPluginId": "delay"})"), "ok");
    const auto& effects = shell->getStore().getState().tracks[0].effects;
    ASSERT_FALSE (effects.empty());
    // Compared as JSON text because two juce::var objects are equal only when they hold the same
    // object, not when their contents match.
    EXPECT_EQ (juce::JSON::toString (effects.back().internalState), juce::JSON::toString (freshEffectState ("delay")));
    // Two void values would also give the same JSON text, so this makes sure the comparison above
    // was between real states.
    EXPECT_FALSE (effects.back().internalState.isVoid());
    // a client naming one property changes only that one, in the running effect first
    const auto slot = juce::String ((int) effects.size() - 1);
    // The store has the effect before the engine is sure to have it. The state command below
    // addresses a running slot, so the test waits until both sides hold the same number.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (0)->effectSlots.size() == (int) effects.size(); }));
    const auto stored = effects.back().internalState;
    const auto hasProperties = stored.getDynamicObject() != nullptr && ! stored.getDynamicObject()->getProperties().isEmpty();
    if (hasProperties)
    {
        // The property name comes from the effect's own state, so the test is not tied to a
        // particular parameter. The request then holds a state object with that one name set to
        // 0.25.
        const auto name = stored.getDynamicObject()->getProperties().getName (0).toString();
        const auto answer = run ("effect.internal.setState", R"({"trackIndex": 0, "slotIndex": )" + slot + R"(, "state": {")" + name + R"(": 0.25}})");
        ASSERT_TRUE (ok (answer)) << juce::JSON::toString (answer);
        const auto& after = shell->getStore().getState().tracks[0].effects.back().internalState;
        // If the partial state replaced the stored one instead of being merged into it, only one
        // property would remain here.
        EXPECT_EQ (after.getDynamicObject()->getProperties().size(), stored.getDynamicObject()->getProperties().size())
            << "the properties not named are kept";
        EXPECT_EQ (juce::JSON::toString (engine.getTrack (0)->effectSlots.getLast()->builtInProcessor->getState()),
                   juce::JSON::toString (after)) << "the store records the running effect's own view";
    }

    // the header's automation picker, searched and picked by a client
    ASSERT_EQ (code ("automation.openMenu", R"({"trackIndex": 0})"), "ok");
    // The picker may appear only after messages have run, and the search and pick commands act on
    // an open picker, so the test waits for it.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return AutomationParamSelectorComponent::getOpenPicker() != nullptr; }));
    EXPECT_EQ (code ("automation.menuSearch", R"({"text": "pan"})"), "ok");
    // A pick that matches nothing must leave the picker open, since the next pick uses the same
    // one.
    EXPECT_EQ (code ("automation.menuPick", R"({"text": "no such parameter"})"),
               "INVALID_PARAM no menu item matches: no such parameter");
    EXPECT_EQ (code ("automation.menuPick", R"({"text": "Pan"})"), "ok");
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return AutomationParamSelectorComponent::getOpenPicker() == nullptr; }));
    // With the picker closed by the successful pick, the same search that worked before must now
    // report that no menu is open.
    EXPECT_EQ (code ("automation.menuSearch", R"({"text": "pan"})"), "COMMAND_FAILED no automation menu is open");

    // a new project as the File menu makes it: no path, the default tracks
    ASSERT_TRUE (run ("project.getInfo")["data"]["path"].toString().endsWith ("methods.kelv"));
    const auto made = run ("project.new");
    ASSERT_TRUE (ok (made));
    EXPECT_EQ (made["data"]["path"].toString(), juce::String()) << "the old file is not reported as open";
}

// A hosted instrument's aux outputs and a MIDI effect's running instance, as
// the engine tracks hold them, reach the output and MIDI-effect lists.
TEST_F (ControlMethodsReached, InstrumentOutputsAndMidiEffectsReportTheEngine)
{
    engine.prepareToPlay (48000.0, 256);
    openThreeTrackProject();
    using Set = juce::AudioChannelSet;
    // Output 0 is the main bus. The auxiliary buses are numbered from 0 after it, so "Kick out" is
    // auxiliary bus 0 and "Room" is auxiliary bus 1.
    const auto buses = VirodadTest::FakePluginInstance::Buses()
                           .withOutput ("Main", Set::stereo())
                           .withOutput ("Kick out", Set::stereo(), true)
                           .withOutput ("Room", Set::mono(), true);
    // The target is set for auxiliary bus 1 before the instrument is installed. The list must
    // later join this stored target with the bus the engine finds, so "Room" shows one target and
    // "Kick out" none.
    ASSERT_TRUE (ok (run ("track.instrumentOutputs.setTargets", R"({"trackIndex": 0, "busIndex": 1, "targetTrackIds": [5512]})")));
    VirodadTest::pumpMessages (50);
    // setInstrument takes no track argument; it acts on the engine's current track, so that has to
    // be track 0 first.
    engine.setCurrentTrack (0);
    engine.setInstrument (std::make_unique<VirodadTest::FakePluginInstance> (buses));

    const auto outputs = run ("track.instrumentOutputs.list", R"({"trackIndex": 0})")["data"];
    EXPECT_TRUE (static_cast<bool> (outputs["hostedInstrument"]));
    // The main output is not counted: three outputs give two auxiliary buses.
    ASSERT_EQ (static_cast<int> (outputs["auxBusCount"]), 2) << juce::JSON::toString (outputs);
    const struct
    {
        const char* name;
        int channels;
        int targets;
    } expected[] = {{"Kick out", 2, 0}, {"Room", 1, 1}};
    for (int i = 0; i < 2; ++i)
    {
        const auto bus = outputs["buses"][i];
        EXPECT_EQ (bus["name"].toString(), expected[i].name);
        EXPECT_TRUE (static_cast<bool> (bus["enabled"])) << i;
        EXPECT_EQ (static_cast<int> (bus["numChannels"]), expected[i].channels) << i;
        EXPECT_EQ (bus["targets"].size(), expected[i].targets) << i;
    }
    EXPECT_EQ (static_cast<int> (run ("track.instrumentOutputs.list", R"({"trackIndex": 1})")["data"]["auxBusCount"]), 0);

    ASSERT_TRUE (ok (run ("midiEffect.internal.add", R"({"trackIndex": 0, "effectId": "midi_arpeggiator"})")));
    juce::var slot;
    // Adding the effect changes the store first, and its running instance may follow later. The
    // list is polled until it reports a live instance, and the last slot read is kept for the
    // check below.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        slot = run ("midiEffect.list", R"({"trackIndex": 0})")["data"]["midiEffects"][0];
        return static_cast<bool> (slot["pluginLive"]);
    })) << juce::JSON::toString (slot);
    EXPECT_TRUE (static_cast<bool> (slot["producesMidi"]));
}

// The routing view asks which output of an instrument to connect as the
// plug-in has its buses now, not as the engine last read them.
TEST_F (ControlMethodsReached, OutputChoicesFollowAnInstrumentThatSwitchedAnAuxBusOff)
{
    engine.prepareToPlay (48000.0, 256);
    openThreeTrackProject();
    using Set = juce::AudioChannelSet;
    auto made = std::make_unique<VirodadTest::FakePluginInstance> (VirodadTest::FakePluginInstance::Buses()
                                                                     .withOutput ("Main", Set::stereo())
                                                                     .withOutput ("Kick out", Set::stereo(), true)
                                                                     .withOutput ("Room", Set::stereo(), true));
    // Ownership moves to the engine below. This reference stays usable because the engine keeps
    // the same object, and the test uses it to change the plug-in behind the engine's back.
    auto& plugin = *made;
    engine.setCurrentTrack (0);
    engine.setInstrument (std::move (made));
    // Establishes the starting point: the engine has recorded two channels for "Room", auxiliary
    // index 1.
    ASSERT_EQ (engine.getTrack (0)->auxBusGeometry[1].numChannels, 2);

    // The plug-in turns "Room" off and will not have it back on.
    auto layout = plugin.getBusesLayout();
    // Index 2 counts the main output too, so it is the same "Room" bus that has index 1 among the
    // auxiliaries.
    layout.outputBuses.getReference (2) = Set::disabled();
    ASSERT_TRUE (plugin.setBusesLayout (layout));
    // From here the fake refuses any layout in which its third output is enabled. Layouts with
    // fewer than three outputs, or with the third one disabled, still pass.
    plugin.acceptsLayout = [] (const juce::AudioProcessor::BusesLayout& l)
    { return l.outputBuses.size() < 3 || l.outputBuses[2].isDisabled(); };

    const auto graph = run ("ui.routing.getGraph")["data"];
    juce::String source, target;
    // The ids of the nodes are looked up in the graph and not assumed. The source is the track
    // node with index 0, the target the project's only bus.
    for (const auto& node : *graph["nodes"].getArray())
    {
        if (node["type"].toString() == "track" && static_cast<int> (node["trackIndex"]) == 0)
            source = node["id"].toString();
        if (node["type"].toString() == "bus")
            target = node["id"].toString();
    }
    ASSERT_TRUE (source.isNotEmpty() && target.isNotEmpty()) << juce::JSON::toString (graph);
    const auto reply = run ("ui.routing.getOutputChoices",
                            R"({"source": ")" + source + R"(", "target": ")" + target + R"("})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    bool roomListed = false;
    // Output "1" is the auxiliary index of "Room". It must still be listed, but marked as one that
    // cannot be added.
    for (const auto& choice : *reply["data"]["choices"].getArray())
        if (choice["output"].toString() == "1")
        {
            roomListed = true;
            EXPECT_FALSE (static_cast<bool> (choice["canAdd"])) << juce::JSON::toString (choice);
        }
    // Without this flag the test would pass if the loop never met the "Room" entry.
    EXPECT_TRUE (roomListed) << juce::JSON::toString (reply);
    // The record that held 2 channels before must now read 0, so the engine no longer keeps the
    // old bus layout.
    EXPECT_EQ (engine.getTrack (0)->auxBusGeometry[1].numChannels, 0);
}
} // namespace


// The arrangement is laid out for the track count each removal leaves, as
// the reply reports it.
TEST_F (ControlMethodsReached, RemovingTracksLaysTheArrangementOutForTheCountLeft)
{
    openThreeTrackProject();
    auto& lanes = shell->getArrangementPanel();
    ASSERT_EQ (lanes.getTrackCount(), 3);

    const struct
    {
        const char* method;
        const char* params;
        int tracksLeft;
    } cases[] = {
        {"track.delete", R"({"trackIndex": 1})", 2},
        {"track.deleteAll", "{}", 0},
    };
    // The rows run in order: one track is removed from three, leaving 2, and then the rest go,
    // leaving 0. No messages are pumped between the reply and the check, so the arrangement must
    // already be laid out when the command returns.
    for (const auto& c : cases)
    {
        const auto reply = run (c.method, c.params);
        ASSERT_TRUE (ok (reply)) << c.method << " " << juce::JSON::toString (reply);
        EXPECT_EQ (static_cast<int> (reply["data"]["trackCount"]), c.tracksLeft) << c.method;
        EXPECT_EQ (lanes.getTrackCount(), c.tracksLeft) << c.method;
    }
    // Creating a track must also work from an empty project, and the arrangement must grow again
    // from 0 to 1.
    EXPECT_EQ (code ("track.create", R"({"type": "instrument"})"), "ok");
    EXPECT_EQ (lanes.getTrackCount(), 1);
}

// A relative sample path is looked for under the Documents samples, the
// program's "Samples" folders up the tree, and last the working folder's.
TEST_F (ControlMethodsReached, AudioImportFindsARelativePathInTheWorkingFoldersSamples)
{
    openThreeTrackProject();
    // Only the unique path is used here; the next line turns it into a folder tree.
    const juce::TemporaryFile work;
    ASSERT_TRUE (work.getFile().getChildFile ("Samples/loops").createDirectory());
    writeLevelSample (work.getFile().getChildFile ("Samples/loops"));
    const auto before = juce::File::getCurrentWorkingDirectory();
    work.getFile().setAsCurrentWorkingDirectory();
    // The raw string keeps both backslashes and JSON reads them as one, so the command receives
    // loops\level.wav. The expected path shows that a backslash has to work as a folder separator
    // on every platform.
    const auto reply = run ("audio.importFile", R"({"path": "loops\\level.wav", "trackIndex": 0, "startBeat": 2})");
    // The working folder belongs to the whole process, so it is restored before the assertions,
    // which could otherwise leave the test early and affect later ones.
    before.setAsCurrentWorkingDirectory();
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    EXPECT_EQ (reply["data"]["path"].toString(), work.getFile().getChildFile ("Samples/loops/level.wav").getFullPathName());
    const auto* clip = shell->getStore().getState().findContent ((juce::int64) reply["data"]["contentId"]);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->trackIndex, 0);
    EXPECT_DOUBLE_EQ (clip->startBeat, 2.0);
    // The folder has contents, so it is removed with everything in it; the TemporaryFile's own
    // clean-up deletes only a single file or an empty folder.
    work.getFile().deleteRecursively();
}
