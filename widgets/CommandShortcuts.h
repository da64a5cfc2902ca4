#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Controls that trigger an application command name it in the component
// property "virodadCommandId"; tooltips then show the command's current key
// binding, taken from one process-wide provider that the command registry
// installs and the shell removes at shut-down. Message thread only.
namespace Virodad
{
const juce::Identifier& commandIdProperty();

// An empty id removes the property.
void setCommandIdProperty (juce::Component& component, const juce::String& commandId);

// The provider returns a command's shortcut text (empty without a binding);
// an empty function removes it.
void setShortcutTextProvider (std::function<juce::String (const juce::String&)> provider);
std::function<juce::String (const juce::String& commandId)>& shortcutTextProvider();

// " (shortcut)" at the end of the tooltip's first line; unchanged when there
// is no tooltip, no command or no binding.
juce::String withShortcutForComponent (const juce::String& tooltip, const juce::Component& component);
juce::String withShortcutForCommand (const juce::String& tooltip, const juce::String& commandId);
} // namespace Virodad
