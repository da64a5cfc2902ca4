// "ui.routing.connect", "ui.routing.disconnect", "ui.routing.setLevel": the
// routing graph edited the way the mouse does in the routing view. The bodies
// only read and check parameters; the routing panel judges and performs each
// edit through its own intents. Message thread (the command registry).

#include "shell/AppShell.h"

#include "mixer/routing/RoutingGraphPanel.h"
#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "shell/ShellMixer.h"

// The routing commands' own look-ups, which only this file calls.
namespace
{
struct RoutingCommandTag;
}
template <>
struct AppShell::Steps<RoutingCommandTag>
{
    // The routing panel and the two node ids, or null with the error reply.
    static RoutingGraphPanel* routingCommandPanel (AppShell& shell, const juce::var& params, juce::String& source, juce::String& target, juce::var& error);
};

namespace
{
using Virodad::makeControlError;
using Virodad::makeControlResult;

juce::var reply (const RoutingGraphPanel::ControlResult& result, const char* key)
{
    if (! result.ok)
        return makeControlError (result.code, result.text);
    if (key == nullptr)
        return makeControlResult();
    auto* data = new juce::DynamicObject();
    data->setProperty (key, result.text);
    return makeControlResult (juce::var (data));
}

// A number parameter as an int; anything else is not given.
std::optional<int> optionalInt (const juce::var& params, const char* name)
{
    const auto value = Virodad::readControlParamVar (params, name);
    if (! Virodad::isNumericValue (value))
        return std::nullopt;
    return (int) Virodad::jsonNumberToInt64 (value);
}
} // namespace

RoutingGraphPanel* AppShell::Steps<RoutingCommandTag>::routingCommandPanel (AppShell& shell, const juce::var& params, juce::String& source, juce::String& target,
                                                  juce::var& error)
{
    if (shell.mixer == nullptr)
    {
        error = makeControlError ("COMMAND_FAILED", "no routing panel");
        return nullptr;
    }
    // Node ids are texts: a number becomes its decimal text.
    source = Virodad::readControlParamText (params, "source");
    target = Virodad::readControlParamText (params, "target");
    if (source.isEmpty() || target.isEmpty())
    {
        error = makeControlError ("INVALID_PARAM", "source and target node ids are required");
        return nullptr;
    }
    return &shell.mixer->getRoutingPanel();
}

// The routing graph commands of the registry (shell/ops/AppShellRoutingCommands.cpp):
// each takes the request's params and returns the whole reply.
juce::var AppShell::routingConnectCommand (const juce::var& params)
{
    juce::String source, target;
    juce::var error;
    auto* panel = Steps<RoutingCommandTag>::routingCommandPanel (*this, params, source, target, error);
    if (panel == nullptr)
        return error;
    const auto portText = Virodad::hasControlParam (params, "port") ? Virodad::readControlParamText (params, "port")
                                                                    : juce::String ("audio-in");
    // Exact names only: "Audio-In" is no port.
    const auto port = Virodad::RoutingGraph::portFromName (portText);
    if (! port)
        return makeControlError ("INVALID_PARAM", "port must be one of audio-in, midi-in, key");
    return reply (panel->connectFromControl (source, target, *port, optionalInt (params, "slotIndex"), optionalInt (params, "auxBus")),
                  "kind");
}

juce::var AppShell::routingDisconnectCommand (const juce::var& params)
{
    juce::String source, target;
    juce::var error;
    auto* panel = Steps<RoutingCommandTag>::routingCommandPanel (*this, params, source, target, error);
    if (panel == nullptr)
        return error;
    const auto roleText = Virodad::readControlParamText (params, "role");
    const auto role = Virodad::RoutingGraph::roleFromName (roleText);
    if (roleText.isNotEmpty() && ! role)
        return makeControlError ("INVALID_PARAM", "unknown role: " + roleText);
    // An aux bus names the route by itself; the role is not used then.
    if (const auto aux = optionalInt (params, "auxBus"))
        return reply (panel->disconnectOutputFromControl (source, target, *aux), "role");
    return reply (panel->disconnectFromControl (source, target, role), "role");
}

juce::var AppShell::routingSetLevelCommand (const juce::var& params)
{
    juce::String source, target;
    juce::var error;
    auto* panel = Steps<RoutingCommandTag>::routingCommandPanel (*this, params, source, target, error);
    if (panel == nullptr)
        return error;
    double level = 0.0;
    if (! Virodad::readStrictNumber (params, "level", level))
        return makeControlError ("INVALID_PARAM", "level must be numeric (0..1)");
    return reply (panel->setLevelFromControl (source, target, (float) juce::jlimit (0.0, 1.0, level)), nullptr);
}
