#pragma once

// Everything a rack view draws, and the engine's live readings the shell
// hands the presenter. Plain values on the message thread; the engine
// handles are non-owning and valid only until the next structural change.

#include "effects/processors/MidiMonitorEvent.h"
#include "rack/RackOwner.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class ModulatorEngine;
class InternalEffectProcessor;
class InternalMidiEffectProcessor;
class InternalInstrumentProcessor;
class Track;
class VstModulationBridge;

namespace Virodad::Rack
{
struct RackRoutingTargetViewModel
{
    juce::int64 targetId = 0; // 0 master, -1 none, > 0 a track, -1000000 - n hardware output n
    juce::String label;
    float level = 1.0f;
};

using RackRouterTarget = std::pair<juce::String, juce::String>; // id, label

struct RackMidiRouterTargetsViewModel
{
    std::vector<RackRouterTarget> trackTargets, deviceTargets;
};

// Per note: level, velocity, aftertouch, channel; per channel: pitch bend,
// mod wheel, slide, slide switch (as the engine's slot records them).
struct MidiActivity
{
    std::array<std::array<float, 128>, 4> notes{};
    std::array<std::array<float, 16>, 4> channels{};
};

using MidiMonitorEvent = ::MidiMonitorEvent;

// The live meter readings of one audio-effect slot, as the engine reports
// them and the slot's view model carries them.
struct EffectSlotReadings
{
    float levelLeft = 0.0f, levelRight = 0.0f;
    float dynamicsInputDb = -60.0f, dynamicsOutputDb = -60.0f;
    // Further dynamics readings: a value and whether the meter has one.
    struct DynamicsExtra
    {
        float value = 0.0f;
        bool flag = false;
    } dynamicsExtra;
    struct GateMeter
    {
        float a = -100.0f, b = -100.0f;
        juce::int64 extra = 0;
    } gateMeter;
    int gateExtra = 0;
    std::array<float, 3> tunerReading{};
    int tunerNote = -1;
    bool tunerValid = false;
    std::array<float, 96> spectrum{};
    double spectrumSampleRate = 44100.0;
    bool hasSpectrum = false;
    float currentGain = 1.0f;
};

struct SlotViewModelHead
{
    RackOwner owner;
    RackSlotKind kind = RackSlotKind::AudioEffect;
    juce::String slotId;
    int slotIndex = -1;
    juce::String name;
    int instanceNumber = 1;
    juce::Colour colour{0xff808080};
    bool collapsed = false;
    bool loadFailed = false;
    juce::String loadError;
    bool modulatorsOpen = false;

