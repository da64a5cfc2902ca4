#pragma once

// The shell's cloud projects and its one collaboration session: saving a
// project to the cloud (a new cloud project published as its first
// snapshot, later saves as fresh snapshots), opening a cloud project with
// its samples made local before it loads, and the session's events turned
// into toasts, flashes and status texts. It reaches the shell only through
// its dependencies, so two of them on two stores run in one process.
//
// Message thread only. Hand-offs: the projects, asset and sample clients run
// their requests on threads of their own and post the results back; retire
// rule: every result holds a weak reference to this object and is dropped
// once it is gone, and a replaced projects client silences its own replies.

#include "cloud/CloudAssetClient.h"
#include "cloud/CloudProjectsClient.h"
#include "cloud/CloudSampleSync.h"
#include "cloud/collab/CollabSession.h"
#include "cloud/collab/ConnectionLossWatch.h"
#include "cloud/lobby/LobbyClient.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <memory>

namespace Virodad
{
class CloudProjectWorkflow
{
public:
    struct SaveAsFields
    {
        juce::String name, description, tags;
        bool isPublic = false;
    };

    struct Dependencies
    {
        VirodadStore::StateStore* store = nullptr;
        // Empty: the socket over TLS.
        VirodadCollab::CollabSocketFactory socketFactory;
        // Empty: the configured API server.
        std::function<juce::String()> baseUrl;
        std::function<juce::String()> sessionToken;
        std::function<juce::File()> sampleCache;
        std::function<juce::Array<juce::File>()> shareableRoots;
        // Where opened cloud projects are written; empty: the private cloud folder.
        std::function<juce::File()> privateFolder;
        // The open project as compact project JSON, before sample hashes go in.
        std::function<juce::String()> projectDocument;
        std::function<juce::String()> localProjectTitle;
        // Loads the file as the project, keeping the collabSession; done runs once it has loaded.
        std::function<void (const juce::File& file, std::function<void()> done)> loadProjectFile;
        std::function<void (const juce::String& text)> setStatus;
        std::function<void (const juce::String& text, juce::Colour colour)> pushToast;
        std::function<void()> flash;
        std::function<void()> refreshOverlays; // remote cursors and lock overlays
        // The session's connection changes go through the shell; empty: straight to onCollabConnectionStateChanged.
        std::function<void (VirodadCollab::ConnectionState)> connectionStateChanged;
        std::function<void()> refreshUndoRedo;
        std::function<void()> recentProjectsChanged;
        std::function<void (const juce::String& title, const juce::String& text)> showMessage;
        // The "Save Project to Cloud As" dialog; onSave gets what the user confirmed.
        std::function<void (const SaveAsFields& proposed, std::function<void (const SaveAsFields&)> onSave)> showSaveAsDialog;
        // Runs proceed now, after the user's consent, or never (the unconfirmed-save question).
        std::function<void (std::function<void()> proceed)> guardUnconfirmedSave;
        std::function<void (const juce::String& id, const juce::String& title)> addRecentCloudProject;
        // The offer after a long disconnection and the save-as chooser it leads to.
        std::function<void (std::function<void (bool saveCopy)> done)> offerLocalCopy;
        std::function<void()> saveLocalCopyAs;
        std::function<bool()> isShuttingDown;
        std::function<juce::int64()> nowMs; // empty: the wall clock
        int localCopyOfferDelayMs = 45000;
    };

    static constexpr juce::uint32 orange = 0xffffa500, red = 0xffff0000, green = 0xff4caf50, coral = 0xffe06c4f;

    explicit CloudProjectWorkflow (Dependencies dependencies);
    ~CloudProjectWorkflow();

    // The collaboration server's address for a base URL: the scheme swapped for its socket one.
    static juce::String collabAddressFor (const juce::String& baseUrl);

    static juce::String peerDisplayName (const VirodadCollab::Peer& peer);

    void startCloudCollab (const juce::String& projectId, bool publishLocalProject);
    // The shell's reaction to the session's connection changes: the loss toasts, the later offer, the status line.
    void onCollabConnectionStateChanged (VirodadCollab::ConnectionState state);
    void leaveCloudCollab();

    void saveProjectToCloud();
    void saveProjectToCloudAs();
    void createCloudProjectAndPublish (const juce::String& title, const juce::String& visibility,
                                       const juce::String& description, const juce::String& tags);
    void openRecentCloudProject (const juce::String& projectId, const juce::String& title);
    void resolveSamplesThenLoad (const juce::String& json, std::function<void()> onLoaded);
    void loadCloudProjectJson (const juce::String& json, std::function<void()> onLoaded);

    // An exported file becomes the open cloud project's preview; reports through the status text only.
    void saveExportedMp3AsCloudPreview (const juce::File& file);
    // The play length of an audio file in whole milliseconds; 0 when it cannot be read.
    static juce::int64 audioDurationMs (const juce::File& file);
    bool ensureLobbyClient();

    bool isCollabEditAllowed (const juce::String& scope);
    void showCollabEditBlocked (const juce::String& holder);
    void updateCloudStatusLine();
    int cloudBadgeState() const;
    bool isSaveUnconfirmed() const;
    bool isSignedIn() const;
    // The clock task: the sample sync pass during a session.
    void tick();
    // The user's presence for the others: built at most every 66 ms, sent when
    // it changed or, unchanged, every 2 s.
    void publishCollabPresence (const std::function<juce::var()>& build);

    // Nothing here arms it; the hook runs once the named project has synced.
    void armAfterLoadHook (const juce::String& projectId, std::function<void()> hook);
    void runCollabAfterLoadHook();

    VirodadCollab::CollabSession* getSession() const { return collabSession.get(); }
    VirodadCollab::CloudSampleSync* getSampleSync() const { return sampleSync.get(); }
    VirodadCollab::CloudAssetClient* ensureCloudAssetClient();
    const std::map<juce::String, juce::var>& getPresence() const { return collabPresence; }
    juce::File getCloudOpenTempFile() const { return cloudOpenTempFile; }

    juce::String cloudProjectId, cloudProjectTitle, cloudProjectDescription, cloudProjectTags, cloudProjectVisibility;
    juce::String lastCloudError;

private:
    void wireSessionCallbacks();
    void pushToast (const juce::String& text, juce::Colour colour);
    void setStatus (const juce::String& text);
    void refreshOverlays();
    void refreshUndoRedo();
    void flashThrottled();
    void blockedToast (const juce::String& text, juce::Colour colour);
    void onSnapshotMissing();
    void addRecent (const juce::String& id, const juce::String& title);
    juce::int64 now() const;
    juce::String token() const;
    juce::String baseUrl() const;

    Dependencies deps;
    std::unique_ptr<VirodadCollab::CloudProjectsClient> projectsClient;
    std::unique_ptr<VirodadCollab::CloudAssetClient> assetClient;
    std::unique_ptr<VirodadCollab::LobbyClient> lobbyClient;
    std::unique_ptr<VirodadCollab::CloudSampleSync> sampleSync;
    VirodadCollab::ConnectionLossWatch lossWatch;
    // Declared last of the owned parts it calls into, so it goes first.
    std::unique_ptr<VirodadCollab::CollabSession> collabSession;
    std::map<juce::String, juce::var> collabPresence;
    juce::int64 lastBlockFlashMs = 0, lastBlockToastMs = 0;
    juce::int64 lastPresenceBuildMs = 0, lastPresenceSendMs = 0;
    juce::String lastPresenceSignature;
    std::function<void()> afterLoadHook;
    juce::String afterLoadHookProjectId;
    juce::File cloudOpenTempFile;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace Virodad
