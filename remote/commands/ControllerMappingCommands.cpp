/*
 * Lists, sets and deletes the controller links of a target control. Set and delete both end in
 * storeMapping, which dispatches a single action, and all three commands answer with the full set
 * of mappings from the state, so a client can replace its copy with any reply.
 */
#include "remote/commands/ControllerMappingCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/TypedDispatch.h"
#include "store/json/ControllerMappingJson.h"

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// The action carries the complete list for the target, not an addition to it. A client that wants
// to add one link must send the existing ones along.
juce::var storeMapping (StateStore& store, const juce::String& target, std::vector<ControllerLink> links)
{
    SetControlMappingAction action;
    action.targetControlId = target;
    action.links = std::move (links);
    action.undo = makeActionUndoInfo ("Set control mapping", true, false);
    dispatchSetControlMappingAction (store, action);
    return makeControlResult (controllerMappingsToVar (store.getState()));
}
} // namespace

void addControllerMappingCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("control.mapping.list", [&host] (const ControlCall&)
    {
        return makeControlResult (controllerMappingsToVar (host.getControlStore().getState()));
    });

    executor.add ("control.mapping.set", [&host] (const ControlCall& call)
    {
        juce::String target;
        if (! readStrictText (call.params, "targetControlId", target))
            return makeControlError ("INVALID_PARAM", "targetControlId is required");
        const auto given = readControlParamVar (call.params, "links");
        const auto* list = given.getArray();
        if (list == nullptr)
            return makeControlError ("INVALID_PARAM", "links must be an array");
        std::vector<ControllerLink> links;
        // The links are gathered before the store is touched, so one element that is not an object
        // refuses the whole request and leaves the old mapping as it was. An empty array passes
        // and has the same effect as a delete.
        for (const auto& element : *list)
        {
            if (element.getDynamicObject() == nullptr)
                return makeControlError ("INVALID_PARAM", "each link must be an object");
            links.push_back (controllerLinkFromVar (element));
        }
        return storeMapping (host.getControlStore(), target, std::move (links));
    });

    executor.add ("control.mapping.delete", [&host] (const ControlCall& call)
    {
        juce::String target;
        if (! readStrictText (call.params, "targetControlId", target))
            return makeControlError ("INVALID_PARAM", "targetControlId is required");
        // Deleting is a set with no links. Whether the target had a mapping is not checked, so
        // deleting an unmapped one is no error here.
        return storeMapping (host.getControlStore(), target, {});
    });
}
} // namespace Virodad
