#pragma once

// The lobby: the catalog of published projects (REST) and the lobby channel
// with presence and chat (WebSocket). Message thread only.

#include "cloud/CloudRequest.h"
#include "cloud/collab/CollabSocket.h"

#include <vector>

namespace VirodadCollab
{
// The reply's "error" text when it is a JSON object with a non-empty one, else "HTTP <status>".
juce::String extractReplyError (int status, const juce::String& replyText);

class LobbyClient
{
public:
    struct CatalogEntry
    {
        juce::String id, title, ownerId, ownerEmail, ownerName, ownerAvatarHash, ownerTagline, role, description, tags, genre,
            status, coverHash, audioHash;
        int bpm = 0, audioDurationMs = 0;
        juce::int64 latestSeq = 0, createdAt = 0, updatedAt = 0, publishedAt = 0;
        double rating = 0.0;
        int ratingCount = 0, upvotes = 0, downvotes = 0, favorites = 0, commentCount = 0, myVote = 0, myRating = 0;
        bool favorited = false;
    };

    struct CatalogResult
    {
        bool ok = false;
        int status = 0;
        std::vector<CatalogEntry> projects;
        juce::String error;
    };

    struct SimpleResult
    {
        bool ok = false;
        int status = 0;
        juce::String error;
    };

    LobbyClient (const juce::String& baseUrl, const juce::String& sessionToken);
    ~LobbyClient();
    void setSessionToken (const juce::String& token) { sessionToken = token; }

    void getCatalog (const juce::String& sort, const juce::String& query, const juce::String& genre, int page, int limit,
                     std::function<void (const CatalogResult&)> callback);
    // Names the stored blob that collaborators hear as the project's preview.
    void setProjectPreview (const juce::String& projectId, const juce::String& audioHash, int durationMs,
                            std::function<void (const SimpleResult&)> callback);
    static juce::String previewRecord (const juce::String& audioHash, int durationMs);

    static juce::String catalogPath (const juce::String& sort, const juce::String& query, const juce::String& genre, int page, int limit);
    // The reader of a catalog reply.
    static CatalogResult readCatalogReply (int status, const juce::String& replyText);

private:
    // A request whose answer is only success (200 or 201) or failure, for the public operations.
    void simpleRequest (const juce::String& method, const juce::String& path, const juce::String& body,
                        std::function<void (const SimpleResult&)> callback);
    void requestAsync (const juce::String& method, const juce::String& path, const juce::String& body,
                       std::function<void (int, const juce::String&)> callback);

    juce::String baseUrl;
    juce::String sessionToken;
    AliveFlag aliveFlag;
};

class LobbyRealtimeClient
{
public:
    struct OnlineUser
    {
        juce::String userId, nick, tagline, avatarHash, color, status, activity;
    };

    struct ChatMsg
    {
        juce::int64 id = 0;
        juce::String from, userId, author, color, text;
        juce::int64 ts = 0;
    };

    std::function<void (bool connected)> onConnectionChanged;
    std::function<void (const std::vector<OnlineUser>& others, const juce::String& userId, const juce::String& nick,
                        const juce::String& color, bool isAdmin)>
        onWelcome;
    std::function<void (const OnlineUser&)> onPresence;
    std::function<void (const juce::String& userId)> onPeerLeft;
    std::function<void (const ChatMsg&)> onChat;
    std::function<void (const std::vector<ChatMsg>&)> onChatHistory;
    std::function<void (juce::int64 id, const juce::String& text)> onChatEdited;
    std::function<void (juce::int64 id)> onChatDeleted;
    std::function<void (const juce::String& code, const juce::String& message)> onError;

    explicit LobbyRealtimeClient (CollabSocketFactory socketFactory = {});
    ~LobbyRealtimeClient();

    void connect (const juce::String& baseUrl, const juce::String& token);
    void disconnect();
    bool isConnected() const { return connected; }
    // A socket exists and its worker still runs (connected or still connecting).
    bool hasRunningSocket() const { return socket != nullptr && socket->isRunning(); }
    void sendPresence (const juce::String& status, const juce::String& activity);
    // One chat line to the lobby: false, with nothing sent, unless connected.
    bool sendChat (const juce::String& text);
    void handleText (const juce::String& text);

    static juce::String channelAddress (const juce::String& baseUrl, const juce::String& token);

private:
    CollabSocketFactory socketFactory;
    std::unique_ptr<CollabSocket> socket;
    bool connected = false;
};
} // namespace VirodadCollab
