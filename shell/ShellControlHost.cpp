/*
 * Carries out remote-control commands on the running shell. Document and gesture commands go by
 * name through an executor filled in the constructor, surface commands go through the shell's own
 * command list, and the remaining methods answer single questions or trigger single actions for
 * those commands. Facts come from three places: the store for the project, the engine for what is
 * sounding or being recorded, and the panels for what is on screen. Parts of the shell that may
 * not exist are tested first and reported as an empty result or a failure. Helper objects for
 * routing, surface and test audio are made on first request and then kept.
 */
#include "shell/ShellControlHost.h"
#include "theme/AppearanceChoices.h"

#include "app/audio/TestAudioDevice.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "plugins/PluginCatalog.h"
#include "remote/ControlTargets.h"
#include "remote/commands/DocumentCommands.h"
#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/RackState.h"
#include "shell/state/TransportState.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/CommandsState.h"
#include "shell/state/ClockState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
#include "shell/state/RenderState.h"
#include "shell/ProjectLifecycleController.h"
#include "editors/PianoRollContainer.h"
#include "Common/ComponentSnapshots.h"
#include "shell/ShellControlSurface.h"
#include "shell/ShellRoutingControl.h"
#include "shell/ops/TakeRecorder.h"
#include "sync/StateStoreProjectPersistence.h"
#include "sync/TransportCoordinator.h"
#include "shell/MidiController.h"
#include "shell/ShellMixer.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "shell/ShellControlServer.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <algorithm>

namespace Virodad
{
ShellControlHost::ShellControlHost (AppShell& owner) : shell (owner), surfaceCommands (makeControlSurfaceCommands (*this))
{
    // The document commands share the executor with the gestures registered below, so one execute
    // call reaches both by name.
    addDocumentCommands (executor);
    // The gesture commands play on the window's own components.
    executor.add ("pianoroll.gesture", [this] (const ControlCall& call) { return shell.handlePianoRollGesture (call.params); });
    executor.add ("beats.gesture", [this] (const ControlCall& call) { return shell.handleBeatsGesture (call.params); });
    executor.add ("arrangement.gesture", [this] (const ControlCall& call) { return shell.handleArrangementGesture (call.params); });
    executor.add ("lanes.gesture", [this] (const ControlCall& call) { return shell.handleLanesGesture (call.params); });
    executor.add ("routing.gesture", [this] (const ControlCall& call) { return shell.handleRoutingGesture (call.params); });
    // This handler serves more than one command, as the direct call further down shows, so it gets
    // the method name too; the gestures above need only their parameters.
    executor.add ("ui.gesture", [this] (const ControlCall& call) { return shell.handleTutorialCommand (call.method, call.params); });
    executor.add ("tutorial.prepareLayout", [this] (const ControlCall& call) { return shell.prepareTutorialLayout (call.params); });
}

ShellControlHost::~ShellControlHost()
{
    beginShutdown();
    revokeControlCommandReferences();
}

VirodadStore::StateStore& ShellControlHost::getControlStore() { return shell.store; }

SurroundFacts ShellControlHost::getSurroundFacts()
{
    SurroundFacts facts;
    facts.masterLayout = shell.store.getState().project.masterLayout;
    facts.monitorMode = Virodad::masterOutputModeName (shell.engine.getMasterOutputMode());
    // Counts the channels switched on, not those the device offers: active channels 0, 1 and 3
    // give 3. Without a device the field keeps its default.
    if (auto* device = shell.devices.getCurrentAudioDevice())
        facts.deviceOutputChannels = device->getActiveOutputChannels().countNumberOfSetBits();
    facts.discreteFallbackActive = shell.engine.isDiscreteFallbackActive();
    facts.binauralFallbackActive = shell.engine.isBinauralFallbackActive();
    return facts;
}

void ShellControlHost::setSurroundMonitorMode (const juce::String& modeName)
{
    shell.setSurroundMonitorMode (Virodad::parseMasterOutputMode (modeName), false);
}

void ShellControlHost::setMasterSpeakerLayout (int layout) { shell.setMasterSpeakerLayout (layout); }

int ShellControlHost::getSelectedTrackIndex()
{
    // While the master strip is chosen no track has the focus.
    return Virodad::getSelectedTrackIndex (shell.store.getState(), shell.rackPresenterFlag(), shell.currentTrackIndex);
}

bool ShellControlHost::isAudioExportRunning() { return shell.engine.exportInProgress.load(); }

juce::var ShellControlHost::executeControlCommand (const juce::String& method, const juce::var& params)
{
    // Reaches only what was added to the executor; the shell's surface commands are run by
    // runControlSurfaceCommand instead.
    return executor.execute (method, params);
}

juce::var ShellControlHost::handleTutorialCommand (const juce::String& method, const juce::var& params)
{
    return shell.handleTutorialCommand (method, params);
}

bool ShellControlHost::isRecording() { return shell.store.getState().transport.recording; }

// Runs after the reply; nothing once the shell is gone.
void ShellControlHost::stopPlaybackLater()
{
    // The queued call captures a safe pointer to the shell and not this host, because both may be
    // destroyed while the message waits. The pointer turns null with the shell, and the test runs
    // on the message thread where the shell is used.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AppShell> (&shell)]
                                     {
                                         if (safe != nullptr)
                                             safe->stopPlayback();
                                     });
}

