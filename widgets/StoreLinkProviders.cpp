/*
 * Connects the load and save hooks of the mapped controls to the store. Loading finds the mapping
 * with the control's id and converts it to links; saving wraps the edited links in an action and
 * dispatches it. Both installed hooks hold a reference to the store until they are cleared.
 */
#include "widgets/StoreLinkProviders.h"

#include "store/ActionKinds.h"
#include "widgets/ControllerLinkRecords.h"

namespace MappedControlHelpers
{
LinkList loadLinksFromState (const VirodadStore::AppState& state, const juce::String& mappingId)
{
    if (mappingId.isEmpty())
        return {};
    // The first mapping with this id is used and later duplicates are ignored.
    for (const auto& mapping : state.controllerMappings)
        if (mapping.targetControlId == mappingId)
        {
            // An unnamed track with index 2 reads "Track 3". If no track has the index, the link
            // keeps the name that linksFromMapping gave it.
            auto links = linksFromMapping (mapping);
            // A sidechain source goes by the project's track of that index as it is now.
            for (auto& link : links)
                if (link.linkType == ControllerLinkUiState::sidechain)
                    for (const auto& track : state.tracks)
                        if (track.index == link.sidechainTrackIndex)
                            link.sidechainTrackName =
                                track.name.isNotEmpty() ? track.name : "Track " + juce::String (track.index + 1);
            return links;
        }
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
    // The state is fetched inside the lambda, so each load sees the state of that moment and not
    // the one at installation.
    linkLoader() = [&store] (const juce::String& id) { return loadLinksFromState (store.getState(), id); };
    linkSaver() = [&store] (const juce::String& id, const LinkList& links)
    {
        // A control without an id has no mapping to write to, so its save is dropped.
        if (id.isNotEmpty())
            store.dispatch (makeSetControlMappingAction (id, links));
    };
}

void uninstallStoreLinkProviders()
{
    linkLoader() = nullptr;
    linkSaver() = nullptr;
}
} // namespace MappedControlHelpers
