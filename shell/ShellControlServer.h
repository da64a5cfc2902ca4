#pragma once

// The shell's control server: made when remote access is on, listening on the
// first free of ten ports, its commands run through the shell's control host.
// Stopped before the host goes; the host reports shutting down first, so a
// client thread waiting for the message thread lets go.
#include "remote/server/WebSocketControlServer.h"
#include "shell/ShellControlHost.h"

#include <functional>
#include <memory>

namespace Virodad
{
class ShellControlServer
{
public:
    struct Options
    {
        int port = 5555;
        bool allowNetworkAccess = false;
        juce::String password;        // empty: only while bound to 127.0.0.1
        juce::File credentialsFolder; // the folder of "settings.xml"
        // The shell's monitor stream: its description, and the switch that a
        // client's start or stop request reaches on the message thread.
        std::function<juce::var()> describeMonitorStream;
        std::function<void (bool active)> setMonitorStreamActive;
    };

    // Null when no port of the ten could be had (logged).
    static std::unique_ptr<ShellControlServer> start (ShellControlHost& host, const Options& options);
    ~ShellControlServer();

    WebSocketControlServer& getServer() noexcept { return server; }
    int getPort() const noexcept { return server.getPort(); }

private:
    ShellControlServer() = default;
    WebSocketControlServer server;
};
} // namespace Virodad