// As the record button does: a take starts, after the count-in when that is on.
void ShellControlHost::toggleRecordingWithCountInLater()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AppShell> (&shell)]
                                     {
                                         if (safe != nullptr)
                                             safe->toggleRecordingWithCountIn();
                                     });
}

// The recorder is tested first; without one there is no count-in to report.
bool ShellControlHost::isCountingIn() { return shell.transportState->takeRecorder != nullptr && shell.transportState->takeRecorder->isCountingIn(); }

double ShellControlHost::getPlayPositionSeconds()
{
    // The floor of 1 keeps the division defined while the engine has no sample rate. At 48000 Hz,
    // position 96000 gives 2.0 seconds.
    const auto rate = juce::jmax (1.0, shell.engine.getEngineSampleRate());
    return static_cast<double> (shell.engine.positionSamples.load()) / rate;
}

const Virodad::TempoMap* ShellControlHost::getEngineTempoMap() { return &shell.engine.getTempoMap(); }
const Virodad::MeterMap* ShellControlHost::getEngineMeterMap() { return &shell.engine.getMeterMap(); }

void ShellControlHost::movePlayheadTo (double beats)
{
    // Keys lit before the jump belong to notes that no longer sound.
    shell.clearPianoRollActiveKeys();
    // The next block resyncs as after any jump.
    shell.engine.positionJumpRequested.exchange (true);
    // The beat is converted with the store's tempo map, built afresh, so tempo changes before the
    // target count. At a steady 120 BPM, beat 8 is 4.0 seconds.
    const auto seconds = shell.store.getState().project.buildTempoMap().beatToSeconds (beats);
    if (shell.transportCoordinator != nullptr)
        shell.transportCoordinator->setPlayPositionSeconds (seconds);
}

bool ShellControlHost::isTuningForkActive() { return shell.isTuningForkActive(); }
void ShellControlHost::setTuningForkActive (bool active) { shell.setTuningForkActive (active); }

void ShellControlHost::fitClipsToNewTempo()
{
    // The lengths are refitted before the views refresh, so the redraw shows the new ones.
    shell.refitAudioClipLengthsToTempo();
    shell.refreshArrangementAndMixerViews();
}
double ShellControlHost::getTuningForkFrequency() { return shell.engine.testToneFrequency.load(); }
bool ShellControlHost::isCountInEnabled() { return shell.values.countInEnabled; }
void ShellControlHost::setCountInEnabled (bool enabled) { shell.setCountInEnabled (enabled); }
bool ShellControlHost::performUndo() { return shell.performUndo(); }
bool ShellControlHost::performRedo() { return shell.performRedo(); }

