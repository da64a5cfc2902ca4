/*
 * Talks to the lobby in two ways: LobbyClient sends REST requests and turns replies into result
 * structs, and LobbyRealtimeClient keeps one socket open and turns its JSON messages into
 * callbacks. A REST call builds a path and body, goes through requestAsync with the base address,
 * token and alive flag, and hands the reply to a reader before the caller hears of it. On the
 * socket side, connect wires the events and starts the socket, and handleText then sorts incoming
 * messages by their "t" field. Callbacks are looked up when a message arrives, so they should be
 * set before connect; an unset one is skipped.
 */
#include "cloud/lobby/LobbyClient.h"

#include "cloud/collab/CollabWire.h"

#include "Common/AppLog.h"
#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"

namespace VirodadCollab
{
namespace
{
// These three readers fix the fallback for a field that cannot be read: an empty string here, 0
// for the two number readers below. Replies with missing fields therefore still fill a whole
// struct.
juce::String text (const juce::var& v, const char* key)
{
    return Virodad::readJsonString (v, key, {});
}

int integer (const juce::var& v, const char* key)
{
    return Virodad::readJsonInt (v, key, 0);
}

juce::int64 integer64 (const juce::var& v, const char* key)
{
    return Virodad::readJsonInt64 (v, key, 0);
}

// The values are matched to OnlineUser by position, not by name. Its members are all strings, so a
// changed order there or here would still compile and quietly swap, say, nick and tagline.
LobbyRealtimeClient::OnlineUser userFrom (const juce::var& v)
{
    return {text (v, "userId"), text (v, "nick"), text (v, "tagline"), text (v, "avatarHash"), text (v, "color"),
            text (v, "status"), text (v, "activity")};
}

// Also filled by position: id first and ts last, with five strings between them that must stay in
// ChatMsg's order.
LobbyRealtimeClient::ChatMsg chatFrom (const juce::var& v)
{
    return {integer64 (v, "id"), text (v, "from"), text (v, "userId"), text (v, "author"), text (v, "color"), text (v, "text"),
            integer64 (v, "ts")};
}
} // namespace

// Used once a status has already been judged a failure. A body that is not a JSON object, such as
// an HTML page sent with status 502, ends up as "HTTP 502", so the caller gets a text to show in
// either case.
juce::String extractReplyError (int status, const juce::String& replyText)
{
    juce::var reply;
    if (Virodad::parseJsonSafely (replyText, reply).wasOk() && reply.isObject())
        if (const auto error = text (reply, "error"); error.isNotEmpty())
            return error;
    return "HTTP " + juce::String (status);
}

// Trailing slashes are cut from the base because the request paths start with one of their own.
LobbyClient::LobbyClient (const juce::String& base, const juce::String& token)
    : baseUrl (trimTrailingSlashes (base)), sessionToken (token), aliveFlag (makeAliveFlag())
{
}

LobbyClient::~LobbyClient()
{
    // Every request was handed this same flag, so clearing it is how those still under way learn
    // that the client is gone.
    aliveFlag->store (false);
}

void LobbyClient::requestAsync (const juce::String& method, const juce::String& path, const juce::String& body,
                                std::function<void (int, const juce::String&)> callback)
{
    // Base and token are read at the moment of the call: a token set later with setSessionToken
    // counts from the next request on.
    requestJsonAsync (baseUrl, sessionToken, aliveFlag, method, path, body, std::move (callback));
}

juce::String LobbyClient::previewRecord (const juce::String& audioHash, int durationMs)
{
    // The raw pointer is not leaked: the var built from it in the return line takes a counted
    // reference and frees the object when it goes.
    auto* record = new juce::DynamicObject();
    record->setProperty ("audio_hash", audioHash);
    record->setProperty ("audio_duration_ms", durationMs);
    return juce::JSON::toString (juce::var (record));
}

void LobbyClient::setProjectPreview (const juce::String& projectId, const juce::String& audioHash, int durationMs,
                                     std::function<void (const SimpleResult&)> callback)
{
    simpleRequest ("POST", "/v1/projects/" + percentEncodePath (projectId) + "/preview", previewRecord (audioHash, durationMs),
                   std::move (callback));
}

void LobbyClient::simpleRequest (const juce::String& method, const juce::String& path, const juce::String& body,
                                 std::function<void (const SimpleResult&)> callback)
{
    // The lambda captures just the callback, not the client, so reading the reply touches no
    // member of LobbyClient.
    requestAsync (method, path, body, [callback = std::move (callback)] (int status, const juce::String& reply)
                  {
                      SimpleResult r;
                      r.status = status;
                      r.ok = status == 200 || status == 201;
                      if (!r.ok)
                          r.error = extractReplyError (status, reply);
                      if (callback)
                          callback (r);
                  });
}

// Brings the arguments into range before they reach the server. An empty sort, page -1 and limit
// 200 give "/v1/lobby/catalog?sort=trending&page=0&limit=50"; q and genre are added only when they
// hold text.
juce::String LobbyClient::catalogPath (const juce::String& sort, const juce::String& query, const juce::String& genre, int page,
                                       int limit)
{
    juce::String path = "/v1/lobby/catalog?sort=" + percentEncodeParameter (sort.isEmpty() ? juce::String ("trending") : sort)
                        + "&page=" + juce::String (juce::jmax (0, page)) + "&limit=" + juce::String (juce::jlimit (1, 50, limit));
    if (query.isNotEmpty())
        path << "&q=" << percentEncodeParameter (query);
    if (genre.isNotEmpty())
        path << "&genre=" << percentEncodeParameter (genre);
    return path;
}

LobbyClient::CatalogResult LobbyClient::readCatalogReply (int status, const juce::String& replyText)
{
    CatalogResult result;
    result.status = status;
    if (status != 200)
    {
        result.error = extractReplyError (status, replyText);
        return result;
    }
    // From here ok rests on the status alone. A 200 whose body cannot be parsed, or has no
    // "projects" array, comes back as ok with an empty list.
    result.ok = true;
    juce::var reply;
    if (Virodad::parseJsonSafely (replyText, reply).failed())
        return result;
    if (auto* projects = reply.getProperty ("projects", {}).getArray())
        for (const auto& p : *projects)
        {
            // REST fields use snake_case keys, while the socket messages further down use
            // camelCase ones such as "userId". A field that is absent keeps the reader's fallback,
            // so an entry is added even when it is incomplete.
            CatalogEntry e;
            e.id = text (p, "id");
            e.title = text (p, "title");
            e.ownerId = text (p, "owner_id");
            e.ownerEmail = text (p, "owner_email");
            e.ownerName = text (p, "owner_name");
            e.ownerAvatarHash = text (p, "owner_avatar_hash");
            e.ownerTagline = text (p, "owner_tagline");
            e.role = text (p, "role");
            e.description = text (p, "description");
            e.tags = text (p, "tags");
            e.genre = text (p, "genre");
            e.status = text (p, "status");
            e.coverHash = text (p, "cover_hash");
            e.audioHash = text (p, "audio_hash");
            e.bpm = integer (p, "bpm");
            e.audioDurationMs = integer (p, "audio_duration_ms");
            e.latestSeq = integer64 (p, "latest_seq");
            e.createdAt = integer64 (p, "created_at");
            e.updatedAt = integer64 (p, "updated_at");
            e.publishedAt = integer64 (p, "published_at");
            e.rating = Virodad::readJsonDouble (p, "rating", 0.0);
            e.ratingCount = integer (p, "rating_count");
            e.upvotes = integer (p, "upvotes");
            e.downvotes = integer (p, "downvotes");
            e.favorites = integer (p, "favorites");
            e.commentCount = integer (p, "comment_count");
            e.myVote = integer (p, "my_vote");
            e.myRating = integer (p, "my_rating");
            e.favorited = Virodad::readJsonBool (p, "favorited", false);
            result.projects.push_back (std::move (e));
        }
    return result;
}

void LobbyClient::getCatalog (const juce::String& sort, const juce::String& query, const juce::String& genre, int page, int limit,
                              std::function<void (const CatalogResult&)> callback)
{
    requestAsync ("GET", catalogPath (sort, query, genre, page, limit), {},
                  [callback = std::move (callback)] (int status, const juce::String& reply)
                  {
                      if (callback)
                          callback (readCatalogReply (status, reply));
                  });
}

LobbyRealtimeClient::LobbyRealtimeClient (CollabSocketFactory factory) : socketFactory (std::move (factory)) {}

LobbyRealtimeClient::~LobbyRealtimeClient()
{
    disconnect();
}

// Swaps the web scheme for its socket twin: https becomes wss and http becomes ws, in any letter
// case. The 8 and 7 are the lengths of the prefixes cut off. Another scheme passes through
// unchanged and is left for connect's address check.
juce::String LobbyRealtimeClient::channelAddress (const juce::String& baseUrl, const juce::String& token)
{
    auto url = trimTrailingSlashes (baseUrl);
    if (url.startsWithIgnoreCase ("https://"))
        url = "wss://" + url.substring (8);
    else if (url.startsWithIgnoreCase ("http://"))
        url = "ws://" + url.substring (7);
    return url + "/collab/lobby?token=" + percentEncodeParameter (token);
}

void LobbyRealtimeClient::disconnect()
{
    if (socket != nullptr)
    {
        // The socket's events hold a raw pointer to this object, so it is stopped before it is
        // released, and the destructor takes this same path.
        socket->stop (1500);
        socket.reset();
    }
    connected = false;
}

void LobbyRealtimeClient::connect (const juce::String& baseUrl, const juce::String& token)
{
    // Dropping the old socket first means there is never more than one, and that a refused attempt
    // leaves the client disconnected.
    disconnect();
    const auto address = channelAddress (baseUrl, token);
    // The log line ends before the "?", because the query behind it holds the token.
    Virodad::AppLog::write ("[lobby] connecting to " + address.upToFirstOccurrenceOf ("?", false, false)
                            + (token.isEmpty() ? " (NO TOKEN)" : ""));
    // The token rides in the address: only over a verified channel.
    if (const auto refusal = refusalOfCloudAddress (address); refusal.isNotEmpty() || !socketFactory)
    {
        // A client built without a factory ends here too, with "no transport" as the reason. The
        // callback runs inside connect itself, before it returns.
        Virodad::AppLog::write ("[lobby] connection refused (" + (refusal.isNotEmpty() ? refusal : juce::String ("no transport")) + ")");
        if (onConnectionChanged)
            onConnectionChanged (false);
        return;
    }
    CollabSocket::Events events;
    events.connected = [this]
    {
        connected = true;
        Virodad::AppLog::write ("[lobby] ws connected");
        if (onConnectionChanged)
            onConnectionChanged (true);
    };
    events.disconnected = [this]
    {
        connected = false;
        Virodad::AppLog::write ("[lobby] ws disconnected");
        if (onConnectionChanged)
            onConnectionChanged (false);
    };
    events.text = [this] (const juce::String& t) { handleText (t); };
    // The events are complete before start, so none can fire into an empty handler. The factory
    // may return null, and then nothing is started.
    socket = socketFactory (address, 20, std::move (events));
    if (socket != nullptr)
        socket->start();
}

void LobbyRealtimeClient::sendPresence (const juce::String& status, const juce::String& activity)
{
    auto m = std::make_unique<juce::DynamicObject>();
    m->setProperty ("t", "presence");
    m->setProperty ("status", status);
    m->setProperty ("activity", activity);
    // Ownership leaves the unique_ptr only inside this branch; with no socket the message object
    // is freed on return. Unlike sendChat, this asks for a socket but not for an established
    // connection.
    if (socket != nullptr)
        socket->sendText (writeCollabMessage (juce::var (m.release())));
}

bool LobbyRealtimeClient::sendChat (const juce::String& chatText)
{
    if (socket == nullptr || !connected)
        return false;
    auto m = std::make_unique<juce::DynamicObject>();
    m->setProperty ("t", "chat");
    m->setProperty ("text", chatText);
    socket->sendText (writeCollabMessage (juce::var (m.release())));
    // True means the line was handed to the socket, not that the lobby has received it.
    return true;
}

// Text that is not a JSON object is dropped, and so is a message whose "t" matches none of the
// branches. It is public and needs no socket, so a message can also be fed in directly.
void LobbyRealtimeClient::handleText (const juce::String& message)
{
    juce::var m;
    if (Virodad::parseJsonSafely (message, m).failed() || !m.isObject())
        return;
    const auto t = text (m, "t");
    if (t == "welcome")
    {
        // A missing "online" array gives an empty list, and onWelcome still runs with the user's
        // own details.
        std::vector<OnlineUser> online;
        if (auto* list = m.getProperty ("online", {}).getArray())
            for (const auto& u : *list)
                online.push_back (userFrom (u));
        const auto nick = text (m, "nick");
        Virodad::AppLog::write ("[lobby] welcome: self=" + nick + " others=" + juce::String ((int)online.size()));
        if (onWelcome)
            onWelcome (online, text (m, "userId"), nick, text (m, "color"), Virodad::readJsonBool (m, "isAdmin", false));
    }
    else if (t == "presence")
    {
        if (onPresence)
            onPresence (userFrom (m));
    }
    else if (t == "peerLeft")
    {
        if (onPeerLeft)
            onPeerLeft (text (m, "userId"));
    }
    else if (t == "chat")
    {
        if (onChat)
            onChat (chatFrom (m));
    }
    else if (t == "chatEdited")
    {
        if (onChatEdited)
            onChatEdited (integer64 (m, "id"), text (m, "text"));
    }
    else if (t == "chatDeleted")
    {
        if (onChatDeleted)
            onChatDeleted (integer64 (m, "id"));
    }
    else if (t == "chatHistory")
    {
        // The messages keep the order in which the server listed them; nothing is sorted by id or
        // ts here.
        std::vector<ChatMsg> list;
        if (auto* messages = m.getProperty ("messages", {}).getArray())
            for (const auto& c : *messages)
                list.push_back (chatFrom (c));
        if (onChatHistory)
            onChatHistory (list);
    }
    else if (t == "error")
    {
        // Logged before the callback check, so a server error leaves a trace even when onError is
        // unset.
        Virodad::AppLog::write ("[lobby] server error " + text (m, "code") + ": " + text (m, "message"));
        if (onError)
            onError (text (m, "code"), text (m, "message"));
    }
}
} // namespace VirodadCollab
