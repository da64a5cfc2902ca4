#pragma once

#include "shell/AppShellForward.h"

#include <functional>
#include <memory>

class AppShell;
namespace juce
{
class FileChooser;
}

// The shell's own messages and file choosers: one chooser at a time, the open flag the
// keys and the window follow.
struct ShellDialogOps
{
    // A themed message owned by the shell; tests read them through the hook instead.
    static void showShellMessage (AppShell& shell, const juce::String& title, const juce::String& text);
    // Launches chooser as the shell's current one; chosen gets the result while the shell lives.
    static void launchShellFileChooser (AppShell& shell, std::unique_ptr<juce::FileChooser> chooser, int flags,
                                        std::function<void (const juce::File&)> chosen);
    // Sets or clears the open-chooser flag; on closing the main window takes the keys back.
    static void setFileChooserOpen (AppShell& shell, bool open);
};
