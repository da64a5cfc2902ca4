#pragma once

#include "mixer/MixerIntentKindList.h"
#include "widgets/StripMeterMode.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

// What the mixer, visual-mixer and routing views ask their presenter to do:
// plain records, one variant. Only the presenter turns them into store
// actions, engine settings or shell calls; until it attaches, intents drop.

namespace Virodad::Mixer
{
enum class InsertKind
{
    None = 0,
    AudioEffect = 1,
    MasterEffect = 2,
    MidiEffect = 3
};

// clang-format off
struct TrackSelectedIntent { int trackIndex = -1; };
struct TrackSelectionChangedIntent { int primaryTrackIndex = -1; std::vector<int> selectedTrackIndices; };
struct MasterSelectedIntent {};
struct AddTrackDialogIntent {};
struct AddBusRequestedIntent {};
struct DeleteTrackIntent { int trackIndex = -1; };
struct DeleteSelectedTracksIntent {};
struct SetTrackNameIntent { int trackIndex = -1; juce::String name; juce::int64 trackId = 0; };
struct SetAudioInputGainIntent { int trackIndex = -1; float gainDb = 0.0f; };
struct SetTrackDelayOffsetIntent { int trackIndex = -1; int delaySamples = 0; juce::int64 trackId = 0; };
struct RecordParameterAutomationIntent { int trackIndex = -1; juce::String parameterId; float value = 0.0f; };
struct MasterMuteVisualChangedIntent { bool muted = false; };
struct RequestMasterLayoutChangeIntent { int layout = 0; };
struct OpenAudioSettingsIntent {};
struct SetStripMeterModeIntent { StripMeterMode mode = StripMeterMode::peak; };
struct AddInsertIntent { int trackIndex = -1; };
struct OpenInsertInRackIntent { int trackIndex = -1; int slotIndex = -1; };
struct ShowAudioInputMenuIntent { int trackIndex = -1; juce::Rectangle<int> screenArea; };
struct ShowMidiInputMenuIntent { int trackIndex = -1; juce::Rectangle<int> screenArea; };
struct ShowTrackColorPickerIntent { int trackIndex = -1; juce::Rectangle<int> screenArea; };
struct ShowTrackIconPickerIntent { int trackIndex = -1; juce::Rectangle<int> screenArea; };
struct ShowMultiTrackColorPickerIntent { std::vector<int> trackIndices; juce::Rectangle<int> screenArea; };
struct ShowMultiTrackIconPickerIntent { std::vector<int> trackIndices; juce::Rectangle<int> screenArea; };
struct SetTrackMinimizedIntent { int trackIndex = -1; bool minimized = false; };
struct SetMasterMinimizedIntent { bool minimized = false; };
struct SetSelectedMinimizedIntent { std::vector<int> trackIndices; bool minimized = false; };
struct SetAllMinimizedIntent { bool minimized = false; };
struct LoadTrackPresetIntent { int trackIndex = -1; juce::File presetFile; };
struct RoutingNodeSelectedIntent { int trackIndex = -1; };
struct RoutingMasterNodeSelectedIntent {};
struct RoutingAudioInputNodeSelectedIntent {};
struct RoutingConnectAudioRouteIntent { juce::int64 sourceTrackId = 0; juce::int64 targetId = 0; };
struct RoutingDisconnectAudioRouteIntent { juce::int64 sourceTrackId = 0; juce::int64 targetId = 0; };
struct RoutingConnectMidiRouteIntent { juce::int64 sourceTrackId = 0; juce::String targetTrackUid; juce::String outputDeviceId; juce::String outputDeviceName; };
struct RoutingDisconnectMidiRouteIntent { juce::int64 sourceTrackId = 0; int routerSlotIndex = -1; juce::String routerTargetId; };
struct RoutingDisconnectBeatsMidiOutIntent { juce::int64 trackId = 0; };
struct RoutingSetSidechainSourceIntent { juce::int64 trackId = 0; int slotIndex = -1; juce::int64 sidechainSourceId = 0; juce::String sidechainInputName; };
struct RoutingDisconnectAuxRouteIntent { juce::int64 sourceTrackId = 0; int auxOutputIndex = 0; juce::int64 targetId = 0; };
struct RoutingConnectAuxRouteIntent { juce::int64 sourceTrackId = 0; int auxOutputIndex = 0; juce::int64 targetId = 0; };
struct RoutingDisconnectOutputsIntent { juce::int64 sourceTrackId = 0; juce::int64 targetId = 0; bool includeMainOutput = false; std::vector<int> auxOutputIndices; };
struct RoutingShowSidechainSourceMenuIntent { juce::int64 trackId = 0; int slotIndex = -1; juce::Rectangle<int> screenArea; };
struct RoutingShowInstrumentOutputsMenuIntent { juce::int64 trackId = 0; juce::Rectangle<int> screenArea; };
struct RoutingStatusMessageIntent { juce::String message; };
struct SetTrackVolumeIntent { int trackIndex = -1; float gain = 1.0f; };
struct SetTrackPanIntent { int trackIndex = -1; float pan = 0.0f; };
struct SetTrackSurroundAzimuthIntent { int trackIndex = -1; float azimuthDeg = 0.0f; };
struct SetMasterVolumeIntent { float gain = 1.0f; };
struct SetMasterMuteVolumeIntent { float gain = 1.0f; };
struct SetMasterPanIntent { float pan = 0.0f; };
struct ToggleTrackMuteIntent { int trackIndex = -1; juce::int64 trackId = 0; };
struct ToggleTrackSoloIntent { int trackIndex = -1; juce::int64 trackId = 0; };
struct ToggleTrackArmedIntent { int trackIndex = -1; juce::int64 trackId = 0; };
struct ToggleTrackMonitorIntent { int trackIndex = -1; juce::int64 trackId = 0; };
struct ToggleOutputBusTargetIntent { juce::int64 trackId = 0; juce::int64 targetId = 0; };
struct SetTrackSendLevelIntent { int trackIndex = -1; juce::int64 targetId = 0; float level = 1.0f; };
struct ToggleInsertPowerIntent { int trackIndex = -1; InsertKind kind = InsertKind::None; int slotIndex = -1; };
struct SetInsertMixIntent { int trackIndex = -1; int slotIndex = -1; float mix = 1.0f; };
struct SetMasterInsertMixIntent { int slotIndex = -1; float mix = 1.0f; };
struct SetMasterOutputChannelIntent { int channel = 0; };
// clang-format on

namespace detail
{
// The list macro yields a leading comma before every name; a dummy first
// parameter absorbs the first one.
struct IntentListHead;

template <typename Head, typename... Kinds> struct IntentVariantOf
{
    using type = std::variant<Kinds...>;
};
} // namespace detail

#define VIRODAD_MIXER_INTENT_TYPE(name) , name
using MixerIntentVariant =
    detail::IntentVariantOf<detail::IntentListHead VIRODAD_MIXER_INTENT_KINDS (VIRODAD_MIXER_INTENT_TYPE)>::type;
#undef VIRODAD_MIXER_INTENT_TYPE

// A std::variant of the records in list order. std::visit, std::get,
// std::get_if, std::holds_alternative and index() work as on the plain variant.
//
// Construction, copying, moving and destruction are compiled once, in
// MixerIntents.cpp, instead of in every view and test that raises or stores
// one. Assign records with operator= rather than emplace() for the same reason.
struct MixerIntent : MixerIntentVariant
{
    // Holds TrackSelectedIntent with no track, as a default variant does.
    MixerIntent() noexcept;

#define VIRODAD_MIXER_INTENT_CONSTRUCTORS(name)                                                                        \
    MixerIntent (const name& record);                                                                                  \
    MixerIntent (name&& record) noexcept;
    // Every record converts implicitly, as into a plain variant.
    VIRODAD_MIXER_INTENT_KINDS (VIRODAD_MIXER_INTENT_CONSTRUCTORS)
#undef VIRODAD_MIXER_INTENT_CONSTRUCTORS

