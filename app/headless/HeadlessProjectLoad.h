#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"
#include "sync/LoadIssue.h"
#include "sync/StateStoreSync.h"

#include <juce_core/juce_core.h>

namespace Virodad::HeadlessRender
{
// What one headless command builds, uses once and destroys.
struct EngineSet
{
    HostAudioProcessor engine;
    VirodadStore::AppState state = VirodadStore::makeDefaultAppState (0);
    ProjectPersistence::LoadIssueList issues;
    std::unique_ptr<VirodadStore::StateStoreSync> sync; // made by the load; released before the engine
};

// Reads the project into the set's state and engine, prepared at
// `sampleRate`; returns the error text, empty on success.
juce::String loadProjectHeadless (const juce::File& projectFile, double sampleRate, EngineSet& set);

// The load itself, with the engine lock held by the caller.
juce::String readProjectIntoEngine (const juce::File& projectFile, EngineSet& set);
} // namespace Virodad::HeadlessRender
