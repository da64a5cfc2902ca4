#pragma once

// A view's own commands: id, label and category, an action that answers a
// value (false: not handled), default keys and extra key bindings that carry
// an argument. A key press is offered to the bindings in order; the first
// whose action does not answer false takes it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad
{
struct CommandInfo
{
    juce::String id, label, category;
};

class CommandSet
{
public:
    using Action = std::function<juce::var (const juce::var& argument)>;

    // Publishing enters the commands in the application's registry; none is kept here yet.
    explicit CommandSet (bool publish = false) : published (publish) {}

    void addCommand (CommandInfo info, std::vector<juce::KeyPress> defaultKeys, Action action);
    void addKeyBinding (const juce::KeyPress& key, const juce::String& commandId, const juce::var& argument);

    // Runs the command; false when it is unknown or answers false.
    bool invoke (const juce::String& commandId, const juce::var& argument = {}) const;
    // pass 2 offers every binding; pass 1 only the priority ones (none here yet).
    bool handleKey (const juce::KeyPress& key, int pass = 2) const;

    const std::vector<CommandInfo>& commands() const noexcept { return infos; }
    bool isPublished() const noexcept { return published; }

private:
    struct Binding
    {
        juce::KeyPress key;
        juce::String commandId;
        juce::var argument;
        bool priority = false;
    };

    const Action* find (const juce::String& commandId) const;

    bool published;
    std::vector<CommandInfo> infos;
    std::vector<Action> actions;
    std::vector<Binding> bindings;
};
} // namespace Virodad
