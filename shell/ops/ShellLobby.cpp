/*
 * Connects the lobby's view to the cloud: it fetches the project catalog, keeps the chat and
 * online list live, and plays previews. refreshLobbyView() is the starting point; it loads the
 * catalog for everyone and opens the realtime connection only with a session token. Results arrive
 * in callbacks, are turned into display rows by the make functions and go to the view if there
 * still is one. The clients and the player are created on first use and kept, with the current
 * token handed over again before a catalog request or a preview download. The own user id and
 * admin flag from the welcome decide which chat rows count as the user's own.
 */
#include "shell/ops/ShellLobby.h"

#include "cloud/CloudBaseUrl.h"
#include "cloud/collab/CollabStatus.h"
#include "cloud/collab/TlsWebSocket.h"

#include "Common/AppLog.h"
#include "widgets/LobbyChatUpdate.h"
#include "widgets/LobbyPanel.h"

namespace Virodad
{
namespace
{
// Text without an "@" comes back whole.
juce::String localPart (const juce::String& email)
{
    return email.upToFirstOccurrenceOf ("@", false, false);
}

// FNV-1a taken over characters, not bytes: mix in first, then multiply, with the 32-bit overflow
// being part of the method. The result depends on the text alone, so it is the same in every run.
juce::uint32 fnv1a (const juce::String& text)
{
    juce::uint32 h = 0x811c9dc5u;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        h = (h ^ (juce::uint32)p.getAndAdvance()) * 16777619u;
    return h;
}
} // namespace

ShellLobby::ShellLobby (Dependencies d) : deps (std::move (d)) {}

// The catalog callback holds a copy of this flag and tests it before touching a member, so a
// result that arrives after destruction is dropped.
ShellLobby::~ShellLobby()
{
    *alive = false;
}

juce::String ShellLobby::token() const
{
    return deps.sessionToken ? deps.sessionToken() : juce::String();
}

juce::String ShellLobby::baseUrl() const
{
    auto base = deps.baseUrl ? deps.baseUrl() : getCloudBaseUrl();
    // Every trailing slash goes, so "host//" becomes "host" and a path can be appended without
    // doubling it.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}

juce::Colour ShellLobby::accent() const
{
    return deps.accent ? deps.accent() : juce::Colour (0xff3d8bfd);
}

void ShellLobby::setView (LobbyViewState* newView, std::function<bool()> isShowing, LobbyPanel* panel)
{
    view = newView;
    // The panel is kept only together with a view; clearing the view clears both, so no pointer to
    // a closed panel stays behind.
    chatPanel = newView != nullptr ? panel : nullptr;
    viewShowing = std::move (isShowing);
}

//==============================================================================
LobbyProjectCard ShellLobby::makeProjectCard (const VirodadCollab::LobbyClient::CatalogEntry& e, juce::Colour accentColour)
{
    LobbyProjectCard card;
    card.id = e.id;
    card.ownerId = e.ownerId;
    card.title = e.title;
    card.ownerLabel = e.ownerName.isNotEmpty() ? e.ownerName : localPart (e.ownerEmail);
    // Keyed by the owner's id where there is one, so the colour survives a change of name; the
    // email is the fallback.
    card.colour = Virodad::identityColour (e.ownerId.isNotEmpty() ? e.ownerId : e.ownerEmail, accentColour);
    card.genreLabel = e.genre.isNotEmpty() ? e.genre : juce::String ("Project");
    card.bpm = e.bpm > 0 ? e.bpm : 120;
    card.description = e.description;
    card.complete = e.status == "complete";
    // A fixed name that only says an export exists; playback goes by audioHash.
    card.previewFileName = e.audioHash.isNotEmpty() ? juce::String ("latest-export.mp3") : juce::String();
    // Whole seconds, rounded down: 61999 ms shows as 61.
    card.durationSeconds = e.audioDurationMs / 1000;
    card.coverHash = e.coverHash;
    card.audioHash = e.audioHash;
    card.ownerAvatarHash = e.ownerAvatarHash;
    card.commentCount = e.commentCount;
    card.rating = (float)e.rating;
    card.ratingCount = e.ratingCount;
    card.myRating = e.myRating;
    card.upvotes = e.upvotes;
    card.downvotes = e.downvotes;
    card.myVote = e.myVote;
    card.favorited = e.favorited;
    card.favorites = e.favorites;
    // An entry without a publishing time is dated by its last update.
    card.date = e.publishedAt > 0 ? e.publishedAt : e.updatedAt;
    // Derived from the id, so a project keeps the same seed, between 0 and 99999, each time the
    // catalog is loaded.
    card.coverSeed = (int)(fnv1a (e.id) % 100000u);
    return card;
}

LobbyOnlineRow ShellLobby::makeOnlineRow (const VirodadCollab::LobbyRealtimeClient::OnlineUser& user, juce::Colour accentColour)
{
    LobbyOnlineRow row;
    row.name = user.nick.isNotEmpty() ? user.nick : juce::String ("user");
    row.tagline = user.tagline;
    row.colour = Virodad::identityColour (user.userId.isNotEmpty() ? user.userId : user.nick, accentColour);
    // The number also indexes kindTexts, so the two orders have to agree. An unknown status counts
    // as 0, "Online". A user who is "idle" with no activity text gets 2 and "Idle"; an activity
    // text replaces the wording but leaves the kind.
    row.statusKind = user.status == "producing" ? 1 : user.status == "idle" ? 2 : 0;
    static const char* const kindTexts[] = {"Online", "Producing", "Idle"};
    row.statusText = user.activity.isNotEmpty() ? user.activity : juce::String (kindTexts[row.statusKind]);
    row.avatarHash = user.avatarHash;
    row.userId = user.userId;
    return row;
}

LobbyChatRow ShellLobby::makeChatRow (const VirodadCollab::LobbyRealtimeClient::ChatMsg& m, const juce::String& selfUserId,
                                      bool admin, juce::Colour accentColour)
{
    LobbyChatRow row;
    row.author = m.author;
    // A known user's colour comes from the id, as in the online list, so both places match; the
    // colour sent with the message is used only without an id. Red 61, green 139, blue 253 becomes
    // "#3d8bfd".
    if (m.userId.isNotEmpty())
    {
        const auto c = Virodad::identityColour (m.userId, accentColour);
        row.colourText = juce::String::formatted ("#%02x%02x%02x", c.getRed(), c.getGreen(), c.getBlue());
    }
    else
        row.colourText = m.color.isNotEmpty() ? m.color : juce::String ("#8a9096");
    row.text = m.text;
    row.time = m.ts;
    row.messageId = m.id;
    // The empty check matters before the welcome: the own id may still be empty then, and messages
    // without a user id would otherwise count as the user's own.
    row.mine = m.userId.isNotEmpty() && m.userId == selfUserId;
    // Id 0 marks a message the server has not confirmed, which not even an admin can edit.
    row.mayEdit = m.id != 0 && (row.mine || admin);
    return row;
}

//==============================================================================
void ShellLobby::refreshLobbyView()
{
    // With no view or a hidden one, nothing is fetched and no connection is opened. A view given
    // without an isShowing function counts as showing.
    if (view == nullptr || (viewShowing && !viewShowing()))
        return;
    const bool signedIn = token().isNotEmpty();
    view->setSignedOut (!signedIn);
    view->setCatalog ({});
    // Switched on after the list is emptied. It is the failure path that switches it off again; a
    // successful fetch calls just setCatalog().
    view->setCatalogLoading (true);
    if (signedIn)
    {
        view->setOnlineUsers ({});
        view->setChatMessages ({});
        fetchLobbyCatalog ("trending", {});
        ensureLobbyRealtimeConnected();
        return;
    }
    // Signed out, the catalog is still fetched, with an empty token; only the realtime side is
    // shut down.
    fetchLobbyCatalog ("trending", {});
    disconnectLobbyRealtime();
}

// The base address is fixed when the client is made, while the token is renewed on each call, so
// signing in or out reaches the next request.
void ShellLobby::ensurePublicLobbyClient()
{
    if (lobbyClient == nullptr)
        lobbyClient = std::make_unique<VirodadCollab::LobbyClient> (baseUrl(), token());
    else
        lobbyClient->setSessionToken (token());
}

void ShellLobby::fetchLobbyCatalog (const juce::String& sort, const juce::String& query)
{
    if (view == nullptr)
        return;
    ensurePublicLobbyClient();
    lobbyClient->getCatalog (sort, query, {}, 0, 50, [this, token = alive] (const VirodadCollab::LobbyClient::CatalogResult& result)
                        {
                            // `token` is the captured alive flag here, not the session token. It
                            // has to be tested first, because `view` is a member and may be gone
                            // with the object.
                            if (!*token || view == nullptr)
                                return;
                            if (!result.ok)
                            {
                                AppLog::write ("Lobby catalog fetch failed: " + result.error);
                                view->setCatalogLoading (false);
                                const auto now = deps.nowMs ? deps.nowMs() : juce::Time::getMillisecondCounter();
                                // At most one toast in 4 seconds, while each failure is logged.
                                // After a toast at 10000 ms, a failure at 13999 is only logged and
                                // one at 14000 shows again.
                                if (now - lastLobbyErrorToastMs >= 4000)
                                {
                                    lastLobbyErrorToastMs = now;
                                    if (deps.showToast)
                                        deps.showToast ("Couldn't load the lobby. Check your connection.");
                                }
                                return;
                            }
                            std::vector<LobbyProjectCard> cards;
                            for (const auto& entry : result.projects)
                                cards.push_back (makeProjectCard (entry, accent()));
                            view->setCatalog (std::move (cards));
                        });
}

void ShellLobby::ensureLobbyRealtimeConnected()
{
    if (token().isEmpty())
        return;
    if (lobbyRealtime == nullptr)
    {
        lobbyRealtime = std::make_unique<VirodadCollab::LobbyRealtimeClient> (
            deps.socketFactory ? deps.socketFactory : VirodadCollab::TlsWebSocket::factory());
        // Wired once, when the client is made and before it connects, so the welcome cannot arrive
        // without a handler.
        wireRealtime();
    }
    // A socket still connecting is left alone.
    if (lobbyRealtime->isConnected() || lobbyRealtime->hasRunningSocket())
        return;
    lobbyRealtime->connect (baseUrl(), token());
}

void ShellLobby::wireRealtime()
{
    auto& r = *lobbyRealtime;
    r.onConnectionChanged = [this] (bool connected)
    {
        // Sent on each new connection, so the presence is announced again after a reconnect.
        if (connected && lobbyRealtime != nullptr)
            lobbyRealtime->sendPresence ("online", {});
    };
    r.onWelcome = [this] (const std::vector<VirodadCollab::LobbyRealtimeClient::OnlineUser>& others, const juce::String& userId,
                          const juce::String& nick, const juce::String& color, bool admin)
    {
        // Stored before any row is built from it: makeChatRow() fixes "mine" and "may edit" at
        // conversion, and rows already made are not revisited.
        lobbySelfUserId = userId;
        lobbyIsAdmin = admin;
        // The welcome carries the full list, so the map is rebuilt and users who left during a
        // break in the connection disappear.
        lobbyOnlineUsers.clear();
        VirodadCollab::LobbyRealtimeClient::OnlineUser self;
        self.userId = userId;
        self.nick = nick.isNotEmpty() ? nick : localPart (deps.accountEmail ? deps.accountEmail() : juce::String());
        self.color = color;
        self.status = "online";
        // Added before the others, so an entry the server sends for the same id replaces this
        // local one.
        lobbyOnlineUsers[userId] = self;
        for (const auto& other : others)
            lobbyOnlineUsers[other.userId] = other;
        refreshLobbyOnlineList();
    };
    r.onPresence = [this] (const VirodadCollab::LobbyRealtimeClient::OnlineUser& user)
    {
        lobbyOnlineUsers[user.userId] = user;
        refreshLobbyOnlineList();
    };
    r.onPeerLeft = [this] (const juce::String& userId)
    {
        // The user's own entry stays even when a leave message names it; sendLobbyChat() also
        // takes the author name from it.
        if (userId != lobbySelfUserId)
            lobbyOnlineUsers.erase (userId);
        refreshLobbyOnlineList();
    };
    r.onChatHistory = [this] (const std::vector<VirodadCollab::LobbyRealtimeClient::ChatMsg>& messages)
    {
        if (view == nullptr)
            return;
        std::vector<LobbyChatRow> rows;
        for (const auto& m : messages)
            rows.push_back (makeChatRow (m, lobbySelfUserId, lobbyIsAdmin, accent()));
        // Replaces the messages on show instead of adding to them, so history that comes again
        // does not double the chat.
        view->setChatMessages (std::move (rows));
    };
    r.onChat = [this] (const VirodadCollab::LobbyRealtimeClient::ChatMsg& m) { showChatMessage (m); };
    r.onChatEdited = [this] (juce::int64 id, const juce::String& text)
    {
        if (view != nullptr)
            view->editChatMessage (id, text);
    };
    r.onChatDeleted = [this] (juce::int64 id)
    {
        if (view != nullptr)
            view->deleteChatMessage (id);
    };
    r.onError = [this] (const juce::String&, const juce::String& message)
    {
        if (message.isNotEmpty() && deps.showToast)
            deps.showToast (message);
    };
}

void ShellLobby::showChatMessage (const VirodadCollab::LobbyRealtimeClient::ChatMsg& m)
{
    if (view == nullptr)
        return;
    // The panel's message below reuses this row's colour, so the panel and the state show the
    // author alike.
    auto row = makeChatRow (m, lobbySelfUserId, lobbyIsAdmin, accent());
    // The panel takes the message first (an own message confirms its entry
    // in place, the scroll position kept); the state then follows by the
    // same rule, so the panel's refill from it finds nothing new to show.
    if (chatPanel != nullptr)
        chatPanel->addChatMessage (
            makeLobbyChatMessage ({m.author, row.colourText, m.text, m.userId, m.ts, m.id}, lobbySelfUserId, lobbyIsAdmin));
    view->appendChatMessage (std::move (row));
}

bool ShellLobby::sendLobbyChat (const juce::String& text)
{
    const auto line = text.trim();
    // False means nothing was sent and nothing shown: blank text, no client, or a send that was
    // refused. The caller can keep the typed line.
    if (line.isEmpty() || lobbyRealtime == nullptr || !lobbyRealtime->sendChat (line))
        return false;
    VirodadCollab::LobbyRealtimeClient::ChatMsg own;
    own.userId = lobbySelfUserId;
    // Without an own entry in the online map the author stays empty.
    if (const auto self = lobbyOnlineUsers.find (lobbySelfUserId); self != lobbyOnlineUsers.end())
        own.author = self->second.nick;
    own.text = line;
    own.ts = juce::Time::currentTimeMillis();
    showChatMessage (own); // id 0: shown before the server confirmed it
    return true;
}

void ShellLobby::disconnectLobbyRealtime()
{
    // The client object and its handlers are kept, so a later sign-in connects again without
    // wiring.
    if (lobbyRealtime != nullptr)
        lobbyRealtime->disconnect();
    lobbyOnlineUsers.clear();
    if (lobbyPreviewPlayer != nullptr)
        lobbyPreviewPlayer->stop();
}

LobbyPreviewPlayer& ShellLobby::previewPlayer()
{
    if (lobbyPreviewPlayer == nullptr)
    {
        LobbyPreviewPlayer::Dependencies d;
        d.transport = deps.previewTransport;
        d.cacheFolder = deps.previewCache;
        // Runs for each download: the asset client is made at the first one and reused with the
        // token of the moment, so the player never holds a token itself.
        d.fetch = [this] (const juce::String& hash, const juce::File& target, LobbyPreviewPlayer::FetchDone done)
        {
            if (previewAssets == nullptr)
                previewAssets = std::make_unique<VirodadCollab::CloudAssetClient> (baseUrl(), token(), deps.previewRetryPause);
            else
                previewAssets->setSessionToken (token());
            previewAssets->downloadBlob (hash, target, std::move (done));
        };
        lobbyPreviewPlayer = std::make_unique<LobbyPreviewPlayer> (std::move (d));
        auto& player = *lobbyPreviewPlayer;
        const auto showPreview = [this] (double position, double length)
        {
            if (view == nullptr || lobbyPreviewPlayer == nullptr)
                return;
            const auto& p = *lobbyPreviewPlayer;
            // Stays at its defaults when the player is inactive, which clears the preview shown
            // before.
            LobbyPreview shown;
            if (p.isActive())
            {
                shown.projectId = p.getProjectId();
                shown.loading = p.getState() == LobbyPreviewPlayer::State::fetching
                                || p.getState() == LobbyPreviewPlayer::State::starting;
                shown.playing = p.getState() == LobbyPreviewPlayer::State::playing;
                shown.positionSeconds = position;
                shown.lengthSeconds = length;
            }
            view->setPreview (std::move (shown));
        };
        player.onPosition = showPreview;
        // A state change carries no position, so 0 and 0 are shown until the next position report.
        player.onStateChanged = [showPreview] { showPreview (0.0, 0.0); };
        player.onError = [this] (const juce::String& projectId, const juce::String& error)
        {
            AppLog::write ("Lobby preview of " + projectId + " failed: " + error);
            if (deps.showToast)
                deps.showToast ("Couldn't play the preview: " + error);
        };
    }
    return *lobbyPreviewPlayer;
}

void ShellLobby::toggleLobbyPreview (const juce::String& projectId)
{
    if (view == nullptr)
        return;
    auto& player = previewPlayer();
    // The same project again stops the preview; another one goes on to play() below.
    if (player.isActive() && player.getProjectId() == projectId)
        return player.stop();
    // The audio hash comes from the view's cards, so a project no longer in the catalog cannot be
    // started. Nothing happens then, and a preview already playing goes on.
    for (const auto& card : view->getCards())
        if (card.id == projectId)
            return player.play (card.id, card.audioHash);
}

void ShellLobby::refreshLobbyOnlineList()
{
    if (view == nullptr)
        return;
    // Rebuilt in full on each change, so the view never has to match single rows to users.
    std::vector<LobbyOnlineRow> rows;
    for (const auto& [id, user] : lobbyOnlineUsers)
        rows.push_back (makeOnlineRow (user, accent()));
    view->setOnlineUsers (std::move (rows));
}
} // namespace Virodad
