#pragma once

// What the control commands need of the running program. The shell implements
// it; tests implement it with a real store and engine and stand-ins for views.
#include "remote/ControlSurface.h"
#include "remote/RoutingControl.h"
#include "store/StateStore.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Virodad
{
// Where the engine's copy of a sample clip stands.
enum class EngineSampleLookup
{
    found,
    noTrack,  // the engine has no track at that index
    noClip,   // the engine track holds no clip with that id
    notLoaded // the clip's sample is still loading
};

// The hosted instrument's auxiliary outputs of one engine track.
struct InstrumentAuxBuses
{
    struct Bus
    {
        juce::String name; // empty: the plug-in names none
        bool enabled = false;
        int numChannels = 0;
    };
    bool hostedInstrument = false;
    std::vector<Bus> buses; // aux bus i is the plug-in's output bus i + 1
};

// The engine's surround output as the surround commands report it.
struct SurroundFacts
{
    int masterLayout = 0;
    juce::String monitorMode {"Discrete"}; // "Discrete", "Binaural" or "StereoFold"
    int deviceOutputChannels = 0;
    bool discreteFallbackActive = false;
    bool binauralFallbackActive = false;
};

// What the tracks panel shows, for the view queries.
struct ArrangementViewFacts
{
    int viewMode = 0; // 0 track lanes, 1 routing graph
    int scrollX = 0, viewWidth = 0, contentWidth = 0;
    double pixelsPerBeat = 0.0;
    bool followSuspended = false;
    double playheadBeat = 0.0;
    bool playheadRolling = false;
    double effectiveSnapBeats = 0.0;
};

// The user-interface load figures; all 0 before the load monitor exists.
struct GuiLoadFacts
{
    double busyFraction = 0.0, paintMsAvg = 0.0, framesPerSecond = 0.0, inputLatencyMsP95 = 0.0, inputLatencyMsMax = 0.0;
    int inputSamples = 0;
    int animationDivider = 1;
    juce::String renderer {"native"};
    bool gpuAccelerationPreferred = false, gpuAccelerationThisRun = false, gpuSessionFallback = false;
    int glSwapInterval = 0;
    double glYieldMs = 0.0;
    double displayRefreshHz = 0.0;
    int inputYieldCount = 0;
};

// What running a command of the shell's command table gave.
enum class RegisteredCommandOutcome
{
    notRegistered,
    notHandled, // missing at run time, disabled, or it answered false
    handled     // value holds what it returned
};

// A built-in instrument of the registry, in its order.
struct InternalInstrumentListing
{
    juce::String id, name;
};

// One entry of the plug-in database as the commands list it.
struct PluginDatabaseRow
{
    juce::String name, path, type;
    juce::StringArray tags;
    int uid = 0;
    int presetCount = 0;
};

struct PluginDatabaseListing
{
    std::vector<PluginDatabaseRow> rows;
    juce::String databasePath;
};

// The parameters of a track's hosted instrument plug-in, by 0-based index,
// values normalised to 0..1. Lent for one call on the message thread.
class HostedParameters
{
public:
    virtual ~HostedParameters() = default;
    virtual int count() const = 0;
    virtual bool exists (int index) const = 0; // false: no parameter object there
    virtual juce::String name (int index) const = 0;
    virtual double value (int index) const = 0;
    // The setter a host uses for its own changes: the parameter's listeners hear it.
    virtual void setNotifying (int index, float value) = 0;
};

enum class HostedInstrumentLookup
{
    found,
    noTrack, // the engine has no track at that index
    noPlugin // the track holds no hosted instrument plug-in
};

// The plug-in editors the shell records as open, in their sets' order.
struct OpenPluginEditors
{
    std::vector<int> instrumentTracks;                      // ascending
    std::vector<std::pair<int, juce::String>> effectEditors; // by track, then uid
};

// One track preset as the preset store lists it.
struct TrackPresetListing
{
    juce::String name, category, description, trackType;
    juce::File file;
};

// The presets of a track's instrument: a hosted plug-in's programs, or the
// entries a built-in instrument offers.
struct InstrumentPresetListing
{
    bool builtIn = false;
    juce::StringArray names;
    juce::StringArray categories; // built-in only, one per name
    int current = -1;             // -1: none chosen
    juce::String currentName;     // built-in only: the current preset's name, possibly one no entry has
};

// What opening a menu of a panel gave.
enum class PanelMenuOutcome
{
    opened,
    noPanel, // the panel is not there
    noTarget // the panel has nothing at that place
};

// The test audio device: a sound card whose input a test fills and whose
// output it reads. Each call takes the device's own lock.
struct TestAudioFacts
{
    bool enabled = false;
    double sampleRate = 48000.0;
    int bufferSize = 0, inputChannels = 0, outputChannels = 0;
    juce::int64 callbackCount = 0, capturedSamples = 0;
    double peak = 0.0, rms = 0.0;
};

class TestAudioAccess
{
public:
    virtual ~TestAudioAccess() = default;
    virtual TestAudioFacts getState() = 0;
    // The newest samples per output channel, at most maxSamples, oldest first.
    virtual std::vector<std::vector<float>> readCapture (int maxSamples) = 0;
    virtual void clearCapture() = 0;
    virtual void clearInput() = 0;
    // Appends to the input queue of that channel, or of every input channel when negative.
    virtual void pushInputSine (double frequency, double seconds, float gain, int channel) = 0;
};

// One capture lane of the engine's audio recording.
struct RecordingLaneFacts
{
    int trackIndex = -1;
    int recordedSamples = 0;
    juce::File activeFile, takeFile;
};

// What capturing a surface of the window gave.
struct SurfaceCapture
{
    enum class Outcome
    {
        unknown,    // no such surface, or its panel was never made
        notShowing, // made but not on screen
        failed,     // the writer's message is in error
        written
    };
    Outcome outcome = Outcome::unknown;
    juce::String error;
    int width = 0, height = 0;
};

// One drum row of a beats track, with the colour the beats editor shows it in.
struct DrumRowFacts
{
    juce::String name, category;
    int midiNote = -1;
    double volume = 0.0, pan = 0.0;
    bool mute = false, solo = false;
    juce::Colour colour;
};

struct DrumRowListing
{
    std::vector<DrumRowFacts> rows; // in row order
    std::optional<juce::String> kitName; // none: no active kit entry (an active one may be unnamed)
};

// The signed-in cloud account as the shell holds it; an empty token is signed out.
struct CloudAccountFacts
{
    juce::String sessionToken, email;
    juce::String projectId; // the open cloud project; empty: none
    juce::String lastError;
};

// An active collaboration session as "collab.status" reports it.
struct CollabSessionFacts
{
    struct Lock
    {
        juce::String scope, ownerUser, ownerConn, mode;
    };
    juce::String connectionState, role, connId, userId;
    juce::int64 serverSeq = 0;
    bool syncing = false;
    int peers = 0, divergenceDetected = 0;
    bool unconfirmedSave = false;
    int editBlocked = 0, lockDenied = 0, nestedVetoed = 0, outOfOrderAcks = 0;
    std::vector<Lock> locks;
};

class ControlCommandHost
{
public:
    // The weak reference's shared part is made here, on the constructing
    // thread, so server threads only ever copy it (a counted, atomic copy).
    ControlCommandHost() : selfReference (this) {}
    virtual ~ControlCommandHost() = default;

    ControlCommandHost (const ControlCommandHost&) = delete;
    ControlCommandHost& operator= (const ControlCommandHost&) = delete;

    virtual VirodadStore::StateStore& getControlStore() = 0;
    // The track a command without track parameters acts on; -1 while the
    // master strip has the focus or there are no tracks.
    virtual int getSelectedTrackIndex() = 0;
    virtual bool isAudioExportRunning() = 0;
    // Set once when the host's destruction begins; read from any thread.
    virtual bool isShuttingDown() const = 0;
    // Started with "--test": the test-only methods answer.
    virtual bool isTestMode() const { return false; }

    // The "ui." control-surface registry: false when it does not know the method.
    virtual bool runControlSurfaceCommand (const juce::String& method, const juce::var& params, juce::var& reply)
    {
        juce::ignoreUnused (method, params, reply);
        return false;
    }
    // Every method beginning "tutorial." that no exact test took.
    virtual juce::var handleTutorialCommand (const juce::String& method, const juce::var& params);

    // Shell chores around track removal and reordering; no-ops where no view holds anything.
    virtual void releaseTrackContentsFromEditors (int trackIndex) { juce::ignoreUnused (trackIndex); }
    virtual void setKnownTrackCount (int count) { juce::ignoreUnused (count); }
    virtual void closeAllPluginEditorWindows() {}
    // The arrangement recomputes its lane and scroll geometry after clips came or went.
    virtual void updateArrangementContentLayout() {}

    // Transport, through the shell and the engine.
    virtual bool isRecording() { return false; }
    // Posted steps, run after the reply: stop (committing a take in progress),
    // or start recording with the count-in when it is on.
    virtual void stopPlaybackLater() {}
    virtual void toggleRecordingWithCountInLater() {}
    virtual bool isCountingIn() { return false; }
    virtual double getPlayPositionSeconds() { return 0.0; }
    // The maps the engine plays the position by; none: the state's own.
    virtual const TempoMap* getEngineTempoMap() { return nullptr; }
    virtual const MeterMap* getEngineMeterMap() { return nullptr; }
    virtual bool isCountInEnabled() { return false; }
    virtual void setCountInEnabled (bool enabled) { juce::ignoreUnused (enabled); }
    // The engine's reference tone; switching it on restarts its phase. The
    // host also brings the toolbar button in line and tells subscribers.
    virtual bool isTuningForkActive() { return false; }
    virtual void setTuningForkActive (bool active) { juce::ignoreUnused (active); }
    virtual double getTuningForkFrequency() { return getControlStore().getState().project.tuningFrequency; }
    // The engine side of a seek: releases held keyboard keys, marks the jump
    // for the next block and moves the engine's play position.
    virtual void movePlayheadTo (double beats) { juce::ignoreUnused (beats); }
    // After "transport.setTempo" changed the tempo: audio clips that follow
    // the tempo are refitted, as after the toolbar's own tempo change.
    virtual void fitClipsToNewTempo() {}

    virtual RegisteredCommandOutcome runRegisteredCommand (const juce::String& id, const juce::var& params,
                                                           juce::var& value)
    {
        juce::ignoreUnused (id, params, value);
        return RegisteredCommandOutcome::notRegistered;
    }

    // Runs read over the engine clip's sample under the track's clip lock,
    // which the host releases on every path.
    virtual EngineSampleLookup withEngineSample (int trackIndex, juce::int64 contentId,
                                                 const std::function<void (const juce::AudioBuffer<float>&, double)>& read)
    {
        juce::ignoreUnused (trackIndex, contentId, read);
        return EngineSampleLookup::noTrack;
    }

    // Project files. The host loads into a fresh state first and replaces the
    // running project only when that succeeded, so a failed load leaves the
    // old project playing.
    virtual bool saveProjectTo (const juce::File& file, juce::String& error)
    {
        juce::ignoreUnused (file);
        error = "Saving is not available";
        return false;
    }
    // Starts the load; false with error when it cannot start. `finished` (may
    // be empty) runs once on the message thread when the load has ended: with
    // an empty text when it succeeded, else with the loader's error message.
    virtual bool loadProjectFrom (const juce::File& file, juce::String& error,
                                  std::function<void (const juce::String& failure)> finished)
    {
        juce::ignoreUnused (file, finished);
        error = "Loading is not available";
        return false;
    }
    // True when the project lifecycle did it; false leaves it to the command.
    virtual bool startNewProject() { return false; }
    virtual void publishProjectState() {}
    // The file the project lifecycle has open when the state names none.
    virtual juce::String getOpenProjectPath() { return {}; }
    // Folders control clients may write into (the user's Virodad documents
    // folder, the open project's folder) and, for reading, the sample roots too.
    virtual juce::Array<juce::File> getControlFileFolders (bool forReading)
    {
        juce::ignoreUnused (forReading);
        return {};
    }

    // Window facts of the host snapshot.
    virtual bool isBrowserVisible() { return false; }
    virtual juce::String getActivePanelName() { return "tracks"; }
    // Entry index (0..11) of the shell's twelve-colour track palette.
    virtual juce::Colour getTrackPaletteColour (int index)
    {
        juce::ignoreUnused (index);
        return juce::Colours::grey;
    }
    virtual SurroundFacts getSurroundFacts() { return {}; }
    // Applies the mode (without saving the settings) and refreshes its control.
    virtual void setSurroundMonitorMode (const juce::String& modeName) { juce::ignoreUnused (modeName); }
    // The master bus's speaker layout through the shell's own setter (only stereo is selectable).
    virtual void setMasterSpeakerLayout (int layout) { juce::ignoreUnused (layout); }

    // Live MIDI: to one track (its held notes kept so note-offs match), or to
    // the engine's live input queue when trackIndex is -1.
    virtual void sendLiveMidi (const juce::MidiMessage& message, int trackIndex)
    {
        juce::ignoreUnused (message, trackIndex);
    }
    // A beats track (an engine track with a drum engine) takes notes as drum
    // row triggers: the row of that note sounds, and while playing its step
    // under the playhead is written into the beats clip there.
    virtual bool hasDrumEngine (int trackIndex)
    {
        juce::ignoreUnused (trackIndex);
        return false;
    }
    virtual void playDrumNote (int trackIndex, int note, int velocity) { juce::ignoreUnused (trackIndex, note, velocity); }
    // The rows of the engine track's drum engine; nullopt without an engine
    // track or a drum engine there.
    virtual std::optional<DrumRowListing> describeDrumRows (int trackIndex)
    {
        juce::ignoreUnused (trackIndex);
        return std::nullopt;
    }
    // The piano roll's keyboard strip, when there is one.
    virtual void setPianoRollKeyActive (int note, bool active) { juce::ignoreUnused (note, active); }
    virtual void releasePianoRollKeys() {}
    // The typing keyboard's release: traces the note and queues a live note-off.
    virtual void releaseTypingNote (int note) { juce::ignoreUnused (note); }

    // Audio placed as the browser's sample drop places it; false when nothing was placed.
    virtual bool hasSampleDropController() { return false; }
    virtual bool dropSampleOnTrack (int trackIndex, const juce::File& file, double beat)
    {
        juce::ignoreUnused (trackIndex, file, beat);
        return false;
    }
    // The folders a relative sample path is looked up in, first match wins.
    virtual juce::Array<juce::File> getSampleRoots() { return {}; }
    // Where audio sent by a client is kept: the open project's "Samples"
    // folder, or a recordings folder of the user's application data.
    virtual juce::File getReceivedAudioFolder();

    // Effect chains. Plug-ins load only from the plug-in database: a path (and
    // uid when given) it does not list is never opened. Fills the entry's name.
    virtual bool findPluginInDatabase (const juce::String& path, int uid, bool midiEffect, juce::String& name)
    {
        juce::ignoreUnused (path, uid, midiEffect, name);
        return false;
    }
    // The state a new built-in effect starts with: its editor's default.
    virtual juce::var makeInitialInternalEffectState (const juce::String& effectId)
    {
        juce::ignoreUnused (effectId);
        return {};
    }
    // Effect automation lanes follow a slot inserted before them.
    virtual void shiftEffectLanesOnInsert (int trackIndex, int insertIndex) { juce::ignoreUnused (trackIndex, insertIndex); }
    // Merges the named properties into the running built-in effect's state and
    // gives back its own view of the result; false when no processor runs there.
    virtual bool mergeRunningEffectState (int trackIndex, int slotIndex, const juce::var& partial, juce::var& merged)
    {
        juce::ignoreUnused (trackIndex, slotIndex, partial, merged);
        return false;
    }
    struct MidiEffectLiveness
    {
        bool pluginLive = false;
        bool producesMidi = false;
    };
    virtual MidiEffectLiveness getMidiEffectLiveness (int trackIndex, int slotIndex)
    {
        juce::ignoreUnused (trackIndex, slotIndex);
        return {};
    }

    // The window and its panels, for the view commands. Null/false where a
    // panel is not there.
    virtual std::optional<ArrangementViewFacts> getArrangementViewFacts() { return std::nullopt; }
    virtual juce::String getFollowPlayheadModeText() { return "Page"; }
    // mode: 0 Off, 1 Page, 2 Continuous.
    virtual void setFollowPlayheadMode (const juce::String& name, int mode) { juce::ignoreUnused (name, mode); }
    virtual bool frameBeatRange (double startBeat, double endBeat)
    {
        juce::ignoreUnused (startBeat, endBeat);
        return false;
    }
    virtual juce::StringArray getBottomTabNames() { return {}; }
    virtual juce::StringArray getHiddenBottomTabNames() { return {}; }
    virtual bool isBottomPanelVisible() { return false; }
    virtual GuiLoadFacts getGuiLoadFacts() { return {}; }
    // {"id", "name", "category"} of every registered shell command, by id.
    virtual juce::Array<juce::var> listShellCommands() { return {}; }
    virtual std::optional<juce::var> describeRoutingGraph() { return std::nullopt; }
    // The routing graph view's control side; null while there is none.
    virtual RoutingControl* getRoutingControl() { return nullptr; }
    // The window's panels and tabs for the control-surface commands; null without a window.
    virtual ControlSurface* getControlSurface() { return nullptr; }
    // The shell component's size, and its document window's when it has one.
    virtual juce::Rectangle<int> getShellBounds() { return {}; }
    virtual std::optional<juce::Rectangle<int>> getWindowBounds() { return std::nullopt; }
    virtual void setWindowSize (int width, int height) { juce::ignoreUnused (width, height); }

    virtual InstrumentAuxBuses getInstrumentAuxBuses (int trackIndex)
    {
        juce::ignoreUnused (trackIndex);
        return {};
    }

    // Built-in instruments: the registry's available entries; a new instance's
    // state (nullopt when the id is not registered).
    virtual std::vector<InternalInstrumentListing> listInternalInstruments() { return {}; }
    virtual std::optional<juce::var> makeDefaultInternalInstrumentState (const juce::String& instrumentId)
    {
        juce::ignoreUnused (instrumentId);
        return std::nullopt;
    }
    // The built-in instrument of the engine track at that index: its id, or
    // empty when the engine has no track there or it holds none.
    virtual juce::String getInternalInstrumentId (int trackIndex)
    {
        juce::ignoreUnused (trackIndex);
        return {};
    }
    virtual juce::var getInternalInstrumentState (int trackIndex)
    {
        juce::ignoreUnused (trackIndex);
        return {};
    }
    virtual void setInternalInstrumentState (int trackIndex, const juce::var& state) { juce::ignoreUnused (trackIndex, state); }
    // The rack's instrument panel for the track, when it shows one: its controls
    // re-read, its modulator strip driven.
    virtual void refreshInstrumentPanelControls (int trackIndex) { juce::ignoreUnused (trackIndex); }
    virtual void showInstrumentModulators (int trackIndex, const juce::var& modulators, bool open, int expandSlot)
    {
        juce::ignoreUnused (trackIndex, modulators, open, expandSlot);
    }
    virtual void showModulatorTypeMenu (int trackIndex, int slot) { juce::ignoreUnused (trackIndex, slot); }
    virtual void setModulatorWireVisible (int trackIndex, int slot, bool visible) { juce::ignoreUnused (trackIndex, slot, visible); }
    // False when the rack does not show the ambient instrument's panel.
    virtual bool showAmbientThemeMenu() { return false; }
    virtual void closeAllPopupMenus() {}
    // The tutorial's floating panel, hidden while a menu opens and shown again after.
    virtual void hideTutorialPanel() {}
    virtual void reshowTutorialPanel() {}
    // The plug-in catalogue; an empty type lists every entry.
    virtual PluginDatabaseListing listPluginDatabase (const juce::String& type)
    {
        juce::ignoreUnused (type);
        return {};
    }

    // Automation lanes and menus.
    // Shows the lane for the parameter on the track, as the shell's own lane command does; nothing
    // when there is no arrangement panel or no engine track there.
    virtual void toggleAutomationLane (int trackIndex, const juce::String& parameterId)
    {
        juce::ignoreUnused (trackIndex, parameterId);
    }
    virtual void dismissModalComponents() {}
    virtual PanelMenuOutcome showTrackAutomationMenu (int trackIndex)
    {
        juce::ignoreUnused (trackIndex);
        return PanelMenuOutcome::noPanel;
    }
    // The morph knob's menu of the terrain instrument panel the rack shows.
    virtual bool showTerrainMorphKnobMenu() { return false; }
    // The open automation parameter picker (at most one).
    virtual bool hasOpenAutomationPicker() { return false; }
    virtual void setAutomationPickerSearchText (const juce::String& text) { juce::ignoreUnused (text); }
    // Chooses the first option row whose lower-cased label contains the text; false when none does.
    virtual bool pickAutomationPickerRow (const juce::String& lowerCaseText)
    {
        juce::ignoreUnused (lowerCaseText);
        return false;
    }

    // Plug-in editors: recording one as open makes no window; closing removes its window.
    virtual OpenPluginEditors getOpenPluginEditors() { return {}; }
    virtual void setInstrumentEditorOpen (int trackIndex, bool open) { juce::ignoreUnused (trackIndex, open); }
    virtual void setEffectEditorOpen (int trackIndex, const juce::String& uid, bool open)
    {
        juce::ignoreUnused (trackIndex, uid, open);
    }
    // Track presets: the store's entries, its user folder, a write of one track
    // and the application of a preset file to a track (failures are logged).
    virtual std::vector<TrackPresetListing> listTrackPresets() { return {}; }
    virtual juce::File getUserTrackPresetsFolder() { return {}; }
    virtual juce::File getFactoryTrackPresetsFolder() { return {}; }
    // What a track preset of the track holds, live plug-in states included;
    // void where the host cannot read its engine.
    virtual juce::var captureTrackPresetState (int trackIndex)
    {
        juce::ignoreUnused (trackIndex);
        return {};
    }
    virtual juce::Result writeTrackPreset (const juce::String& name, const juce::String& category,
                                           const juce::String& description, const juce::String& trackType,
                                           const juce::var& track)
    {
        juce::ignoreUnused (name, category, description, trackType, track);
        return juce::Result::fail ("Track presets are not available");
    }
    virtual void loadTrackPreset (int trackIndex, const juce::File& file) { juce::ignoreUnused (trackIndex, file); }

    // Instrument presets of engine tracks. The engine's current track is the
    // one the preset steps act on; a choice on a track without an engine
    // track is refused by the command before these are called.
    virtual bool hasEngineTrack (int trackIndex) { juce::ignoreUnused (trackIndex); return false; }
    virtual int getEngineCurrentTrack() { return 0; }
    virtual InstrumentPresetListing listInstrumentPresets (int trackIndex)
    {
        juce::ignoreUnused (trackIndex);
        return {};
    }
    // The track's preset list document, as the command answers and the topic publishes it.
    virtual juce::var buildInstrumentPresetInfoJson (int trackIndex);
    // Steps the current track's instrument by +1 or -1, with wrap-around.
    virtual void stepInstrumentPreset (int step) { juce::ignoreUnused (step); }
    // Chooses entry presetIndex (0-based) of the track's instrument; an index
    // past the end changes nothing. True when the choice completes later and
    // publishes the preset topic itself then.
    virtual bool chooseInstrumentPreset (int trackIndex, int presetIndex)
    {
        juce::ignoreUnused (trackIndex, presetIndex);
        return false;
    }
    // Sets a topic value on the control server when it runs and the topic has
    // subscribers; makeValue is called only then.
    virtual void publishControlTopic (const juce::String& topic, const std::function<juce::var()>& makeValue)
    {
        juce::ignoreUnused (topic, makeValue);
    }

    // Runs body with the parameters of the engine track's hosted instrument.
    virtual HostedInstrumentLookup withHostedInstrumentParameters (int trackIndex,
                                                                   const std::function<void (HostedParameters&)>& body)
    {
        juce::ignoreUnused (trackIndex, body);
        return HostedInstrumentLookup::noTrack;
    }

    // The test harness (test mode only).
    virtual TestAudioAccess* getTestAudio() { return nullptr; }
    virtual bool isEngineRecording() { return false; }
    virtual std::vector<RecordingLaneFacts> getRecordingLanes() { return {}; }
    // Delivers a message as a MIDI input device would; false when no input handler is live.
    virtual bool deliverTestMidi (const juce::MidiMessage& message, const juce::String& sourceName, int sourcePort)
    {
        juce::ignoreUnused (message, sourceName, sourcePort);
        return false;
    }
    // The notes the piano roll's keyboard shows as sounding, ascending.
    virtual std::vector<int> getPianoRollActiveNotes() { return {}; }

    // Known views before a capture. The piano roll: its editing controls back
    // to their defaults and the region shown (applied at its next layout when
    // it has none yet); a notes clip shown with its notes filling `fraction`
    // of the visible width. The beats editor: its first tool, scrolled home.
    virtual bool hasPianoRoll() { return false; }
    virtual void preparePianoRoll (double startBeat, double endBeat, int lowNote, int highNote)
    {
        juce::ignoreUnused (startBeat, endBeat, lowNote, highNote);
    }
    virtual void focusPianoRollNotes (juce::int64 contentId, double fraction) { juce::ignoreUnused (contentId, fraction); }
    virtual bool prepareBeatsEditor() { return false; } // false: no beats editor

    // Renders a named part of the window into a PNG file.
    virtual SurfaceCapture captureSurface (const juce::String& surfaceName, const juce::File& file)
    {
        juce::ignoreUnused (surfaceName, file);
        return {};
    }

    // The cloud account and collaboration. Signing in here touches neither the
    // credential store nor the settings. The workflows only start: uploads and
    // downloads report later through the status line; false with error when
    // the workflow could not be started.
    virtual CloudAccountFacts getCloudAccount() { return {}; }
    virtual void setCloudSession (const juce::String& token, const juce::String& email) { juce::ignoreUnused (token, email); }
    virtual bool startCloudSaveAs (const juce::String& name, const juce::String& visibility,
                                   const juce::String& description, const juce::String& tags, juce::String& error)
    {
        juce::ignoreUnused (name, visibility, description, tags);
        error = "Cloud projects are not available";
        return false;
    }
    virtual bool startCloudSave (juce::String& error)
    {
        error = "Cloud projects are not available";
        return false;
    }
    virtual bool startCloudOpen (const juce::String& projectId, const juce::String& title, juce::String& error)
    {
        juce::ignoreUnused (projectId, title);
        error = "Cloud projects are not available";
        return false;
    }
    // Present only while a collaboration session exists and is active.
    virtual std::optional<CollabSessionFacts> getActiveCollabSession() { return std::nullopt; }
    // Applies the action to the local store as a peer's, so it is not sent;
    // false when the session refuses (it is no longer active) or there is none.
    virtual bool applyCollabActionLocally (const VirodadStore::Action& action)
    {
        juce::ignoreUnused (action);
        return false;
    }
    // The fingerprint of the shared document that collaborating peers compare.
    virtual juce::String getDocumentHash() { return {}; }

    // Track selection as a click on a track does it: the store's selection, the
    // engine's current track, the rack, presenters and editors. The default
    // only selects in the store.
    virtual void selectTrack (int trackIndex);
    // The master strip takes the focus: the selected track reads -1 until a
    // track is chosen; the store's track selection stays as it is.
    virtual void focusMasterStrip() {}
    // The newest meter peaks, linear: an engine track slot's, and the master's.
    virtual std::pair<float, float> getTrackMeterPeaks (int engineTrackIndex)
    {
        juce::ignoreUnused (engineTrackIndex);
        return {0.0f, 0.0f};
    }
    virtual std::pair<float, float> getMasterMeterPeaks() { return {0.0f, 0.0f}; }

    // Undo and redo with the panels brought in line; false when nothing was there.
    virtual bool performUndo();
    virtual bool performRedo();

    // The executor's entry (message thread only).
    virtual juce::var executeControlCommand (const juce::String& method, const juce::var& params) = 0;

    // True while a command that came through the control bridge runs; saved and
    // put back around every such command, so nesting keeps the outer value.
    // Message thread only.
    bool isExecutingControlCommand() const noexcept { return executingControlCommand; }
    void setExecutingControlCommand (bool executing) noexcept { executingControlCommand = executing; }

    // Posted steps hold a weak reference: the host calls this first thing in
    // its destructor so that none of them reaches a half-destroyed object.
    void revokeControlCommandReferences() { masterReference.clear(); }
    juce::WeakReference<ControlCommandHost> getWeakControlReference() const { return selfReference; }

private:
    bool executingControlCommand = false;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ControlCommandHost)
    juce::WeakReference<ControlCommandHost> selfReference; // after the master it refers to
};
} // namespace Virodad
