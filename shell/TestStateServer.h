#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Virodad
{
// The state server automated tests talk to, made only in test mode. It
// listens on the loopback address alone, answers one client at a time and
// drops a client that stays silent. It answers "PING" with "PONG" and every
// other line through `answerCommand`; an empty answer is an unknown command.
class TestStateServer final : public juce::Thread
{
public:
    static constexpr int defaultPort = 47230;
    static constexpr int clientTimeoutMs = 2000;

    explicit TestStateServer (int port = defaultPort);
    ~TestStateServer() override;

    // Opens the listening socket on 127.0.0.1 and starts the thread; a busy
    // port is logged and answers false, and nothing runs.
    bool start();
    bool isListening() const noexcept { return socket != nullptr; }
    int getPort() const noexcept { return port; }

    // Filled by the shell; called on the server thread.
    std::function<juce::String (const juce::String& command)> answerCommand;

    void run() override;

private:
    void serveClient (juce::StreamingSocket& client);

    // Made before the thread starts and deleted after it stops; the one call
    // from another thread is close(), which ends a blocked accept.
    std::unique_ptr<juce::StreamingSocket> socket;
    const int port;
};
} // namespace Virodad
