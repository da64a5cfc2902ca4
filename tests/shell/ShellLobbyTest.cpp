/*
 * Exercises ShellLobby against a fake HTTP server for the catalog and a socket that carries
 * nothing, so a test plays the server by handing JSON text to handleText. The Lobby helper wires
 * the dependencies to its own fields: assigning the token or the clock changes what ShellLobby
 * sees at its next call. Outcomes are read from the view state, the collected toasts, the log file
 * and, in the last test, a real LobbyPanel. Catalog replies arrive asynchronously and need the
 * message loop pumped, while the effects of handleText are checked straight after the call. Card,
 * row and list-size rules are tested without any server.
 */
#include "shell/ops/ShellLobby.h"

#include "cloud/FakeCloudServer.h"
#include "cloud/collab/CollabStatus.h"
#include "widgets/LobbyPanel.h"

#include "Common/AppLog.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using Virodad::ShellLobby;
using VirodadCollab::LobbyClient;
using VirodadCollab::LobbyRealtimeClient;

namespace
{
// Shared by the Lobby helper and the expected identityColour calls, so both sides of a colour
// comparison start from the same accent.
const juce::Colour accent (0xff3d8bfd);

// A channel that never connects: the test speaks for the server.
struct SilentSocket : VirodadCollab::CollabSocket
{
    // Starting and stopping flip a flag and nothing else, so no connection or thread can disturb
    // the order of events in a test.
    void start() override { running = true; }
    void stop (int) override { running = false; }
    bool isRunning() const override { return running; }
    void sendText (const juce::String& text) override { sent.add (text); }
    bool running = false;
    juce::StringArray sent;
};

// The lambdas capture this and ShellLobby is given the address of view, so a Lobby must stay where
// it was built. The lobby member is declared last and therefore destroyed first, while the token,
// toasts, clock and view it reaches are still alive.
struct Lobby
{
    explicit Lobby (const juce::String& url)
    {
        ShellLobby::Dependencies d;
        // Captured by copy, because the reference parameter may be bound to a temporary such as
        // the result of server.baseUrl().
        d.baseUrl = [url] { return url; };
        // Read at call time: clearing token signs the user out as of the next refreshLobbyView.
        d.sessionToken = [this] { return token; };
        d.accountEmail = [] { return juce::String ("pat@example.org"); };
        d.accent = [] { return accent; };
        d.showToast = [this] (const juce::String& text) { toasts.add (text); };
        // The Events argument is dropped, so the socket can't report anything back. The recorded
        // addresses show how many channels were opened.
        d.socketFactory = [this] (const juce::String& address, int, VirodadCollab::CollabSocket::Events)
        {
            addresses.add (address);
            return std::unique_ptr<VirodadCollab::CollabSocket> (new SilentSocket());
        };
        // Time stands still unless a test moves clock, so the toast interval doesn't depend on how
        // fast the machine runs.
        d.nowMs = [this] { return clock; };
        lobby = std::make_unique<ShellLobby> (std::move (d));
        lobby->setView (&view, [] { return true; });
    }
    juce::String token = "lobby-token-7";
    juce::StringArray toasts, addresses;
    juce::uint32 clock = 100000;
    Virodad::LobbyViewState view;
    std::unique_ptr<ShellLobby> lobby;
};
} // namespace