void ShellControlHost::sendLiveMidi (const juce::MidiMessage& message, int trackIndex)
{
    // Track 0 is a real target, so only a negative index means no particular track; such a message
    // joins the live input queue.
    if (trackIndex >= 0)
        shell.engine.sendTrackNote (trackIndex, 0, message);
    else
        shell.engine.queueLiveMidi (message);
}

bool ShellControlHost::saveProjectTo (const juce::File& file, juce::String& error)
{
    // Refused while a stretch is unsettled, before anything is written, so a file already at this
    // place stays as it is.
    if (!ShellTransportOps::sampleStretchesSettled (shell))
    {
        error = "A clip stretch is still rendering; save again when it is done";
        return false;
    }
    // A copy of the state, on purpose not a reference: the target path is set in the copy alone,
    // so saving here does not change which file the open project belongs to.
    auto state = shell.store.getState();
    state.filePath = file.getFullPathName();
    const auto result = VirodadStore::StateStoreProjectPersistence::saveProject (file, state, shell.engine,
                                                                               &Virodad::currentTrackColoursArgb());
    // The message is empty after success, which also clears an old text in the caller's string.
    error = result.getErrorMessage();
    return result.wasOk();
}

bool ShellControlHost::loadProjectFrom (const juce::File& file, juce::String& error,
                                        std::function<void (const juce::String& failure)> finished)
{
    // False means that no load was started, with the reason in the error text; the finished
    // callback is then not called.
    if (shell.projectLifecycle == nullptr)
    {
        error = "Loading is not available";
        return false;
    }
    // Read the file before anything stops: one that does not read leaves the
    // open project as it is, playing on.
    const auto check = VirodadStore::StateStoreProjectPersistence::checkProjectFile (file);
    if (check.failed())
    {
        error = check.getErrorMessage();
        return false;
    }
    auto request = ProjectLifecycleController::openRequestFor (file);
    // Success arrives as an empty failure text. Without a callback the request keeps whatever
    // outcome handler it was made with.
    if (finished)
        request.onOutcome = [finished] (const juce::Result& outcome) { finished (outcome.getErrorMessage()); };
    shell.projectLifecycle->startProjectLoad (std::move (request));
    // True only says that the load has started; its end is reported through the callback.
    return true;
}

juce::String ShellControlHost::getOpenProjectPath()
{
    return shell.projectLifecycle != nullptr ? shell.projectLifecycle->getCurrentProjectFile().getFullPathName()
                                              : juce::String();
}

