// The shell's side of cloud projects: the workflow bound to the status
// label, the collaboration toasts and flash, the dialogs, the recent list and
// the project loader. Message thread.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/StatusLineState.h"
#include "app/settings/SettingsFile.h"
#include "shell/RecentProjectsList.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/BrowserState.h"
#include "shell/state/CloudState.h"
#include "sync/ProjectLoadRequest.h"
#include "theme/AppearanceChoices.h"
#include "shell/FloatingPluginWindow.h"
#include "cloud/collab/SharedDocHash.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/ops/CollabOverlayLists.h"
#include "shell/ops/ShellLobby.h"
#include "shell/ShellLookups.h"
#include "shell/ProjectLifecycleController.h"

#include "store/json/ProjectJson.h"
#include "sync/StateStoreProjectPersistence.h"
#include "theme/ThemePalette.h"
#include "widgets/CloudSaveAsDialog.h"
#include "widgets/CollabIndicators.h"
#include "widgets/LobbyPanel.h"
#include "widgets/ThemedDialog.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ShellTitleBar.h"
#include "browser/BrowserDropController.h"
#include "rack/RackPresenter.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

// The cloud projects' own steps, which only this file calls.
namespace
{
struct CloudProjectTag;
}
template <>
struct AppShell::Steps<CloudProjectTag>
{
    // The lobby (shell/ops/AppShellCloudProjects.cpp): acts only once a lobby view is attached.
    static Virodad::ShellLobby& lobbyOps (AppShell& shell);
};

namespace
{
// Samples fetched by hash for cloud projects: "SampleCache" of the application data.
juce::File projectSampleCache()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Virodad").getChildFile ("SampleCache");
}
} // namespace

juce::String AppShell::cloudSessionToken() const
{
    return cloud->cloudAccount.sessionToken.isNotEmpty() ? cloud->cloudAccount.sessionToken : settings.cloudSessionToken;
}

// Cloud projects and the collaboration session (shell/ops/AppShellCloudProjects.cpp).
// The workflow is made on first use and kept; find answers null before that.
Virodad::CloudProjectWorkflow& AppShell::cloudProjects()
{
    if (cloud->cloudWorkflow != nullptr)
        return *cloud->cloudWorkflow;

    cloud->collabToasts = std::make_unique<VirodadCollab::CollabToastStack>();
    cloud->collabBlockFlash = std::make_unique<VirodadCollab::CollabBlockFlash>();
    // Shown from their first use on; empty, they paint nothing and take no clicks.
    addChildComponent (*cloud->collabBlockFlash);
    addChildComponent (*cloud->collabToasts);
    ShellWindowOps::layoutCollabOverlays (*this);

    Virodad::CloudProjectWorkflow::Dependencies d;
    d.store = &store;
    d.socketFactory = collabSocketFactory;
    d.sessionToken = [this] { return cloudSessionToken(); };
    d.sampleCache = [] { return projectSampleCache(); };
    d.shareableRoots = [this]
    {
        juce::Array<juce::File> roots{getCloudCacheFolder()};
        const auto path = store.getState().filePath;
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            roots.add (juce::File (path).getParentDirectory());
        return roots;
    };
    d.projectDocument = [this] { return buildCloudProjectJson(); };
    d.localProjectTitle = [this] { return store.getState().projectTitle; };
    d.loadProjectFile = [this] (const juce::File& file, std::function<void()> done)
    {
        if (projectLifecycle == nullptr)
            return;
        ProjectLoadRequest request;
        request.file = file;
        request.resetClipboard = false;
        request.notifyOpened = false;
        request.applyLegacyTrackColors = false;
        request.onFinished = std::move (done);
        request.adoptAsProjectFile = false; // a later local save asks for a file
        request.fromCollaboration = true;
        projectLifecycle->startProjectLoad (std::move (request));
    };
    d.setStatus = [this] (const juce::String& text) { statusLine->statusLabel.setText (text, juce::dontSendNotification); };
    d.pushToast = [this] (const juce::String& text, juce::Colour colour)
    {
        if (cloud->collabToasts == nullptr)
            return;
        cloud->collabToasts->setVisible (true);
        cloud->collabToasts->push (text, colour);
    };
    d.flash = [this]
    {
        if (cloud->collabBlockFlash == nullptr)
            return;
        cloud->collabBlockFlash->setVisible (true);
        cloud->collabBlockFlash->flash();
    };
    d.refreshOverlays = [this]
    {
        refreshRemoteCursors();
        refreshLockOverlays();
    };
    d.connectionStateChanged = [this] (VirodadCollab::ConnectionState state) { onCollabConnectionStateChanged (state); };
    d.refreshUndoRedo = [this] { updateUndoRedoButtons(); };
    d.recentProjectsChanged = [this] { menuItemsChanged(); };
    d.addRecentCloudProject = [this] (const juce::String& id, const juce::String& title) { recentProjects.addCloudProject (id, title); };
    d.showMessage = [this] (const juce::String& title, const juce::String& text)
    { Virodad::ThemedDialog::showMessage (juce::translate (title), juce::translate (text), this); };
    d.guardUnconfirmedSave = [this] (std::function<void()> proceed) { guardUnconfirmedCloudSave (std::move (proceed)); };
    d.showSaveAsDialog = [this] (const Virodad::CloudProjectWorkflow::SaveAsFields& proposed,
                                 std::function<void (const Virodad::CloudProjectWorkflow::SaveAsFields&)> onSave)
    {
        auto dialog = std::make_unique<VirodadCollab::CloudSaveAsDialog> (proposed.name, proposed.description, proposed.tags,
                                                                          proposed.isPublic);
        dialog->onSave = [onSave] (const juce::String& name, const juce::String& description, const juce::String& tags, bool isPublic)
        { onSave ({name, description, tags, isPublic}); };
        launchDialog (std::move (dialog), juce::translate ("Save Project to Cloud As"), false, this);
    };
    d.offerLocalCopy = [this] (std::function<void (bool)> done)
    {
        Virodad::ThemedDialog::showOkCancel (
            juce::translate ("Still reconnecting"),
            juce::translate ("The cloud connection has been down for a while. The project stays read-only until it "
                             "reconnects.\n\nSave a local copy of the project now? (Reconnection keeps retrying in the "
                             "background either way.)"),
            std::move (done), this, juce::translate ("Save a copy..."), juce::translate ("Keep waiting"));
    };
    d.saveLocalCopyAs = [this]
    {
        // After the offer has closed, so the chooser is not opened from inside it.
        runAfterDialogDismissal ([this]
                                 {
                                     if (!shuttingDown && projectLifecycle != nullptr)
                                         projectLifecycle->saveProjectAs (fileChooser);
                                 });
    };
    d.isShuttingDown = [this] { return shuttingDown; };
    cloud->cloudWorkflow = std::make_unique<Virodad::CloudProjectWorkflow> (std::move (d));
    isCloudSaveUnconfirmed = [this] { return cloud->cloudWorkflow != nullptr && cloud->cloudWorkflow->isSaveUnconfirmed(); };
    return *cloud->cloudWorkflow;
}

