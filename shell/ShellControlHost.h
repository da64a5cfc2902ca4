/*
 * Declares the object through which control commands read and drive the running application. The
 * executor is a member built around this same object, so work enters through getExecutor() and
 * comes back as calls on the overrides, which have the AppShell reference to work with. The
 * routing, control surface and test audio helpers are owned here too and share the object's
 * lifetime. Answers take several forms: plain values, optionals, nullable pointers, callbacks, and
 * return codes paired with a reference the call can fill. beginShutdown() moves the object into
 * its last state, which isShuttingDown() reports from then on.
 */
#pragma once

// The shell's side of the control commands: the program a command reaches
// (store, engine, project files, panels) behind the commands' host interface.
// Made once the store and the project lifecycle exist; gone before either.
#include "remote/ControlCommandExecutor.h"
#include "remote/commands/ControlSurfaceCommands.h"

#include "engine/metering/OutputTaps.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// Declared at global scope on purpose: inside the namespace below it would name a different type,
// Virodad::AppShell. A forward declaration is enough because this header only holds a reference to
// it.
class AppShell;

namespace Virodad
{
// Each override is tied to a signature in ControlCommandHost, so changing one there stops the
// build here until both agree. The reference, the atomic and the unique_ptr members also make the
// class non-copyable, which fits the executor holding on to one particular host.
class ShellControlHost final : public ControlCommandHost
{
public:
    // Keeps the reference it is given and takes no ownership, so the shell has to outlive this
    // object.
    explicit ShellControlHost (AppShell& shell);
    // Declared here without a body, so the unique_ptr members are destroyed where the body is
    // compiled, and their types must be complete there. The body runs before any member is
    // destroyed, so the executor still exists while it runs.
    ~ShellControlHost() override;

    // The reference points into this object and must not be kept past its lifetime.
    ControlCommandExecutor& getExecutor() noexcept { return executor; }
    MonitorTap& getMonitorTap() noexcept;
    // Set at the start of the shell's tear-down; read from any thread.
    void beginShutdown() noexcept { shuttingDown.store (true); }

    VirodadStore::StateStore& getControlStore() override;
    SurroundFacts getSurroundFacts() override;
    void setSurroundMonitorMode (const juce::String& modeName) override;
    void setMasterSpeakerLayout (int layout) override;
    int getSelectedTrackIndex() override;
    void releaseTrackContentsFromEditors (int trackIndex) override;
    void setKnownTrackCount (int count) override;
    bool isAudioExportRunning() override;
    // Once this has returned true it stays true, as nothing in the class stores false again.
    // Setting the flag does not wait for a command already running, so long work has to ask again
    // as it goes.
    bool isShuttingDown() const override { return shuttingDown.load(); }
    bool isTestMode() const override;
    TestAudioAccess* getTestAudio() override;
    bool isEngineRecording() override;
    std::vector<RecordingLaneFacts> getRecordingLanes() override;
    bool deliverTestMidi (const juce::MidiMessage& message, const juce::String& sourceName, int sourcePort) override;
    SurfaceCapture captureSurface (const juce::String& surfaceName, const juce::File& file) override;
    // A constant, so it says nothing about whether the panel is visible or has content.
    bool hasPianoRoll() override { return true; } // made with the shell
    void preparePianoRoll (double startBeat, double endBeat, int lowNote, int highNote) override;
    void focusPianoRollNotes (juce::int64 contentId, double fraction) override;
    bool prepareBeatsEditor() override;
    juce::var executeControlCommand (const juce::String& method, const juce::var& params) override;
    juce::var handleTutorialCommand (const juce::String& method, const juce::var& params) override;

    GuiLoadFacts getGuiLoadFacts() override;
    CloudAccountFacts getCloudAccount() override;
    void setCloudSession (const juce::String& token, const juce::String& email) override;
    juce::String getDocumentHash() override;
    bool startCloudSaveAs (const juce::String& name, const juce::String& visibility, const juce::String& description,
                           const juce::String& tags, juce::String& error) override;
    bool startCloudSave (juce::String& error) override;
    bool startCloudOpen (const juce::String& projectId, const juce::String& title, juce::String& error) override;
    std::optional<CollabSessionFacts> getActiveCollabSession() override;
    bool applyCollabActionLocally (const VirodadStore::Action& action) override;

