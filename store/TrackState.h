#pragma once

#include "store/AutomationLaneState.h"
#include "store/DeviceSlotState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// A MIDI input device that feeds a track.
struct MidiDeviceFilter
{
    juce::String name;
    int channel = 0; // 0..16
};

// One resolved output of a track; computed, never stored.
struct OutputTarget
{
    juce::int64 targetTrackId = 0; // 0 is the master bus
    float level = 1.0f;
};

struct TrackState
{
    enum class Type
    {
        Instrument = 0,
        Audio = 1,
        Drums = 2,
        Bus = 3
    };

    juce::int64 trackId = 0; // assigned when the track is added
    int index = 0;
    Type type = Type::Instrument;
    juce::String name;
    juce::String trackUid = juce::Uuid().toString(); // 32 lower-case hex digits
    float volume = 1.0f;
    float pan = 0.0f;
    bool mute = false;
    bool solo = false;
    bool armed = false;
    bool monitor = false;
    bool effectChainBypassed = false;
    int audioInputChannelIndex = -1;
    bool audioInputStereo = true;
    float audioInputGainDb = 0.0f;
    std::vector<MidiDeviceFilter> midiFilters;
    int colorIndex = 0;
    juce::String customColor;
    juce::String iconFileName;
    juce::String instrumentPluginPath;
    int instrumentPluginUniqueId = 0;
    juce::String instrumentPluginStateBase64;
    juce::String internalInstrumentId;
    juce::var internalInstrumentState;
    juce::var instrumentModulatorSlots;
    bool instrumentModulatorsPanelOpen = false;
    juce::String beatsKitName;
    juce::var beatsEngineState;
    std::vector<MidiEffectSlotState> midiEffects;
    std::vector<EffectSlotState> effects;
    std::vector<juce::int64> contentIds;
    std::vector<AutomationLaneState> automationLanes;
    bool automationVisible = false;
    juce::String visibleAutomationParam{"volume"};
    bool collapsed = false;
    bool mixerCollapsed = false;
    int height = 45;
    int automationSpace = -1;
    int automationLanesInHeight = 0;
    std::vector<juce::int64> effectOutputBusTargets{0}; // 0 master bus, -1 an entry without a target
    std::vector<float> effectOutputBusSendLevels{1.0f}; // parallel to the targets
    float effectChainOutputGainDb = 0.0f;
    float instrumentOutputGainDb = 0.0f;
    float instrumentOutputPan = 0.0f;
    float surroundAzimuthDeg = 0.0f;
    float surroundElevationDeg = 0.0f;
    float surroundWidthDeg = 60.0f;
    float surroundLfeSend = 0.0f;
    int delayOffsetSamples = 0;
    int midiPlaybackOffsetMs = 0;
    bool frozen = false;
    juce::String freezeFilePath;
    double freezeSampleRate = 0.0;
    double freezeLengthSeconds = 0.0;
    juce::int64 freezeSignature = 0;
    std::vector<std::vector<juce::int64>> instrumentAuxOutputTargets;
    juce::int64 instrumentSidechainSourceTrackId = 0;
    juce::String instrumentSidechainInputName;

    // The targets the track's output reaches: the master bus at 1.0 when no
    // target is set; entries of -1 are skipped; a missing level counts as 1.0.
    std::vector<OutputTarget> resolvedOutputTargets() const;
};

bool operator== (const MidiDeviceFilter& a, const MidiDeviceFilter& b);
bool operator== (const TrackState& a, const TrackState& b);
} // namespace VirodadStore
