// The browser column and the drop controller: the panel gets the devices,
// folders and favourites from the shell and reports back through its
// callbacks; drops from it reach the project through the controller.

#include "app/settings/SettingsFile.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/ContentEditorContainer.h"
#include "shell/ShellLookups.h"
#include "shell/StateUiApplier.h"
#include "shell/UndoHistoryNavigation.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/state/BrowserState.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/ClipFilesState.h"
#include "shell/state/ClockState.h"
#include "shell/state/CloudState.h"
#include "shell/state/DialogState.h"
#include "shell/state/RackState.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"

#include "arrangement/presenter/ArrangementPresenter.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserFileKinds.h"
#include "browser/BrowserPanel.h"
#include "browser/BrowserPreviewController.h"
#include "cloud/CloudBaseUrl.h"
#include "cloud/CloudSamplesClient.h"
#include "effects/NonstandardCondition.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/beats/DrumkitLibrary.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "interchange/midi/ClipFileJson.h"
#include "interchange/midi/DrumEngineRows.h"
#include "interchange/midi/MidiClipFile.h"
#include "plugins/PluginCatalog.h"
#include "rack/BuiltInDeviceCatalogue.h"
#include "rack/RackPresenter.h"
#include "rack/RackTabComponent.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/FreshEffectState.h"
#include "shell/ShellMixer.h"
#include "shell/ShellStateListener.h"
#include "shell/TutorialLessonIndex.h"
#include "shell/ops/CloudLibrarySamples.h"
#include "shell/ops/ImportExportFormatRegistry.h"
#include "shell/ops/MidiFileImport.h"
#include "shell/state/DialogOps.h"
#include "shell/state/ViewOps.h"
#include "store/actions/TrackActions.h"
#include "sync/EffectAutomationLaneKeeper.h"
#include "sync/PluginInstanceCreation.h"
#include "sync/StateStoreSync.h"
#include "sync/TransportCoordinator.h"
#include "theme/ResourceImages.h"
#include "widgets/ThemedDialog.h"

// This file's own steps over the shell's state.
namespace
{
// Wires the browser panel to the rest of the shell with callbacks that mostly capture the shell by
// reference and look up its parts when they run. Panel set-up pushes saved settings into the
// panel, assigns the callbacks that save changes back, and ends by building the preview
// controller. Drop set-up is a separate entry point that fills a table of functions and hands it
// to the drop controller, so double clicks do nothing until it has run. Two frame clock entries
// poll the undo history and the preview position. Previews and drops share one cloud library
// cache, made by whichever needs it first.
struct BrowserTag;
}
// A specialisation of a struct nested in AppShell has the access rights of a member, so a step
// written here can reach what a free function could not. The tag lives in an unnamed namespace,
// which keeps this specialisation private to this source file.
template <> struct AppShell::Steps<BrowserTag>
{
    static void setUpBrowserPreviews (AppShell& shell);
};

namespace
{
// The cloud library's service and the account the environment names.
Virodad::CloudLibrarySamples::Access cloudLibraryAccess()
{
    // Built anew on each call, so the token is the session's current one and not the one from
    // start-up.
    Virodad::CloudLibrarySamples::Access a;
    a.baseUrl = Virodad::getCloudBaseUrl();
    // A loop and not a single test, so that "host//" ends as "host" and a path can be joined with
    // one slash. An empty address does not end with a slash, so the loop stops there too.
    while (a.baseUrl.endsWithChar ('/'))
        a.baseUrl = a.baseUrl.dropLastCharacters (1);
    // An unset variable gives the empty default, here and for the password; neither case is
    // reported.
    a.userName = juce::SystemStats::getEnvironmentVariable ("TAVLUNE_CLOUD_USERNAME", {});
    a.password = juce::SystemStats::getEnvironmentVariable ("TAVLUNE_CLOUD_PASSWORD", {});
    a.token = CloudSamplesClient::instance().getSessionToken();
    return a;
}

// The shell's one cloud library cache, made when first asked for.
std::unique_ptr<Virodad::CloudLibrarySamples>
makeCloudLibrarySamples (std::function<BrowserPanel*()> browser,
                         std::function<void (const juce::String&, const juce::String&)> showMessage)
{
    // Everything the cache needs is passed as a function, so folder, panel and account are looked
    // up at the time of use. The cache can therefore be made before a sign-in and still see the
    // token that the sign-in brings.
    Virodad::CloudLibrarySamples::Dependencies d;
    d.cacheFolder = [] { return getCloudCacheFolder(); };
    d.browser = std::move (browser);
    d.showMessage = std::move (showMessage);
    d.access = [] { return cloudLibraryAccess(); };
    return std::make_unique<Virodad::CloudLibrarySamples> (std::move (d));
}

juce::StringArray availableInstrumentIds()
{
    // Used by the MIDI file drop, which passes these ids on to readMidiDropParts(). The list is
    // built from the registry at every call, and the display names are left out.
    juce::StringArray ids;
    for (const auto& [id, name] : InternalInstrumentRegistry::instance().listAvailable())
        ids.add (id);
    return ids;
}
} // namespace

