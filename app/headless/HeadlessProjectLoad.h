#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"
#include "sync/LoadIssue.h"
#include "sync/ProjectDocumentRead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <juce_core/juce_core.h>

namespace Virodad::HeadlessRender
{
// What one headless command builds, uses once and destroys.
struct EngineSet
{
    juce::AudioPluginFormatManager formats; // outlives the engine's hosted plug-ins
    HostAudioProcessor engine;
    VirodadStore::AppState state = VirodadStore::makeDefaultAppState (0);
    ProjectPersistence::LoadIssueList issues;
};

// The render workers a headless render starts: one per core it may use, less its own.
int offlineRenderWorkerCount();
// The cores this process may run on (as taskset leaves them), the one rendering included.
int coresAvailable();

// The block the engine is prepared for by a load that is not told another.
inline constexpr int headlessLoadBlock = 512;

// Reads the project into the set's state and engine, prepared at
// `sampleRate` and `blockSize`; returns the error text, empty on success.
juce::String loadProjectHeadless (const juce::File& projectFile, double sampleRate, EngineSet& set,
                                  int blockSize = headlessLoadBlock);

// The two halves of that load, for a caller that looks at the document
// first: the file read and parsed once (its problems into `set.issues`),
// then the document into the state and the engine.
juce::String readProjectHeadless (const juce::File& projectFile, EngineSet& set, VirodadStore::ProjectDocument& document);
juce::String loadProjectHeadless (VirodadStore::ProjectDocument&& document, double sampleRate, EngineSet& set,
                                  int blockSize = headlessLoadBlock);

// The load itself: the project file into the state and the engine, saved
// plug-in states applied. The caller holds no engine lock.
juce::String readProjectIntoEngine (const juce::File& projectFile, EngineSet& set);
} // namespace Virodad::HeadlessRender
