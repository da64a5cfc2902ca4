#pragma once

#include "shell/TestStateRequest.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Virodad
{
// The state server automated tests talk to, made only in test mode. Each
// connection carries one request and gets one reply, then is closed. It
// listens on the loopback address alone and drops a client that stays silent.
class TestStateServer final : public juce::Thread
{
public:
    static constexpr int defaultPort = 47230;
    static constexpr int clientTimeoutMs = 2000;
    static constexpr int maxRequestBytes = 1023;

    TestStateServer();
    ~TestStateServer() override;

    // Opens a new listening socket on `port` and starts the thread; a busy
    // port answers false, and nothing runs.
    bool start (int port);
    bool isListening() const noexcept { return socket != nullptr; }
    int getPort() const noexcept { return port; }

    // Set before start; called on the server thread.
    TestStateProviders providers;

    void run() override;

private:
    void serveClient (juce::StreamingSocket& client);

    // Made before the thread starts and deleted after it stops; the one call
    // from another thread is close(), which ends a wait on it.
    std::unique_ptr<juce::StreamingSocket> socket;
    int port = defaultPort;
};
} // namespace Virodad
