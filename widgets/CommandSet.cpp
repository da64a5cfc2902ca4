#include "widgets/CommandSet.h"

namespace Virodad
{
void CommandSet::addCommand (CommandInfo info, std::vector<juce::KeyPress> defaultKeys, Action action)
{
    for (const auto& key : defaultKeys)
        bindings.push_back ({key, info.id, {}, false});
    infos.push_back (std::move (info));
    actions.push_back (std::move (action));
}

void CommandSet::addKeyBinding (const juce::KeyPress& key, const juce::String& commandId, const juce::var& argument)
{
    bindings.push_back ({key, commandId, argument, false});
}

const CommandSet::Action* CommandSet::find (const juce::String& commandId) const
{
    for (size_t i = 0; i < infos.size(); ++i)
        if (infos[i].id == commandId)
            return &actions[i];
    return nullptr;
}

bool CommandSet::invoke (const juce::String& commandId, const juce::var& argument) const
{
    auto* action = find (commandId);
    if (action == nullptr || !*action)
        return false;
    auto result = (*action) (argument);
    return !(result.isBool() && !(bool)result);
}

bool CommandSet::handleKey (const juce::KeyPress& key, int pass) const
{
    for (const auto& binding : bindings)
    {
        if (binding.key != key || (pass < 2 && !binding.priority))
            continue;
        if (invoke (binding.commandId, binding.argument))
            return true;
    }
    return false;
}
} // namespace Virodad
