// The browser column and the drop controller: the panel gets the devices,
// folders and favourites from the shell and reports back through its
// callbacks; drops from it reach the project through the controller.

#include "shell/AppShell.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/RackState.h"
#include "app/settings/SettingsFile.h"
#include "shell/ContentEditorContainer.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/ClipFilesState.h"
#include "shell/state/ClockState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/BrowserState.h"
#include "shell/StateUiApplier.h"
#include "shell/state/CloudState.h"
#include "shell/state/DialogState.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/UndoHistoryNavigation.h"

#include "browser/BrowserFileKinds.h"
#include "browser/BrowserPreviewController.h"
#include "theme/ResourceImages.h"
#include "cloud/CloudBaseUrl.h"
#include "cloud/CloudSamplesClient.h"
#include "sync/EffectAutomationLaneKeeper.h"
#include "arrangement/presenter/ArrangementPresenter.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "engine/beats/DrumkitLibrary.h"
#include "interchange/midi/ClipFileJson.h"
#include "interchange/midi/DrumEngineRows.h"
#include "interchange/midi/MidiClipFile.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "shell/ops/ImportExportFormatRegistry.h"
#include "shell/ops/MidiFileImport.h"
#include "plugins/PluginCatalog.h"
#include "rack/BuiltInDeviceCatalogue.h"
#include "shell/FreshEffectState.h"
#include "shell/TutorialLessonIndex.h"
#include "shell/ops/CloudLibrarySamples.h"
#include "store/actions/TrackActions.h"
#include "effects/NonstandardCondition.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "shell/ShellStateListener.h"
#include "sync/PluginInstanceCreation.h"
#include "sync/StateStoreSync.h"
#include "sync/TransportCoordinator.h"
#include "widgets/ThemedDialog.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ShellMixer.h"
#include "rack/RackPresenter.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"

// This file's own steps over the shell's state.
namespace
{
struct BrowserTag;
}
template <>
struct AppShell::Steps<BrowserTag>
{
    static void setUpBrowserPreviews (AppShell& shell);
};

namespace
{
// Where library samples are kept: Documents/Virodad/cloud, a file per key.
juce::File cloudLibraryCacheFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad").getChildFile ("cloud");
}

// The cloud library's service and the account the environment names.
Virodad::CloudLibrarySamples::Access cloudLibraryAccess()
{
    Virodad::CloudLibrarySamples::Access a;
    a.baseUrl = Virodad::getCloudBaseUrl();
    while (a.baseUrl.endsWithChar ('/'))
        a.baseUrl = a.baseUrl.dropLastCharacters (1);
    a.userName = juce::SystemStats::getEnvironmentVariable ("TAVLUNE_CLOUD_USERNAME", {});
    a.password = juce::SystemStats::getEnvironmentVariable ("TAVLUNE_CLOUD_PASSWORD", {});
    a.token = CloudSamplesClient::instance().getSessionToken();
    return a;
}

// The shell's one cloud library cache, made when first asked for.
std::unique_ptr<Virodad::CloudLibrarySamples> makeCloudLibrarySamples (
    std::function<BrowserPanel*()> browser, std::function<void (const juce::String&, const juce::String&)> showMessage)
{
    Virodad::CloudLibrarySamples::Dependencies d;
    d.cacheFolder = [] { return cloudLibraryCacheFolder(); };
    d.browser = std::move (browser);
    d.showMessage = std::move (showMessage);
    d.access = [] { return cloudLibraryAccess(); };
    return std::make_unique<Virodad::CloudLibrarySamples> (std::move (d));
}

juce::StringArray availableInstrumentIds()
{
    juce::StringArray ids;
    for (const auto& [id, name] : InternalInstrumentRegistry::instance().listAvailable())
        ids.add (id);
    return ids;
}
} // namespace

