#pragma once

// Edit scopes: "global", "track/<index>" (the track id for adding and
// removing a track) or "content/<clip id>", read from the action's kind and
// its identifying field.

#include "store/ActionFwd.h"

#include <juce_core/juce_core.h>

namespace VirodadCollab
{
juce::String scopeOfAction (const VirodadStore::Action& action);
juce::String scopeOfActionPayload (const juce::String& typeName, const juce::var& data);

// Kinds that can be applied twice with the same result: names beginning
// "Set", "Replace" or "Upsert", and DeleteContentAction.
bool isReapplicableTypeName (const juce::String& typeName);

// Whether the kind addresses one track by index (its "trackIndex" field).
bool hasTrackIndexTarget (const juce::String& typeName);

// The track index the action holds: for the kinds above, RemoveTrackAction and
// CreateContentAction; -1 for every other kind.
int trackIndexOf (const VirodadStore::Action& action);
// Re-aims the action at another track index, keeping its undo head; does
// nothing for a kind without one.
void setTrackIndex (VirodadStore::Action& action, int index);
} // namespace VirodadCollab
