/*
 * Stores a command id on a component as a property and, each time a tooltip is requested, asks one
 * shared provider for that command's shortcut and adds it to the text.
 */
#include "widgets/CommandShortcuts.h"

namespace Virodad
{
std::function<juce::String (const juce::String&)>& shortcutTextProvider()
{
    static std::function<juce::String (const juce::String&)> provider;
    return provider;
}

const juce::Identifier& commandIdProperty()
{
    static const juce::Identifier id{"virodadCommandId"};
    return id;
}

void setCommandIdProperty (juce::Component& component, const juce::String& commandId)
{
    if (commandId.isEmpty())
        component.getProperties().remove (commandIdProperty());
    else
        component.getProperties().set (commandIdProperty(), commandId);
}

void setShortcutTextProvider (std::function<juce::String (const juce::String&)> provider)
{
    shortcutTextProvider() = std::move (provider);
}

juce::String withShortcutForCommand (const juce::String& tooltip, const juce::String& commandId)
{
    // The provider is tested here because calling an empty std::function throws.
    if (tooltip.isEmpty() || commandId.isEmpty() || !shortcutTextProvider())
        return tooltip;
    const auto shortcut = shortcutTextProvider() (commandId);
    if (shortcut.isEmpty())
        return tooltip;
    const auto suffix = " (" + shortcut + ")";
    // For "Save\nWrites the file" and "Ctrl+S" the break is at 4, giving "Save (Ctrl+S)" with the
    // second line untouched.
    const int lineBreak = tooltip.indexOfChar ('\n');
    if (lineBreak < 0)
        return tooltip + suffix;
    return tooltip.substring (0, lineBreak) + suffix + tooltip.substring (lineBreak);
}

juce::String withShortcutForComponent (const juce::String& tooltip, const juce::Component& component)
{
    // A component without the property yields a void var, whose text is empty, so its tooltip
    // comes back unchanged.
    return withShortcutForCommand (tooltip, component.getProperties()[commandIdProperty()].toString());
}
} // namespace Virodad
