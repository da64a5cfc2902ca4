#pragma once

// The JSON documents that describe the state to control clients; keys in a
// fixed order, ids as 64-bit integers, single-precision values widened.
#include "remote/ControlCommandHost.h"
#include "store/AppState.h"
#include "store/StateStore.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

namespace Virodad
{
juce::var trackSummaryToVar (const VirodadStore::TrackState& track, int trackIndex);
// 0 "instrument", 1 "sample", 2 "beats", 3 "bus", anything else "instrument".
juce::String trackTypeName (int type);
// The selected track's summary, or only {"trackIndex": index} when it is not a track.
juce::var trackFocusToVar (const VirodadStore::AppState& state, int selectedTrackIndex);
juce::var contentSummaryToVar (const VirodadStore::ContentState& clip);
// {"contentId", "trackIndex", "count", "notes"}; no notes array gives [].
juce::var contentNotesToVar (const VirodadStore::ContentState& clip);
// The fingerprint of a clip's material: equal material, equal value, in any run.
juce::int64 contentFingerprint (const VirodadStore::ContentState& clip);
// One time signature throughout: the meter map holds at most one point.
bool isConstantMeterMap (const MeterMap& map);

// What the transport document reads besides the state.
struct TransportFacts
{
    double playPositionSeconds = 0.0;
    bool countInEnabled = false;
    bool tuningForkActive = false;
    double tuningForkFrequency = 440.0;
    bool exportInProgress = false;
    const TempoMap* tempoMap = nullptr; // the engine's; the state's when none
    const MeterMap* meterMap = nullptr;
};
juce::var transportStateToVar (const VirodadStore::AppState& state, const TransportFacts& facts);

// The project's information; openPath stands in when the state names no file.
juce::var projectInfoToVar (const VirodadStore::AppState& state, const juce::String& openPath, bool exportInProgress);

// {"beatsPerPixel", "scrollPositionBeats", "gridSnapBeats", "editorMode", "editingContentId"}.
juce::var viewStateToVar (const VirodadStore::EditorViewState& view);

// The two histories and the position between them, labels newest (next) first.
juce::var undoInfoToVar (const VirodadStore::StateStore& store);

juce::var effectSlotSummaryToVar (const VirodadStore::EffectSlotState& slot, int slotIndex);
juce::var effectChainToVar (const VirodadStore::TrackState& track, int trackIndex);
// Liveness per slot from the engine: (live, produces MIDI).
juce::var midiEffectChainToVar (const VirodadStore::TrackState& track, int trackIndex,
                                const std::function<std::pair<bool, bool> (int slotIndex)>& liveness);

// {"count", "plugins": [{"index", "name", "path", "uid", "type", "tags", "presetCount"}], "databasePath"}.
juce::var pluginDatabaseListToVar (const PluginDatabaseListing& listing);

// {"count", "mappings"}: each mapping in the project file's form.
juce::var controllerMappingsToVar (const VirodadStore::AppState& state);
} // namespace Virodad