juce::Array<juce::File> ShellControlHost::getControlFileFolders (bool forReading)
{
    juce::Array<juce::File> folders {
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad")};
    const auto& path = shell.store.getState().filePath;
    // A project not yet saved has an empty path, and a relative path names no certain folder, so
    // neither adds one.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        folders.add (juce::File (path).getParentDirectory());
    // The projects folder the user chose in Preferences is theirs as much as the default one.
    folders.addIfNotAlreadyThere (shell.resolveProjectsFolder());
    // The sample folders are offered for reading only; a command that writes gets just the project
    // folders.
    if (forReading)
        folders.addArray (getSampleRoots());
    return folders;
}

// The user's sample folder first, then the installation's: "Samples" beside
// the program and in the folders above it, and last the working folder's.
juce::Array<juce::File> ShellControlHost::getSampleRoots()
{
    // These are places to look, in order of preference; whether each folder exists is left to the
    // caller.
    juce::Array<juce::File> roots {juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                       .getChildFile ("Virodad")
                                       .getChildFile ("Samples")};
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // The limit of 12 includes the user's folder, so at most 11 levels are taken, starting with
    // the program's own. A program in C:/Apps/Host gives C:/Apps/Host/Samples, C:/Apps/Samples and
    // C:/Samples.
    while (roots.size() < 12 && folder.isDirectory())
    {
        roots.add (folder.getChildFile ("Samples"));
        const auto parent = folder.getParentDirectory();
        // The root of a drive is its own parent; without this test it would be added again until
        // the limit.
        if (parent == folder)
            break;
        folder = parent;
    }
    // Skipped when the climb has already listed it, as when the program was started from its own
    // folder.
    roots.addIfNotAlreadyThere (juce::File::getCurrentWorkingDirectory().getChildFile ("Samples"));
    return roots;
}

void ShellControlHost::updateArrangementContentLayout() { shell.arrangementPanel->updateContentLayout(); }

std::optional<ArrangementViewFacts> ShellControlHost::getArrangementViewFacts()
{
    if (shell.arrangementPanel == nullptr)
        return std::nullopt;
    auto& panel = *shell.arrangementPanel;
    ArrangementViewFacts facts;
    // The view is passed on as a number: 1 for routing, 0 for each other view.
    facts.viewMode = panel.getViewMode() == TracksArrangementPanel::TrackAreaView::Routing ? 1 : 0;
    facts.scrollX = panel.getScrollX();
    facts.viewWidth = panel.getLanesViewport().getViewWidth();
    facts.contentWidth = panel.getLanesContent().getWidth();
    facts.pixelsPerBeat = panel.getPixelsPerBeat();
    facts.playheadRolling = shell.engine.playing.load();
    // The engine's position is in seconds, so it is turned into beats with the project's tempo
    // map; it is valid while stopped too.
    facts.playheadBeat = shell.store.getState().project.buildTempoMap().secondsToBeat (getPlayPositionSeconds());
    facts.effectiveSnapBeats = panel.getSnapBeats();
    facts.followSuspended = panel.isFollowPlayheadSuspended();
    return facts;
}

juce::String ShellControlHost::getFollowPlayheadModeText() { return shell.values.followPlayheadMode; }

void ShellControlHost::setFollowPlayheadMode (const juce::String&, int mode)
{
    // Only the number counts; the text that comes with it is ignored.
    shell.setFollowPlayheadMode (mode);
}

bool ShellControlHost::frameBeatRange (double startBeat, double endBeat)
{
    // Without the panel nothing is zoomed, and false lets the command report that.
    if (shell.arrangementPanel == nullptr)
        return false;
    shell.arrangementPanel->zoomToBeatRange (startBeat, endBeat);
    return true;
}

juce::Rectangle<int> ShellControlHost::getShellBounds() { return shell.getLocalBounds(); }

RoutingControl* ShellControlHost::getRoutingControl()
{
    // Made only once the mixer exists. Until then the answer is null and nothing is remembered, so
    // a later call tries again; afterwards the same object is returned, tied to the mixer's
    // routing panel.
    if (routing == nullptr && shell.mixer != nullptr)
        routing = std::make_unique<ShellRoutingControl> (shell.mixer->getRoutingPanel());
    return routing.get();
}

ControlSurface* ShellControlHost::getControlSurface()
{
    // Kept after the first request, so later commands work on the same surface object.
    if (surface == nullptr)
        surface = std::make_unique<ShellControlSurface> (shell);
    return surface.get();
}

bool ShellControlHost::runControlSurfaceCommand (const juce::String& method, const juce::var& params, juce::var& reply)
{
    // The host's surface commands and the shell's own (the routing edits), all of the category "UI".
    const auto commands = shell.commands->mainCommands.getCommands();
    // Both id and category must match. A command of another category is treated as unknown here,
    // although the shell has it.
    const auto known = std::any_of (commands.begin(), commands.end(),
                                    [&method] (const CommandInfo& c) { return c.id == method && c.category == "UI"; });
    // False leaves the reply untouched, so the caller can tell an unknown name from a command that
    // ran and returned nothing.
    if (! known)
        return false;
    reply = shell.commands->mainCommands.execute (method, params).value;
    return true;
}

bool ShellControlHost::isBrowserVisible() { return shell.isBrowserVisible(); }
juce::String ShellControlHost::getActivePanelName() { return shell.getActivePanelName(); }

std::optional<juce::Rectangle<int>> ShellControlHost::getWindowBounds()
{
    if (auto* window = shell.findParentComponentOfClass<juce::DocumentWindow>())
        return window->getLocalBounds();
    return std::nullopt;
}

void ShellControlHost::setWindowSize (int width, int height)
{
    // When the shell sits in no document window, only the shell itself is resized.
    if (auto* window = shell.findParentComponentOfClass<juce::DocumentWindow>())
        window->setSize (width, height);
    shell.setSize (width, height);
}

std::vector<InternalInstrumentListing> ShellControlHost::listInternalInstruments()
{
    std::vector<InternalInstrumentListing> list;
    for (const auto& [id, name] : InternalInstrumentRegistry::instance().listAvailable())
        list.push_back ({id, name});
    return list;
}

std::optional<juce::var> ShellControlHost::makeDefaultInternalInstrumentState (const juce::String& instrumentId)
{
    auto& registry = InternalInstrumentRegistry::instance();
    // No value means an unknown id. A known id whose instrument could not be made gives a void
    // state instead, so the caller can tell the two apart.
    if (registry.find (instrumentId) == registry.end())
        return std::nullopt;
    auto instance = registry.create (instrumentId);
    return instance != nullptr ? instance->getState() : juce::var();
}

juce::String ShellControlHost::getInternalInstrumentId (int trackIndex)
{
    const auto* track = shell.engine.getTrack (trackIndex);
    // The id counts only while the track really holds a built-in instrument; an id left on a track
    // without one is not reported.
    return track != nullptr && track->builtInInstrument != nullptr ? track->builtInInstrumentId : juce::String();
}

juce::var ShellControlHost::getInternalInstrumentState (int trackIndex)
{
    const auto* track = shell.engine.getTrack (trackIndex);
    return track != nullptr && track->builtInInstrument != nullptr ? track->builtInInstrument->getState() : juce::var();
}

void ShellControlHost::setInternalInstrumentState (int trackIndex, const juce::var& state)
{
    // Without the track or its built-in instrument the state is dropped silently, so a caller that
    // needs an answer must ask for the id first.
    if (auto* track = shell.engine.getTrack (trackIndex); track != nullptr && track->builtInInstrument != nullptr)
        track->builtInInstrument->setState (state);
}

void ShellControlHost::closeAllPopupMenus() { juce::PopupMenu::dismissAllActiveMenus(); }

PluginDatabaseListing ShellControlHost::listPluginDatabase (const juce::String& type)
{
    PluginDatabaseListing listing;
    listing.databasePath = PluginCatalog::databaseFile().getFullPathName();
    // The rows carry the number of presets, not the presets themselves.
    for (const auto& entry : PluginCatalog::findEntries (type))
        listing.rows.push_back ({entry.name, entry.path, entry.type, entry.categories, entry.uid, static_cast<int> (entry.presets.size())});
    return listing;
}

// The exact entry only: a path the database lists once, or the one with that uid.
bool ShellControlHost::findPluginInDatabase (const juce::String& path, int uid, bool midi, juce::String& name)
{
    // A file may hold an audio effect beside its MIDI effects: a MIDI slot takes the first MIDI one.
    if (midi)
        for (const auto& entry : PluginCatalog::findEntries ("MidiEffect"))
            if (entry.path == path && (uid == 0 || entry.uid == uid))
            {
                name = entry.name;
                return true;
            }
    const auto entry = PluginCatalog::findByIdentifier (path, uid);
    // A requested uid must be the one found: asking for 7 and getting an entry with 9 counts as
    // not found. On failure the name is left unchanged.
    if (entry.isEmpty() || (uid != 0 && entry.uid != uid))
        return false;
    // No MIDI-effect entry names a MIDI slot: the command names it after the file.
    name = midi ? juce::String() : entry.name;
    return true;
}

void ShellControlHost::toggleAutomationLane (int trackIndex, const juce::String& parameterId)
{
    shell.showAutomationLane (trackIndex, parameterId);
}

void ShellControlHost::dismissModalComponents()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Runs from the last to the first, so a component that leaves the list on being dismissed does
    // not shift those still to come. Each one closes with the result 0.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* component = modal.getModalComponent (i))
            component->exitModalState (0);
}