void AppShell::setUpBrowserPanel()
{
    auto& panel = *browserSlot;
    panel.beginRebuildSuspension();
    // The folders list what the import formats take; the first format that
    // takes a file decides its kind.
    Virodad::Browser::setImportKindTest ([] (const juce::File& file, int kind)
    {
        for (const auto& handler : Virodad::ImportExportFormatRegistry::instance().importHandlers())
            if (handler->canHandle (file))
                return handler->kind() == kind;
        return false;
    });
    browserState->deviceCatalogue.panel = &panel;
    browserState->deviceCatalogue.hostedInstruments = [] { return Virodad::PluginCatalog::findEntries ("Instrument"); };
    browserState->deviceCatalogue.refreshDeviceLists();
    std::vector<juce::File> links;
    for (const auto& path : values.userSampleFolderLinks)
        if (juce::File::isAbsolutePath (path))
            links.emplace_back (path);
    panel.setLinkedSampleFolders (std::move (links));
    std::set<juce::String> stars (values.browserStars.begin(), values.browserStars.end());
    favouriteKeys = stars;
    panel.setStarredKeys (std::move (stars));
    panel.setStarredOnly (values.browserShowFavourites);
    panel.setAutoPreview (values.autoPreviewSamples, values.autoPreviewInstruments, values.autoPreviewMidi,
                          values.autoPreviewTrackPresets);
    juce::StringArray lessonNames;
    for (const auto& lesson : Virodad::loadTutorialLessonIndex())
        lessonNames.add (lesson.name);
    panel.setTutorials (std::move (lessonNames));
    panel.endRebuildSuspension();
    // The cloud library: the service, the account the environment names, the
    // cache, then the sign-in the settings brought.
    const auto access = cloudLibraryAccess();
    panel.setCloudCredentials (access.baseUrl, access.userName, access.password, cloudLibraryCacheFolder());
    panel.setCloudAuthToken (access.token);

    // Refresh reads again what may have changed on disk: the plug-in
    // catalogue, the project's samples and the folders.
    panel.onRefreshRequested = [this]
    {
        Virodad::PluginCatalog::invalidate();
        refreshProjectBrowserLists();
        browserState->deviceCatalogue.refreshDeviceLists();
        browserSlot->requestRebuild();
    };
    panel.onStarsChanged = [this]
    {
        favouriteKeys = browserSlot->getStarredKeys();
        values.browserStars.clear();
        for (const auto& key : favouriteKeys)
            values.browserStars.add (key);
        saveSettings();
        // An open plug-in manager shows the same stars.
        if (auto* settingsDialogs = dialogs->settingsDialogs.get())
            if (auto* window = settingsDialogs->getPluginSettingsWindow())
                if (auto* dialog = window->getDialog())
                    dialog->syncStarsFromProvider();
    };
    panel.onLinkedSampleFoldersChanged = [this]
    {
        values.userSampleFolderLinks.clear();
        for (const auto& folder : browserSlot->getLinkedSampleFolders())
            values.userSampleFolderLinks.add (folder.getFullPathName());
        saveSettings();
    };
    panel.getStarToggle().onStateChange = [this]
    {
        if (values.browserShowFavourites != browserSlot->isStarredOnly())
        {
            values.browserShowFavourites = browserSlot->isStarredOnly();
            saveSettings();
        }
    };
    // From a later message: the confirmation must not open inside the browser's click.
    panel.onTutorialClicked = [this] (const juce::String& name)
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (this), name]
            {
                if (safe == nullptr)
                    return;
                safe->setActivePanel (1); // the browser
                safe->startTutorialWithConfirm (name);
            });
    };
    // Double clicks add what they name to the project, as a drop on the empty area would.
    panel.onSampleDoubleClicked = [this] (const juce::File& file, const juce::String& name)
    {
        if (browserDropController != nullptr)
            browserDropController->handleSampleDropToNewTrack (file.getFullPathName(), name);
    };
    panel.onCloudSampleDoubleClicked = [this] (const juce::String& key, const juce::String& name)
    {
        if (browserDropController != nullptr)
            browserDropController->handleCloudSampleDropToNewTrack (key, name);
    };
    panel.onInstrumentDoubleClicked = [this] (const juce::String& id, const juce::String& name, int presetIndex,
                                              const juce::String& presetName, int number)
    {
        if (browserDropController != nullptr)
            browserDropController->handleInstrumentDropToNewTrack (id, name, presetIndex, presetName, number);
    };
    // The history's memory use, as the undo upkeep measures it.
    onUndoHistoryMemoryText = [this] (const juce::String& text) { browserSlot->setUndoHistoryMemoryText (text); };
    // The Project tab's undo history: the shell's one history list, walked on a click.
    onUndoHistoryList = [this] (const std::vector<Virodad::HistoryEvent>& events)
    {
        shownHistory = events;
        std::vector<Virodad::Browser::UndoHistoryEvent> rows;
        rows.reserve (events.size());
        for (const auto& e : events)
            rows.push_back ({e.label, e.timeMs, e.isRedo, e.isCurrent, e.isGesture, e.isInitialState, e.sequence});
        browserSlot->setUndoHistoryEvents (std::move (rows));
    };
    browserState->browserHistoryTask = clockState->frameClock.addEntry (
        250, nullptr, false,
        [this]
        {
            if (browserSlot->getMode() != BrowserPanel::Project || !Virodad::isShowingCached (*browserSlot))
                return;
            if (const auto revision = store.getHistoryRevision(); revision != browserState->browserHistoryRevision)
            {
                browserState->browserHistoryRevision = revision;
                refreshUndoHistoryView();
            }
        },
        "browserHistory");
    panel.onUndoHistoryEventClicked = [this] (const Virodad::Browser::UndoHistoryEvent&, int index,
                                              const std::vector<Virodad::Browser::UndoHistoryEvent>&)
    {
        if (index >= 0 && index < (int) shownHistory.size())
            jumpToHistoryEntry (shownHistory[(size_t) index]);
    };
    Steps<BrowserTag>::setUpBrowserPreviews (*this);
}

