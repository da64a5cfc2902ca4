#pragma once

#include "remote/ControlCommandHost.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace Virodad
{
// One "ui." command a control surface steers the window with: the shell puts
// it into its command set under the category "UI" (so menus and the palette
// list it too), and the executor runs it through the registry. The body builds
// its whole reply; params may be void (a menu or a key ran it).
struct ControlSurfaceCommand
{
    juce::String id, label;
    std::function<juce::var (const juce::var& params)> run;
};

// All fourteen, in their registry order: track focus, browser toggle, active
// panel, bottom tab and height, tracks view, the routing edits, browser walk.
std::vector<ControlSurfaceCommand> makeControlSurfaceCommands (ControlCommandHost& host);
} // namespace Virodad