void AppShell::onCollabConnectionStateChanged (VirodadCollab::ConnectionState state)
{
    if (cloud->cloudWorkflow != nullptr)
        cloud->cloudWorkflow->onCollabConnectionStateChanged (state);
}

void AppShell::refreshRemoteCursors()
{
    const auto* session = cloud->cloudWorkflow != nullptr ? cloud->cloudWorkflow->getSession() : nullptr;
    arrangementPanel->setRemoteCursors (session != nullptr ? Virodad::remoteCursorsFrom (session, cloud->cloudWorkflow->getPresence())
                                                          : std::vector<Virodad::Arrangement::RemoteCursor>{});
}

void AppShell::refreshLockOverlays()
{
    const auto* session = cloud->cloudWorkflow != nullptr ? cloud->cloudWorkflow->getSession() : nullptr;
    arrangementPanel->setLockOverlays (session != nullptr ? Virodad::lockOverlaysFrom (session, store.getState())
                                                         : std::vector<Virodad::Arrangement::LockOverlay>{});
}

// The shared document as compact project JSON; the workflow adds the sample hashes.
juce::String AppShell::buildCloudProjectJson()
{
    // As a save writes it, hosted plug-in states included, relative to a file
    // that is never written; the workflow adds the sample hashes.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("harbinet_cloud_save.kelv");
    // With the track colours a save writes, so the shared copy shows them too.
    return VirodadStore::StateStoreProjectPersistence::projectJsonText (store.getState(), engine, file,
                                                                        &Virodad::currentTrackColoursArgb());
}

void AppShell::runAfterDialogDismissal (std::function<void()> callback)
{
    juce::MessageManager::callAsync ([safe = juce::WeakReference<AppShell> (this), callback = std::move (callback)]
                                     {
                                         if (safe != nullptr && callback)
                                             callback();
                                     });
}

void ShellWindowOps::layoutCollabOverlays (AppShell& shell)
{
    if (shell.cloud->collabBlockFlash != nullptr)
        shell.cloud->collabBlockFlash->setBounds (shell.getLocalBounds());
    if (shell.cloud->collabToasts != nullptr)
    {
        // The lower right corner, tall enough for all seven notices the stack keeps.
        shell.cloud->collabToasts->setBounds (shell.getWidth() - 298, shell.getHeight() - 328, 290, 320);
    }
}

void AppShell::saveProjectToCloud()
{
    if (!shuttingDown)
        cloudProjects().saveProjectToCloud();
}

void AppShell::saveProjectToCloudAs()
{
    if (!shuttingDown)
        cloudProjects().saveProjectToCloudAs();
}

void AppShell::openCloudProject (const juce::String& projectId, const juce::String& title)
{
    if (!shuttingDown)
        cloudProjects().openRecentCloudProject (projectId, title);
}

// The status line's cloud state (connecting, live with its users, reconnecting,
// offline); nothing while no cloud project was opened this run.
void AppShell::updateCloudStatusLabel()
{
    if (cloud->cloudWorkflow != nullptr)
        cloud->cloudWorkflow->updateCloudStatusLine();
}