PanelMenuOutcome ShellControlHost::showTrackAutomationMenu (int trackIndex)
{
    // The outcomes separate a missing arrangement panel from a track without a header, so the
    // command can name the cause.
    if (shell.arrangementPanel == nullptr)
        return PanelMenuOutcome::noPanel;
    auto* header = shell.arrangementPanel->getHeader (trackIndex);
    if (header == nullptr)
        return PanelMenuOutcome::noTarget;
    header->showAutomationMenu();
    return PanelMenuOutcome::opened;
}

OpenPluginEditors ShellControlHost::getOpenPluginEditors()
{
    const auto& windows = shell.getEditorWindows();
    OpenPluginEditors open;
    // The lists are copied before sorting, which keeps the shell's own order as it is.
    open.instrumentTracks = windows.openInstrumentEditors;
    std::sort (open.instrumentTracks.begin(), open.instrumentTracks.end());
    // std::unique removes only neighbouring repeats, hence the sort before it: 3, 1, 3 becomes 1,
    // 3, 3 and then 1, 3.
    open.instrumentTracks.erase (std::unique (open.instrumentTracks.begin(), open.instrumentTracks.end()), open.instrumentTracks.end());
    open.effectEditors = windows.openEffectEditors;
    std::sort (open.effectEditors.begin(), open.effectEditors.end());
    open.effectEditors.erase (std::unique (open.effectEditors.begin(), open.effectEditors.end()), open.effectEditors.end());
    return open;
}

