/*
 * Maps one snapshot of the shell's state to an action, a port and log lines, and carries nothing
 * out itself. The checks stand in order of precedence and the first that applies returns, so each
 * later check relies on the earlier ones having passed.
 */
#include "shell/ControllerRuntimeSync.h"

namespace Virodad
{
ControllerRuntimeSync decideControllerRuntimeSync (const ControllerRuntimeState& s)
{
    ControllerRuntimeSync out;
    // Leaves the defaults in place: shutdown as the action and 0 as the port.
    if (s.testMode)
    {
        out.logLines.add ("[Controllers] test mode active, skipping controller runtime sync");
        return out;
    }
    // Set ahead of the remaining returns so that they all carry a port in range: 80 becomes 1025,
    // 70000 becomes 65535.
    out.port = juce::jlimit (1025, 65535, s.remotePort);
    if (!s.remoteEnabled)
    {
        out.logLines.add ("[Controllers] remote access is off - no controller scripts will run (Preferences > Remote > Access)");
        return out;
    }
    if (!s.serverStarted)
    {
        out.action = ControllerRuntimeSync::Action::leaveAlone;
        out.logLines.add ("[Controllers] WS server not started yet; defer controller runtime sync");
        return out;
    }
    // Only adds a warning; the action is still chosen below.
    if (s.hasPassword)
        out.logLines.add ("[Controllers] remote access has a password - controller scripts send none and will be "
                          "refused (clear it in Preferences > Remote)");
    if (s.hasMidiController)
    {
        out.action = ControllerRuntimeSync::Action::matchOpenedInputs;
        out.logLines.add ("[Controllers] syncing runtime with opened MIDI inputs");
    }
    else
    {
        out.action = ControllerRuntimeSync::Action::matchNoInputs;
        out.logLines.add ("[Controllers] no MIDI controller instance; refreshing runtime with no inputs");
    }
    return out;
}
} // namespace Virodad
