// Audio from a control client lands as a browser sample drop does.

#include "shell/AppShell.h"
#include "shell/ShellControlHost.h"
#include "browser/BrowserDropController.h"
#include "shell/ShellControlServer.h"

namespace Virodad
{
bool ShellControlHost::hasSampleDropController() { return shell.getBrowserDrops() != nullptr; }

bool ShellControlHost::dropSampleOnTrack (int trackIndex, const juce::File& file, double beat)
{
    auto* drops = shell.getBrowserDrops();
    return drops != nullptr && drops->handleSampleDrop (trackIndex, file, beat);
}
} // namespace Virodad