    RackSlotRef ref() const { return {owner, kind, slotId, slotIndex}; }
};

struct AudioEffectSlotViewModel : SlotViewModelHead, EffectSlotReadings
{
    bool isInternal = false;
    juce::String internalPluginId, pluginPath, deviceName;
    float mix = 1.0f, pan = 0.0f;
    float engineValueA = -1.0f, engineValueB = -1.0f;
    bool muted = false, soloed = false, chainBypassed = false, runtimeFlag = false;
    juce::var internalState, modulatorSlots;
    bool hostedSidechainInput = false, hasSidechainSource = false;
    juce::String sidechainSourceLabel;
    ModulatorEngine* modulatorEngine = nullptr;
    VstModulationBridge* modulationBridge = nullptr; // a hosted plug-in's
    InternalEffectProcessor* processor = nullptr;
    Track* engineAux = nullptr;
    std::vector<RackRoutingTargetViewModel> routerTargets;
};

struct InstrumentHandles
{
    ModulatorEngine* modulatorEngine = nullptr;
    VstModulationBridge* modulationBridge = nullptr; // a hosted instrument's
    InternalInstrumentProcessor* processor = nullptr;
    juce::int64 processorIdentity = 0; // only compared
    Track* track = nullptr;
};

struct InstrumentSlotViewModel : SlotViewModelHead
{
    int instrumentKind = 0; // 0 none, 1 hosted plug-in, 2 built-in
    juce::String internalInstrumentId, pluginPath, pluginName;
    bool runtimeFlag = false, trackMuted = false, trackSoloed = false;
    float outputGainDb = 0.0f, outputPan = 0.0f;
    float engineValueA = -1.0f, engineValueB = -1.0f;
    juce::var internalState, modulatorSlots;
    int outputGroupCount = 0;
    InstrumentHandles instrumentHandles;
};

struct MidiEngineHandles
{
    ModulatorEngine* modulatorEngine = nullptr;
    VstModulationBridge* modulationBridge = nullptr; // a hosted plug-in's
    InternalMidiEffectProcessor* processor = nullptr;
    Track* track = nullptr;
};

struct MidiEffectSlotViewModel : SlotViewModelHead
{
    juce::String internalPluginId, pluginPath;
    bool isInternal = true, hostedReady = false, hostedFlag = false, bypassed = false, soloed = false;
    juce::var state, modulatorSlots;
    MidiActivity activity;
    std::vector<MidiMonitorEvent> monitorEvents;
    std::vector<RackRouterTarget> routerTrackTargets, routerDeviceTargets;
    MidiEngineHandles engineHandles;
};

struct InstrumentLevels
{
    float peakLeft = 0.0f, peakRight = 0.0f, readingC = -60.0f, readingD = -60.0f;
    juce::int64 extra = 0;
};

struct RackViewModel
{
    RackOwner owner;
    juce::String title;
    juce::Colour colour{0xff808080};
    bool hasRack = false;
    bool isInstrumentTrack = false, isAudioTrack = false, isDrumTrack = false, isBusTrack = false;
    bool effectChainBypassed = false;
    int freezeState = 0; // 0 not frozen, 1 frozen and current, 2 frozen but changed since
    std::vector<MidiEffectSlotViewModel> midiSlots;
    std::optional<InstrumentSlotViewModel> instrument;
    std::vector<AudioEffectSlotViewModel> audioSlots;
    InstrumentLevels instrumentLevels;
    bool isMaster = false;
    bool showsAudioInput = false;
    juce::String audioInputLabel;
    float effectChainOutputGainDb = 0.0f;
    std::vector<RackRoutingTargetViewModel> outputTargets, routingTargets;
};

struct EffectSlotRuntime : EffectSlotReadings
{
    bool loadFailed = false;
    juce::String loadError;
    bool editorOpen = false, modulatorsOpen = false, hostedSidechainInput = false;
    float modulatedMix = -1.0f, modulatedPan = -1.0f;
    ModulatorEngine* modulatorEngine = nullptr;
    VstModulationBridge* modulationBridge = nullptr;
    InternalEffectProcessor* processor = nullptr;
    Track* engineAux = nullptr;
};

struct MidiEffectSlotRuntime
{
    bool modulatorsOpen = false, loadFailed = false, hostedReady = false, hostedFlag = false;
    MidiActivity activity; // per-note levels in 0..1, non-finite read as 0
    std::vector<MidiMonitorEvent> monitorEvents;
    MidiEngineHandles engineHandles;
};

struct RackRuntime
{
    bool hasInstrument = false, instrumentLoadFailed = false;
    juce::String instrumentText;
    bool instrumentEditorOpen = false;
    // The instrument slot's strip flag, copied while the track has an instrument.
    bool instrumentModulatorsOpen = false;
    juce::String instrumentDisplayName;
    float instrumentModulatedGain = -1.0f, instrumentModulatedPan = -1.0f;
    int outputGroupCount = 0;
    InstrumentHandles instrumentHandles;
    InstrumentLevels instrumentLevels;
    std::vector<MidiEffectSlotRuntime> midiSlots;
    std::vector<EffectSlotRuntime> effectSlots;
};

// The shell answers with the engine's current readings, on the message thread.
class RackRuntimeProvider
{
public:
    virtual ~RackRuntimeProvider() = default;
    virtual RackRuntime trackRuntime (int trackIndex) = 0;
    virtual RackRuntime masterRuntime() = 0;
};
} // namespace Virodad::Rack
