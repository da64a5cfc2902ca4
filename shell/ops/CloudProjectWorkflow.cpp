/*
 * Saves the open project to the cloud, opens cloud projects and turns the events of one
 * collaboration session into toasts, flashes and status texts. A save or an open ends in
 * startCloudCollab, which builds the session on first use, wires its callbacks and starts it for a
 * project id. The session then calls back here for its content: the snapshot provider and uploader
 * send the local document out, while the loader makes samples local, writes the project to a
 * private file and hands that to the shell. The cloudProject fields hold the identity of the open
 * project, and cloudProjectId steers saves, snapshot transfers and the after-load hook. Replies
 * that can arrive late carry a copy of the alive flag and test it before touching this object.
 */
#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/ops/CloudSnapshotSamples.h"

#include "cloud/CloudBaseUrl.h"
#include "cloud/CloudHashes.h"
#include "cloud/collab/CollabStatus.h"
#include "cloud/collab/PrivateFiles.h"
#include "cloud/collab/TlsWebSocket.h"

#include "Common/AppLog.h"
#include "Common/AudioFormats.h"
#include "Common/SafeJson.h"
#include "Common/SampleFileReading.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <limits>

namespace Virodad
{
using VirodadCollab::ConnectionState;

namespace
{
constexpr const char* signInFirst = "Sign in to your cloud account first.";

// Project trees and presence are written as single-line JSON with at most 15 decimal places, so
// fractional positions survive the trip through text.
juce::String oneLineJson (const juce::var& tree)
{
    return juce::JSON::toString (tree, true, 15);
}

} // namespace

// lossWatch takes its delay from deps, not from the moved-from parameter. This relies on deps
// being declared before lossWatch in the class, since members are initialised in declaration
// order.
CloudProjectWorkflow::CloudProjectWorkflow (Dependencies d) : deps (std::move (d)), lossWatch (deps.localCopyOfferDelayMs)
{
    // The session and the sample sync are both built on a dereferenced store, so it must be set
    // here and outlive this object.
    jassert (deps.store != nullptr);
    lossWatch.pushToast = [this] (const juce::String& text, juce::Colour colour) { pushToast (text, colour); };
    lossWatch.clearPresence = [this]
    {
        collabPresence.clear();
        refreshOverlays();
    };
    lossWatch.offerLocalCopy = [this] (std::function<void (bool)> done)
    {
        if (deps.offerLocalCopy)
            deps.offerLocalCopy (std::move (done));
    };
    lossWatch.saveProjectAs = [this]
    {
        if (deps.saveLocalCopyAs)
            deps.saveLocalCopyAs();
    };
    // Without a shutdown callback the answer is false, so the watch behaves as in a running shell.
    lossWatch.isShuttingDown = [this] { return deps.isShuttingDown && deps.isShuttingDown(); };
}

CloudProjectWorkflow::~CloudProjectWorkflow()
{
    *alive = false;
    // Stopping the session still reports; nothing reaches the shell any more.
    auto* store = deps.store;
    // Emptying deps turns the wrappers such as pushToast and setStatus into no-ops. The store
    // pointer is put back because the session still works on that store while it ends. During the
    // reset below collabSession already reads as null, which is what the null checks in the
    // connection handler and the status line catch.
    deps = {};
    deps.store = store;
    // The session's middleware leaves the store before the clients it uses go.
    collabSession.reset();
}

// Swaps the scheme and keeps the rest: 8 characters are cut for the https prefix and 7 for http,
// so the encrypted scheme stays encrypted. The match is case-sensitive, and an address with
// another scheme is returned unchanged.
juce::String CloudProjectWorkflow::collabAddressFor (const juce::String& base)
{
    if (base.startsWith ("https://"))
        return "wss://" + base.substring (8);
    if (base.startsWith ("http://"))
        return "ws://" + base.substring (7);
    return base;
}

// The name is the part of the email before the first @, the whole email when it has none, and the
// user id when the email is empty.
juce::String CloudProjectWorkflow::peerDisplayName (const VirodadCollab::Peer& peer)
{
    if (peer.email.isNotEmpty())
        return peer.email.contains ("@") ? peer.email.upToFirstOccurrenceOf ("@", false, false) : peer.email;
    return peer.userId;
}

// The throttles, the presence timing and the sample sync pass all read this clock, so an injected
// nowMs drives them together.
juce::int64 CloudProjectWorkflow::now() const
{
    return deps.nowMs ? deps.nowMs() : juce::Time::currentTimeMillis();
}

// Asked afresh on each use and not stored here, so a renewed sign-in is picked up the next time a
// client is given its token.
juce::String CloudProjectWorkflow::token() const
{
    return deps.sessionToken ? deps.sessionToken() : juce::String();
}

juce::String CloudProjectWorkflow::baseUrl() const
{
    return deps.baseUrl ? deps.baseUrl() : getCloudBaseUrl();
}

// Signed in means only that a token is present; whether the server still accepts it shows in the
// replies to requests.
bool CloudProjectWorkflow::isSignedIn() const
{
    return token().isNotEmpty();
}

void CloudProjectWorkflow::pushToast (const juce::String& text, juce::Colour colour)
{
    if (deps.pushToast)
        deps.pushToast (text, colour);
}

void CloudProjectWorkflow::setStatus (const juce::String& text)
{
    if (deps.setStatus)
        deps.setStatus (text);
}

void CloudProjectWorkflow::refreshOverlays()
{
    if (deps.refreshOverlays)
        deps.refreshOverlays();
}

void CloudProjectWorkflow::refreshUndoRedo()
{
    if (deps.refreshUndoRedo)
        deps.refreshUndoRedo();
}

// A flash shown at 1000 ms suppresses calls up to 1249, and one at 1250 shows again. Suppressed
// calls leave the stamp alone, so a steady stream of blocked edits still flashes about four times
// a second.
void CloudProjectWorkflow::flashThrottled()
{
    const auto t = now();
    if (t - lastBlockFlashMs < 250)
        return;
    lastBlockFlashMs = t;
    if (deps.flash)
        deps.flash();
}

// All blocked-edit messages share one stamp, so a different text is also held back within 1500 ms
// of the last one. Callers must not use this for messages the user has to see; those go to
// pushToast.
void CloudProjectWorkflow::blockedToast (const juce::String& text, juce::Colour colour)
{
    const auto t = now();
    if (t - lastBlockToastMs < 1500)
        return;
    lastBlockToastMs = t;
    pushToast (text, colour);
}

//==============================================================================
void CloudProjectWorkflow::startCloudCollab (const juce::String& projectId, bool publishLocalProject)
{
    if (!isSignedIn())
    {
        setStatus ("Sign in to the cloud first");
        return;
    }
    // The session object is built once and reused for later projects, so its callbacks are wired a
    // single time. Leaving a project stops it but does not destroy it.
    if (collabSession == nullptr)
    {
        auto factory = deps.socketFactory ? deps.socketFactory : VirodadCollab::TlsWebSocket::factory();
        collabSession = std::make_unique<VirodadCollab::CollabSession> (*deps.store, std::move (factory));
        wireSessionCallbacks();
    }
    // Clears what the watch remembers of the previous session before the new one reports its first
    // connection state.
    lossWatch.reset();
    // The last argument separates the two uses: saving passes true to publish the local project,
    // opening passes false so that the cloud's content is loaded.
    collabSession->start (collabAddressFor (baseUrl()), projectId, token(), publishLocalProject);
}

void CloudProjectWorkflow::leaveCloudCollab()
{
    // Without an active session nothing changes, so the identity of a cloud project that is merely
    // remembered stays in place.
    if (collabSession == nullptr || !collabSession->isActive())
        return;
    // The session is stopped while cloudProjectId still names its project; presence and the status
    // line are refreshed after that, so they show the state without a session.
    collabSession->stop();
    cloudProjectId.clear();
    lossWatch.reset();
    collabPresence.clear();
    refreshOverlays();
    cloudProjectTitle.clear();
    updateCloudStatusLine();
}

void CloudProjectWorkflow::onCollabConnectionStateChanged (ConnectionState state)
{
    // The session reports its own end while it is being destroyed.
    if (collabSession == nullptr)
        return;
    // The watch gets a function for the state as well as the state itself, so that it can look at
    // the connection again later. The function checks for a missing session because it may be
    // asked after the session has gone.
    lossWatch.onConnectionStateChanged (state, collabSession->isActive(), [this]
                                        {
                                            return collabSession != nullptr ? collabSession->getClient().getState()
                                                                            : ConnectionState::disconnected;
                                        });
    updateCloudStatusLine();
}

// The handlers capture this without the alive flag where the session calls them directly: the
// session is owned here and destroyed in the destructor, before the members they use.
void CloudProjectWorkflow::wireSessionCallbacks()
{
    auto& s = *collabSession;
    s.onConnectionStateChanged = [this] (ConnectionState state)
    {
        // A shell that takes over this event must itself call onCollabConnectionStateChanged,
        // otherwise the loss watch and the status line are not told.
        if (deps.connectionStateChanged)
            deps.connectionStateChanged (state);
        else
            onCollabConnectionStateChanged (state);
    };
    s.onSynced = [this]
    {
        updateCloudStatusLine();
        runCollabAfterLoadHook();
    };
    s.onPeerJoined = [this] (const VirodadCollab::Peer& peer)
    { pushToast (peerDisplayName (peer) + " joined", Virodad::parseCollabColour (peer.color)); };
    s.onPeerLeft = [this] (const VirodadCollab::Peer& peer)
    {
        pushToast (peerDisplayName (peer) + " left", Virodad::parseCollabColour (peer.color));
        // Presence is keyed by connection and not by user, so someone connected twice keeps the
        // other connection's cursor when one leaves.
        collabPresence.erase (peer.connId);
        refreshOverlays();
    };
    s.onPeersChanged = [this]
    {
        updateCloudStatusLine();
        refreshOverlays();
    };
    s.onPresence = [this] (const VirodadCollab::Peer& peer, const juce::var& data)
    {
        collabPresence[peer.connId] = data;
        refreshOverlays();
    };
    s.onEditConflict = [this] (const juce::String& holder, const juce::String&)
    {
        // An edit conflict flashes and toasts without the throttles, because a change the user
        // already made has been reverted and each such loss must be reported.
        if (deps.flash)
            deps.flash();
        pushToast ("Edit conflict with " + holder + " - reverted", juce::Colour (orange));
    };
    s.onLocksChanged = [this] { refreshOverlays(); };
    s.onEditBlocked = [this] (const juce::String&, const juce::String& holder) { showCollabEditBlocked (holder); };
    s.onUndoBlocked = [this]
    {
        flashThrottled();
        blockedToast ("Undo/redo is disabled during collaboration", juce::Colour (orange));
        refreshUndoRedo();
    };
    s.onUndoConflict = [this]
    {
        flashThrottled();
        blockedToast ("Can't undo - a collaborator changed this since", juce::Colour (orange));
        refreshUndoRedo();
    };
    s.onDivergence = [this] (juce::int64)
    { pushToast ("Sync divergence detected - re-syncing from the server...", juce::Colour (orange)); };
    s.onTempoLocked = [this] (const juce::String& name)
    {
        flashThrottled();
        blockedToast ("Tempo is locked - " + name + " is recording", juce::Colour (orange));
    };
    s.onTakeSynced = [this] (int) { pushToast ("Recorded take synced after reconnect", juce::Colour (green)); };
    s.onSnapshotSizeWarning = [this] (juce::int64 bytes, juce::int64 cap)
    {
        // Multiplying first in 64 bits keeps the whole-number percentage: 900 of 1000 gives 90,
        // where dividing first would give 0. The cap is raised to at least 1 so that a zero cap
        // cannot divide by zero.
        const auto percent = bytes * 100 / (cap > 1 ? cap : juce::int64 (1));
        pushToast ("Cloud project at " + juce::String (percent) + "% of the sync size limit - consider removing unused samples",
                   juce::Colour (orange));
    };
    s.onNewerVersion = [this] (bool projectNeedsNewer)
    {
        pushToast (projectNeedsNewer ? "This shared project needs a newer Virodad version - view-only until you update."
                                     : "A collaborator uses a newer Virodad version - view-only until you update.",
                   juce::Colour (orange));
        setStatus ("Cloud: view-only (update Virodad)");
        refreshUndoRedo();
    };
    s.onChatMessage = [this] (const VirodadCollab::CollabSession::ChatMessage& message)
    {
        // The user's own messages raise no toast.
        if (message.mine)
            return;
        const auto text = message.text.isEmpty() ? juce::String ("sent an attachment") : message.text;
        pushToast (message.author + ": " + text, Virodad::parseCollabColour (message.color));
    };
    s.onChatHistory = [] {};
    s.onError = [this] (const juce::String&, const juce::String& message)
    { pushToast ("Cloud error: " + message, juce::Colour (red)); };
    s.onSnapshotSaved = [this]
    {
        setStatus ("Saved to cloud");
        pushToast ("Saved to cloud", juce::Colour (green));
        updateCloudStatusLine();
    };
    s.onSnapshotSaveFailed = [this]
    {
        setStatus ("Cloud save failed - not saved");
        pushToast ("Cloud save FAILED - your project was not saved to the cloud. Check your connection and try Save to Cloud again.",
                   juce::Colour (red));
        updateCloudStatusLine();
    };
    // Deferred so the session is not stopped from inside its own handler.
    s.onSnapshotMissing = [this]
    {
        // The posted call can run after this object is gone, so it carries the alive flag and
        // checks it before using this.
        juce::MessageManager::callAsync ([this, token = alive]
                                         {
                                             if (*token)
                                                 onSnapshotMissing();
                                         });
    };
    // Supplies the document the session publishes. When signed in, the hashes of its samples are
    // written into the text, so that others can fetch the audio by hash; signed out, the plain
    // document goes through.
    s.snapshotProvider = [this]
    {
        const auto document = deps.projectDocument ? deps.projectDocument() : juce::String();
        // Signed out, no sample is hashed or offered to the blob store.
        if (!isSignedIn())
            return document;
        ensureCloudAssetClient();
        return sampleSync != nullptr ? sampleSync->augmentJsonWithSampleHashes (document) : document;
    };
    s.snapshotLoader = [this] (const juce::String& text, std::function<void()> done)
    {
        // Empty text loads nothing and leaves the current project as it is, but done still runs so
        // that the session is not left waiting.
        if (text.isEmpty())
        {
            if (done)
                done();
            return;
        }
        resolveSamplesThenLoad (text, std::move (done));
    };
    s.snapshotUploader = [this] (const juce::String& text, std::function<void (bool, juce::String)> done)
    {
        auto* assets = ensureCloudAssetClient();
        // Snapshots are stored under the project id, so without one the upload is answered at once
        // as failed instead of leaving the save open.
        if (assets == nullptr || cloudProjectId.isEmpty())
        {
            done (false, {});
            return;
        }
        assets->uploadProjectSnapshot (cloudProjectId, text, std::move (done));
    };
    s.snapshotDownloader = [this] (const juce::String& hash, std::function<void (juce::String)> done)
    {
        auto* assets = ensureCloudAssetClient();
        // An empty text is how a failed download is reported here, matching the empty case in
        // snapshotLoader.
        if (assets == nullptr || cloudProjectId.isEmpty())
        {
            done ({});
            return;
        }
        assets->downloadProjectSnapshot (cloudProjectId, hash, std::move (done));
    };
}

// Runs from a later message, after the session has found no content behind the project. Clearing
// the id detaches the local project, so the next save goes through Save As and creates a new cloud
// project.
void CloudProjectWorkflow::onSnapshotMissing()
{
    if (collabSession != nullptr)
        collabSession->stop();
    cloudProjectId.clear();
    updateCloudStatusLine();
    // Set after updateCloudStatusLine, which writes to the same status text and would otherwise
    // replace this message.
    setStatus ("Cloud project has no saved content");
    if (deps.showMessage)
        deps.showMessage ("Open Cloud Project",
                          "This cloud project has no saved content yet - a previous save to the cloud did not finish "
                          "uploading. Your current project was kept unchanged.\n\nOpen the local copy and use Save to "
                          "Cloud again to re-upload it.");
}

//==============================================================================
VirodadCollab::CloudAssetClient* CloudProjectWorkflow::ensureCloudAssetClient()
{
    // The sample sync is built on this very client, so the two are created together and the client
    // is kept from then on. A changed sign-in only replaces its token; building a new client would
    // pull the old one from under the sync.
    if (assetClient == nullptr)
    {
        assetClient = std::make_unique<VirodadCollab::CloudAssetClient> (baseUrl(), token());
        sampleSync = std::make_unique<VirodadCollab::CloudSampleSync> (*deps.store, *assetClient,
                                                                       deps.sampleCache ? deps.sampleCache() : juce::File());
    }
    else
        assetClient->setSessionToken (token());
    // The shareable roots are passed on again at each call, so folders added since the last one
    // count in the next pass.
    if (deps.shareableRoots)
        sampleSync->setShareableRoots (deps.shareableRoots());
    return assetClient.get();
}

void CloudProjectWorkflow::tick()
{
    if (collabSession == nullptr || !collabSession->isActive() || !isSignedIn())
        return;
    // The pass asks the blob store with the token of now: a sign-in renewed
    // during the session must not wait for the next snapshot.
    ensureCloudAssetClient();
    if (sampleSync != nullptr)
        sampleSync->syncSampleAssets (now());
}

void CloudProjectWorkflow::publishCollabPresence (const std::function<juce::var()>& build)
{
    if ((deps.isShuttingDown && deps.isShuttingDown()) || collabSession == nullptr || !collabSession->isActive() || !build)
        return;
    const auto t = now();
    // Tested before build runs, so that frequent mouse moves do not pay for building the data. The
    // stamp moves even when nothing is sent afterwards.
    if (t - lastPresenceBuildMs <= 65)
        return;
    lastPresenceBuildMs = t;
    auto data = build();
    // The session's last sequence number is part of the signature, so presence goes out again
    // after new edits even if the cursor has not moved.
    const auto signature = juce::JSON::toString (data, true, 15) + "|" + juce::String (collabSession->getLastSeq());
    // Unchanged presence is repeated as a sign of life: sent at 10000 ms, it is skipped at 11999
    // and sent again at 12000. A changed signature does not wait for the 2 seconds.
    if (t - lastPresenceSendMs < 2000 && signature == lastPresenceSignature)
        return;
    lastPresenceSendMs = t;
    lastPresenceSignature = signature;
    collabSession->sendPresence (std::move (data));
}

//==============================================================================
bool CloudProjectWorkflow::isSaveUnconfirmed() const
{
    return collabSession != nullptr && collabSession->hasUnconfirmedCloudSave();
}

// Picks the route by what exists: no project id leads to Save As, an id without an active session
// starts one that publishes the local project, and a live session is asked for a save. An active
// session that is not live only reports that nothing was saved.
void CloudProjectWorkflow::saveProjectToCloud()
{
    if (!isSignedIn())
    {
        if (deps.showMessage)
            deps.showMessage ("Cloud", signInFirst);
        return;
    }
    if (cloudProjectId.isEmpty())
    {
        saveProjectToCloudAs();
        return;
    }
    if (collabSession == nullptr || !collabSession->isActive())
    {
        startCloudCollab (cloudProjectId, true);
        // Written after the start, so that status texts set while the session starts do not cover
        // it.
        setStatus ("Saving to cloud...");
        return;
    }
    if (collabSession->getClient().getState() == ConnectionState::live)
    {
        collabSession->requestCloudSave (cloudProjectId);
        setStatus ("Saving to cloud...");
        return;
    }
    setStatus ("Cloud offline - not saved");
}

void CloudProjectWorkflow::saveProjectToCloudAs()
{
    if (!isSignedIn())
    {
        if (deps.showMessage)
            deps.showMessage ("Cloud", signInFirst);
        return;
    }
    SaveAsFields proposed;
    // The proposed name falls back from the cloud title to the local project's title and then to a
    // fixed word, so the dialog does not open with an empty name.
    proposed.name = cloudProjectTitle;
    if (proposed.name.isEmpty() && deps.localProjectTitle)
        proposed.name = deps.localProjectTitle();
    if (proposed.name.isEmpty())
        proposed.name = "Untitled";
    // Only the exact word public proposes a public project. After openRecentCloudProject the
    // visibility is empty, so the proposal is private.
    proposed.isPublic = cloudProjectVisibility == "public";
    proposed.description = cloudProjectDescription;
    proposed.tags = cloudProjectTags;
    if (!deps.showSaveAsDialog)
        return;
    deps.showSaveAsDialog (proposed, [this, token = alive] (const SaveAsFields& chosen)
                           {
                               if (!*token)
                                   return;
                               // The chosen fields are captured by value, since the guard may run
                               // proceed long after the dialog's reference has ended. For the same
                               // reason the alive flag is tested again inside.
                               auto proceed = [this, token, chosen]
                               {
                                   if (*token)
                                       createCloudProjectAndPublish (chosen.name, chosen.isPublic ? "public" : "private",
                                                                     chosen.description, chosen.tags);
                               };
                               if (deps.guardUnconfirmedSave)
                                   deps.guardUnconfirmedSave (std::move (proceed));
                               else
                                   proceed();
                           });
}

void CloudProjectWorkflow::createCloudProjectAndPublish (const juce::String& title, const juce::String& visibility,
                                                         const juce::String& description, const juce::String& tags)
{
    lastCloudError.clear();
    // The old client's outstanding reply is silenced with it.
    projectsClient = std::make_unique<VirodadCollab::CloudProjectsClient> (baseUrl(), token());
    projectsClient->createProject (
        title, visibility, description, tags,
        [this, token = alive] (const VirodadCollab::CloudProjectsClient::CreateResult& result)
        {
            if (!*token)
                return;
            // The identity changes only on success and comes from the server's reply, so a failed
            // create leaves the open project's id untouched. The id must be set before the session
            // starts, because the snapshot uploader reads it.
            if (result.ok)
            {
                cloudProjectId = result.project.id;
                cloudProjectTitle = result.project.title;
                cloudProjectDescription = result.project.description;
                cloudProjectTags = result.project.tags;
                cloudProjectVisibility = result.project.visibility;
                addRecent (cloudProjectId, cloudProjectTitle);
                startCloudCollab (cloudProjectId, true);
                return;
            }
            // With an empty error text the status code stands in, for example HTTP 503.
            lastCloudError = result.error.isNotEmpty() ? result.error : "HTTP " + juce::String (result.status);
            setStatus ("Cloud create failed: " + result.error);
            pushToast ("Cloud save FAILED - " + lastCloudError, juce::Colour (red));
            updateCloudStatusLine();
        });
}

void CloudProjectWorkflow::addRecent (const juce::String& id, const juce::String& title)
{
    if (id.isEmpty())
        return;
    // The entry is added before the change is announced, so a menu rebuilt by
    // recentProjectsChanged already finds it.
    if (deps.addRecentCloudProject)
        deps.addRecentCloudProject (id, title);
    if (deps.recentProjectsChanged)
        deps.recentProjectsChanged();
}

//==============================================================================
void CloudProjectWorkflow::openRecentCloudProject (const juce::String& projectId, const juce::String& title)
{
    if (!isSignedIn())
    {
        if (deps.showMessage)
            deps.showMessage ("Cloud", signInFirst);
        return;
    }
    // The new identity is set inside proceed and not before the guard: if the user declines, the
    // current project keeps its id and later saves still go to it.
    auto proceed = [this, token = alive, projectId, title]
    {
        if (!*token)
            return;
        cloudProjectId = projectId;
        cloudProjectTitle = title;
        // Only the id and title are known at this point. The other fields are cleared so that a
        // later Save As does not propose those of the previous project.
        cloudProjectDescription.clear();
        cloudProjectTags.clear();
        cloudProjectVisibility.clear();
        addRecent (projectId, title);
        startCloudCollab (projectId, false);
    };
    if (deps.guardUnconfirmedSave)
        deps.guardUnconfirmedSave (std::move (proceed));
    else
        proceed();
}

// Makes the samples named by hash local before the project loads, so that the loader finds files
// at the paths it reads. It works on the parsed tree and hands the result on as text.
void CloudProjectWorkflow::resolveSamplesThenLoad (const juce::String& json, std::function<void()> onLoaded)
{
    juce::var tree;
    if (parseJsonSafely (json, tree).failed())
        tree = juce::var();
    ensureCloudAssetClient();
    auto pending = planCloudSampleDownloads (tree, [this] (const juce::String& hash) { return sampleSync->cachedFileForHash (hash); });
    const auto cache = deps.sampleCache ? deps.sampleCache() : juce::File();

    // Without a cache there is nowhere to put a download: the clips keep their paths.
    if (pending.empty() || cache == juce::File())
    {
        loadCloudProjectJson (oneLineJson (tree), std::move (onLoaded));
        return;
    }

    // Shared by the download callbacks and kept alive by them until the last has run. The count is
    // a plain int because the replies arrive on the message thread.
    struct Shared
    {
        juce::var tree;
        int remaining = 0;
        std::function<void()> onLoaded;
    };
    auto shared = std::make_shared<Shared>();
    shared->tree = tree;
    // The full count is set before the first download starts, so an early reply cannot bring it to
    // zero while others are still to be requested.
    shared->remaining = static_cast<int> (pending.size());
    shared->onLoaded = std::move (onLoaded);
    setStatus ("Cloud: downloading " + juce::String (shared->remaining) + " sample(s)...");

    cache.createDirectory();
    for (auto& [hash, entry] : pending)
    {
        // Files are named by content hash, so clips using the same audio share one download and
        // one cache file.
        const auto target = cache.getChildFile (hash + entry.extension);
        assetClient->downloadBlob (hash, target,
                                   [this, token = alive, shared, objects = entry.objects, target] (bool ok, juce::String)
                                   {
                                       if (!*token)
                                           return;
                                       // The objects belong to the shared tree, so setting the
                                       // path here changes what is serialised at the end.
                                       if (ok)
                                           for (auto& object : objects)
                                               object->setProperty ("sampleFilePath", target.getFullPathName());
                                       // A failed download counts down too, so one missing sample
                                       // does not block the project. With three samples and one
                                       // failure the count goes 3, 2, 1, 0, and the project loads
                                       // with two new paths and one unchanged.
                                       if (--shared->remaining == 0)
                                           loadCloudProjectJson (oneLineJson (shared->tree), std::move (shared->onLoaded));
                                   });
    }
}

void CloudProjectWorkflow::loadCloudProjectJson (const juce::String& json, std::function<void()> onLoaded)
{
    // A fresh private file for every open: created exclusively under a name
    // nobody can guess, where only this user can read it. The previous one
    // has been read by its load by now.
    const auto folder = deps.privateFolder ? deps.privateFolder() : VirodadCollab::privateCloudFolder();
    const auto file = VirodadCollab::writePrivateFile (folder, "cloud_open_", ".kelv", json.replace ("\n", "\r\n"));
    // On failure the shell's loader is not called and the open project stays, but onLoaded still
    // runs so that the waiting session can go on.
    if (file == juce::File())
    {
        AppLog::write ("[Cloud] the opened cloud project could not be written to the private folder");
        setStatus ("Cloud: could not store the opened project");
        if (onLoaded)
            onLoaded();
        return;
    }
    // The earlier file is removed only once the new one exists, and the comparison keeps the file
    // about to be loaded from being deleted.
    if (cloudOpenTempFile != juce::File() && cloudOpenTempFile != file)
        cloudOpenTempFile.deleteFile();
    cloudOpenTempFile = file;
    if (deps.loadProjectFile)
        deps.loadProjectFile (file, std::move (onLoaded));
}

//==============================================================================
bool CloudProjectWorkflow::ensureLobbyClient()
{
    // A false result means signed out; a client made earlier is kept but callers must not go on to
    // use it.
    if (!isSignedIn())
        return false;
    if (lobbyClient != nullptr)
        lobbyClient->setSessionToken (token());
    else
    {
        auto base = baseUrl();
        // Removes all trailing slashes, not just one, so a base ending in two of them gives the
        // same address as one ending in none.
        while (base.endsWithChar ('/'))
            base = base.dropLastCharacters (1);
        lobbyClient = std::make_unique<VirodadCollab::LobbyClient> (base, token());
    }
    return true;
}

juce::int64 CloudProjectWorkflow::audioDurationMs (const juce::File& file)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    juce::String why;
    const auto reader = Virodad::openSampleFileReader (formats, file, why);
    // Rates below 1 are refused because the cast below would turn them into a zero divisor.
    if (reader == nullptr || reader->sampleRate < 1.0)
        return 0;
    // Multiplying before dividing keeps the milliseconds: 66150 frames at 44100 give 1500, while
    // dividing first would give 1000. The frames counted are those present in the file.
    return Virodad::framesPresentInFile (*reader, file) * 1000 / static_cast<juce::int64> (reader->sampleRate);
}