void ShellControlHost::setInstrumentEditorOpen (int trackIndex, bool open)
{
    // Closing goes through the shell, which owns the window. Opening only edits the list of open
    // editors below.
    if (!open)
        return shell.closeInstrumentEditorWindow (trackIndex);
    auto& list = shell.getEditorWindows().openInstrumentEditors;
    // Removed before it is added, so the track stands in the list once and at its end, however
    // often it is opened.
    list.erase (std::remove (list.begin(), list.end(), trackIndex), list.end());
    list.push_back (trackIndex);
}

void ShellControlHost::setEffectEditorOpen (int trackIndex, const juce::String& uid, bool open)
{
    auto& windows = shell.getEditorWindows();
    // An effect slot is known by its track and uid together, so the same uid on two tracks gives
    // two separate entries.
    const PluginEditorWindows::SlotKey key {trackIndex, uid};
    auto& list = windows.openEffectEditors;
    list.erase (std::remove (list.begin(), list.end(), key), list.end());
    if (open)
        list.push_back (key);
    else
        windows.effectWindows.erase (key);
}

namespace
{
// A hosted plug-in's parameter list, lent for one command.
class PluginParameters final : public HostedParameters
{
public:
    // Keeps a reference only, so the plug-in must outlive this object.
    explicit PluginParameters (juce::AudioPluginInstance& pluginToUse) : plugin (pluginToUse) {}

