#pragma once

// Every request a rack view can make. Views send these and never change the
// state or the engine themselves; the shell decides what is done.

#include "rack/RackOwner.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <variant>
#include <vector>

namespace Virodad::Rack
{
// Records that name one slot derive from RackSlotRef, so owner, slotKind,
// slotId and slotIndex lead in that order.
struct AddSlotIntent { RackOwner owner; RackSlotKind slotKind = RackSlotKind::AudioEffect; int insertIndex = 0; };
struct DropBrowserPluginIntent
{
    RackOwner owner;
    RackSlotKind slotKind = RackSlotKind::AudioEffect;
    juce::String path, name;
    int insertIndex = 0, presetIndex = -1;
    juce::String presetName;
    int uid = 0;
};
struct RemoveSlotIntent : RackSlotRef {};
struct MoveSlotIntent : RackSlotRef { int toIndex = 0; };
struct ReplaceSlotIntent : RackSlotRef { juce::Rectangle<int> anchor; };
struct ShowSlotContextMenuIntent : RackSlotRef { juce::Rectangle<int> anchor; };
struct SelectSlotIntent : RackSlotRef { bool toggle = false, extend = false; };
struct CopyEffectSlotsIntent { RackOwner owner; std::vector<int> slotIndices; bool cut = false; RackSlotKind slotKind = RackSlotKind::AudioEffect; };
struct PasteEffectSlotsIntent { RackOwner owner; int insertIndex = -1; RackSlotKind slotKind = RackSlotKind::AudioEffect; };
struct DeleteEffectSlotsIntent { RackOwner owner; std::vector<int> slotIndices; RackSlotKind slotKind = RackSlotKind::AudioEffect; };
struct ToggleCollapsedIntent : RackSlotRef { bool collapsed = false; };
struct ToggleAllCollapsedIntent { RackOwner owner; bool collapsed = false; };
struct ToggleEditorIntent : RackSlotRef { bool ensureOpen = false; };
struct OpenEffectDetailTabIntent : RackSlotRef {};
struct SetSlotMuteIntent : RackSlotRef { bool muted = false; };
struct SetSlotBypassIntent : RackSlotRef { bool bypassed = false; };
struct SetSlotSoloIntent : RackSlotRef { bool soloed = false; };
struct SetSlotColorIntent : RackSlotRef { juce::Colour colour; };
struct SetAudioEffectMixIntent : RackSlotRef { float mix = 1.0f; };
struct SetAudioEffectPanIntent : RackSlotRef { float pan = 0.0f; };
struct SetInternalPluginStateIntent : RackSlotRef { juce::var state; bool viewOnly = false; /* a camera move: no undo step */ };
struct SetModulatorStateIntent : RackSlotRef { juce::var state; };
struct SetModulatorsOpenIntent : RackSlotRef { bool open = false; };
struct SetInstrumentOutputGainIntent { RackOwner owner; float gainDb = 0.0f; };
struct SetInstrumentOutputPanIntent { RackOwner owner; float pan = 0.0f; };
struct SetEffectChainOutputGainIntent { RackOwner owner; float gainDb = 0.0f; };
struct SetRoutingIntent { RackOwner owner; std::vector<juce::int64> targetIds; std::vector<float> levels; };
struct NavigateToRoutingTargetIntent { RackOwner owner; juce::int64 targetId = 0; };
struct AddAutomationIntent : RackSlotRef { juce::String parameterId; bool clipAutomation = false; };
struct RecordAutomationIntent : RackSlotRef { juce::String parameterId; float value = 0.0f; };
struct ShowSidechainSourceMenuIntent : RackSlotRef { juce::Rectangle<int> anchor; };
struct ShowInstrumentOutputsIntent : RackSlotRef { juce::Rectangle<int> anchor; };
struct RefreezeTrackIntent { RackOwner owner; };
struct UnfreezeTrackIntent { RackOwner owner; };
// sourceId names the sending control, so its note-offs end its own note-ons.
struct PreviewMidiNoteIntent : RackSlotRef { int sourceId = 0; juce::MidiMessage message; };
struct SendRecorderTakeToTrackIntent : RackSlotRef {};
struct SendRecorderExcerptToTrackIntent : RackSlotRef {};
struct OpenMidiRecorderTakeIntent : RackSlotRef {};
struct SaveMidiRecorderTakeIntent : RackSlotRef {};
struct SendMidiRecorderTakeToTrackIntent : RackSlotRef {};

using RackIntentVariant = std::variant<AddSlotIntent, DropBrowserPluginIntent, RemoveSlotIntent, MoveSlotIntent,
                                ReplaceSlotIntent, ShowSlotContextMenuIntent, SelectSlotIntent,
                                CopyEffectSlotsIntent, PasteEffectSlotsIntent, DeleteEffectSlotsIntent,
                                ToggleCollapsedIntent, ToggleAllCollapsedIntent, ToggleEditorIntent,
                                OpenEffectDetailTabIntent, SetSlotMuteIntent,
                                SetSlotBypassIntent, SetSlotSoloIntent,
                                SetSlotColorIntent, SetAudioEffectMixIntent, SetAudioEffectPanIntent,
                                SetInternalPluginStateIntent, SetModulatorStateIntent, SetModulatorsOpenIntent,
                                SetInstrumentOutputGainIntent, SetInstrumentOutputPanIntent,
                                SetEffectChainOutputGainIntent, SetRoutingIntent, NavigateToRoutingTargetIntent,
                                AddAutomationIntent, RecordAutomationIntent, ShowSidechainSourceMenuIntent,
                                ShowInstrumentOutputsIntent, RefreezeTrackIntent, UnfreezeTrackIntent,
                                PreviewMidiNoteIntent, SendRecorderTakeToTrackIntent,
                                SendRecorderExcerptToTrackIntent, OpenMidiRecorderTakeIntent,
                                SaveMidiRecorderTakeIntent, SendMidiRecorderTakeToTrackIntent>;
static_assert (std::variant_size_v<RackIntentVariant> == 40);

// The variant of the intents above, as a class of its own so that a reader
// can declare it without this header. std::visit, std::get, std::get_if,
// std::holds_alternative and index() work as on the plain variant.
struct RackIntent : RackIntentVariant
{
    using RackIntentVariant::RackIntentVariant;
    using RackIntentVariant::operator=;
};

// Builds a slot intent with its reference filled in.
template <typename Intent>
Intent makeSlotIntent (const RackSlotRef& ref)
{
    Intent intent;
    static_cast<RackSlotRef&> (intent) = ref;
    return intent;
}

// Every owner of a rack intent, whatever its alternative.
inline const RackOwner& intentOwner (const RackIntent& intent)
{
    return std::visit ([] (const auto& i) -> const RackOwner& { return i.owner; }, intent);
}

class IRackIntentSink
{
public:
    virtual ~IRackIntentSink() = default;
    virtual void handleIntent (const RackIntent& intent) = 0;
};
} // namespace Virodad::Rack

// Lets std::variant_size_v and std::variant_alternative_t name RackIntent itself.
template <>
struct std::variant_size<Virodad::Rack::RackIntent> : std::variant_size<Virodad::Rack::RackIntentVariant>
{
};

template <std::size_t Index>
struct std::variant_alternative<Index, Virodad::Rack::RackIntent>
    : std::variant_alternative<Index, Virodad::Rack::RackIntentVariant>
{
};
