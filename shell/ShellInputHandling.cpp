#include "shell/AppShell.h"
#include "shell/state/CommandsState.h"

namespace
{
bool isProjectFile (const juce::String& path) { return juce::File (path).hasFileExtension (".kelv"); }
} // namespace

// Dropped project files (ShellInputHandling.cpp): the first one opens
// after the unsaved-changes question.
bool AppShell::isInterestedInFileDrag (const juce::StringArray& files)
{
    return std::any_of (files.begin(), files.end(), isProjectFile);
}

void AppShell::filesDropped (const juce::StringArray& files, int, int)
{
    // The first project file of the drop is the one; the rest is ignored.
    for (const auto& path : files)
        if (isProjectFile (path))
        {
            openProjectFile (juce::File (path));
            return;
        }
}

// The command bindings of one pass (0: priority, 1: the rest): keys from a
// popped-out window try the floating-window bindings first.
bool AppShell::runCommandBindings (const juce::KeyPress& key, int pass, bool fromTabWindow)
{
    return (fromTabWindow && commands->floatingWindowCommands.handleKeyPress (key, pass)) || commands->mainCommands.handleKeyPress (key, pass);
}