    int count() const override { return plugin.getParameters().size(); }
    bool exists (int index) const override { return parameter (index) != nullptr; }
    juce::String name (int index) const override { return exists (index) ? parameter (index)->getName (1024) : juce::String(); }
    // JUCE parameter values are normalised from 0 to 1, whatever unit the plug-in displays. An
    // index without a parameter reads as 0, so exists has to tell it from a real zero.
    double value (int index) const override { return exists (index) ? parameter (index)->getValue() : 0.0; }
    void setNotifying (int index, float value) override
    {
        if (auto* p = parameter (index))
            p->setValueNotifyingHost (value);
    }

private:
    // The index needs no range check here: a JUCE array returns null for one outside its bounds,
    // negative ones included, and the methods above test for that.
    juce::AudioProcessorParameter* parameter (int index) const { return plugin.getParameters()[index]; }
    juce::AudioPluginInstance& plugin;
};
} // namespace

HostedInstrumentLookup ShellControlHost::withHostedInstrumentParameters (int trackIndex,
                                                                         const std::function<void (HostedParameters&)>& body)
{
    auto* track = shell.engine.getTrack (trackIndex);
    // A missing track and a track without a hosted plug-in are told apart, and in both cases the
    // body does not run.
    if (track == nullptr)
        return HostedInstrumentLookup::noTrack;
    if (track->hostedInstrument == nullptr)
        return HostedInstrumentLookup::noPlugin;
    // Lives on the stack for this one call. The body runs before the method returns and must not
    // keep the reference.
    PluginParameters parameters (*track->hostedInstrument);
    body (parameters);
    return HostedInstrumentLookup::found;
}

bool ShellControlHost::isTestMode() const { return shell.testMode; }

MonitorTap& ShellControlHost::getMonitorTap() noexcept { return shell.engine.monitorTap; }

void ShellControlHost::preparePianoRoll (double startBeat, double endBeat, int lowNote, int highNote)
{
    shell.pianoRoll.resetTools();
    shell.pianoRoll.requestZoom (startBeat, endBeat, lowNote, highNote);
}

void ShellControlHost::releaseTrackContentsFromEditors (int trackIndex) { shell.releaseTrackClipsFromEditors (trackIndex); }

// The lanes are laid out for the count the removals left, whether or not a
// state apply has run since; an unchanged count costs nothing.
void ShellControlHost::setKnownTrackCount (int count)
{
    // Without the panel there are no lanes to lay out, and the count is not kept for later.
    if (shell.arrangementPanel != nullptr)
        shell.arrangementPanel->setTrackCount (count);
}

void ShellControlHost::focusPianoRollNotes (juce::int64 contentId, double fraction)
{
    shell.focusPianoRollOnContent (shell.findEngineClip (contentId));
    // Kept until the roll has a usable width (a hidden tab has none yet).
    shell.pianoRoll.requestFitToNotes (fraction);
}

bool ShellControlHost::prepareBeatsEditor()
{
    auto* beats = shell.clipEditors->beatsEditor.get();
    // False when the editor has not been made; this call does not create it.
    if (beats == nullptr)
        return false;
    beats->resetViewForCapture();
    return true;
}

SurfaceCapture ShellControlHost::captureSurface (const juce::String& surfaceName, const juce::File& file)
{
    SurfaceCapture result;
    auto* surface = shell.findCaptureSurface (surfaceName);
    // An unknown name returns the result just as it was constructed, with no size and no file
    // written.
    if (surface == nullptr)
        return result;
    // The shell itself is exempt and can be captured while its window is minimised. Any other
    // surface must be on screen, so that a hidden tab is reported instead of drawn.
    if (surface != &shell && ! surface->isShowing())
    {
        result.outcome = SurfaceCapture::Outcome::notShowing;
        return result;
    }
    // The size is noted before the picture is written, so it is also there when writing fails.
    result.width = surface->getWidth();
    result.height = surface->getHeight();
    result.outcome = saveComponentSnapshotPng (*surface, file, result.error) ? SurfaceCapture::Outcome::written
                                                                          : SurfaceCapture::Outcome::failed;
    return result;
}

