#include "remote/commands/RoutingCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"

#include <functional>

namespace Virodad
{
namespace
{
const char* const roleNames[] = {"main-output",   "aux-output",     "midi-router",          "midi-input",
                                 "audio-input",   "sidechain",      "master-output",        "beats-drum-row",
                                 "beats-midi-out", "instrument-part-output", "audio-router-output"};

juce::var noPanel() { return makeControlError ("COMMAND_FAILED", "no routing panel"); }

juce::var answer (const RoutingControl::Result& r, const char* key)
{
    if (!r.ok)
        return makeControlError (r.code, r.text);
    if (key == nullptr)
        return makeControlResult();
    auto* data = new juce::DynamicObject();
    data->setProperty (key, r.text);
    return makeControlResult (juce::var (data));
}

// "source" and "target" node ids, both required.
bool readEnds (const juce::var& params, juce::String& source, juce::String& target)
{
    return readStrictText (params, "source", source) && readStrictText (params, "target", target) && source.isNotEmpty()
           && target.isNotEmpty();
}

// A command on a route: the routing view and both ends, or the error that stops it.
using RouteBody = std::function<juce::var (RoutingControl&, const juce::String&, const juce::String&, const juce::var&)>;
std::function<juce::var (const juce::var&)> onRoute (ControlCommandHost& host, RouteBody body)
{
    return [&host, body] (const juce::var& params) {
        auto* routing = host.getRoutingControl();
        if (routing == nullptr)
            return noPanel();
        juce::String source, target;
        if (!readEnds (params, source, target))
            return makeControlError ("INVALID_PARAM", "source and target node ids are required");
        return body (*routing, source, target, params);
    };
}

ControlCommandExecutor::Handler withParams (std::function<juce::var (const juce::var&)> body)
{
    return [body = std::move (body)] (const ControlCall& call) { return body (call.params); };
}

std::optional<int> optionalNumber (const juce::var& params, const char* name)
{
    const auto v = readControlParamVar (params, name);
    if (!isNumericValue (v))
        return std::nullopt;
    return (int)jsonNumberToInt64 (v);
}
} // namespace

std::vector<ControlSurfaceCommand> makeRoutingSurfaceCommands (ControlCommandHost& host)
{
    std::vector<ControlSurfaceCommand> commands;
    commands.push_back ({"ui.routing.connect", "Routing: Connect", onRoute (host, [] (RoutingControl& routing, const juce::String& source,
                                                             const juce::String& target, const juce::var& params) {
        juce::String port = "audio-in";
        if (hasControlParam (params, "port") && !readStrictText (params, "port", port))
            port = {};
        if (port != "output" && port != "audio-in" && port != "midi-in" && port != "key")
            return makeControlError ("INVALID_PARAM", "port must be one of audio-in, midi-in, key");
        return answer (routing.connect (source, target, port, optionalNumber (params, "slotIndex"),
                                        optionalNumber (params, "auxBus")),
                       "kind");
    })});
    commands.push_back ({"ui.routing.disconnect", "Routing: Disconnect", onRoute (host, [] (RoutingControl& routing, const juce::String& source,
                                                                const juce::String& target, const juce::var& params) {
        juce::String role;
        if (hasControlParam (params, "role"))
        {
            role = readControlParamText (params, "role");
            if (std::find (std::begin (roleNames), std::end (roleNames), role) == std::end (roleNames))
                return makeControlError ("INVALID_PARAM", "unknown role: " + role);
        }
        if (const auto aux = optionalNumber (params, "auxBus"))
            return answer (routing.disconnectOutput (source, target, *aux), "role");
        return answer (routing.disconnect (source, target, role), "role");
    })});
    commands.push_back ({"ui.routing.setLevel", "Routing: Set Send Level", onRoute (host, [] (RoutingControl& routing, const juce::String& source,
                                                              const juce::String& target, const juce::var& params) {
        double level = 0.0;
        if (!readStrictNumber (params, "level", level))
            return makeControlError ("INVALID_PARAM", "level must be numeric (0..1)");
        return answer (routing.setLevel (source, target, (float)juce::jlimit (0.0, 1.0, level)), nullptr);
    })});
    commands.push_back ({"ui.routing.fit", "Routing: Fit to View", [&host] (const juce::var&) {
        auto* routing = host.getRoutingControl();
        if (routing == nullptr)
            return noPanel();
        routing->fit();
        return makeControlResult();
    }});
    return commands;
}

void addRoutingCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();
    executor.add ("ui.routing.getGraph", [&host] (const ControlCall&) {
        if (auto* routing = host.getRoutingControl())
            return makeControlResult (routing->describeGraph());
        const auto graph = host.describeRoutingGraph();
        return graph ? makeControlResult (*graph) : noPanel();
    });
    executor.add ("ui.routing.getOutputChoices", withParams (onRoute (host, [] (RoutingControl& routing, const juce::String& source,
                                                                     const juce::String& target, const juce::var&) {
        juce::var result;
        const auto r = routing.describeOutputChoices (source, target, result);
        return r.ok ? makeControlResult (result) : makeControlError (r.code, r.text);
    })));
    for (auto& command : makeRoutingSurfaceCommands (host))
        executor.add (command.id, withParams (std::move (command.run)));
}
} // namespace Virodad
