#pragma once

#include "sync/LoadIssue.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace VirodadStore
{
struct AppState;
}

namespace Virodad
{
// What the project lifecycle asks of the shell as projects are replaced, opened
// and saved: the views, the transport and the caches around the state. Called
// on the message thread.
struct ProjectLifecycleCallbacks
{
    std::function<void (bool keepCollaborationSession)> onResetEditors;
    std::function<void()> onStopTransport;
    std::function<void (bool)> onSetViewsSuspended;
    std::function<void()> onClearProjectCaches;
    std::function<void (int colourScheme, int cellWidth, int maxVoices)> onRestoreBeatsEditorSettings;
    std::function<void()> onRewatchPluginGestures;
    std::function<void()> onRefreshInstrumentDisplay;
    std::function<void (const ProjectPersistence::LoadIssueList&)> onShowLoadIssues;
    std::function<void (const juce::String&)> onLog;
    std::function<void()> onNewProjectCreated;
    std::function<void (const juce::String& path)> onProjectSaved;
    std::function<void (const juce::String& path)> onProjectOpened;
    // A project file is about to become the open project (before its state
    // replaces the old one): the shell's storage can follow it.
    std::function<void (const juce::File&)> onProjectFileAdopted;
    std::function<void (const VirodadStore::AppState&)> onSavedBaselineChanged;
    std::function<void()> onBeforeStateRebuild;
    // A loaded state is about to replace the store's: the loader has built
    // the engine's tracks and their notes from exactly this state.
    std::function<void (const VirodadStore::AppState&)> onEngineBuiltFromLoadedState;
    std::function<void()> onPopulateNewProject;
    std::function<void (bool)> onFileChooserActive;
    std::function<void (bool)> onProjectLoadingChanged;
    std::function<bool()> getUseProjectAbsoluteColors;
    std::function<juce::File()> getProjectsFolder;
    std::function<bool()> getLoopEnabledDefault;
};
} // namespace Virodad
