#pragma once

// Whether controller drivers may run now, from the shell's remote-access
// state: in test mode or with remote access off every driver stops; while
// the control server has not started the running ones are left alone; else
// they are matched to the opened MIDI inputs. Plain values, any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
struct ControllerRuntimeState
{
    bool testMode = false;
    bool remoteEnabled = false;
    bool serverStarted = false;
    bool hasPassword = false;
    bool hasMidiController = false;
    int remotePort = 5555;
};

struct ControllerRuntimeSync
{
    enum class Action
    {
        shutdown,
        leaveAlone,
        matchOpenedInputs,
        matchNoInputs
    };
    Action action = Action::shutdown;
    int port = 0;              // 0: not set (test mode)
    juce::StringArray logLines; // "[Controllers] ..." in order
};

ControllerRuntimeSync decideControllerRuntimeSync (const ControllerRuntimeState& state);
} // namespace Virodad