    bool isRecording() override;
    void stopPlaybackLater() override;
    void toggleRecordingWithCountInLater() override;
    bool isCountingIn() override;
    double getPlayPositionSeconds() override;
    // A pointer, unlike the reference from getControlStore(), can be null, so test it before use.
    // The same holds for the meter map below.
    const Virodad::TempoMap* getEngineTempoMap() override;
    const Virodad::MeterMap* getEngineMeterMap() override;
    void movePlayheadTo (double beats) override;
    void fitClipsToNewTempo() override;
    bool isTuningForkActive() override;
    void setTuningForkActive (bool active) override;
    double getTuningForkFrequency() override;
    bool isCountInEnabled() override;
    void setCountInEnabled (bool enabled) override;
    bool performUndo() override;
    bool performRedo() override;
    void sendLiveMidi (const juce::MidiMessage& message, int trackIndex) override;

    bool saveProjectTo (const juce::File& file, juce::String& error) override;
    // Failure can reach the caller two ways: through the return value with error, and through the
    // text handed to finished. The callback is taken by value, so it can be kept after this call
    // returns; whatever it captures must live as long, which rules out references to the caller's
    // locals.
    bool loadProjectFrom (const juce::File& file, juce::String& error,
                          std::function<void (const juce::String& failure)> finished) override;
    juce::String getOpenProjectPath() override;
    void publishProjectState() override;
    juce::Array<juce::File> getControlFileFolders (bool forReading) override;
    juce::Array<juce::File> getSampleRoots() override;
    bool hasSampleDropController() override;
    bool dropSampleOnTrack (int trackIndex, const juce::File& file, double beat) override;

    void updateArrangementContentLayout() override;
    std::optional<ArrangementViewFacts> getArrangementViewFacts() override;
    juce::String getFollowPlayheadModeText() override;
    void setFollowPlayheadMode (const juce::String& name, int mode) override;
    bool frameBeatRange (double startBeat, double endBeat) override;

    juce::Rectangle<int> getShellBounds() override;
    std::optional<juce::Rectangle<int>> getWindowBounds() override;
    void setWindowSize (int width, int height) override;
    RoutingControl* getRoutingControl() override;
    ControlSurface* getControlSurface() override;
    // The "ui." commands the shell registers in its command set; the executor
    // runs those through the set, so menus, keys and clients share one body.
    const std::vector<ControlSurfaceCommand>& getControlSurfaceCommands() const noexcept { return surfaceCommands; }
    bool runControlSurfaceCommand (const juce::String& method, const juce::var& params, juce::var& reply) override;
    bool isBrowserVisible() override;
    juce::String getActivePanelName() override;

    std::vector<InternalInstrumentListing> listInternalInstruments() override;
    // An empty optional and an optional holding a void var are different answers. Check
    // has_value() first, then look at the var.
    std::optional<juce::var> makeDefaultInternalInstrumentState (const juce::String& instrumentId) override;
    juce::String getInternalInstrumentId (int trackIndex) override;
    // Copying a juce::var that holds an object shares the object instead of duplicating it. Clone
    // the result before editing its properties, or the edit may also show up wherever else that
    // object is held.
    juce::var getInternalInstrumentState (int trackIndex) override;
    void setInternalInstrumentState (int trackIndex, const juce::var& state) override;
    void closeAllPopupMenus() override;
    void showInstrumentModulators (int trackIndex, const juce::var& modulators, bool open, int expandSlot) override;
    void showModulatorTypeMenu (int trackIndex, int slot) override;
    void setModulatorWireVisible (int trackIndex, int slot, bool visible) override;
    bool showAmbientThemeMenu() override;
    bool showTerrainMorphKnobMenu() override;
    void hideTutorialPanel() override;
    void reshowTutorialPanel() override;
    InstrumentAuxBuses getInstrumentAuxBuses (int trackIndex) override;
    MidiEffectLiveness getMidiEffectLiveness (int trackIndex, int slotIndex) override;
    PluginDatabaseListing listPluginDatabase (const juce::String& type) override;
    bool findPluginInDatabase (const juce::String& path, int uid, bool midiEffect, juce::String& name) override;

    void toggleAutomationLane (int trackIndex, const juce::String& parameterId) override;
    void dismissModalComponents() override;
    PanelMenuOutcome showTrackAutomationMenu (int trackIndex) override;

    OpenPluginEditors getOpenPluginEditors() override;
    void setInstrumentEditorOpen (int trackIndex, bool open) override;
    void setEffectEditorOpen (int trackIndex, const juce::String& uid, bool open) override;
    // The parameters are reachable only through the reference passed to body, so copy out what is
    // needed and don't keep the reference. A lambda written at the call site is a temporary that
    // dies when the call expression ends, so body has to be run before returning, not stored by
    // reference.
    HostedInstrumentLookup withHostedInstrumentParameters (int trackIndex,
                                                           const std::function<void (HostedParameters&)>& body) override;

