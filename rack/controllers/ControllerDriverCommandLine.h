#pragma once

// The command a controller driver runs with. Arguments go to the process as
// a list, never through a shell, so no device name or path can add a
// command; a value that starts with "-" is joined to its flag ("--flag=value")
// so the driver's argument reader cannot take it for an option of its own.
// The script must lie inside the driver's folder. Any thread.

#include "rack/controllers/ControllerRuntimeManager.h"

namespace Virodad
{
// Empty when the interpreter is not an absolute path or the script would
// leave the driver's folder.
juce::StringArray buildDriverCommandLine (const juce::File& runtimeScript,
                                          const ControllerRuntimeManager::DriverInfo& driver, int port,
                                          const juce::String& deviceIdentifier, const juce::String& deviceName,
                                          const juce::File& logFile, const juce::File& interpreter);

// The list as one line for the log: arguments holding a blank, a tab or a
// double quote are quoted, inner quotes escaped.
juce::String describeDriverCommandLine (const juce::StringArray& arguments);

// The variable a driver reads the control server's token from, to send it
// where a client sends the password; other users can read a command line,
// not a process's environment.
constexpr const char* driverControlTokenVariable = "VIRODAD_CONTROL_TOKEN";
// What a driver's process adds to the inherited environment: the token, when there is one.
juce::StringPairArray buildDriverEnvironment (const juce::String& controlToken);

// "<driver id, '/' as ' - '> - <device name>.log", made legal as a file name.
juce::String driverLogFileName (const juce::String& driverId, const juce::String& deviceName);
} // namespace Virodad
