#include "shell/AppShell.h"

namespace
{
bool isProjectFile (const juce::String& path) { return juce::File (path).hasFileExtension (".kelv"); }
} // namespace

bool AppShell::isInterestedInFileDrag (const juce::StringArray& files)
{
    return std::any_of (files.begin(), files.end(), isProjectFile);
}

void AppShell::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
        if (isProjectFile (path) && juce::File (path).existsAsFile())
        {
            openProjectFile (juce::File (path));
            return;
        }
}

// The shell's own keys while no command binding is installed: space plays
// or stops, the undo and redo keys step the history.
bool AppShell::handleBuiltInKeys (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key == juce::KeyPress::spaceKey)
    {
        startPlayback ("key");
        return true;
    }
    if (!mods.isCommandDown())
        return false;
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)key.getKeyCode());
    if (letter == 'Z' && !mods.isShiftDown())
        performUndo();
    else if (letter == 'Z' || letter == 'Y')
        performRedo();
    else
        return false;
    return true;
}
