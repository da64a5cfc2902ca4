#pragma once

#include "shell/PluginEditorGuards.h"

#include <memory>

namespace Virodad
{
class PluginWindowTypingKeys;

// The plug-in, MIDI-effect and effect detail windows the shell keeps open,
// and the key listener they all share, which hands typed notes to the
// typing piano (made with the first window and kept after them all).
// Message thread (shell/AppShellEditorWindows.cpp and the windows' readers).
struct ShellEditorWindowsState
{
    ShellEditorWindowsState(); // shell/AppShellEditorWindows.cpp, with the listener's header
    ~ShellEditorWindowsState();

    std::unique_ptr<PluginWindowTypingKeys> typingKeys;
    PluginEditorWindows windows;
};
} // namespace Virodad