// The audio export's cloud-preview step: nothing unless a cloud project is open.
void AppShell::saveExportedMp3AsCloudPreview (const juce::File& exported)
{
    if (!shuttingDown && cloud->cloudWorkflow != nullptr)
        cloud->cloudWorkflow->saveExportedMp3AsCloudPreview (exported);
}

juce::String AppShell::documentHashText() const
{
    return VirodadCollab::computeSharedDocHash (store.getState()).docHashText();
}

Virodad::ShellLobby& AppShell::Steps<CloudProjectTag>::lobbyOps (AppShell& shell)
{
    if (shell.cloud->lobby == nullptr)
    {
        Virodad::ShellLobby::Dependencies d;
        d.sessionToken = [&shell] { return shell.cloudSessionToken(); };
        d.accountEmail = [&shell] { return shell.cloud->cloudAccount.email; };
        d.accent = [] { return ThemePalette::instance().accent.primary; };
        d.showToast = [&shell] (const juce::String& text) { shell.showToast (text); };
        d.socketFactory = shell.collabSocketFactory;
        // Lobby previews sound through the browser's sample preview path.
        if (shell.browserState->browserPreview != nullptr)
            d.previewTransport = Virodad::LobbyPreviewPlayer::samplePreviewTransport (*shell.browserState->browserPreview, shell.engine);
        d.previewCache = []
        {
            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                .getChildFile ("Virodad")
                .getChildFile ("lobby-previews");
        };
        shell.cloud->lobby = std::make_unique<Virodad::ShellLobby> (std::move (d));
    }
    return *shell.cloud->lobby;
}

void AppShell::refreshLobbyView()
{
    if (cloud->lobby != nullptr && !shuttingDown)
        cloud->lobby->refreshLobbyView();
}

// The main window offers no lobby view: a seam kept for the lobby tests.
void AppShell::showLobby()
{
    if (shuttingDown)
        return;
    if (cloud->lobbyWindow == nullptr)
    {
        cloud->lobbyState = std::make_unique<Virodad::LobbyViewState>();
        cloud->lobbyView = std::make_unique<Virodad::LobbyPanel> (*cloud->lobbyState);
        cloud->lobbyView->onShown = [this] { refreshLobbyView(); };
        cloud->lobbyView->onSearch = [this] (const juce::String& query)
        {
            if (cloud->lobby != nullptr && !shuttingDown)
                cloud->lobby->fetchLobbyCatalog ("trending", query);
        };
        cloud->lobbyView->onSendChat = [this] (const juce::String& text)
        { return cloud->lobby != nullptr && !shuttingDown && cloud->lobby->sendLobbyChat (text); };
        cloud->lobbyView->onPreviewClicked = [this] (const juce::String& projectId)
        {
            if (cloud->lobby != nullptr && !shuttingDown)
                cloud->lobby->toggleLobbyPreview (projectId);
        };
        cloud->lobbyWindow = std::make_unique<Virodad::FloatingPluginWindow> (*cloud->lobbyView, juce::translate ("Lobby"), *this, 1040, 680);
        // The window shows itself when made; it waits until the lobby knows its view.
        cloud->lobbyWindow->setVisible (false);
        placeFloatingWindow (*cloud->lobbyWindow, "lobby", true);
        // Closing hides the window on the next turn, never from inside its own button handler.
        cloud->lobbyWindow->onCloseRequested = [safe = juce::WeakReference<AppShell> (this)]
        {
            juce::MessageManager::callAsync ([safe]
                                             {
                                                 if (safe != nullptr && !safe->shuttingDown)
                                                     safe->closeLobby();
                                             });
        };
        cloud->lobbyWindow->addKeyListener (this);
    }
    Steps<CloudProjectTag>::lobbyOps (*this).setView (
        cloud->lobbyState.get(), [safe = juce::Component::SafePointer<Virodad::LobbyPanel> (cloud->lobbyView.get())]
        { return safe != nullptr && safe->isShowing(); }, cloud->lobbyView.get());
    // Showing the view asks for the refresh (the catalog, and the channel when signed in).
    cloud->lobbyWindow->setVisible (true);
    cloud->lobbyWindow->toFront (true);
}

void AppShell::closeLobby()
{
    if (cloud->lobbyWindow == nullptr)
        return;
    cloud->lobbyWindow->setVisible (false);
    if (cloud->lobby != nullptr)
    {
        cloud->lobby->setView (nullptr, {});
        cloud->lobby->disconnectLobbyRealtime();
    }
}

Virodad::CloudProjectWorkflow* AppShell::findCloudProjects() const noexcept { return cloud->cloudWorkflow.get(); }

const Virodad::LobbyPanel* AppShell::getLobbyView() const noexcept { return cloud->lobbyView.get(); }

const juce::Component* AppShell::getLobbyWindow() const noexcept { return cloud->lobbyWindow.get(); }

const VirodadCollab::CollabToastStack* AppShell::getCollabToasts() const noexcept { return cloud->collabToasts.get(); }

