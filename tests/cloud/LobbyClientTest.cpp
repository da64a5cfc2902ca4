/*
 * Tests the lobby's HTTP client and its realtime channel. Address building, reply parsing and
 * message handling are checked directly on strings, while the request test runs against a local
 * fake server and pumps messages until each callback has fired. The token is followed too:
 * requests must carry it in a header, and the log must not contain it.
 */
#include "cloud/FakeCloudServer.h"
#include "cloud/lobby/LobbyClient.h"

#include "Common/AppLog.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace VirodadCollab;
using VirodadTest::FakeCloudServer;

TEST (LobbyClient, CatalogPathClampsAndEncodes)
{
    // An empty sort becomes "trending", page -3 rises to 0 and limit 500 falls to 50; empty search
    // and genre add no parameter.
    EXPECT_EQ (LobbyClient::catalogPath ("", "", "", -3, 500), "/v1/lobby/catalog?sort=trending&page=0&limit=50");
    // A limit of 0 rises to 1. The "&" must be encoded as %26, or the server would read "b c" as
    // the start of another parameter.
    EXPECT_EQ (LobbyClient::catalogPath ("new", "a&b c", "lo fi", 2, 0), "/v1/lobby/catalog?sort=new&page=2&limit=1&q=a%26b%20c&genre=lo%20fi");
}

TEST (LobbyClient, CatalogReplies)
{
    struct Case
    {
        int status;
        const char* reply;
        bool ok;
        int projects;
        const char* error;
    };
    // A 200 counts as success even when the body has no project list or is not JSON, and gives an
    // empty list; an empty project object still counts as one. On failure the reply's "error"
    // field is used, or "HTTP" and the status when there is none.
    for (const auto& c : {Case{200, R"({"projects":[{"id":"p1","title":"T","bpm":120,"latest_seq":9007199254740993,"favorited":true},{}]})", true, 2, ""},
                          Case{200, R"({"other":1})", true, 0, ""}, Case{200, "garbage", true, 0, ""},
                          Case{403, R"({"error":"forbidden"})", false, 0, "forbidden"}, Case{404, "<html>", false, 0, "HTTP 404"},
                          Case{0, "", false, 0, "HTTP 0"}})
    {
        const auto r = LobbyClient::readCatalogReply (c.status, c.reply);
        EXPECT_EQ (r.ok, c.ok) << c.reply;
        EXPECT_EQ ((int)r.projects.size(), c.projects) << c.reply;
        EXPECT_EQ (r.error, c.error) << c.reply;
    }
    const auto r = LobbyClient::readCatalogReply (200, R"({"projects":[{"id":"p1","bpm":120,"latest_seq":"9007199254740993","favorited":true}]})");
    EXPECT_EQ (r.projects[0].bpm, 120);
    // This value is 2^53 + 1, which a double cannot hold: it would come back as 9007199254740992.
    // The reply sends it as a string, and it must survive exactly.
    EXPECT_EQ (r.projects[0].latestSeq, 9007199254740993);
    EXPECT_TRUE (r.projects[0].favorited);
}

TEST (LobbyClient, RequestsCarryTheBearerAndCountOnly200And201)
{
    FakeCloudServer server ([] (const FakeCloudServer::Request& r, int i)
    {
        if (r.path.startsWith ("/v1/lobby/catalog"))
            return FakeCloudServer::Response::text (200, R"({"projects":[{"id":"a"}]})");
        // Index 0 is the catalog request, so the first preview call is index 1 and gets 201, and
        // the second gets 204.
        return FakeCloudServer::Response::text (i == 1 ? 201 : 204, "");
    });
    // The added slash checks that the client joins addresses without doubling it; the recorded
    // path below starts with a single one.
    LobbyClient client (server.baseUrl() + "/", "tok");
    std::optional<LobbyClient::CatalogResult> catalog;
    client.getCatalog ("", "x y", "", 0, 10, [&] (const auto& r) { catalog = r; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return catalog.has_value(); }));
    EXPECT_TRUE (catalog->ok);
    ASSERT_EQ (catalog->projects.size(), 1u);
    std::vector<LobbyClient::SimpleResult> simple;
    // The project preview is one of the operations that count only 200 and 201.
    client.setProjectPreview ("p", "h", 1000, [&] (const auto& r) { simple.push_back (r); });
    // The second call waits for the first reply, which fixes the order of both the request indexes
    // and the results.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return simple.size() == 1; }));
    client.setProjectPreview ("p", "h", 1000, [&] (const auto& r) { simple.push_back (r); });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return simple.size() == 2; }));
    EXPECT_TRUE (simple[0].ok);
    EXPECT_FALSE (simple[1].ok);
    EXPECT_EQ (simple[1].error, "HTTP 204");
    const auto requests = server.requests();
    EXPECT_EQ (requests[0].path, "/v1/lobby/catalog?sort=trending&page=0&limit=10&q=x%20y");
    EXPECT_EQ (requests[0].header ("Authorization"), "Bearer tok");
    EXPECT_EQ (requests[1].header ("Content-Type"), "application/json");
    // The server flags request lines that contain "token", so this fails if the token is ever
    // passed as a query parameter.
    EXPECT_TRUE (server.tokenLeaks().isEmpty());
}

