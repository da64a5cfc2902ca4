#pragma once

// The collaboration channel of the API server, in process: it numbers
// actions, acknowledges the author, forwards them to the others, keeps the
// latest snapshot, grants and denies locks and relays presence and chat.
// Sockets deliver their events through the message loop, as a real one does.

#include "cloud/collab/CollabSocket.h"

#include <map>
#include <memory>
#include <vector>

namespace VirodadTest
{
class FakeCollabServer
{
public:
    struct Connection;

    VirodadCollab::CollabSocketFactory factory (const juce::String& userId, const juce::String& role);

    // Fault switches.
    int dropAfterMessages = -1; // the next connection closes after this many messages from it
    bool refuseConnections = false;

    juce::StringArray addresses;   // as connected, token included
    juce::StringArray received;    // every text from any client
    juce::int64 seq = 0;
    juce::String snapshot;
    juce::String snapshotRefHash; // a snapshot stored by reference
    juce::int64 snapshotRefBytes = 0;
    juce::int64 snapshotSeq = -1;
    std::vector<std::pair<juce::int64, juce::var>> log; // actions after the snapshot

    void closeAll();
    int liveConnections() const;

private:
    friend struct Connection;
    void onOpen (Connection& c);
    void onText (Connection& c, const juce::String& text);
    void onClose (Connection& c);
    void sendTo (Connection& c, const juce::var& message);
    void broadcast (const juce::var& message, const Connection* except);
    void sendSync (Connection& c, juce::int64 since);

    std::vector<Connection*> connections;
    std::map<juce::String, juce::var> locks;
    int nextConn = 1;
};
} // namespace VirodadTest
