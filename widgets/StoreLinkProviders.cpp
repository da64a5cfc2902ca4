#include "widgets/StoreLinkProviders.h"

#include "store/ActionKinds.h"
#include "widgets/ControllerLinkRecords.h"

namespace MappedControlHelpers
{
LinkList loadLinksFromState (const VirodadStore::AppState& state, const juce::String& mappingId)
{
    for (const auto& mapping : state.controllerMappings)
        if (mapping.targetControlId == mappingId)
            return linksFromMapping (mapping);
    return {};
}

VirodadStore::SetControlMappingAction makeSetControlMappingAction (const juce::String& mappingId, const LinkList& links)
{
    VirodadStore::SetControlMappingAction action;
    action.targetControlId = mappingId;
    action.links = linksToMapping (mappingId, links).links;
    action.undo = VirodadStore::makeActionUndoInfoFor<VirodadStore::SetControlMappingAction>();
    return action;
}

void installStoreLinkProviders (VirodadStore::StateStore& store)
{
    linkLoader() = [&store] (const juce::String& id) { return loadLinksFromState (store.getState(), id); };
    linkSaver() = [&store] (const juce::String& id, const LinkList& links)
    { store.dispatch (makeSetControlMappingAction (id, links)); };
}

void uninstallStoreLinkProviders()
{
    linkLoader() = nullptr;
    linkSaver() = nullptr;
}
} // namespace MappedControlHelpers