TEST (LobbyRealtimeClient, ChannelAddressAndMessages)
{
    // https maps to wss and http to ws, the trailing slash is not doubled, and the space in the
    // token is encoded.
    EXPECT_EQ (LobbyRealtimeClient::channelAddress ("https://api.example.org/", "a b"), "wss://api.example.org/collab/lobby?token=a%20b");
    EXPECT_EQ (LobbyRealtimeClient::channelAddress ("http://127.0.0.1:9", "t"), "ws://127.0.0.1:9/collab/lobby?token=t");

    LobbyRealtimeClient lobby;
    juce::StringArray seen;
    lobby.onWelcome = [&] (auto& others, auto& user, auto& nick, auto&, bool admin)
    { seen.add ("welcome " + user + nick + juce::String ((int)others.size()) + (admin ? "!" : "")); };
    lobby.onPresence = [&] (auto& u) { seen.add ("presence " + u.userId + u.activity); };
    lobby.onPeerLeft = [&] (auto& u) { seen.add ("left " + u); };
    lobby.onChat = [&] (auto& m) { seen.add ("chat " + juce::String (m.id) + m.text); };
    lobby.onChatEdited = [&] (juce::int64 id, auto& t) { seen.add ("edited " + juce::String (id) + t); };
    lobby.onChatDeleted = [&] (juce::int64 id) { seen.add ("deleted " + juce::String (id)); };
    lobby.onChatHistory = [&] (auto& list) { seen.add ("history " + juce::String ((int)list.size())); };
    lobby.onError = [&] (auto& code, auto&) { seen.add ("error " + code); };
    // Eleven lines give nine entries, as the unknown type and the bare array are ignored. The
    // second welcome shows that missing fields read as empty and zero, and the chat line that the
    // top-level text is used, not the one inside "data".
    for (const char* line : {R"({"t":"welcome","userId":"u","nick":"n","isAdmin":true,"online":[{"userId":"a"}]})",
                             R"({"t":"welcome"})", R"({"t":"presence","userId":"a","activity":"mixing"})",
                             R"({"t":"peerLeft","userId":"a"})", R"({"t":"chat","id":5,"text":"hi","data":{"text":"no"}})",
                             R"({"t":"chatEdited","id":5,"text":"hey"})", R"({"t":"chatDeleted","id":5})",
                             R"({"t":"chatHistory","messages":[{},{}]})", R"({"t":"error","code":"rate"})", R"({"t":"?"})", "[]"})
        lobby.handleText (line);
    EXPECT_EQ (seen, juce::StringArray ({"welcome un1!", "welcome 0", "presence amixing", "left a", "chat 5hi", "edited 5hey",
                                         "deleted 5", "history 2", "error rate"}))
        << seen.joinIntoString ("\n");
}

TEST (LobbyRealtimeClient, TokenNeverReachesTheLog)
{
    LobbyRealtimeClient lobby;
    bool down = false;
    lobby.onConnectionChanged = [&] (bool c) { down = !c; };
    lobby.connect ("http://192.0.2.3", "lobby-secret");
    // No messages are pumped after connect, so the failure has to be reported before connect
    // returns.
    EXPECT_TRUE (down);
    EXPECT_FALSE (Virodad::AppLog::getLogFile().loadFileAsString().contains ("lobby-secret"));
}
