#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"

#include <array>
#include <functional>
#include <map>
#include <set>

class TrackContent;

namespace Virodad
{
// What the applier's steps read, write and call; the shell fills it.
struct StateUiApplierHooks
{
    // Shell data the steps read and write.
    HostAudioProcessor* engine = nullptr;
    const bool* shuttingDown = nullptr;
    bool* stalePlay = nullptr;
    bool* lastRecording = nullptr;
    int* currentTrackIndex = nullptr;
    std::vector<int>* selectedTracks = nullptr;
    std::set<int>* pendingInstrumentEditors = nullptr;
    std::multimap<int, int>* pendingEffectEditors = nullptr; // track -> slot

    std::function<void()> pendingPresets;
    std::function<void (const std::vector<VirodadStore::MarkerState>&, double songStart, double songEnd)> markers;
    std::function<void (const std::vector<HarmonyScaleEvent>&, const std::vector<HarmonyChordEvent>&, int root,
                        int type)>
        harmony;
    std::function<void()> timeGrid;
    std::function<void()> stalePlayHook;
    std::function<void()> beforePlay, afterPlay, beforeStop, afterStop;
    std::function<void()> core;
    std::function<void (int)> trackCount;
    std::function<void (int previousTrack)> previousTrackEditors;
    std::function<void()> pianoRoll, instrumentEditor;
    std::function<bool (int)> currentTrackAccepted;
    std::function<void()> afterCurrentTrackAccepted;
    std::function<void (int)> effectEditors;
    std::function<void()> refreshA, refreshB;
    std::function<void (const std::vector<int>&, int current)> selectionList;
    std::function<void()> openInstrumentEditor;
    std::function<void (int slot)> openEffectEditor;
    std::function<void (const VirodadStore::AppState&)> trackProps;
    std::function<void (const VirodadStore::AppState&)> content;
    std::function<TrackContent*(juce::int64)> resolveClip;
    std::function<void (TrackContent*)> selectClip;
    std::function<void (TrackContent*)> selectedClipChanged;
    std::function<void()> tracksPanel;
    std::function<void (const VirodadStore::AppState&)> effectTab;
};

// Brings the views in line with a new state in a fixed order, through hooks
// the shell fills, plus its own steps (project timeline data, transport,
// track selection, clip selection). Every step is timed for the state
// listener's slow-path log. Message thread only.
class StateUiApplier
{
public:
    using Hooks = StateUiApplierHooks;

    enum Step
    {
        pendingPresetsStep,
        coreStep,
        trackCountStep,
        trackSelStep,
        destroyEdStep,
        pianoRollStep,
        instrEdStep,
        fxEdStep,
        trackPropsStep,
        contentStep,
        contentSelStep,
        tracksPanelStep,
        effectTabStep,
        stepCount
    };

    explicit StateUiApplier (Hooks hooks) : hooks (std::move (hooks)) {}

    void apply (const VirodadStore::AppState& state);
    void applyCoreProjectState (const VirodadStore::AppState& state);
    void applyPlaybackState (const VirodadStore::AppState& state);
    void applyTrackSelection (const VirodadStore::AppState& state);
    void applyContentSelection (const VirodadStore::AppState& state);

    juce::String describeTimings() const;
    std::array<double, stepCount> timings{};

    TrackContent* getSelectedClip() const noexcept { return selectedClip; }

private:
    Hooks hooks;
    TrackContent* selectedClip = nullptr;
    double gridTempo = 0.0;
    int gridBeatsPerBar = 0, gridBeatUnit = 0;
    double gridViewValue = -1.0;
    bool gridStored = false;
};
} // namespace Virodad