    std::vector<TrackPresetListing> listTrackPresets() override;
    juce::File getUserTrackPresetsFolder() override;
    juce::File getFactoryTrackPresetsFolder() override;
    juce::var captureTrackPresetState (int trackIndex) override;
    juce::Result writeTrackPreset (const juce::String& name, const juce::String& category, const juce::String& description,
                                   const juce::String& trackType, const juce::var& track) override;
    void loadTrackPreset (int trackIndex, const juce::File& file) override;
    bool hasEngineTrack (int trackIndex) override;
    // A separate query from getSelectedTrackIndex(); don't assume that both give the same number
    // at a given moment.
    int getEngineCurrentTrack() override;
    InstrumentPresetListing listInstrumentPresets (int trackIndex) override;
    juce::var buildInstrumentPresetInfoJson (int trackIndex) override;
    void stepInstrumentPreset (int step) override;
    bool chooseInstrumentPreset (int trackIndex, int presetIndex) override;
    // Takes a function rather than a finished value, so the cost of building the var is paid only
    // if makeValue is called.
    void publishControlTopic (const juce::String& topic, const std::function<juce::var()>& makeValue) override;

    std::optional<DrumRowListing> describeDrumRows (int trackIndex) override;
    bool hasDrumEngine (int trackIndex) override;
    void playDrumNote (int trackIndex, int note, int velocity) override;
    void setPianoRollKeyActive (int note, bool active) override;
    void releasePianoRollKeys() override;
    void releaseTypingNote (int note) override;
    std::vector<int> getPianoRollActiveNotes() override;
    juce::Colour getTrackPaletteColour (int index) override;
    bool startNewProject() override;
    void refreshInstrumentPanelControls (int trackIndex) override;
    bool hasOpenAutomationPicker() override;
    void setAutomationPickerSearchText (const juce::String& text) override;
    bool pickAutomationPickerRow (const juce::String& lowerCaseText) override;
    void closeAllPluginEditorWindows() override;
    juce::var makeInitialInternalEffectState (const juce::String& effectId) override;
    void shiftEffectLanesOnInsert (int trackIndex, int insertIndex) override;
    // partial is read-only as a var, but an object inside it is still shared with the caller, so
    // merging straight into that object would change the caller's data too.
    bool mergeRunningEffectState (int trackIndex, int slotIndex, const juce::var& partial, juce::var& merged) override;
    // As with the hosted parameters, the buffer is lent to read for the length of the callback;
    // copy the samples if they are needed later.
    EngineSampleLookup withEngineSample (int trackIndex, juce::int64 contentId,
                                         const std::function<void (const juce::AudioBuffer<float>&, double)>& read) override;
    bool isBottomPanelVisible() override;
    juce::StringArray getBottomTabNames() override;
    juce::StringArray getHiddenBottomTabNames() override;
    juce::Array<juce::var> listShellCommands() override;
    RegisteredCommandOutcome runRegisteredCommand (const juce::String& id, const juce::var& params, juce::var& value) override;
    void selectTrack (int trackIndex) override;
    void focusMasterStrip() override;
    // The parameter is an engine track index, while the neighbouring methods take a plain
    // trackIndex. Check that the two numberings agree before passing one for the other.
    std::pair<float, float> getTrackMeterPeaks (int engineTrackIndex) override;
    std::pair<float, float> getMasterMeterPeaks() override;

private:
    AppShell& shell;
    std::unique_ptr<RoutingControl> routing;
    std::unique_ptr<ControlSurface> surface;
    // Handed out by const reference, so adding or removing entries while a caller is iterating
    // would invalidate its iterators.
    std::vector<ControlSurfaceCommand> surfaceCommands;
    // Atomic because one thread can set it while others read it; with a plain bool that would be a
    // data race. It starts false, so commands see a running shell from construction on.
    std::atomic<bool> shuttingDown {false};
    std::unique_ptr<TestAudioAccess> testAudio;
    // Keep this last. Members are built in declaration order and destroyed in reverse, so the
    // executor is made after the helpers above and is gone before testAudio, surfaceCommands,
    // surface and routing are released. Moved to the top, it would outlive all of them and could
    // call into a host whose members are already destroyed. It is also built before the
    // constructor body runs, so anything that body fills in is not yet there when the executor
    // receives *this.
    ControlCommandExecutor executor {*this};
};
} // namespace Virodad
