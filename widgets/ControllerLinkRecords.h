#pragma once

#include "store/ControllerMapping.h"
#include "widgets/MappedControlHelpers.h"

// The project's controller-mapping records for a control's links, both ways.
// The record keeps the fields that older projects lack (name, shortcut,
// formula code, takeover, step and the sidechain track's name) in keys of
// their own, so a saved link comes back as it was; records without them come
// back with the name, step and formula derived from the device and formula
// texts.
namespace MappedControlHelpers
{
VirodadStore::ControllerLink linkToRecord (const ControllerLinkUiState& link);
ControllerLinkUiState linkFromRecord (const VirodadStore::ControllerLink& record);

VirodadStore::ControllerMapping linksToMapping (const juce::String& mappingId, const LinkList& links);
LinkList linksFromMapping (const VirodadStore::ControllerMapping& mapping);
} // namespace MappedControlHelpers
