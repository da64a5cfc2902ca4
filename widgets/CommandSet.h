#pragma once

// Named commands ("file.save", "transport.togglePlay"): a set holds commands
// and the key bindings that map key presses to command ids; the one
// process-wide registry collects what sets publish, so menus, the palette and
// the control server run commands by id. An action answers a value: the
// bool false means "not handled" (a key travels on to the next binding),
// anything else counts as handled. Message thread only; nothing locks.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Virodad
{
struct CommandInfo
{
    juce::String id, label, category;
};

struct CommandResult
{
    bool succeeded = false;
    juce::var value;
};

using CommandAction = std::function<juce::var (const juce::var& argument)>;
using CommandEnableTest = std::function<bool()>;

class CommandRegistry
{
public:
    // One published command, shared between the registry and the set that
    // published it. `owner` is cleared when the entry is superseded or the
    // registry goes; a removed entry is never run, listed or enabled.
    struct Entry
    {
        CommandInfo info;
        CommandAction action;
        CommandEnableTest enabled;
        CommandRegistry* owner = nullptr;
        bool removed = false;
    };

    CommandRegistry();
    ~CommandRegistry();

    // The most recently constructed registry still alive, or null.
    static CommandRegistry* instance() noexcept;

    // The last registration of an id wins; the older entry is marked removed.
    std::shared_ptr<Entry> registerCommand (CommandInfo info, CommandAction action, CommandEnableTest enabled);
    void unregister (std::shared_ptr<Entry>& registration);

    CommandResult execute (const juce::String& id, const juce::var& argument = {}) const;
    bool contains (const juce::String& id) const;
    bool isEnabled (const juce::String& id) const;
    std::vector<CommandInfo> listCommands() const;

    static CommandResult run (const Entry& entry, const juce::var& argument);

private:
    std::map<juce::String, std::shared_ptr<Entry>> entries;

    JUCE_DECLARE_NON_COPYABLE (CommandRegistry)
};

class CommandSet
{
public:
    using Action = CommandAction;

    struct KeyBinding
    {
        juce::KeyPress keyPress;
        juce::String commandId;
        juce::var argument;
        bool priority = false;
    };

    // A set that publishes enters every command it adds in the registry.
    explicit CommandSet (bool publish = false) : publishToRegistry (publish) {}
    ~CommandSet();

    void setPublishToRegistry (bool publish) noexcept { publishToRegistry = publish; }
    bool isPublished() const noexcept { return publishToRegistry; }

    void add (CommandInfo info, std::vector<juce::KeyPress> defaultKeys, Action action, CommandEnableTest enabled = {});
    void addKeyBinding (const juce::KeyPress& key, const juce::String& commandId, const juce::var& argument = {},
                        bool priority = false);
    void removeBindingsFor (const juce::String& commandId);
    void clearBindings() { bindings.clear(); }

    // A local command first, else the registry's.
    CommandResult execute (const juce::String& commandId, const juce::var& argument = {}) const;
    bool contains (const juce::String& commandId) const { return findEntry (commandId) != nullptr; }
    bool isEnabled (const juce::String& commandId) const;
    // pass 0: priority bindings only; 1: the others only; any other: all.
    bool handleKeyPress (const juce::KeyPress& key, int pass = 2) const;

    std::vector<CommandInfo> getCommands() const;
    const std::vector<KeyBinding>& getBindings() const noexcept { return bindings; }
    // The keys bound to a command, in binding order.
    juce::Array<juce::KeyPress> keysFor (const juce::String& commandId) const;

private:
    struct LocalEntry
    {
        CommandRegistry::Entry entry;
        std::shared_ptr<CommandRegistry::Entry> registration;
    };

    const CommandRegistry::Entry* findEntry (const juce::String& commandId) const;

    std::vector<std::unique_ptr<LocalEntry>> entries;
    std::vector<KeyBinding> bindings;
    bool publishToRegistry = false;

    JUCE_DECLARE_NON_COPYABLE (CommandSet)
};
} // namespace Virodad