void CloudProjectWorkflow::saveExportedMp3AsCloudPreview (const juce::File& file)
{
    if (cloudProjectId.isEmpty() || !file.existsAsFile() || !ensureLobbyClient())
        return;
    auto* assets = ensureCloudAssetClient();
    // The lobby call takes an int, so the length is clamped: anything beyond about 24.8 days
    // becomes the largest int instead of wrapping to a negative number.
    const auto durationMs = static_cast<int> (juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), audioDurationMs (file)));
    const auto hash = sha256HexOfFile (file);
    setStatus ("Uploading cloud preview...");
    // The preview goes to the project open now, even if another one opens meanwhile.
    assets->uploadBlob (hash, file, [this, token = alive, projectId = cloudProjectId, hash, durationMs] (bool ok, juce::String error)
                        {
                            if (!*token)
                                return;
                            if (!ok)
                            {
                                setStatus ("Cloud preview upload failed: " + error);
                                return;
                            }
                            if (lobbyClient == nullptr)
                                return;
                            // Runs only after the blob has been uploaded, so the project does not
                            // point at audio the server lacks. The same hash names the blob and
                            // the preview.
                            lobbyClient->setProjectPreview (projectId, hash, durationMs,
                                                            [this, token] (const VirodadCollab::LobbyClient::SimpleResult& result)
                                                            {
                                                                if (*token)
                                                                    setStatus (result.ok ? juce::String ("Cloud project preview saved")
                                                                                         : "Cloud preview failed: " + result.error);
                                                            });
                        });
}