void AppShell::Steps<BrowserTag>::setUpBrowserPreviews (AppShell& shell)
{
    Virodad::BrowserPreviewController::Dependencies d;
    d.engine = &shell.engine;
    d.store = &shell.store;
    d.transport = shell.transportCoordinator.get();
    d.stopProjectPlayback = [&shell] { shell.stopTransport(); };
    d.getSelectedTrackIndex = [&shell] { return shell.currentTrackIndex; };
    d.getArmedInstrumentTracks = [&shell]
    {
        std::vector<int> armed;
        const auto& tracks = shell.store.getState().tracks;
        for (int i = 0; i < (int) tracks.size(); ++i)
            if (tracks[(size_t) i].armed && tracks[(size_t) i].type == VirodadStore::TrackState::Type::Instrument)
                armed.push_back (i);
        return armed;
    };
    // Held like every other status message: the clock's instrument line would replace it at the next tick.
    d.showStatusMessage = [&shell] (const juce::String& text) { shell.showStatusMessage (text, 3000); };
    d.getCloudCacheFolder = [] { return cloudLibraryCacheFolder(); };
    d.fetchCloudSample = [&shell] (const juce::String& key, std::function<void (const juce::File&)> done)
    { shell.ensureCloudSampleCached (key, std::move (done)); };
    d.describeUiContext = [&shell]
    {
        return " activePanel=" + shell.getActivePanelName() + " selectedTrack=" + juce::String (shell.currentTrackIndex)
               + " hasSelectedContent=" + (shell.activeContent != nullptr ? "1" : "0");
    };
    d.createPluginByPathAndId = [&shell] (const juce::String& path, int uniqueId, juce::String& error)
        -> std::unique_ptr<juce::AudioPluginInstance>
    {
        auto* sync = shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr;
        return sync != nullptr ? createHostedPluginInstance (sync->formatManager(), path, uniqueId, error) : nullptr;
    };
    d.createInternalEffect = [] (const juce::String& typeId) -> std::unique_ptr<InternalEffectProcessor>
    {
        registerAllInternalEffects();
        const auto* entry = InternalEffectRegistry::instance().findByTypeId (typeId);
        return entry != nullptr && entry->processorFactory ? entry->processorFactory() : nullptr;
    };
    shell.browserState->browserPreview = std::make_unique<Virodad::BrowserPreviewController> (std::move (d));
    shell.browserState->browserPreview->setBrowserPanel (shell.browserSlot.get());

    // A click gives the browser the focus first; the preview starts from a later message.
    auto& panel = *shell.browserSlot;
    panel.onSampleClicked = [&shell] (const juce::File& file)
    {
        shell.setActivePanel (1);
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (&shell), file]
            {
                if (safe != nullptr && safe->browserState->browserPreview != nullptr)
                    safe->browserState->browserPreview->playBrowserSampleFile (file);
            });
    };
    panel.onCloudSampleClicked = [&shell] (const juce::String& key)
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (&shell), key]
            {
                if (safe != nullptr && safe->browserState->browserPreview != nullptr)
                    safe->browserState->browserPreview->handleCloudSampleClicked (key);
            });
    };
    panel.onMidiClicked = [&shell] (const juce::File& file)
    {
        shell.setActivePanel (1);
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (&shell), file]
            {
                if (safe != nullptr && safe->browserState->browserPreview != nullptr)
                    safe->browserState->browserPreview->previewMidiFile (file);
            });
    };
    panel.getMidiPreview().onStop = [&shell] { shell.browserState->browserPreview->stopMidiPreview(); };
    panel.getMidiPreview().onPlay = [&shell] (const juce::File& file) { shell.browserState->browserPreview->previewMidiFile (file); };
    panel.getInstrumentPreview().onPreviewRequested = [&shell] (const juce::String& id, int uniqueId)
    { shell.browserState->browserPreview->previewInstrument (id, uniqueId); };
    panel.getInstrumentPreview().onStopRequested = [&shell] { shell.browserState->browserPreview->stopInstrumentPreview(); };
    panel.getInstrumentPreview().setPreviewIcons (Virodad::loadResourceImage ("play.png"), Virodad::loadResourceImage ("stop.png"));
    panel.getTrackPresetPreview().onPlay = [&shell] (const juce::File& file) { shell.browserState->browserPreview->previewTrackPreset (file); };
    panel.getTrackPresetPreview().onStop = [&shell] { shell.browserState->browserPreview->stopTrackPresetPreview(); };
    panel.onStopPreview = [&shell] { shell.browserState->browserPreview->stopSamplePreview(); };
    // The sample's panel closed (another row chosen, the view reset): its sound goes with it.
    panel.onSamplePreviewClosed = [&shell] { shell.browserState->browserPreview->stopSamplePreview(); };
    panel.onPreviewSeek = [&shell] (double seconds) { shell.browserState->browserPreview->seekSamplePreview (seconds); };
    panel.getSamplePreview().onSeek = panel.onPreviewSeek;
    panel.getSamplePreview().onPlay = [&shell] { shell.browserState->browserPreview->restartSamplePreview(); };
    panel.getSamplePreview().onStop = [&shell]
    {
        if (shell.browserState->browserPreview->isSamplePreviewLoaded() && shell.engine.playing.load())
            shell.transportCoordinator->stopEngineOnly();
    };
    panel.onPreviewLoopChanged = [&shell] (bool looping) { shell.engine.previewLooping.store (looping); };
    shell.browserState->browserPreviewTask = shell.clockState->frameClock.addEntry (
        50, nullptr, false,
        [&shell]
        {
            const double rate = shell.engine.getEngineSampleRate();
            const double seconds = rate > 0.0 ? (double) shell.engine.positionSamples.load() / rate : 0.0;
            const double midiBeat = shell.engine.getMidiPreviewPosition();
            shell.browserState->browserPreview->updatePreviewDisplays (shell.engine.playing.load(), shell.browserState->browserPreview->isSamplePreviewLoaded(),
                                                    seconds, midiBeat >= 0.0, midiBeat);
            shell.browserState->browserPreview->handleTrackPreviewState (shell.engine.previewTrack.active.load());
        },
        "browserPreview");
}

