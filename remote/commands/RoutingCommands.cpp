/*
 * Answers remote commands about the routing graph through the routing view the host has at the
 * moment of the call. The handlers keep a reference to the host and ask it for the view on each
 * call, never storing the view itself, so one that comes or goes between calls is handled. A
 * command on a route passes through onRoute, which checks the view first and the two ends next
 * before its body runs; withParams then fits that body to the executor's handler type.
 */
#include "remote/commands/RoutingCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"

#include <functional>

namespace Virodad
{
namespace
{
juce::var noPanel() { return makeControlError ("COMMAND_FAILED", "no routing panel"); }

// "source" and "target" node ids as given (as the routing edits read them):
// a number is its decimal text and blanks are kept, so the view names what it lacks.
bool readEnds (const juce::var& params, juce::String& source, juce::String& target)
{
    source = readControlParamText (params, "source");
    target = readControlParamText (params, "target");
    return source.isNotEmpty() && target.isNotEmpty();
}

// A command on a route: the routing view and both ends, or the error that stops it.
using RouteBody = std::function<juce::var (RoutingControl&, const juce::String&, const juce::String&, const juce::var&)>;
// The host is held by reference and must outlive the returned function, while the body is copied
// into it.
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
} // namespace

std::vector<ControlSurfaceCommand> makeRoutingSurfaceCommands (ControlCommandHost& host)
{
    std::vector<ControlSurfaceCommand> commands;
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
        // Without a view the host may still describe the graph itself, so this command fails only
        // when both sources come up empty.
        const auto graph = host.describeRoutingGraph();
        return graph ? makeControlResult (*graph) : noPanel();
    });
    executor.add ("ui.routing.getOutputChoices", withParams (onRoute (host, [] (RoutingControl& routing, const juce::String& source,
                                                                     const juce::String& target, const juce::var&) {
        juce::var result;
        const auto r = routing.describeOutputChoices (source, target, result);
        return r.ok ? makeControlResult (result) : makeControlError (r.code, r.text);
    })));
    // The list exists only for this loop, so each body can be moved out of it.
    for (auto& command : makeRoutingSurfaceCommands (host))
        executor.add (command.id, withParams (std::move (command.run)));
}
} // namespace Virodad