TEST (ShellLobbyRecords, CardsRowsAndChatFollowTheirRules)
{
    LobbyClient::CatalogEntry entry;
    entry.id = "p1";
    entry.ownerEmail = "ana@example.org";
    entry.status = "complete";
    entry.audioHash = "abc";
    // One millisecond short of 62 seconds: the card must cut down to 61, where rounding would give
    // 62.
    entry.audioDurationMs = 61999;
    entry.updatedAt = 55;
    auto card = ShellLobby::makeProjectCard (entry, accent);
    // With no ownerName, the label is the e-mail's part before the @. Genre and tempo likewise
    // fall back to "Project" and 120.
    EXPECT_EQ (card.ownerLabel, "ana");
    EXPECT_EQ (card.genreLabel, "Project");
    EXPECT_EQ (card.bpm, 120);
    EXPECT_TRUE (card.complete);
    EXPECT_EQ (card.previewFileName, "latest-export.mp3");
    EXPECT_EQ (card.durationSeconds, 61);
    // publishedAt is still unset, so the card shows updatedAt; once it is set to 77 below, it wins
    // over 55.
    EXPECT_EQ (card.date, 55);
    // The colour is derived from the e-mail until there is an ownerId, then from that id, as the
    // second card shows.
    EXPECT_EQ (card.colour, Virodad::identityColour ("ana@example.org", accent));
    EXPECT_GE (card.coverSeed, 0);
    EXPECT_LT (card.coverSeed, 100000);
    entry.ownerId = "u9";
    entry.ownerName = "Ana B";
    entry.genre = "House";
    entry.bpm = 124;
    entry.publishedAt = 77;
    card = ShellLobby::makeProjectCard (entry, accent);
    EXPECT_EQ (card.ownerLabel, "Ana B");
    EXPECT_EQ (card.genreLabel, "House");
    EXPECT_EQ (card.bpm, 124);
    EXPECT_EQ (card.date, 77);
    EXPECT_EQ (card.colour, Virodad::identityColour ("u9", accent));

    // Columns: status, activity, expected kind, expected text. An unlisted status such as "away"
    // counts as kind 0, "Online". An activity replaces the text but not the kind: idle with
    // "mixing" stays 2.
    const std::tuple<const char*, const char*, int, const char*> statuses[] = {
        {"producing", "", 1, "Producing"}, {"idle", "", 2, "Idle"}, {"away", "", 0, "Online"}, {"idle", "mixing", 2, "mixing"}};
    for (const auto& [status, activity, kind, text] : statuses)
    {
        LobbyRealtimeClient::OnlineUser user;
        user.userId = "u1";
        user.status = status;
        user.activity = activity;
        const auto row = ShellLobby::makeOnlineRow (user, accent);
        EXPECT_EQ (row.statusKind, kind) << status;
        EXPECT_EQ (row.statusText, text) << status;
        EXPECT_EQ (row.name, "user");
    }

    LobbyRealtimeClient::ChatMsg anonymous;
    anonymous.id = 4;
    // A message without a userId belongs to nobody, so it gets a fixed grey instead of an identity
    // colour.
    EXPECT_EQ (ShellLobby::makeChatRow (anonymous, "me", false, accent).colourText, "#8a9096");
    EXPECT_FALSE (ShellLobby::makeChatRow (anonymous, "me", false, accent).mayEdit);
    EXPECT_TRUE (ShellLobby::makeChatRow (anonymous, "me", true, accent).mayEdit) << "an administrator edits every message with an id";
    LobbyRealtimeClient::ChatMsg own = anonymous;
    own.userId = "me";
    const auto ownRow = ShellLobby::makeChatRow (own, "me", false, accent);
    EXPECT_TRUE (ownRow.mine);
    EXPECT_TRUE (ownRow.mayEdit);
    EXPECT_TRUE (ownRow.colourText.startsWith ("#"));
    // A hash and six hex digits: the text must carry no alpha part.
    EXPECT_EQ (ownRow.colourText.length(), 7);
    // Id 0 marks a message the server hasn't confirmed. There is nothing to address an edit to, so
    // even the author as administrator may not edit it.
    own.id = 0;
    EXPECT_FALSE (ShellLobby::makeChatRow (own, "me", true, accent).mayEdit);
}

TEST (ShellLobby, CatalogFailuresToastOncePerFourSecondsAndLogEachTime)
{
    // A log of this test's own: the shared test log is renamed when it grows,
    // which could part the two lines the test counts.
    const juce::TemporaryFile log (".log");
    const auto sharedLog = Virodad::AppLog::getLogFile();
    Virodad::AppLog::setLogFile (log.getFile());
    // Runs on early returns from a failed ASSERT too. Being declared after log, it is destroyed
    // first, so the logger is back on the shared file before the temporary one is deleted.
    struct Restore
    {
        juce::File file;
        ~Restore() { Virodad::AppLog::setLogFile (file); }
    } restore{sharedLog};
    // A fresh Uuid makes the text unique, so logged() can't count lines from another failure.
    const auto reason = "down " + juce::Uuid().toString();
    VirodadTest::FakeCloudServer server{[reason] (const VirodadTest::FakeCloudServer::Request&, int)
                                        { return VirodadTest::FakeCloudServer::Response::text (503, "{\"error\":\"" + reason + "\"}"); }};
    Lobby l (server.baseUrl());
    l.lobby->fetchLobbyCatalog ("trending", {});
    // The first failure must be fully handled before the clock moves, or its toast would be
    // stamped with the later time.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return l.toasts.size() == 1; }));
    // From 100000 to 101000 is one second, well inside the four-second window, so the second
    // failure must stay without a toast.
    l.clock += 1000;
    l.lobby->fetchLobbyCatalog ("trending", {});
    // This shows that the second request reached the server, not that its failure was handled; the
    // wait for two log lines below covers that.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return server.requestCount() == 2; }));
    const auto logged = [&]
    {
        int lines = 0;
        for (const auto& line : juce::StringArray::fromLines (Virodad::AppLog::getLogFile().loadFileAsString()))
            lines += line.contains ("Lobby catalog fetch failed: " + reason) ? 1 : 0;
        return lines;
    };
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return logged() == 2; }));
    // Comparing the whole array also fails on a second toast.
    EXPECT_EQ (l.toasts, juce::StringArray ("Couldn't load the lobby. Check your connection."));
    EXPECT_FALSE (l.view.isCatalogLoading());
}

