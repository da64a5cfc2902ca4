#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"
#include "sync/LoadIssue.h"
#include "sync/ProjectDocumentRead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

namespace VirodadStore
{
// Project files (".kelv"): the project JSON of the store plus what only the
// engine knows, the state of every hosted plug-in ("plugins").
class StateStoreProjectPersistence
{
public:
    // A restored hosted instance (the engine owns it) and its saved state,
    // applied on the message thread once the load has left the engine lock.
    struct DeferredPluginState
    {
        juce::AudioPluginInstance* instance = nullptr;
        juce::MemoryBlock state;
    };

    using ProgressCallback = std::function<void (const juce::String& text, int32_t done, int32_t total)>;
    using Palette = std::array<juce::uint32, 12>; // ARGB track colours

    // The highest file format version this build reads.
    static constexpr int currentFileVersion = currentProjectFileVersion;
    // Larger files are refused before they are read.
    static constexpr juce::int64 maxProjectFileBytes = (juce::int64)1 << 30;

    // The file read into a document with the checks every load makes: a
    // regular file (or a link to one; a FIFO or device would block or never
    // end), at most maxProjectFileBytes, read with that cap.
    static juce::Result readProjectFile (const juce::File& file, ProjectPersistence::LoadIssueList* issues,
                                         bool applyLegacyTrackColors, ProjectDocument& out);

    // Reads the file into `stateOut` (only on success) and builds the engine
    // from it with the hosted plug-ins restored. The engine renders silence
    // meanwhile (its project-load flag); the engine lock is taken for each
    // stretch that writes into tracks and released while plug-ins are made
    // on the message thread, so the caller must not hold it. `shouldStop`
    // (may be empty) cancels waits for the message thread; the load then
    // finishes without the plug-ins it could not make.
    static juce::Result loadProject (const juce::File& file, AppState& stateOut, HostAudioProcessor& engine,
                                     juce::AudioPluginFormatManager& formats, ProjectPersistence::LoadIssueList* issues,
                                     ProgressCallback progress, std::vector<DeferredPluginState>* deferred,
                                     bool applyLegacyTrackColors, bool upgradeLoadedState,
                                     const std::function<bool()>& shouldStop = {});

    // Reads and parses the file without touching the engine: whether a load
    // could start, with the message a user sees when it could not.
    static juce::Result checkProjectFile (const juce::File& file);

    // Loads the file into the state and the engine and applies the saved
    // plug-in states before returning: for callers without a load thread
    // (headless commands, tests). Message thread, or no message manager.
    static juce::Result loadProjectNow (const juce::File& file, AppState& stateOut, HostAudioProcessor& engine,
                                        juce::AudioPluginFormatManager& formats,
                                        ProjectPersistence::LoadIssueList& issues);

    // Applies each saved state to its instance, in order. Message thread.
    static void applyDeferredPluginStates (const std::vector<DeferredPluginState>& states);

    static juce::var buildProjectJson (const AppState& state, HostAudioProcessor& engine, const juce::File& projectFile,
                                       const Palette* palette);
    // A save in two halves, so a backup can build its document off the
    // message thread: the hosted plug-ins' entries read from the engine
    // (message thread), then the document from the state and those entries,
    // which reads no engine (any thread). Together they are buildProjectJson.
    static juce::var capturePluginEntries (const AppState& state, HostAudioProcessor& engine);
    static juce::var buildProjectJson (const AppState& state, const juce::var& pluginEntries,
                                       const juce::File& projectFile, const Palette* palette);
    static juce::String projectJsonText (const AppState& state, HostAudioProcessor& engine,
                                         const juce::File& projectFile, const Palette* palette);

    // Writes through a temporary file beside the target, flushed to disk and
    // then renamed over it, so the target is always either the previous file
    // or the complete new one.
    static juce::Result saveProject (const juce::File& file, const AppState& state, HostAudioProcessor& engine,
                                     const Palette* palette);
};

// Built-in device states that the engine holds differently from the state
// take the engine's value (after a load, so the store matches the devices).
void refreshInternalDeviceStates (AppState& state, HostAudioProcessor& engine);
void refreshInternalDeviceStates (TrackState& track, Track& engineTrack);

// The colour a saved track entry carries: 6 upper-case hex digits RRGGBB.
juce::String savedTrackColour (const TrackState& track, const StateStoreProjectPersistence::Palette& palette);
} // namespace VirodadStore