// Needs browserSlot, browserState and clockState to exist, and the transport coordinator too,
// because the preview set-up at the end takes its pointer. Saved values go to the panel first and
// the callbacks that write settings are assigned afterwards, so handing over the stored values
// does not run the callbacks assigned below.
void ShellWindowOps::setUpBrowserPanel (AppShell& shell)
{
    auto& panel = *shell.browserSlot;
    // Paired with endRebuildSuspension() after the tutorials are set. An early return added
    // between the two would leave the suspension open.
    panel.beginRebuildSuspension();
    // The folders list what the import formats take; the first format that
    // takes a file decides its kind.
    Virodad::Browser::setImportKindTest (
        [] (const juce::File& file, int kind)
        {
            // The search stops at the first handler that takes the file, even when its kind is not
            // the one asked for. If handlers of kinds 1 and 2 both take a file and kind 1 is
            // registered first, the test for kind 2 answers false, so a file is listed under one
            // kind only.
            for (const auto& handler : Virodad::ImportExportFormatRegistry::instance().importHandlers())
                if (handler->canHandle (file))
                    return handler->kind() == kind;
            return false;
        });
    // The catalogue gets its panel and its source of hosted instruments before
    // refreshDeviceLists() runs, so the first refresh already has both.
    shell.browserState->deviceCatalogue.panel = &panel;
    shell.browserState->deviceCatalogue.hostedInstruments = []
    { return Virodad::PluginCatalog::findEntries ("Instrument"); };
    shell.browserState->deviceCatalogue.refreshDeviceLists();
    std::vector<juce::File> links;
    // juce::File expects an absolute path, so other entries are passed over. They stay in the
    // settings until the user changes the linked folders; the callback below then rewrites the
    // whole list from what the panel holds.
    for (const auto& path : shell.values.userSampleFolderLinks)
        if (juce::File::isAbsolutePath (path))
            links.emplace_back (path);
    panel.setLinkedSampleFolders (std::move (links));
    // The set drops duplicate keys from the stored list. The shell's copy has to be taken before
    // the set is moved into the panel.
    std::set<juce::String> stars (shell.values.browserStars.begin(), shell.values.browserStars.end());
    shell.favouriteKeys = stars;
    panel.setStarredKeys (std::move (stars));
    panel.setStarredOnly (shell.values.browserShowFavourites);
    panel.setAutoPreview (shell.values.autoPreviewSamples, shell.values.autoPreviewInstruments,
                          shell.values.autoPreviewMidi, shell.values.autoPreviewTrackPresets);
    // The panel knows lessons by name alone, and the same name comes back through
    // onTutorialClicked to start the lesson.
    juce::StringArray lessonNames;
    for (const auto& lesson : Virodad::loadTutorialLessonIndex())
        lessonNames.add (lesson.name);
    panel.setTutorials (std::move (lessonNames));
    panel.endRebuildSuspension();
    // The cloud library: the service, the account the environment names, the
    // cache, then the sign-in the settings brought.
    const auto access = cloudLibraryAccess();
    // The panel receives a snapshot of the account and token, unlike the cache, which asks for
    // them through a function.
    panel.setCloudCredentials (access.baseUrl, access.userName, access.password, getCloudCacheFolder());
    panel.setCloudAuthToken (access.token);

    // Refresh reads again what may have changed on disk: the plug-in
    // catalogue, the project's samples and the folders.
    panel.onRefreshRequested = [&shell]
    {
        // The catalogue is invalidated first because refreshDeviceLists() gets hosted instruments
        // through PluginCatalog::findEntries(); in the other order the lists could be filled from
        // the old entries. The rebuild is requested last, once the lists are new.
        Virodad::PluginCatalog::invalidate();
        shell.refreshProjectBrowserLists();
        shell.browserState->deviceCatalogue.refreshDeviceLists();
        shell.browserSlot->requestRebuild();
    };
    panel.onStarsChanged = [&shell]
    {
        // The panel is the source here: the shell's set and the stored list are both replaced from
        // it, so a removed star disappears from both.
        shell.favouriteKeys = shell.browserSlot->getStarredKeys();
        shell.values.browserStars.clear();
        for (const auto& key : shell.favouriteKeys)
            shell.values.browserStars.add (key);
        shell.saveSettings();
        // An open plug-in manager shows the same stars.
        if (auto* settingsDialogs = shell.dialogs->settingsDialogs.get())
            if (auto* window = settingsDialogs->getPluginSettingsWindow())
                if (auto* dialog = window->getDialog())
                    dialog->syncStarsFromProvider();
    };
    panel.onLinkedSampleFoldersChanged = [&shell]
    {
        // The stored list is rebuilt in full, so removed folders drop out and the order follows
        // the panel.
        shell.values.userSampleFolderLinks.clear();
        for (const auto& folder : shell.browserSlot->getLinkedSampleFolders())
            shell.values.userSampleFolderLinks.add (folder.getFullPathName());
        shell.saveSettings();
    };
    panel.getStarToggle().onStateChange = [&shell]
    {
        // A toggle can report a state change that leaves the filter as it was. Comparing with the
        // stored value keeps such a report from writing the settings.
        if (shell.values.browserShowFavourites != shell.browserSlot->isStarredOnly())
        {
            shell.values.browserShowFavourites = shell.browserSlot->isStarredOnly();
            shell.saveSettings();
        }
    };
    // From a later message: the confirmation must not open inside the browser's click.
    panel.onTutorialClicked = [&shell] (const juce::String& name)
    {
        // The name is captured by value because the reference is only good during the click. The
        // safe pointer turns null if the shell is deleted before the message runs, which a plain
        // reference could not show.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (&shell), name]
            {
                if (safe == nullptr)
                    return;
                safe->setActivePanel (1); // the browser
                safe->startTutorialWithConfirm (name);
            });
    };
    // Double clicks add what they name to the project, as a drop on the empty area would.
    panel.onSampleDoubleClicked = [&shell] (const juce::File& file)
    {
        // The new track is named after the file, without its extension.
        if (shell.browserDropController != nullptr)
            shell.browserDropController->handleSampleDropToNewTrack (file.getFullPathName(),
                                                                     file.getFileNameWithoutExtension());
    };
    panel.onCloudSampleDoubleClicked = [&shell] (const juce::String& key, const juce::String& name)
    {
        // The controller is made by setUpBrowserDrops(), a separate step, so a double click before
        // it has run is ignored.
        if (shell.browserDropController != nullptr)
            shell.browserDropController->handleCloudSampleDropToNewTrack (key, name);
    };
    panel.onInstrumentDoubleClicked = [&shell] (const juce::String& id, const juce::String& name, int presetIndex,
                                                const juce::String& presetName, int number)
    {
        if (shell.browserDropController != nullptr)
            shell.browserDropController->handleInstrumentDropToNewTrack (id, name, presetIndex, presetName, number);
    };
    // The history's memory use, as the undo upkeep measures it.
    shell.onUndoHistoryMemoryText = [&shell] (const juce::String& text)
    { shell.browserSlot->setUndoHistoryMemoryText (text); };
    // The Project tab's undo history: the shell's one history list, walked on a click.
    shell.onUndoHistoryList = [&shell] (const std::vector<Virodad::UndoHistoryEntry>& events)
    {
        // The shell keeps the entries in the same order as the rows given to the panel, since a
        // click comes back as an index. Filtering or sorting one list without the other would make
        // a click jump to the wrong entry.
        shell.shownHistory = events;
        std::vector<Virodad::Browser::UndoHistoryEvent> rows;
        rows.reserve (events.size());
        for (const auto& e : events)
            rows.push_back (
                {e.label, e.timeMs, e.isRedo, e.isCurrent, e.isPluginGesture, e.isInitialState, e.sequence});
        shell.browserSlot->setUndoHistoryEvents (std::move (rows));
    };
    // Compares revision numbers on a clock tick, so a burst of edits between two ticks costs one
    // refresh of the list and not one per edit.
    shell.browserState->browserHistoryTask = shell.clockState->frameClock.addEntry (
        250, nullptr, false,
        [&shell]
        {
            // Returning before the revision is recorded leaves the change pending while the list
            // is out of sight. With 7 recorded and the store at 9 when the Project tab is shown
            // again, the next tick sees the difference and refreshes once.
            if (shell.browserSlot->getMode() != BrowserPanel::Project || !Virodad::isShowingCached (*shell.browserSlot))
                return;
            if (const auto revision = shell.store.getHistoryRevision();
                revision != shell.browserState->browserHistoryRevision)
            {
                shell.browserState->browserHistoryRevision = revision;
                shell.refreshUndoHistoryView();
            }
        },
        "browserHistory");
    panel.onUndoHistoryEventClicked = [&shell] (const Virodad::Browser::UndoHistoryEvent&, int index,
                                                const std::vector<Virodad::Browser::UndoHistoryEvent>&)
    {
        // The index comes from the rows on screen. The range check also covers a click when no
        // history has been handed over yet.
        if (index >= 0 && index < (int)shell.shownHistory.size())
            shell.jumpToHistoryEntry (shell.shownHistory[(size_t)index]);
    };
    // Runs last because it reads the panel and adds its own callbacks to it.
    AppShell::Steps<BrowserTag>::setUpBrowserPreviews (shell);
}