namespace
{
// The test audio device's bus, behind the commands' interface.
class TestBusAccess final : public TestAudioAccess
{
public:
    TestAudioFacts getState() override
    {
        // Read once, so the figures in the reply come from the same moment.
        const auto state = TestHostIo::getBus().getState();
        // Filled by position: the order here must follow the fields of TestAudioFacts, since a
        // swap between two numbers of the same type would still compile.
        return {TestHostIo::isFakeAudioEnabled(), state.sampleRate, state.bufferSize, state.inputChannels,
                state.outputChannels, state.blocksRendered, state.capturedSamples, state.peak, state.rms};
    }
    std::vector<std::vector<float>> readCapture (int maxSamples) override { return TestHostIo::getBus().readCapture (maxSamples); }
    void clearCapture() override { TestHostIo::getBus().clearCapture(); }
    void clearInput() override { TestHostIo::getBus().clearInput(); }
    void pushInputSine (double frequency, double seconds, float gain, int channel) override
    {
        TestHostIo::getBus().pushInputSine (frequency, seconds, gain, channel);
    }
};
} // namespace

TestAudioAccess* ShellControlHost::getTestAudio()
{
    // Made whether or not the fake audio device is in use; the state it returns tells which.
    if (testAudio == nullptr)
        testAudio = std::make_unique<TestBusAccess>();
    return testAudio.get();
}

bool ShellControlHost::isEngineRecording() { return shell.engine.recordingActive.load(); }

std::vector<RecordingLaneFacts> ShellControlHost::getRecordingLanes()
{
    std::vector<RecordingLaneFacts> lanes;
    auto& engine = shell.engine;
    // The second bound keeps the lane index within the fixed number of lanes, whatever the count
    // says.
    for (int lane = 0; lane < engine.captureLaneCount && lane < HostAudioProcessor::maxCaptureLanes; ++lane)
        lanes.push_back ({engine.getCaptureLaneTrackIndex (lane), engine.getCaptureLaneLength (lane),
                          engine.getCaptureLaneStreamFile (lane), engine.getCaptureLaneTakeFile (lane)});
    return lanes;
}

// As a MIDI input device delivers: the shell's input handler logs and routes it.
bool ShellControlHost::deliverTestMidi (const juce::MidiMessage& message, const juce::String& sourceName, int sourcePort)
{
    auto* controller = shell.getMidiController();
    // Both the controller and its handler are needed; false tells the command that the message
    // went nowhere.
    if (controller == nullptr || ! controller->onMessageFromDevice)
        return false;
    // Ports are passed on from 1 upwards, so 0 or a negative number becomes 1.
    controller->onMessageFromDevice (message, sourceName, std::max (1, sourcePort));
    return true;
}
GuiLoadFacts ShellControlHost::getGuiLoadFacts()
{
    GuiLoadFacts facts;
    const auto& load = shell.rendering->guiLoadMonitor.getSnapshot();
    facts.busyFraction = load.busyFraction;
    facts.paintMsAvg = load.paintMsAvg;
    facts.framesPerSecond = load.framesPerSecond;
    facts.inputLatencyMsP95 = load.inputLatencyMsP95;
    facts.inputLatencyMsMax = load.inputLatencyMsMax;
    facts.inputSamples = load.inputSamples;
    // Reported as at least 1, so a reader can divide by it.
    facts.animationDivider = std::max (1, animationDivider.load());
    facts.renderer = shell.describeRenderer();
    facts.gpuAccelerationPreferred = shell.values.gpuAcceleration;
    facts.gpuAccelerationThisRun = shell.isGpuAccelerationActiveThisRun();
    facts.gpuSessionFallback = shell.rendering->gpuDetachedForSession;
    // Pacing figures only while OpenGL paces the frames.
    if (shell.isOpenGlAttached())
    {
        facts.glSwapInterval = shell.getSwapInterval();
        facts.glYieldMs = shell.getYieldMs();
    }
    facts.displayRefreshHz = shell.currentDisplayRefreshRate();
    facts.inputYieldCount = (int) shell.clockState->frameClock.getInputYieldCount();
    return facts;
}
} // namespace Virodad
