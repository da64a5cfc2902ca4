#pragma once

#include "store/StateStore.h"
#include "widgets/MappedControlHelpers.h"

// The link loader and saver of the mapped controls, on the project state:
// links load from the state's controller mappings and every save dispatches
// a "Set control mapping" action. The store must outlive the providers;
// uninstall them before it goes.
namespace MappedControlHelpers
{
LinkList loadLinksFromState (const VirodadStore::AppState& state, const juce::String& mappingId);
VirodadStore::SetControlMappingAction makeSetControlMappingAction (const juce::String& mappingId,
                                                                   const LinkList& links);

void installStoreLinkProviders (VirodadStore::StateStore& store);
void uninstallStoreLinkProviders();
} // namespace MappedControlHelpers
