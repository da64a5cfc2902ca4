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

bool AppShell::keyPressed (const juce::KeyPress& key)
{
    // Priority bindings first, then text entry keeps its keys, then the rest.
    if (mainCommands.handleKeyPress (key, 0))
        return true;
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return false;
    return mainCommands.handleKeyPress (key, 1);
}

// Keys from child and popped-out windows: the floating-window bindings first.
bool AppShell::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (floatingCommands.handleKeyPress (key, 0) || mainCommands.handleKeyPress (key, 0))
        return true;
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return false;
    return floatingCommands.handleKeyPress (key, 1) || mainCommands.handleKeyPress (key, 1);
}
