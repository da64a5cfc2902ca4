#pragma once

// What the shell needs to start the control server (message thread):
//   1. make the server; set credentialsFolder (the folder of "settings.xml"),
//      webRoot (findControlWebRoot), allowNetworkAccess, onLog
//      (isNormalControlLogLine picks normal or verbose), commandHandler
//      (executeControlCommandOnMessageThread with the shell as host) and the
//      two monitor-stream callbacks;
//   2. setPassword: the stored "remotePassword", made by
//      generateRemotePassword when there is none (test mode may leave it
//      empty; the server then lets clients in only while bound to 127.0.0.1);
//   3. listenOnFirstFreePort with the configured port; on failure show the
//      "WebSocket Control Server" message and delete the server.
// Before deleting the server at shut-down the host must already report that
// it shuts down, so that a client thread waiting in the bridge lets go.
#include "remote/server/WebSocketControlServer.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
constexpr int controlServerPortAttempts = 10;

// The configured port and the next nine (never above 65535); the port in
// use, or -1. Each refused port is logged as a verbose line.
int listenOnFirstFreePort (WebSocketControlServer& server, int configuredPort,
                           const std::function<void (const juce::String&, bool verbose)>& log);

// "web" beside the executable, else in the working folder; the first that
// has an "index.html", else an empty file.
juce::File findControlWebRoot (const juce::File& executable, const juce::File& workingFolder,
                               const std::function<void (const juce::String&)>& verboseLog = {});

// 128 random bits from the TLS library's generator as 22 URL-safe characters.
juce::String generateRemotePassword();

// This run's token for the helper programs the program starts on this
// computer (the controller scripts get it in their environment, never on
// their command line): 32 bytes of std::random_device as 64 hex digits, made
// at the first call. Empty when no randomness could be had. Any thread.
juce::String localClientTokenForThisRun();

// Lines with "failed", "exception" or "rejected" are normal log lines; the rest verbose.
bool isNormalControlLogLine (const juce::String& line);
} // namespace Virodad
