#pragma once

// Project settings: tempo, master bus, tuning, metre, tempo and metre maps,
// markers, song bounds, harmony lane, scale, loop, metronome, automation mode.
// Records are plain values: payload first, the undo head last. Scalars start
// at zero; whoever builds a record sets every field it means.

#include "store/ActionUndoInfo.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// 0
struct SetBpmAction
{
    double bpm = 0.0;
    ActionUndoInfo undo;
};

// 1
struct SetMasterVolumeAction
{
    float volume = 0.0f;
    ActionUndoInfo undo;
};

// 2
struct SetMasterPanAction
{
    float pan = 0.0f;
    ActionUndoInfo undo;
};

// 3
struct SetMasterLayoutAction
{
    int layout = 0;
    ActionUndoInfo undo;
};

// 4
struct SetTuningFrequencyAction
{
    double frequency = 0.0;
    ActionUndoInfo undo;
};

// 5
struct SetTimeSignatureAction
{
    int beatsPerBar = 0;
    int beatUnit = 0;
    ActionUndoInfo undo;
};

// 6
struct SetTempoMapAction
{
    std::vector<Virodad::TempoPoint> points;
    ActionUndoInfo undo;
};

// 7
struct SetMeterMapAction
{
    std::vector<Virodad::MeterPoint> points;
    ActionUndoInfo undo;
};

// 8
struct SetMarkersAction
{
    std::vector<MarkerState> markers;
    ActionUndoInfo undo;
};

// 9
struct SetSongBoundsAction
{
    double startBeat = 0.0;
    double endBeat = 0.0; // -1 = no song end
    ActionUndoInfo undo;
};

// 10
struct SetHarmonyScaleEventsAction
{
    std::vector<Virodad::HarmonyScaleEvent> events;
    ActionUndoInfo undo;
};

// 11
struct SetHarmonyChordEventsAction
{
    std::vector<Virodad::HarmonyChordEvent> events;
    ActionUndoInfo undo;
};

// 12
struct SetProjectScaleRootAction
{
    int scaleRoot = 0;
    ActionUndoInfo undo;
};

// 13
struct SetProjectScaleTypeAction
{
    int scaleType = 0;
    ActionUndoInfo undo;
};

// 14
struct SetLoopEnabledAction
{
    bool enabled = false;
    ActionUndoInfo undo;
};

// 15
struct SetLoopRangeAction
{
    double startBeat = 0.0;
    double endBeat = 0.0;
    juce::int64 ownerContentId = 0; // 0 = the loop follows no clip
    ActionUndoInfo undo;
};

// 16
struct SetMetronomeAction
{
    bool enabled = false;
    float volume = 0.0f;
    ActionUndoInfo undo;
};

// 17
struct SetMetronomeAccentAction
{
    bool enabled = false;
    ActionUndoInfo undo;
};

// 18
struct SetRecordAutomationAction
{
    bool enabled = false; // true sets automation mode 2, false mode 0
    ActionUndoInfo undo;
};

// 19
struct SetAutomationModeAction
{
    int mode = 0;
    ActionUndoInfo undo;
};
} // namespace VirodadStore
