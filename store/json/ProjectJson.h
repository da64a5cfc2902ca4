#pragma once

#include "store/AppState.h"
#include "store/ProjectState.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// The project document: what a project file holds, also used for the initial
// state of an action trace and for whole-state snapshots. The runtime parts of
// the state (transport, editor view, file path, dirty flag, save time) are
// never written.
juce::var appStateToVar (const AppState& state);

// Never fails: anything missing or unusable takes its default, so a document
// that is no object reads as a default state with automationValueSpace 0.
// Tracks without an id get ids from nextTrackId; broken references are
// repaired (repairReferences), so the state passes the invariant checker once
// normalised.
AppState appStateFromVar (const juce::var& document);

// The "global" object alone.
juce::var projectStateToVar (const ProjectState& project);
ProjectState projectStateFromVar (const juce::var& object);
} // namespace VirodadStore
