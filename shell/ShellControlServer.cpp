/*
 * Configures the remote-control server completely before it listens: folders, log sink, command
 * handler, password, token and monitor-stream callbacks go in first, so an early client finds them
 * in place. The caller gets a listening server or null. Commands arrive on client threads and
 * cross to the message thread through the host, which is captured by reference.
 */
#include "shell/ShellControlServer.h"

#include "Common/AppLog.h"
#include "remote/ControlCommandBridge.h"
#include "remote/server/ControlServerStart.h"

namespace Virodad
{
std::unique_ptr<ShellControlServer> ShellControlServer::start (ShellControlHost& host, const Options& options)
{
    // The constructor is private, so std::make_unique could not call it; the unique_ptr takes the
    // new object directly.
    std::unique_ptr<ShellControlServer> owner (new ShellControlServer());
    auto& server = owner->server;
    server.credentialsFolder = options.credentialsFolder;
    server.webRoot = findControlWebRoot (juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                         juce::File::getCurrentWorkingDirectory(),
                                         [] (const juce::String& line) { AppLog::verbose (line); });
    server.allowNetworkAccess = options.allowNetworkAccess;
    server.onLog = [] (const juce::String& line)
    {
        if (isNormalControlLogLine (line))
            AppLog::write (line);
        else
            AppLog::verbose (line);
    };
    // Client threads call this; the host outlives the server (the shell stops it first).
    server.commandHandler = [&host] (const juce::String& method, const juce::var& params)
    { return executeControlCommandOnMessageThread (host, method, params); };
    server.setPassword (options.password);
    server.setLocalClientToken (localClientTokenForThisRun()); // what the controller scripts sign in with

    server.monitorStreamFormatProvider = options.describeMonitorStream;
    // Client threads report; the shell's switch posts itself to the message thread.
    server.onMonitorStreamActiveChanged = options.setMonitorStreamActive;

    const auto port = listenOnFirstFreePort (server, options.port, [] (const juce::String& line, bool verbose)
    {
        if (verbose)
            AppLog::verbose (line);
        else
            AppLog::write (line);
    });
    // Returning null destroys `owner`, so the destructor's stop() also runs on a server that never
    // got a port.
    if (port < 0)
    {
        AppLog::write ("[WS CONTROL] no free port from " + juce::String (options.port) + "; remote control is off");
        return nullptr;
    }
    AppLog::write ("[WS CONTROL] listening on " + WebSocketControlServer::bindAddress (options.allowNetworkAccess) + ":"
                   + juce::String (port));
    return owner;
}

ShellControlServer::~ShellControlServer()
{
    // Stopping here happens while the server member and the callbacks stored in it still exist;
    // members are destroyed only after this body.
    server.stop();
}
} // namespace Virodad
