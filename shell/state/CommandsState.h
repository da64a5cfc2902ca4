#pragma once

#include "widgets/CommandSet.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace Virodad
{
// The application's commands: the registry the control API and the palette
// read, the main and the floating-window sets, and the numbered menu items.
// Message thread (shell/AppCommands.cpp, AppMenus.cpp, ShellControlHost*.cpp).
struct ShellCommandsState
{
    // The registry lives longer than the sets that publish into it.
    CommandRegistry commandRegistry;
    // Both start unpublished; the command registration publishes the main set.
    CommandSet mainCommands, floatingWindowCommands;
    std::map<int, juce::String> menuCommandIds;
    // Numbered commands registered without an action: their menu items stay disabled.
    std::set<int> inertMenuNumbers;
};
} // namespace Virodad