// Collects what the preview controller needs from the shell, makes the controller, then connects
// the panel's preview controls to it. Several of those callbacks use the controller without a null
// check, so it has to exist before they are assigned and stay alive as long as they can be called.
void AppShell::Steps<BrowserTag>::setUpBrowserPreviews (AppShell& shell)
{
    Virodad::BrowserPreviewController::Dependencies d;
    d.engine = &shell.engine;
    d.store = &shell.store;
    // A raw pointer that does not follow a later change: the coordinator must exist by now, and
    // replacing it would leave the controller with the old one.
    d.transport = shell.transportCoordinator.get();
    d.stopProjectPlayback = [&shell] { shell.stopTransport(); };
    d.getSelectedTrackIndex = [&shell] { return shell.currentTrackIndex; };
    d.getArmedInstrumentTracks = [&shell]
    {
        // Only tracks that are both armed and of instrument type count, and the result holds store
        // indices. With an armed instrument at 0, an armed audio track at 1 and another armed
        // instrument at 3, it gives 0 and 3.
        std::vector<int> armed;
        const auto& tracks = shell.store.getState().tracks;
        for (int i = 0; i < (int)tracks.size(); ++i)
            if (tracks[(size_t)i].armed && tracks[(size_t)i].type == VirodadStore::TrackState::Type::Instrument)
                armed.push_back (i);
        return armed;
    };
    // Held like every other status message: the clock's instrument line would replace it at the next tick.
    d.showStatusMessage = [&shell] (const juce::String& text) { shell.showStatusMessage (text, 3000); };
    d.getCloudCacheFolder = [] { return getCloudCacheFolder(); };
    d.fetchCloudSample = [&shell] (const juce::String& key, std::function<void (const juce::File&)> done)
    { shell.ensureCloudSampleCached (key, std::move (done)); };
    d.describeUiContext = [&shell]
    {
        // Begins with a space so it can be appended to other text, for example " activePanel=X
        // selectedTrack=2 hasSelectedContent=1". The brackets round the conditional are needed
        // because + binds tighter than ?:.
        return " activePanel=" + shell.getActivePanelName() +
               " selectedTrack=" + juce::String (shell.currentTrackIndex) +
               " hasSelectedContent=" + (shell.activeContent != nullptr ? "1" : "0");
    };
    d.createPluginByPathAndId = [&shell] (const juce::String& path, int uniqueId,
                                          juce::String& error) -> std::unique_ptr<juce::AudioPluginInstance>
    {
        // Hosted plug-ins are created with the format manager of the sync object, which the state
        // listener holds. Without a listener or a sync object the result is null and the error
        // text is left unchanged, so the caller must test the pointer and not the text.
        auto* sync = shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr;
        return sync != nullptr ? createHostedPluginInstance (sync->formatManager(), path, uniqueId, error) : nullptr;
    };
    d.createInternalEffect = [] (const juce::String& typeId) -> std::unique_ptr<InternalEffectProcessor>
    {
        // Registration comes before the lookup, so a preview can be the first thing to need an
        // effect. An unknown type id, or an entry without a factory, gives null.
        registerAllInternalEffects();
        const auto* entry = InternalEffectRegistry::instance().findByTypeId (typeId);
        return entry != nullptr && entry->processorFactory ? entry->processorFactory() : nullptr;
    };
    // The controller takes over the functions by move, so every entry of d has to be set above
    // this line.
    shell.browserState->browserPreview = std::make_unique<Virodad::BrowserPreviewController> (std::move (d));
    shell.browserState->browserPreview->setBrowserPanel (shell.browserSlot.get());

    // From a later message: the browser is in the middle of its click. The
    // browser becomes the active panel first, then the preview starts.
    auto& panel = *shell.browserSlot;
    panel.onSampleClicked = [&shell] (const juce::File& file)
    {
        // The file is captured by value and the shell through a safe pointer, since both are used
        // only after the click has returned. The controller is tested inside the message for the
        // same reason.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (&shell), file]
            {
                if (safe == nullptr)
                    return;
                safe->setActivePanel (1);
                if (safe->browserState->browserPreview != nullptr)
                    safe->browserState->browserPreview->playBrowserSampleFile (file);
            });
    };
    panel.onCloudSampleClicked = [&shell] (const juce::String& key)
    {
        // Unlike a click on a local file, this one leaves the active panel as it is.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (&shell), key]
            {
                if (safe != nullptr && safe->browserState->browserPreview != nullptr)
                    safe->browserState->browserPreview->handleCloudSampleClicked (key);
            });
    };
    panel.onMidiClicked = [&shell] (const juce::File& file)
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (&shell), file]
            {
                if (safe == nullptr)
                    return;
                safe->setActivePanel (1);
                // The preview plays through a track of the arrangement.
                if (safe->arrangementPanel != nullptr && safe->browserState->browserPreview != nullptr)
                    safe->browserState->browserPreview->previewMidiFile (file);
            });
    };
    panel.getMidiPreview().onStop = [&shell] { shell.browserState->browserPreview->stopMidiPreview(); };
    // The play button takes the focus as a click on the file would; it plays through the arrangement's tracks.
    panel.getMidiPreview().onPlay = [&shell] (const juce::File& file)
    {
        // Runs at once and not from a later message, unlike the row click above.
        shell.setActivePanel (1);
        if (shell.arrangementPanel != nullptr)
            shell.browserState->browserPreview->previewMidiFile (file);
    };
    panel.getInstrumentPreview().onPreviewRequested = [&shell] (const juce::String& id, int uniqueId)
    { shell.browserState->browserPreview->previewInstrument (id, uniqueId); };
    panel.getInstrumentPreview().onStopRequested = [&shell]
    { shell.browserState->browserPreview->stopInstrumentPreview(); };
    panel.getInstrumentPreview().setPreviewIcons (Virodad::loadResourceImage ("play.png"),
                                                  Virodad::loadResourceImage ("stop.png"));
    panel.getTrackPresetPreview().onPreviewRequested = [&shell] (const juce::File& file)
    { shell.browserState->browserPreview->previewTrackPreset (file); };
    panel.getTrackPresetPreview().onStopPreview = [&shell] { shell.browserState->browserPreview->stopTrackPresetPreview(); };
    panel.onStopPreview = [&shell] { shell.browserState->browserPreview->stopSamplePreview(); };
    // The sample's panel closed (another row chosen, the view reset): its sound goes with it.
    panel.onSamplePreviewClosed = [&shell] { shell.browserState->browserPreview->stopSamplePreview(); };
    panel.onPreviewSeek = [&shell] (double seconds)
    { shell.browserState->browserPreview->seekSamplePreview (seconds); };
    // This copies the function just assigned, so both seek controls do the same. Assigning
    // onPreviewSeek again later would not change onSeek.
    panel.getSamplePreview().onSeek = panel.onPreviewSeek;
    panel.getSamplePreview().onPlay = [&shell] { shell.browserState->browserPreview->restartSamplePreview(); };
    panel.getSamplePreview().onStop = [&shell]
    {
        // Stops the engine only when a sample preview is loaded and the engine is playing. If the
        // project is playing with no sample preview loaded, this stop button leaves it running.
        if (shell.browserState->browserPreview->isSamplePreviewLoaded() && shell.engine.playing.load())
            shell.transportCoordinator->stopEngineOnly();
    };
    panel.onPreviewLoopChanged = [&shell] (bool looping) { shell.engine.previewLooping.store (looping); };
    // Keeps the panel's preview displays in step with the engine by reading its state on each
    // tick.
    shell.browserState->browserPreviewTask = shell.clockState->frameClock.addEntry (
        50, nullptr, false,
        [&shell]
        {
            // A rate of zero would make the division meaningless, so the position is then shown as
            // 0.0. Otherwise 96000 samples at 48000 per second give 2.0 seconds.
            const double rate = shell.engine.getEngineSampleRate();
            const double seconds = rate > 0.0 ? (double)shell.engine.positionSamples.load() / rate : 0.0;
            // A negative value means that no MIDI preview is running. Zero is a valid position,
            // the first beat, hence the >= in the call below.
            const double midiBeat = shell.engine.getMidiPreviewPosition();
            shell.browserState->browserPreview->updatePreviewDisplays (
                shell.engine.playing.load(), shell.browserState->browserPreview->isSamplePreviewLoaded(), seconds,
                midiBeat >= 0.0, midiBeat);
            // Passed on at each tick whether active or not, so the controller also learns when the
            // preview track goes quiet.
            shell.browserState->browserPreview->handleTrackPreviewState (shell.engine.previewTrack.active.load());
        },
        "browserPreview");
}