void AppShell::setUpBrowserDrops()
{
    namespace S = VirodadStore;
    Virodad::BrowserDropController::Dependencies d;
    d.addTrack = [this] (int kind)
    {
        const auto before = store.getState().tracks.size();
        if (before >= (size_t) Virodad::BrowserDropController::maxTracks)
            return -1;
        store.dispatch (S::AddTrackAction{kind, -1, store.nextEntityId(), {}, {}, -1,
                                          S::makeActionUndoInfo ("Add track", true, false)});
        return store.getState().tracks.size() > before ? (int) store.getState().tracks.size() - 1 : -1;
    };
    d.moveTrack = [this] (int from, int to)
    { store.dispatch (S::MoveTrackAction{from, to, 0, S::makeActionUndoInfo ("Move track", true, false)}); };
    d.getTrackCount = [this] { return (int) store.getState().tracks.size(); };
    d.getTrackType = [this] (int index)
    {
        const auto& tracks = store.getState().tracks;
        if (index == -1)
            return (int) S::TrackState::Type::Bus;
        return index >= 0 && index < (int) tracks.size() ? (int) tracks[(size_t) index].type
                                                         : (int) S::TrackState::Type::Instrument;
    };
    d.selectTrack = [this] (int index) { selectTrack (index); };
    d.refreshViews = [this] { refreshArrangement(); };
    d.onContentPlaced = [this] (int, int64_t, const juce::String&)
    {
        if (arrangementPanel != nullptr)
            arrangementPanel->updateContentLayout();
    };
    d.showRack = [this]
    {
        if (const int index = tabSets->bottomTabs.indexOfTab ("Rack"); index >= 0)
            tabSets->bottomTabs.setCurrentTabIndex (index);
    };
    d.loadInternalInstrument = [this] (int track, const juce::String& id) { loadInternalInstrument (track, id); };
    d.replaceInstrument = [this] (int track, const juce::String& path, int uid) { replaceInstrumentOnTrack (track, path, uid); };
    // A dropped plug-in's editor opens once the plug-in is there (the state apply looks).
    d.noteDroppedInstrumentTrack = [this] (int track) { rackState->pendingInstrumentEditors.insert (track); };
    d.noteDroppedEffectSlot = [this] (int track, int slot)
    {
        rackState->pendingEffectEditors.emplace (track, slot);
        // The drop's own state is applied already: a plug-in loaded with it opens now.
        if (stateUiApplier != nullptr)
            stateUiApplier->applyTrackSelection (store.getState());
    };
    // A hosted instrument's preset row: its program is chosen once the plug-in has loaded.
    d.rememberPendingPreset = [this] (int track, int presetIndex, const juce::String& presetName)
    { queueInstrumentProgram (track, presetIndex, presetName); };
    d.defaultInternalEffectState = [] (const juce::String& typeId) { return freshEffectState (typeId); };
    d.defaultInternalMidiEffectState = [] (const juce::String& typeId) { return freshMidiEffectState (typeId); };
    d.reportCondition = [] (const juce::String& code, const juce::String& summary, const juce::String& details,
                            const juce::String& source) { reportNonstandardCondition (code, summary, details, source); };
    d.showSampleLoadError = [] (const juce::String& path)
    { Virodad::ThemedDialog::showMessage ("Sample Load Error", "Could not load audio file: " + path); };
    d.showMessage = [this] (const juce::String& title, const juce::String& text) { showShellMessage (title, text); };
    d.readMidiFileParts = [this] (const juce::File& file)
    { return Virodad::readMidiDropParts (file, engine.getTempoMap().initialTempo() / 60.0, availableInstrumentIds()); };
    d.applyGeneralMidiProgram = [this] (int track, const juce::String& instrumentId, int program)
    { applyGmProgramPresetToTrack (track, instrumentId, program); };
    d.readClipFile = [] (const juce::File& file) { return Virodad::readClipFile (file); };
    // Notes on a drums track land on the rows of the kit its engine plays.
    d.notesClipToBeats = [this] (int track, const VirodadStore::ContentState& clip)
    {
        auto rows = Virodad::drumNoteMapForTrack (store.getState().tracks[(size_t) track]);
        const auto* engineTrack = track < HostAudioProcessor::maxTracks ? engine.getTrack (track) : nullptr;
        if (const auto kit = Virodad::drumEngineRowNotes (engineTrack != nullptr ? engineTrack->beatsEngine : nullptr))
            rows = *kit;
        return Virodad::convertNotesClipToBeats (clip, rows);
    };
    d.showClipInPianoRoll = [this] (int, int64_t contentId)
    {
        if (auto* clip = findEngineClip (contentId))
            showClipInContentEditors (clip);
    };
    d.showPianoRollEditor = [this] { clipEditors->contentEditors.showPianoRoll(); };
    d.showBottomTab = [this] (int tab)
    {
        if (tab == 0)
            showContentTab();
        else if (tab > 0 && tab < tabSets->bottomTabs.getNumTabs())
            tabSets->bottomTabs.setCurrentTabIndex (tab);
    };
    // A file the project already copied is referenced through its copy.
    d.resolveSampleFile = [this] (const juce::String& path)
    {
        if (const auto known = clipFiles->projectSamples.knownCopyOf (path); known.existsAsFile())
            return known;
        return juce::File (path);
    };
    d.addProjectSample = [this] (int, int64_t, const juce::String& path) { browserState->deviceCatalogue.addProjectSample (path); };
    // Takes, renders and adopted clip files show in the project list too.
    clipFiles->projectSamples.onProjectSample = [this] (const juce::File& file)
    { browserState->deviceCatalogue.addProjectSample (file.getFullPathName()); };
    d.fetchCloudSample = [this] (const juce::String& key, std::function<void (const juce::File&)> done)
    {
        // A drop keeps its download: a preview clicked meanwhile must not cancel it.
        if (cloud->cloudLibrarySamples == nullptr)
            cloud->cloudLibrarySamples = makeCloudLibrarySamples ([this] { return browserSlot.get(); },
                                                           [this] (const juce::String& title, const juce::String& text)
                                                           { showShellMessage (title, text); });
        cloud->cloudLibrarySamples->ensureCloudSampleCached (key, std::move (done), Virodad::CloudLibrarySamples::Request::kept);
    };
    // A device dropped between slots: the automation of the later slots moves up with them.
    d.shiftEffectLanesOnInsert = [this] (int track, int slot)
    { effectLaneKeeper.shiftEffectLanesOnInsert (track, slot, 1); };
    d.shiftMidiEffectLanesOnInsert = [this] (int track, int slot)
    { effectLaneKeeper.shiftMidiEffectLanesOnInsert (track, slot, 1); };
    browserDropController = std::make_unique<Virodad::BrowserDropController> (store, std::move (d));
    if (!importClipFileHandler)
        importClipFileHandler = [this] (int track, const juce::String& path, double beat)
        { browserDropController->importClipFileOnTrack (track, juce::File (path), beat); };
    if (!createTrackFromClipFileHandler)
        createTrackFromClipFileHandler = [this] (const juce::String& path, double beat)
        { browserDropController->createTrackFromClipFile (juce::File (path), beat); };
}

// A cloud library sample as a local file, found in or downloaded into the
// library cache; onReady runs from a later message, not on failure.
void AppShell::ensureCloudSampleCached (const juce::String& key, std::function<void (const juce::File&)> onReady)
{
    if (cloud->cloudLibrarySamples == nullptr)
        cloud->cloudLibrarySamples = makeCloudLibrarySamples ([this] { return browserSlot.get(); },
                                                       [this] (const juce::String& title, const juce::String& text)
                                                       { showShellMessage (title, text); });
    cloud->cloudLibrarySamples->ensureCloudSampleCached (key, std::move (onReady));
}

Virodad::ShellBrowserState::ShellBrowserState() = default;

Virodad::ShellBrowserState::~ShellBrowserState() = default;

Virodad::BrowserPreviewController* AppShell::getBrowserPreviews() noexcept { return browserState->browserPreview.get(); }