//==============================================================================
void CloudProjectWorkflow::showCollabEditBlocked (const juce::String& holder)
{
    // With no known holder the edit is still answered by a flash, but no toast names anyone.
    flashThrottled();
    if (holder.isNotEmpty())
        blockedToast ("Locked by " + holder, juce::Colour (coral));
}

// Asking has a side effect: during a session a true result means the soft lock on the scope has
// been taken for this user. Call it when an edit is about to happen, not to find out whether a
// control should look enabled. Without an active session editing is free.
bool CloudProjectWorkflow::isCollabEditAllowed (const juce::String& scope)
{
    if (collabSession == nullptr || !collabSession->isActive())
        return true;
    if (collabSession->canEdit())
    {
        if (collabSession->tryAcquireSoftLock (scope))
            return true;
        showCollabEditBlocked (collabSession->lockOwnerLabel (scope));
        return false;
    }
    flashThrottled();
    blockedToast ("View-only access - editing disabled", juce::Colour (orange));
    return false;
}

void CloudProjectWorkflow::updateCloudStatusLine()
{
    // Before the first session the status text is left to others; a stopped session still gets its
    // line, since the object remains.
    if (collabSession == nullptr)
        return;
    setStatus (VirodadCollab::collabStatusLine (collabSession->getClient().getState(), collabSession->isActive(),
                                                static_cast<int> (collabSession->getPeers().size())));
    refreshUndoRedo();
}