// The drop controller gets its access to views, engine and dialogs through these functions, along
// with a reference to the store. Functions that return a value use a fallback such as -1 or false
// for a missing track or clip, and most that only act do nothing when their target is absent.
void ShellWindowOps::setUpBrowserDrops (AppShell& shell)
{
    namespace S = VirodadStore;
    Virodad::BrowserDropController::Dependencies d;
    d.addTrack = [&shell] (int kind)
    {
        // The count is taken before the dispatch, both to enforce the limit and to tell afterwards
        // whether a track was really added.
        const auto before = shell.store.getState().tracks.size();
        if (before >= (size_t)Virodad::BrowserDropController::maxTracks)
            return -1;
        shell.store.dispatch (S::AddTrackAction{
            kind, -1, shell.store.nextEntityId(), {}, {}, -1, S::makeActionUndoInfo ("Add track", true, false)});
        // Relies on a new track being appended: going from 3 tracks to 4 gives index 3. An
        // unchanged count means the store added nothing, and the caller gets -1, as it does when
        // the limit is reached.
        return shell.store.getState().tracks.size() > before ? (int)shell.store.getState().tracks.size() - 1 : -1;
    };
    d.moveTrack = [&shell] (int from, int to) {
        shell.store.dispatch (S::MoveTrackAction{from, to, 0, S::makeActionUndoInfo ("Move track", true, false)});
    };
    d.getTrackCount = [&shell] { return (int)shell.store.getState().tracks.size(); };
    d.getTrackType = [&shell] (int index)
    {
        // Index -1 is answered as a bus. Any other index outside the list counts as an instrument
        // track, so with 4 tracks both 4 and -2 give that type without reading past the list.
        const auto& tracks = shell.store.getState().tracks;
        if (index == -1)
            return (int)S::TrackState::Type::Bus;
        return index >= 0 && index < (int)tracks.size() ? (int)tracks[(size_t)index].type
                                                        : (int)S::TrackState::Type::Instrument;
    };
    d.selectTrack = [&shell] (int index) { shell.selectTrack (index); };
    d.refreshViews = [&shell] { ShellViewOps::refreshArrangement (shell); };
    d.onContentPlaced = [&shell] (int, int64_t, const juce::String&)
    {
        // The arguments are ignored, as the layout is updated for the whole arrangement and not
        // for one clip.
        if (shell.arrangementPanel != nullptr)
            shell.arrangementPanel->updateContentLayout();
    };
    d.showRack = [&shell]
    {
        // Found by its name, so the tab may sit at any position; if there is no such tab, the
        // current one stays.
        if (const int index = shell.tabSets->bottomTabs.indexOfTab ("Rack"); index >= 0)
            shell.tabSets->bottomTabs.setCurrentTabIndex (index);
    };
    d.loadInternalInstrument = [&shell] (int track, const juce::String& id)
    { shell.loadInternalInstrument (track, id); };
    d.replaceInstrument = [&shell] (int track, const juce::String& path, int uid)
    { shell.replaceInstrumentOnTrack (track, path, uid); };
    // A dropped plug-in's editor opens once the plug-in is there (the state apply looks).
    d.noteDroppedInstrumentTrack = [&shell] (int track) { shell.rackState->pendingInstrumentEditors.insert (track); };
    d.noteDroppedEffectSlot = [&shell] (int track, int slot)
    {
        // The pair is stored before applyTrackSelection() is called, because that call is what
        // looks for waiting editors.
        shell.rackState->pendingEffectEditors.emplace (track, slot);
        // The drop's own state is applied already: a plug-in loaded with it opens now.
        if (shell.stateUiApplier != nullptr)
            shell.stateUiApplier->applyTrackSelection (shell.store.getState());
    };
    // A hosted instrument's preset row: its program is chosen once the plug-in has loaded.
    d.rememberPendingPreset = [&shell] (int track, int presetIndex, const juce::String& presetName)
    { shell.queueInstrumentProgram (track, presetIndex, presetName); };
    d.defaultInternalEffectState = [] (const juce::String& typeId) { return freshEffectState (typeId); };
    d.defaultInternalMidiEffectState = [] (const juce::String& typeId) { return freshMidiEffectState (typeId); };
    d.reportCondition = [] (const juce::String& code, const juce::String& summary, const juce::String& details,
                            const juce::String& source)
    { reportNonstandardCondition (code, summary, details, source); };
    d.showSampleLoadError = [] (const juce::String& path)
    { Virodad::ThemedDialog::showMessage ("Sample Load Error", "Could not load audio file: " + path); };
    d.showMessage = [&shell] (const juce::String& title, const juce::String& text)
    { ShellDialogOps::showShellMessage (shell, title, text); };
    d.readMidiFileParts = [&shell] (const juce::File& file)
    {
        // Dividing by 60 turns beats per minute into beats per second, so a tempo of 120 is passed
        // as 2.0. The start tempo is used even if the tempo changes later in the project.
        return Virodad::readMidiDropParts (file, shell.engine.getTempoMap().initialTempo() / 60.0,
                                           availableInstrumentIds());
    };
    d.applyGeneralMidiProgram = [&shell] (int track, const juce::String& instrumentId, int program)
    { shell.applyGmProgramPresetToTrack (track, instrumentId, program); };
    d.readClipFile = [] (const juce::File& file) { return Virodad::readClipFile (file); };
    // Notes on a drums track land on the rows of the kit its engine plays.
    d.notesClipToBeats = [&shell] (int track, const VirodadStore::ContentState& clip)
    {
        // The track has to be a valid index into the store's tracks. This map from the stored
        // state is the fallback, used when the engine has no rows to offer.
        auto rows = Virodad::drumNoteMapForTrack (shell.store.getState().tracks[(size_t)track]);
        // The store's index is checked against the engine's own limit before asking it for a
        // track. With no engine track the lookup below receives null, and its rows replace the
        // stored map only if it returns some.
        const auto* engineTrack = track < HostAudioProcessor::maxTracks ? shell.engine.getTrack (track) : nullptr;
        if (const auto kit = Virodad::drumEngineRowNotes (engineTrack != nullptr ? engineTrack->beatsEngine : nullptr))
            rows = *kit;
        return Virodad::convertNotesClipToBeats (clip, rows);
    };
    d.showClipInPianoRoll = [&shell] (int, int64_t contentId)
    {
        // The controller works with content ids, while the editors need the engine's clip. If the
        // engine has no clip with this id, no editor opens.
        if (auto* clip = shell.findEngineClip (contentId))
            ShellViewOps::showClipInContentEditors (shell, clip);
    };
    d.showPianoRollEditor = [&shell] { shell.clipEditors->contentEditors.showPianoRoll(); };
    d.showBottomTab = [&shell] (int tab)
    {
        // Tab 0 goes through showContentTab() and the others are selected directly. With 4 tabs, 1
        // to 3 are selected, while -1 and 4 are ignored.
        if (tab == 0)
            shell.showContentTab();
        else if (tab > 0 && tab < shell.tabSets->bottomTabs.getNumTabs())
            shell.tabSets->bottomTabs.setCurrentTabIndex (tab);
    };
    // A file the project already copied is referenced through its copy.
    d.resolveSampleFile = [&shell] (const juce::String& path)
    {
        // The copy must still be on disk. If it has been deleted since, the path that was dropped
        // is used.
        if (const auto known = shell.clipFiles->projectSamples.knownCopyOf (path); known.existsAsFile())
            return known;
        return juce::File (path);
    };
    d.engineHoldsAudioClip = [&shell] (int64_t contentId)
    {
        // False both when the engine lacks the clip and when the clip is of another kind, so true
        // means that an audio clip with this id is there.
        const auto* clip = shell.findEngineClip (contentId);
        return clip != nullptr && clip->type == TrackContent::sampleKind;
    };
    // Track and content id are not needed, since the project list goes by path.
    d.addProjectSample = [&shell] (int, int64_t, const juce::String& path)
    { shell.browserState->deviceCatalogue.addProjectSample (path); };
    // Takes, renders and adopted clip files show in the project list too.
    shell.clipFiles->projectSamples.onProjectSample = [&shell] (const juce::File& file)
    { shell.browserState->deviceCatalogue.addProjectSample (file.getFullPathName()); };
    d.fetchCloudSample = [&shell] (const juce::String& key, std::function<void (const juce::File&)> done)
    {
        // A drop keeps its download: a preview clicked meanwhile must not cancel it.
        if (shell.cloud->cloudLibrarySamples == nullptr)
            shell.cloud->cloudLibrarySamples =
                makeCloudLibrarySamples ([&shell] { return shell.browserSlot.get(); },
                                         [&shell] (const juce::String& title, const juce::String& text)
                                         { ShellDialogOps::showShellMessage (shell, title, text); });
        // Asks for a kept request, while ensureCloudSampleCached() on the shell names no kind.
        // Routing drops through that method would lose this difference.
        shell.cloud->cloudLibrarySamples->ensureCloudSampleCached (key, std::move (done),
                                                                   Virodad::CloudLibrarySamples::Request::kept);
    };
    // A device dropped between slots: the automation of the later slots moves up with them.
    d.shiftEffectLanesOnInsert = [&shell] (int track, int slot)
    { shell.effectLaneKeeper.shiftEffectLanesOnInsert (track, slot, 1); };
    // MIDI effects are shifted by a call of their own, so inserting one leaves the lanes of the
    // audio effects alone.
    d.shiftMidiEffectLanesOnInsert = [&shell] (int track, int slot)
    { shell.effectLaneKeeper.shiftMidiEffectLanesOnInsert (track, slot, 1); };
    // The functions are moved into the controller, so an entry set on d after this line would not
    // reach it.
    shell.browserDropController = std::make_unique<Virodad::BrowserDropController> (shell.store, std::move (d));
    // A handler that is already set is kept, here and below. Both handlers look up the controller
    // through the shell when they run, so they follow it if it is replaced.
    if (!shell.importClipFileHandler)
        shell.importClipFileHandler = [&shell] (int track, const juce::String& path, double beat)
        { shell.browserDropController->importClipFileOnTrack (track, juce::File (path), beat); };
    if (!shell.createTrackFromClipFileHandler)
        shell.createTrackFromClipFileHandler = [&shell] (const juce::String& path, double beat)
        { shell.browserDropController->createTrackFromClipFile (juce::File (path), beat); };
}

