#pragma once

// The in-process collaboration server reached over real WebSocket
// connections on this computer: each upgraded connection on 127.0.0.1 becomes
// one client of the FakeCollabServer, so the programs' own sockets (their
// worker threads, frames, pings and reconnects) carry every message.
// The role of a connection comes from its address's token.

#include "cloud/FakeCollabServer.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace VirodadTest
{
class LoopbackCollabRelay : private juce::Thread
{
public:
    // token -> (userId, role)
    LoopbackCollabRelay (FakeCollabServer& server, std::map<juce::String, std::pair<juce::String, juce::String>> users);
    ~LoopbackCollabRelay() override;

    int getPort() const { return listener.getBoundPort(); }
    // Sends the programs' collaboration address to the relay's port instead.
    VirodadCollab::CollabSocketFactory realSocketsToRelay() const;
    // The same for a program in another process, told the relay's port.
    static VirodadCollab::CollabSocketFactory realSocketsToPort (int port);
    int upgradedConnections() const { return upgraded.load(); }

private:
    struct Link;
    void run() override;

    FakeCollabServer& server;
    const std::map<juce::String, std::pair<juce::String, juce::String>> users;
    juce::StreamingSocket listener;
    std::vector<std::unique_ptr<Link>> links;
    std::atomic<int> upgraded{0};
};
} // namespace VirodadTest
