#pragma once

#include "shell/AppShellForward.h"

class AppShell;
namespace juce
{
class KeyPress;
}

// The commands' own steps: a command's shortcut text for the menus, the key bindings'
// run, the song's MIDI export and the action-trace commands.
struct ShellCommandOps
{
    static juce::String shortcutTextFor (const AppShell& shell, const juce::String& commandId);
    static bool runCommandBindings (AppShell& shell, const juce::KeyPress& key, int pass, bool fromTabWindow);
    static void exportSongAsMidi (AppShell& shell);
    static void startActionRecording (AppShell& shell);
    static void replayActionTrace (AppShell& shell);
};