int CloudProjectWorkflow::cloudBadgeState() const
{
    return VirodadCollab::cloudBadgeState (cloudProjectId.isNotEmpty(), collabSession != nullptr && collabSession->isActive(),
                                           collabSession != nullptr ? collabSession->getClient().getState() : ConnectionState::disconnected,
                                           collabSession != nullptr && collabSession->hasUnsyncedWork());
}

// Kept for tests: no join path arms an after-load step yet.
void CloudProjectWorkflow::armAfterLoadHook (const juce::String& projectId, std::function<void()> hook)
{
    // One hook is held at a time, so arming again replaces an earlier one that has not run.
    afterLoadHookProjectId = projectId;
    afterLoadHook = std::move (hook);
}

void CloudProjectWorkflow::runCollabAfterLoadHook()
{
    if (!afterLoadHook)
        return;
    // A hook armed for another project is dropped and not kept, so it cannot fire later on a
    // project it was not meant for.
    if (afterLoadHookProjectId != cloudProjectId)
    {
        AppLog::write ("Collab: dropping stale after-load hook (armed for " + afterLoadHookProjectId + ", ready is "
                       + cloudProjectId + ")");
        afterLoadHook = nullptr;
        afterLoadHookProjectId.clear();
        return;
    }
    // The hook is moved out and the fields are cleared before it runs, so that it can arm a new
    // one or cause another sync without running twice. The explicit nullptr is needed because a
    // moved-from function is not guaranteed to be empty.
    auto hook = std::move (afterLoadHook);
    afterLoadHook = nullptr;
    afterLoadHookProjectId.clear();
    hook();
}
} // namespace Virodad
