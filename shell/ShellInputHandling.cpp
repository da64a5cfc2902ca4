#include "shell/AppShell.h"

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
