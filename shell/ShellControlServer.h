#pragma once

// The shell's control server: made when remote access is on, listening on the
// first free of ten ports, its commands run through the shell's control host.
// Stopped before the host goes; the host reports shutting down first, so a
// client thread waiting for the message thread lets go.
#include "remote/server/WebSocketControlServer.h"
#include "shell/MonitorStreamPump.h"
#include "shell/ShellControlHost.h"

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
    };

    // Null when no port of the ten could be had (logged).
    static std::unique_ptr<ShellControlServer> start (ShellControlHost& host, const Options& options);
    ~ShellControlServer();

    WebSocketControlServer& getServer() noexcept { return server; }
    MonitorStreamPump& getMonitorStream() noexcept { return *monitor; }
    int getPort() const noexcept { return server.getPort(); }

private:
    ShellControlServer() = default;
    WebSocketControlServer server;
    // Made before listening and gone after the server stops; its start and
    // stop requests come from client threads as posted messages that hold a
    // weak reference, so none reaches a server already gone.
    std::unique_ptr<MonitorStreamPump> monitor;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ShellControlServer)
};
} // namespace Virodad
