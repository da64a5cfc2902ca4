/*
 * Runs commands by id and by key press, for a single set and across the program. A command set
 * keeps its own entries and can publish them to the current registry, where others find them by
 * id; a set asks its own entries first and the registry second. Registrations are shared handles
 * whose `owner` and `removed` fields tell whether they still count, so a set and a registry may be
 * destroyed in either order.
 */
#include "widgets/CommandSet.h"

namespace Virodad
{
namespace
{
CommandRegistry* currentRegistry = nullptr;
} // namespace

// The registry created last becomes the current one.
CommandRegistry::CommandRegistry() { currentRegistry = this; }

CommandRegistry::~CommandRegistry()
{
    // Handles held by command sets may outlive the registry; without an owner they no longer reach
    // back into it.
    for (auto& [id, entry] : entries)
        entry->owner = nullptr;
    // An older registry that goes away must not clear a newer one.
    if (currentRegistry == this)
        currentRegistry = nullptr;
}

CommandRegistry* CommandRegistry::instance() noexcept { return currentRegistry; }

std::shared_ptr<CommandRegistry::Entry> CommandRegistry::registerCommand (CommandInfo info, CommandAction action,
                                                                         CommandEnableTest enabled)
{
    auto entry = std::make_shared<Entry>();
    entry->info = std::move (info);
    entry->action = std::move (action);
    entry->enabled = std::move (enabled);
    entry->owner = this;
    // Creates an empty slot for a new id. For a known id the older entry is marked removed and
    // loses its owner, so the newest registration wins and a later unregister() of the old handle
    // cannot erase it.
    auto& slot = entries[entry->info.id];
    if (slot != nullptr)
    {
        slot->removed = true;
        slot->owner = nullptr;
    }
    slot = entry;
    return entry;
}

void CommandRegistry::unregister (std::shared_ptr<Entry>& registration)
{
    if (registration == nullptr)
        return;
    registration->removed = true;
    // A superseded entry has no owner: the newer registration of its id stays.
    if (auto* owner = registration->owner)
    {
        // The caller's handle keeps the entry alive while the map lets go of it.
        owner->entries.erase (registration->info.id);
        registration->owner = nullptr;
    }
    registration.reset();
}

// The enable test is asked again on each run, right before the action.
CommandResult CommandRegistry::run (const Entry& entry, const juce::var& argument)
{
    if (entry.enabled && !entry.enabled())
        return {};
    if (!entry.action)
        return {};
    auto value = entry.action (argument);
    // An action that returns a bool decides on success itself; any other value, even none, counts
    // as success. So false is a failure, while 0 is not.
    return {value.isBool() ? (bool) value : true, value};
}

CommandResult CommandRegistry::execute (const juce::String& id, const juce::var& argument) const
{
    const auto it = entries.find (id);
    if (it == entries.end() || it->second->removed)
        return {};
    const auto keep = it->second; // the action may unregister its own command
    return run (*keep, argument);
}

bool CommandRegistry::contains (const juce::String& id) const { return entries.count (id) > 0; }

bool CommandRegistry::isEnabled (const juce::String& id) const
{
    const auto it = entries.find (id);
    return it != entries.end() && !it->second->removed && (!it->second->enabled || it->second->enabled());
}

std::vector<CommandInfo> CommandRegistry::listCommands() const
{
    std::vector<CommandInfo> list;
    for (const auto& [id, entry] : entries)
        if (!entry->removed)
            list.push_back (entry->info);
    return list;
}

// ---- sets

CommandSet::~CommandSet()
{
    for (auto& local : entries)
        if (local->registration != nullptr)
        {
            // Published actions point into this set's entries, so each one has to leave the
            // registry before its entry is freed. If the registry is gone or a newer command took
            // the id, just the handle is left to drop.
            if (auto* owner = local->registration->owner)
                owner->unregister (local->registration);
            else
            {
                local->registration->removed = true;
                local->registration.reset();
            }
        }
}

void CommandSet::add (CommandInfo info, std::vector<juce::KeyPress> defaultKeys, Action action,
                      CommandEnableTest enabled)
{
    auto local = std::make_unique<LocalEntry>();
    local->entry.info = info;
    local->entry.action = std::move (action);
    local->entry.enabled = std::move (enabled);
    // Publishing happens here or not at all: a registry created later does not learn of this
    // command.
    if (publishToRegistry)
        if (auto* registry = CommandRegistry::instance())
        {
            // The entry sits behind a unique_ptr, so this address stays valid when `entries`
            // grows.
            auto* own = &local->entry;
            local->registration = registry->registerCommand (
                info, [own] (const juce::var& argument) { return own->action ? own->action (argument) : juce::var (false); },
                [own] { return !own->enabled || own->enabled(); });
        }
    entries.push_back (std::move (local));
    // Default keys carry no argument and no priority; addKeyBinding() can set both.
    for (const auto& key : defaultKeys)
        bindings.push_back ({key, info.id, {}, false});
}

void CommandSet::addKeyBinding (const juce::KeyPress& key, const juce::String& commandId, const juce::var& argument,
                                bool priority)
{
    bindings.push_back ({key, commandId, argument, priority});
}

void CommandSet::removeBindingsFor (const juce::String& commandId)
{
    // The remaining bindings keep their order, which decides who gets a shared key first in
    // handleKeyPress().
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(),
                                    [&commandId] (const KeyBinding& b) { return b.commandId == commandId; }),
                    bindings.end());
}

const CommandRegistry::Entry* CommandSet::findEntry (const juce::String& commandId) const
{
    for (const auto& local : entries)
        if (local->entry.info.id == commandId)
            return &local->entry;
    return nullptr;
}

CommandResult CommandSet::execute (const juce::String& commandId, const juce::var& argument) const
{
    // An own entry settles the matter even if it is disabled; the registry is asked just for ids
    // this set does not have.
    if (const auto* entry = findEntry (commandId))
        return CommandRegistry::run (*entry, argument);
    if (const auto* registry = CommandRegistry::instance())
        return registry->execute (commandId, argument);
    return {};
}

bool CommandSet::isEnabled (const juce::String& commandId) const
{
    if (const auto* entry = findEntry (commandId))
        return !entry->enabled || entry->enabled();
    const auto* registry = CommandRegistry::instance();
    return registry != nullptr && registry->isEnabled (commandId);
}

bool CommandSet::handleKeyPress (const juce::KeyPress& key, int pass) const
{
    // A copy: an action may rebind keys while it runs.
    const auto walk = bindings;
    for (const auto& binding : walk)
    {
        // Pass 0 tries the priority bindings, pass 1 the others, and any other value tries both
        // kinds in the order they were added.
        if ((pass == 0 && !binding.priority) || (pass == 1 && binding.priority))
            continue;
        if (binding.keyPress != key)
            continue;
        // A disabled or failing command does not use up the key. If two commands share a key and
        // the first is disabled, the second still gets its turn; false is returned when none
        // succeeds.
        if (execute (binding.commandId, binding.argument).succeeded)
            return true;
    }
    return false;
}

std::vector<CommandInfo> CommandSet::getCommands() const
{
    std::vector<CommandInfo> list;
    for (const auto& local : entries)
        list.push_back (local->entry.info);
    return list;
}

// Lists keys in binding order, so a key bound twice to the command with different arguments
// appears twice.
juce::Array<juce::KeyPress> CommandSet::keysFor (const juce::String& commandId) const
{
    juce::Array<juce::KeyPress> keys;
    for (const auto& b : bindings)
        if (b.commandId == commandId)
            keys.add (b.keyPress);
    return keys;
}
} // namespace Virodad