TEST (ShellLobby, SignedInFeedsOnlineUsersAndChatSignedOutClosesTheChannel)
{
    VirodadTest::FakeCloudStore cloud;
    VirodadTest::FakeCloudServer server{cloud.handler()};
    Lobby l (server.baseUrl());
    l.lobby->refreshLobbyView();
    ASSERT_EQ (l.addresses.size(), 1);
    // Borrowed from the lobby and used again after sign-out, so signing out must close the socket
    // but keep this object.
    auto* realtime = l.lobby->getRealtime();
    ASSERT_NE (realtime, nullptr);
    realtime->handleText (R"({"t":"welcome","userId":"me","nick":"","isAdmin":false,"online":[{"userId":"zed","nick":"Zed","status":"producing"}]})");
    // The welcome lists Zed alone; the user's own row is added, and comes first.
    ASSERT_EQ (l.view.getOnlineUsers().size(), 2u);
    EXPECT_EQ (l.view.getOnlineUsers()[0].name, "pat") << "own nick empty: the e-mail's local part";
    EXPECT_EQ (l.view.getOnlineUsers()[1].statusText, "Producing");
    // A departure naming the user's own id is ignored: the own row stays as long as the user is
    // signed in.
    realtime->handleText (R"({"t":"peerLeft","userId":"me"})");
    EXPECT_EQ (l.view.getOnlineUsers().size(), 2u);
    realtime->handleText (R"({"t":"peerLeft","userId":"zed"})");
    EXPECT_EQ (l.view.getOnlineUsers().size(), 1u);

    // The own message shown before the server confirmed it takes its id.
    l.view.appendChatMessage ({"pat", "#ffffff", "hello", 0, true, 0, false});
    realtime->handleText (R"({"t":"chat","id":31,"userId":"me","author":"pat","text":"hello"})");
    ASSERT_EQ (l.view.getChat().size(), 1u);
    EXPECT_EQ (l.view.getChat()[0].messageId, 31);
    EXPECT_TRUE (l.view.getChat()[0].mayEdit);
    realtime->handleText (R"({"t":"chatEdited","id":31,"text":"hello all"})");
    EXPECT_EQ (l.view.getChat()[0].text, "hello all");
    realtime->handleText (R"({"t":"chatDeleted","id":31})");
    EXPECT_TRUE (l.view.getChat().empty());
    realtime->handleText (R"({"t":"error","code":"rate","message":"Slow down"})");
    // An error without a message has nothing to show, so the toast list still holds one entry.
    realtime->handleText (R"({"t":"error","code":"quiet"})");
    EXPECT_EQ (l.toasts, juce::StringArray ("Slow down"));
    EXPECT_EQ (l.view.getStatusText(), juce::String::fromUTF8 ("1 online  \xc2\xb7  0 public projects"));

    l.token.clear();
    l.lobby->refreshLobbyView();
    EXPECT_TRUE (l.lobby->getOnlineUsers().empty());
    EXPECT_FALSE (realtime->hasRunningSocket());
    EXPECT_TRUE (l.view.isSignedOut());
    EXPECT_EQ (l.view.getStatusText(), juce::String::fromUTF8 ("Not signed in  \xc2\xb7  0 public projects"));
    // Two refreshes, two catalog requests: the second went out with an empty token.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return server.requestCount() == 2; })) << "the catalog is public";
    EXPECT_FALSE (Virodad::AppLog::getLogFile().loadFileAsString().contains ("lobby-token-7"));
}

