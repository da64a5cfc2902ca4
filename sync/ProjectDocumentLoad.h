#pragma once

#include "sync/StateStoreProjectPersistence.h"

namespace VirodadStore
{
// The load of a project file once it is read (StateStoreProjectPersistence::
// readProjectFile): a caller that needs the document itself first reads the
// file once. Same rules as loadProject, less the read.
juce::Result loadDocument (ProjectDocument&& document, AppState& stateOut, HostAudioProcessor& engine,
                           juce::AudioPluginFormatManager& formats, ProjectPersistence::LoadIssueList* issues,
                           StateStoreProjectPersistence::ProgressCallback progress,
                           std::vector<StateStoreProjectPersistence::DeferredPluginState>* deferred,
                           bool upgradeLoadedState, const std::function<bool()>& shouldStop = {});

// loadProjectNow for a document read with the legacy track colours applied.
juce::Result loadDocumentNow (ProjectDocument&& document, AppState& stateOut, HostAudioProcessor& engine,
                              juce::AudioPluginFormatManager& formats, ProjectPersistence::LoadIssueList& issues);
} // namespace VirodadStore
