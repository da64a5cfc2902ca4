#pragma once

#include "shell/AppShellForward.h"

class AppShell;

// The effect slots' windows: the floating editors closed, the detail windows kept in
// step, the EQ tab's view made, a slot looked up in the engine.
struct ShellEffectWindowOps
{
    // The floating plug-in, MIDI-effect and effect detail windows; the EQ tab stays.
    static void closePluginEditorWindows (AppShell& shell);
    static void syncEffectDetailWindows (AppShell& shell);
    static void ensureBottomEqView (AppShell& shell);
    static EffectSlot* engineEffectSlot (AppShell& shell, int trackIndex, int slotIndex);
};
