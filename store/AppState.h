#pragma once

// The whole application state: one value, copied for every change.

#include "Common/VarDeepEquals.h"
#include "store/CopyOnWrite.h"
#include "store/AutomationLaneState.h"
#include "store/ContentState.h"
#include "store/ControllerMapping.h"
#include "store/DeviceSlotState.h"
#include "store/EditorViewState.h"
#include "store/HarmonyEvents.h"
#include "store/ProjectState.h"
#include "store/TrackState.h"
#include "store/TransportState.h"

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <vector>

namespace VirodadStore
{
using Virodad::varDeepEquals;

// Shared between copies of the state until one of them changes it.
using ContentMap = CopyOnWrite<std::unordered_map<juce::int64, ContentState>>;
using TrackList = CopyOnWrite<std::vector<TrackState>>;

struct AppState
{
    int automationValueSpace = 2; // 2 is current
    ProjectState project;
    TrackList tracks;    // a track's position is its track index
    ContentMap contents; // every clip, keyed by its id
    std::vector<ControllerMapping> controllerMappings;
    TransportState transport;   // runtime
    EditorViewState editorView; // runtime
    juce::String filePath;      // runtime: empty for an unsaved project
    juce::String projectTitle;
    juce::String comment;
    juce::String author;
    juce::String genre;
    juce::String appVersion;
    bool isDirty = false;          // runtime
    juce::int64 lastSavedTime = 0; // runtime: ms since 1970
    juce::int64 nextContentId = 1;
    juce::int64 nextTrackId = 1;

    // Index of the first track with the id, -1 when none has it.
    int findTrackIndex (juce::int64 trackId) const;
    // The first track with the uid; null for an empty uid or none.
    const TrackState* findTrackByUid (const juce::String& trackUid) const;
    // The clip with the id, null when absent.
    const ContentState* findContent (juce::int64 contentId) const;
    // The track's clips in its contentIds order; ids without a clip are skipped.
    std::vector<const ContentState*> trackContents (int trackIndex) const;
    // The latest clip end, never below 0.
    double projectLengthBeats() const;
    bool allMixerStripsCollapsed() const;
    bool allTracksCollapsed() const;

    // No reference into the tracks or clips from a non-const access is held
    // any more, so copies of this state may share them again.
    void releaseEdits() noexcept
    {
        tracks.releaseEdits();
        contents.releaseEdits();
    }

    // The store's no-change test: any compared field differs.
    bool differsFrom (const AppState& other) const;

    // Tracks, their ids, instruments and device slots (hosted paths, built-in
    // ids): what the hosted plug-ins registered for gesture undo depend on.
    uint64_t pluginLayoutSignature() const;
    // The tempo map and every note clip's placement and notes: what the
    // engine's playback notes depend on. Clips of other kinds do not enter it.
    uint64_t noteTimingSignature() const;
};

// automationValueSpace takes no part in the comparison.
bool operator== (const AppState& a, const AppState& b);

// A new project with trackCount instrument tracks ("Track 1", ...); the first one armed.
AppState makeDefaultAppState (int trackCount);
} // namespace VirodadStore