// A cloud library sample as a local file, found in or downloaded into the
// library cache; onReady runs from a later message, not on failure.
void AppShell::ensureCloudSampleCached (const juce::String& key, std::function<void (const juce::File&)> onReady)
{
    // Uses the same cache object as the drops, so either path may be the one that makes it. A
    // sample fetched by one is then looked up in the same place by the other.
    if (cloud->cloudLibrarySamples == nullptr)
        cloud->cloudLibrarySamples = makeCloudLibrarySamples (
            [this] { return browserSlot.get(); }, [this] (const juce::String& title, const juce::String& text)
            { ShellDialogOps::showShellMessage (*this, title, text); });
    cloud->cloudLibrarySamples->ensureCloudSampleCached (key, std::move (onReady));
}

// Defined here, where BrowserPreviewController is a complete type.
Virodad::ShellBrowserState::ShellBrowserState() = default;

// Destroying the unique_ptr to the preview controller needs the complete type, which the header
// included above provides. That is why this is not left to be generated wherever the struct is
// used.
Virodad::ShellBrowserState::~ShellBrowserState() = default;

Virodad::BrowserPreviewController* AppShell::getBrowserPreviews() noexcept
{
    // The state object keeps ownership. The result is null until the preview set-up has run, so
    // callers have to test it.
    return browserState->browserPreview.get();
}

// The browser keeps the stars; its change callback saves them with the settings.
void AppShell::toggleBrowserStar (const juce::String& key)
{
    // An empty key or a missing panel makes this a no-op. Nothing is saved directly: the panel's
    // change callback updates the shell's set and the settings, so a star set from elsewhere takes
    // the same path as one clicked in the browser.
    if (key.isNotEmpty() && browserSlot != nullptr)
        browserSlot->toggleStar (key);
}