    MixerIntent (const MixerIntent& other);
    MixerIntent (MixerIntent&& other) noexcept;
    MixerIntent& operator= (const MixerIntent& other);
    MixerIntent& operator= (MixerIntent&& other) noexcept;
    ~MixerIntent();

private:
    void becomeValueless() noexcept;
    void copyFrom (const MixerIntent& other);
    void moveFrom (MixerIntent& other) noexcept;
};

static_assert (std::is_same_v<std::variant_alternative_t<0, MixerIntentVariant>, TrackSelectedIntent>);
static_assert (std::is_same_v<std::variant_alternative_t<58, MixerIntentVariant>, SetMasterOutputChannelIntent>);
static_assert (std::variant_size_v<MixerIntentVariant> == 59);

using Intent = MixerIntent;

// The one sink a view raises its intents through; empty until attached.
struct IntentForwarder
{
    std::function<void (const MixerIntent&)> callback;

    void send (const MixerIntent& intent) const
    {
        if (callback)
            callback (intent);
    }
};
} // namespace Virodad::Mixer

// Lets std::variant_size_v and std::variant_alternative_t name MixerIntent itself.
template <>
struct std::variant_size<Virodad::Mixer::MixerIntent> : std::variant_size<Virodad::Mixer::MixerIntentVariant>
{
};

template <std::size_t Index>
struct std::variant_alternative<Index, Virodad::Mixer::MixerIntent>
    : std::variant_alternative<Index, Virodad::Mixer::MixerIntentVariant>
{
};
