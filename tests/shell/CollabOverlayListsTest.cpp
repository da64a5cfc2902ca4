// The overlay lists the shell hands the arrangement, built from a session fed
// the server's messages: who shows a pointer or playhead, which locks draw.

#include "shell/ops/CollabOverlayLists.h"

#include "store/StateStore.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// Connects at once and sends nothing anywhere.
struct LoopSocket : VirodadCollab::CollabSocket
{
    // The session hands over its callbacks when it makes the socket, and they are kept here so
    // that start() can call them later.
    explicit LoopSocket (Events e) : events (std::move (e)) {}
    // Calls back before returning, so session.start() comes back already connected and the test
    // needs no message pump.
    void start() override { events.connected(); }
    void stop (int) override {}
    bool isRunning() const override { return true; }
    void sendText (const juce::String&) override {}
    Events events;
};

// Two tracks whose ids, 40 and 41, differ from their indices, 0 and 1, so a result that mixed up
// id and index would not pass. The clip lies on index 1.
VirodadStore::AppState twoTracksOneClip()
{
    VirodadStore::AppState state;
    for (int t = 0; t < 2; ++t)
    {
        VirodadStore::TrackState track;
        track.trackId = 40 + t;
        track.index = t;
        state.tracks.push_back (track);
    }
    VirodadStore::ContentState clip;
    clip.id = 9001;
    clip.trackIndex = 1;
    clip.startBeat = 6.0;
    clip.lengthBeats = 3.0;
    // A clip is entered twice: its id in the track's list and its record in the map under the same
    // id. The two have to agree.
    state.tracks[1].contentIds.push_back (clip.id);
    state.contents.emplace (clip.id, clip);
    return state;
}

juce::var parsed (const char* json)
{
    return juce::JSON::parse (json);
}
} // namespace

TEST (CollabOverlayLists, PointersLocksAndTheirRules)
{
    // Declared first and so destroyed last: the store and the session live entirely within JUCE's
    // initialised lifetime.
    juce::ScopedJuceInitialiser_GUI juce;
    VirodadStore::StateStore store;
    store.resetState (twoTracksOneClip());
    // The session is built on a reference to the store, so the store is declared before it and
    // outlives it.
    VirodadCollab::CollabSession session (store, [] (auto&, int, auto events) { return std::make_unique<LoopSocket> (std::move (events)); });

    EXPECT_TRUE (remoteCursorsFrom (&session, {}).empty()) << "no active session";
    EXPECT_TRUE (remoteCursorsFrom (nullptr, {}).empty());
    session.start ("wss://collab.invalid", "p", "t", false);
    auto& client = session.getClient();
    // The welcome names this connection "me", the id by which a lock later counts as the user's
    // own. Welcome and then sync take the client to live.
    client.handleText (R"({"t":"welcome","connId":"me","userId":"u0","projectRole":"edit","peers":[]})");
    client.handleText (R"({"t":"sync","seq":0,"actions":[]})");
    ASSERT_EQ (client.getState(), VirodadCollab::ConnectionState::live);

    // Alone: even a lock of the user's own draws nothing.
    client.handleText (R"({"t":"lockState","locks":[{"scope":"track/0","ownerConn":"me","color":"#112233"}]})");
    EXPECT_TRUE (lockOverlaysFrom (&session, store.getState()).empty());

    // Three peers with different data: a full one, one with an empty email and a colour that is no
    // hex triple, and one that will send only a playhead.
    client.handleText (R"({"t":"peerJoined","connId":"c2","userId":"u2","email":"ana@example.org","color":"#4caf50"})");
    client.handleText (R"({"t":"peerJoined","connId":"c3","userId":"u3","email":"","color":"abc"})");
    client.handleText (R"({"t":"peerJoined","connId":"c4","userId":"u4","email":"cy@example.org","color":"#e0443c"})");
    // This list replaces the earlier one: if the lock on track/0 were kept, three overlays would
    // come back below instead of two.
    client.handleText (R"({"t":"lockState","locks":[
        {"scope":"content/9001","ownerConn":"c2","color":"4caf50"},
        {"scope":"content/77","ownerConn":"c2","color":"#4caf50"},
        {"scope":"global","ownerConn":"c3","color":"#ffffff"},
        {"scope":"track/1","ownerConn":"me","color":"#112233"}]})");

    const auto locks = lockOverlaysFrom (&session, store.getState());
    ASSERT_EQ (locks.size(), 2u) << "an unknown clip and the global scope draw nothing";
    const auto clipLock = std::find_if (locks.begin(), locks.end(), [] (auto& l) { return l.isClip; });
    ASSERT_NE (clipLock, locks.end());
    // The message carried only the clip's id; its track, start and length are looked up in the
    // store.
    EXPECT_EQ (clipLock->clipId, 9001);
    EXPECT_EQ (clipLock->trackIndex, 1);
    EXPECT_DOUBLE_EQ (clipLock->clipStartBeat, 6.0);
    EXPECT_DOUBLE_EQ (clipLock->clipLengthBeats, 3.0);
    EXPECT_FALSE (clipLock->mine);
    // The lock's colour came without a leading # and is still read, as a fully opaque colour.
    EXPECT_EQ (clipLock->colour, juce::Colour (0xff4caf50));
    const auto trackLock = std::find_if (locks.begin(), locks.end(), [] (auto& l) { return !l.isClip; });
    // The user's own lock is drawn now that peers are present, and is marked as theirs.
    EXPECT_TRUE (trackLock->mine);
    EXPECT_EQ (trackLock->trackIndex, 1);

    // Keyed by connection id. Of the four, c2 has both parts, c3 has no usable cursor and no
    // playhead, c4 has a playhead only, and "gone" never joined.
    std::map<juce::String, juce::var> presence{
        {"c2", parsed (R"({"cursor":{"beat":12.5,"track":1},"playhead":3.25})")},
        {"c3", parsed (R"({"cursor":"not an object","isRecording":true})")},
        {"c4", parsed (R"({"playhead":8})")},
        {"gone", parsed (R"({"playhead":1})")},
    };
    const auto cursors = remoteCursorsFrom (&session, presence);
    ASSERT_EQ (cursors.size(), 2u) << "a cursor that is no object and a peer not in the session show nothing";
    // The name shown is the part of the email before the @.
    EXPECT_EQ (cursors[0].displayName, "ana");
    EXPECT_TRUE (cursors[0].hasCursor);
    EXPECT_DOUBLE_EQ (cursors[0].cursorBeat, 12.5);
    EXPECT_EQ (cursors[0].cursorTrack, 1);
    EXPECT_TRUE (cursors[0].hasPlayhead);
    EXPECT_DOUBLE_EQ (cursors[0].playheadBeat, 3.25);
    EXPECT_EQ (cursors[1].displayName, "cy");
    // A playhead alone is enough to be listed, but the entry must say that it has no pointer.
    EXPECT_FALSE (cursors[1].hasCursor);
    EXPECT_EQ (cursors[1].colour, juce::Colour (0xffe0443c));

    session.stop();
    // The presence map is still full, so the empty list comes from the stopped session and not
    // from missing data.
    EXPECT_TRUE (remoteCursorsFrom (&session, presence).empty());
    EXPECT_TRUE (lockOverlaysFrom (&session, store.getState()).empty());
}
