#pragma once

// The shell's lobby: the public catalog loaded into a lobby view, the users
// online in the lobby and its chat fed from the lobby channel, and the
// user's own presence. Everything acts only while a lobby view exists.
//
// Message thread only. Hand-offs: the catalog request runs on a thread of
// its own and the channel's socket on its worker, both posting back; retire
// rule: results hold a weak reference to this object and are dropped once it
// is gone, and destroying a client silences its outstanding replies.

#include "cloud/CloudAssetClient.h"
#include "cloud/lobby/LobbyClient.h"
#include "shell/ops/LobbyPreviewPlayer.h"
#include "widgets/LobbyViewState.h"

#include <map>
#include <memory>

namespace Virodad
{
class LobbyPanel;

class ShellLobby
{
public:
    struct Dependencies
    {
        std::function<juce::String()> baseUrl; // empty: the configured API server
        std::function<juce::String()> sessionToken;
        std::function<juce::String()> accountEmail;
        std::function<juce::Colour()> accent;
        std::function<void (const juce::String&)> showToast;
        VirodadCollab::CollabSocketFactory socketFactory; // empty: the socket over TLS
        std::function<juce::uint32()> nowMs;             // empty: the system millisecond counter
        LobbyPreviewPlayer::Transport previewTransport;   // the program's sample preview path
        std::function<juce::File()> previewCache;         // where preview blobs are kept
        VirodadCollab::CloudAssetClient::RetryPause previewRetryPause; // empty: the client's own waits
    };

    explicit ShellLobby (Dependencies dependencies);
    ~ShellLobby();

    // The view the lobby feeds; null: none (nothing is fetched or fed). The
    // panel drawing it, when given, takes each incoming chat message itself.
    void setView (LobbyViewState* view, std::function<bool()> isShowing, LobbyPanel* panel = nullptr);

    void refreshLobbyView();
    void fetchLobbyCatalog (const juce::String& sort, const juce::String& query);
    void ensureLobbyRealtimeConnected();
    void disconnectLobbyRealtime();
    void ensurePublicLobbyClient();
    void refreshLobbyOnlineList();
    // The user's chat line: sent on the lobby channel and shown at once as
    // the user's own, unconfirmed until the server's echo gives it its id.
    // False, with nothing sent or shown, for blank text or without a channel.
    bool sendLobbyChat (const juce::String& text);
    // A card's preview: started, or stopped when it is the one playing.
    void toggleLobbyPreview (const juce::String& projectId);

    static LobbyProjectCard makeProjectCard (const VirodadCollab::LobbyClient::CatalogEntry& entry, juce::Colour accent);
    static LobbyOnlineRow makeOnlineRow (const VirodadCollab::LobbyRealtimeClient::OnlineUser& user, juce::Colour accent);
    static LobbyChatRow makeChatRow (const VirodadCollab::LobbyRealtimeClient::ChatMsg& message, const juce::String& selfUserId,
                                     bool isAdmin, juce::Colour accent);

    VirodadCollab::LobbyRealtimeClient* getRealtime() const { return lobbyRealtime.get(); }
    const std::map<juce::String, VirodadCollab::LobbyRealtimeClient::OnlineUser>& getOnlineUsers() const { return lobbyOnlineUsers; }
    const LobbyPreviewPlayer* getPreviewPlayer() const noexcept { return lobbyPreviewPlayer.get(); }

private:
    void wireRealtime();
    void showChatMessage (const VirodadCollab::LobbyRealtimeClient::ChatMsg& message);
    LobbyPreviewPlayer& previewPlayer();
    juce::String token() const;
    juce::String baseUrl() const;
    juce::Colour accent() const;

    Dependencies deps;
    LobbyViewState* view = nullptr;
    LobbyPanel* chatPanel = nullptr;
    std::function<bool()> viewShowing;
    std::unique_ptr<VirodadCollab::LobbyClient> lobbyClient;
    std::unique_ptr<VirodadCollab::LobbyRealtimeClient> lobbyRealtime;
    std::map<juce::String, VirodadCollab::LobbyRealtimeClient::OnlineUser> lobbyOnlineUsers;
    juce::String lobbySelfUserId;
    bool lobbyIsAdmin = false;
    juce::uint32 lastLobbyErrorToastMs = 0;
    std::unique_ptr<VirodadCollab::CloudAssetClient> previewAssets; // fetches preview blobs
    std::unique_ptr<LobbyPreviewPlayer> lobbyPreviewPlayer;         // created on the first preview
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace Virodad