TEST (LobbyViewState, SearchFilterAndListSizes)
{
    Virodad::LobbyViewState view;
    std::vector<Virodad::LobbyProjectCard> cards (3);
    cards[0].title = "Night Drive";
    cards[1].ownerLabel = "nightowl";
    cards[2].genreLabel = "Techno";
    view.setCatalog (cards);
    // 134 per card plus 8, here 410. An empty result still takes one card's height, 142, as the
    // "zzz" search shows.
    EXPECT_EQ (view.cardListHeight(), 3 * 134 + 8);
    view.setSearchText ("NIGHT");
    // Matching ignores case and looks beyond the title: "NIGHT" finds one card by title and
    // another by ownerLabel.
    EXPECT_EQ (view.getVisibleCards().size(), 2u);
    view.setSearchText ("");
    EXPECT_EQ (view.getVisibleCards().size(), 3u);
    view.setSearchText ("zzz");
    EXPECT_EQ (view.cardListHeight(), 134 + 8);
    EXPECT_EQ (view.onlineListHeight(), 58 + 6);
}

TEST (ShellLobbyChat, IncomingMessagesReachThePanelOnceAndAConfirmationKeepsTheScroll)
{
    VirodadTest::FakeCloudStore cloud;
    VirodadTest::FakeCloudServer server{cloud.handler()};
    Lobby l (server.baseUrl());
    // Declared after l, so the panel goes away before the view state it refers to.
    Virodad::LobbyPanel panel (l.view);
    panel.setSize (900, 320);
    l.lobby->setView (&l.view, [] { return true; }, &panel);
    l.lobby->refreshLobbyView();
    auto* realtime = l.lobby->getRealtime();
    ASSERT_NE (realtime, nullptr);
    realtime->handleText (R"({"t":"welcome","userId":"me","nick":"Pat","isAdmin":false,"online":[]})");
    EXPECT_TRUE (panel.getChatEntry().isVisible());

    const auto& list = panel.getChatList();
    auto& viewport = panel.getChatViewport();
    // Computed afresh at each call because the list grows; 0 while the chat still fits its view.
    const auto atEnd = [&] { return std::max (0, list.getHeight() - viewport.getHeight()); };

    // The user's own message, shown before the server confirmed it.
    l.view.appendChatMessage ({"Pat", "#ffffff", "hello", 0, true, 0, false});
    ASSERT_EQ (list.getMessages().size(), 1u);
    for (int i = 1; i <= 30; ++i)
    {
        realtime->handleText (R"({"t":"chat","id":)" + juce::String (i) + R"(,"userId":"zed","author":"Zed","text":"line )"
                              + juce::String (i) + "\"}");
        // i messages from Zed plus the user's own one at the top.
        ASSERT_EQ (list.getMessages().size(), (size_t) i + 1) << "each message once, not again from the refill";
        EXPECT_EQ (viewport.getViewPositionY(), atEnd()) << i;
    }
    ASSERT_GT (atEnd(), 0) << "the chat is taller than its view";
    EXPECT_EQ (list.getMessages().back().text, "line 30");
    EXPECT_FALSE (list.getMessages().back().isOwn);

    // Scrolled back to the top, the confirmation of the own message gives it its id where it is.
    viewport.setViewPosition (0, 0);
    // Same author and text as the entry with id 0, so it is taken as that entry's confirmation:
    // the count stays 31 and no row is added.
    realtime->handleText (R"({"t":"chat","id":99,"userId":"me","author":"Pat","text":"hello"})");
    ASSERT_EQ (list.getMessages().size(), 31u);
    EXPECT_EQ (list.getMessages()[0].serverId, 99);
    EXPECT_TRUE (list.getMessages()[0].canEdit);
    EXPECT_EQ (viewport.getViewPositionY(), 0) << "a confirmation does not scroll";
    EXPECT_EQ (l.view.getChat()[0].messageId, 99) << "the state follows the panel";
    EXPECT_EQ (l.view.getChat().size(), 31u);

    // A second own message with the same text has no entry left to confirm: it is appended.
    realtime->handleText (R"({"t":"chat","id":100,"userId":"me","author":"Pat","text":"hello"})");
    ASSERT_EQ (list.getMessages().size(), 32u);
    // The view was at the top until now, so an appended message scrolls to the end where a
    // confirmation did not.
    EXPECT_EQ (viewport.getViewPositionY(), atEnd());
    // Edits still reach the panel through the state.
    realtime->handleText (R"({"t":"chatEdited","id":100,"text":"hello again"})");
    EXPECT_EQ (list.getMessages().back().text, "hello again");
    l.view.setSignedOut (true);
    EXPECT_FALSE (panel.getChatEntry().isVisible()) << "signed out, nothing to type into";
    // Detaches the lobby from the panel, which is destroyed before l and would otherwise leave it
    // holding a dangling pointer.
    l.lobby->setView (nullptr, {});
}
