#pragma once

#include "shell/AppShellForward.h"

class AppShell;

// The commands' own steps: a command's shortcut text for the menus, the song's MIDI
// export and the action-trace commands.
struct ShellCommandOps
{
    static juce::String shortcutTextFor (const AppShell& shell, const juce::String& commandId);
    static void exportSongAsMidi (AppShell& shell);
    static void startActionRecording (AppShell& shell);
    static void replayActionTrace (AppShell& shell);
};
