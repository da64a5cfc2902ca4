#pragma once

// The track list and the properties of single tracks: routing, mix values,
// inputs, freezing, appearance, collapse states, type filters, height and
// controller mappings.
// Records are plain values: payload first, the undo head last. Scalars start
// at zero; whoever builds a record sets every field it means.

#include "store/ActionUndoInfo.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// 20
struct AddTrackAction
{
    int trackType = 0;
    int insertIndex = 0;     // -1 appends
    juce::int64 trackId = 0; // 0 lets the reducer take the next id
    juce::String trackUid;   // empty keeps the uid the track is made with
    juce::String name;
    int colorIndex = 0; // -1 leaves the colour to the reducer
    ActionUndoInfo undo;
};

// 21
struct RemoveTrackAction
{
    int trackIndex = 0;
    juce::int64 trackId = 0; // wins over trackIndex when non-zero
    ActionUndoInfo undo;
};

// 22
struct RemoveTracksAction
{
    std::vector<int> trackIndices;
    std::vector<juce::int64> trackIds;
    ActionUndoInfo undo;
};

// 23
struct DuplicateTrackAction
{
    int sourceTrackIndex = 0;
    int insertIndex = 0;      // -1 appends
    TrackState trackSnapshot; // the whole source track as captured
    std::vector<ContentState> contentSnapshots;
    juce::int64 newTrackId = 0;
    juce::String newTrackUid;
    ActionUndoInfo undo;
};

// 24
struct SetTrackNameAction
{
    int trackIndex = 0;
    juce::String name;
    ActionUndoInfo undo;
};

// 25
struct SetEffectOutputBusAction
{
    int trackIndex = 0;
    juce::int64 targetTrackId = 0;
    ActionUndoInfo undo;
};

// 26
struct AddEffectOutputBusTargetAction
{
    int trackIndex = 0;
    juce::int64 targetTrackId = 0;
    ActionUndoInfo undo;
};

// 27
struct RemoveEffectOutputBusTargetAction
{
    int trackIndex = 0;
    juce::int64 targetTrackId = 0;
    ActionUndoInfo undo;
};

// 28
struct SetEffectOutputBusTargetLevelAction
{
    int trackIndex = 0;
    juce::int64 targetTrackId = 0;
    float level = 0.0f;
    ActionUndoInfo undo;
};

// 29
struct SetEffectChainOutputGainAction
{
    int trackIndex = 0;
    float gainDb = 0.0f;
    ActionUndoInfo undo;
};

// 30
struct SetInstrumentOutputGainAction
{
    int trackIndex = 0;
    float gainDb = 0.0f;
    ActionUndoInfo undo;
};

// 31
struct SetInstrumentOutputPanAction
{
    int trackIndex = 0;
    float pan = 0.0f;
    ActionUndoInfo undo;
};

// 32
struct SetTrackVolumeAction
{
    int trackIndex = 0;
    float volume = 0.0f; // fader value, 0..2
    ActionUndoInfo undo;
};

// 33
struct SetTrackPanAction
{
    int trackIndex = 0;
    float pan = 0.0f;
    ActionUndoInfo undo;
};

// 34
struct SetTrackSurroundPanAction
{
    int trackIndex = 0;
    float azimuthDeg = 0.0f;
    float elevationDeg = 0.0f;
    float widthDeg = 0.0f;
    float lfeSend = 0.0f;
    ActionUndoInfo undo;
};

// 35
struct SetTrackMuteAction
{
    int trackIndex = 0;
    bool mute = false;
    ActionUndoInfo undo;
};

// 36
struct SetTrackSoloAction
{
    int trackIndex = 0;
    bool solo = false;
    ActionUndoInfo undo;
};

// 37
struct SetTrackArmedAction
{
    int trackIndex = 0;
    bool armed = false;
    ActionUndoInfo undo;
};

// 38
struct SetTrackMonitorAction
{
    int trackIndex = 0;
    bool monitor = false;
    ActionUndoInfo undo;
};

// 39
struct SetTrackEffectChainBypassedAction
{
    int trackIndex = 0;
    bool bypassed = false;
    ActionUndoInfo undo;
};

// 40
struct SetTrackAudioInputChannelAction
{
    int trackIndex = 0;
    int channelIndex = 0;
    bool stereo = false;
    ActionUndoInfo undo;
};

// 41
struct SetTrackInputGainAction
{
    int trackIndex = 0;
    float gainDb = 0.0f;
    ActionUndoInfo undo;
};

// 42
struct SetTrackDelayOffsetAction
{
    int trackIndex = 0;
    int delayOffsetSamples = 0;
    ActionUndoInfo undo;
};

// 43
struct SetTrackMidiPlaybackOffsetAction
{
    int trackIndex = 0;
    int offsetMs = 0;
    ActionUndoInfo undo;
};

// 44
struct SetTrackFrozenAction
{
    int trackIndex = 0;
    bool frozen = false;
    ActionUndoInfo undo;
};

// 45
struct ApplyFreezeResultAction
{
    int trackIndex = 0;
    juce::String freezeFilePath;
    double freezeSampleRate = 0.0;
    double freezeLengthSeconds = 0.0;
    juce::int64 freezeSignature = 0;
    ActionUndoInfo undo;
};

// 46
struct SetTrackMidiInputAction
{
    int trackIndex = 0;
    std::vector<MidiDeviceFilter> filters;
    ActionUndoInfo undo;
};

// 47
struct SetTrackColorAction
{
    int trackIndex = 0;
    int colorIndex = 0;
    juce::String customColor;
    ActionUndoInfo undo;
};

// 48
struct SetMasterBusColorAction
{
    juce::String color;
    ActionUndoInfo undo;
};

// 49
struct SetTrackIconAction
{
    int trackIndex = 0;
    juce::String iconFileName;
    ActionUndoInfo undo;
};

// 50
struct SetTrackCollapsedAction
{
    int trackIndex = 0;
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 51
struct SetAllTracksCollapsedAction
{
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 52
struct SetMasterCollapsedAction
{
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 53
struct SetTrackMixerCollapsedAction
{
    int trackIndex = 0;
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 54
struct SetMasterMixerCollapsedAction
{
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 55
struct SetAllMixerChannelsCollapsedAction
{
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 56
struct SetAllEffectsCollapsedAction
{
    int trackIndex = 0; // unused when isMaster
    bool isMaster = false;
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 57
struct SetTrackTypeFilterAction
{
    int filterMask = 0; // bit (1 << type); 15 shows all
    ActionUndoInfo undo;
};

// 58
struct SetMixerTrackTypeFilterAction
{
    int filterMask = 0; // bit (1 << type); 15 shows all
    ActionUndoInfo undo;
};

// 59
struct ReplaceTrackStateAction
{
    int trackIndex = 0;
    TrackState trackState;
    ActionUndoInfo undo;
};

// 60
struct SetTrackHeightAction
{
    int trackIndex = 0; // -1 = the master lane
    int height = 0;
    int automationSpace = 0;         // -2 keeps the current value
    int automationLanesInHeight = 0; // -2 keeps the current value
    ActionUndoInfo undo;
};

// 61
struct SetControlMappingAction
{
    juce::String targetControlId;
    std::vector<ControllerLink> links; // the JSON form carries them too, so a peer or a replay gets the same mapping
    ActionUndoInfo undo;
};

// 62
struct MoveTrackAction
{
    int fromIndex = 0;
    int toIndex = 0;
    juce::int64 fromTrackId = 0; // wins over fromIndex when non-zero
    ActionUndoInfo undo;
};
} // namespace VirodadStore
