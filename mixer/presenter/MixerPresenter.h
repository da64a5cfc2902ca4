#pragma once

#include "mixer/MixerIntents.h"
#include "mixer/MixerViewModel.h"
#include "mixer/routing/RoutingEditRules.h"
#include "mixer/routing/RoutingGraph.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

class HostAudioProcessor;
class MixerPanel;
class RoutingGraphPanel;
class VisualMixerPanel;
namespace VirodadStore
{
class StateStore;
struct AppState;
struct EffectSlotState;
struct TrackState;
} // namespace VirodadStore

namespace Virodad
{
// Turns the mixer views' intents into store actions, shell calls or the one
// engine value the mixer writes (the master output channel), and keeps the
// strips' view model, rebuilt only when a signature of its inputs moves.
// Message thread. The shell owns it and outlives every attached view.
class MixerPresenter
{
public:
    using Area = juce::Rectangle<int>;

    // What the presenter reaches in the shell. "Required" hooks are called
    // unchecked; the rest are skipped while empty.
    struct ShellHooks
    {
        HostAudioProcessor* engine = nullptr;
        VirodadStore::StateStore* store = nullptr;
        const std::array<juce::Colour, 12>* trackPalette = nullptr;

        // Required.
        std::function<void (bool)> setMasterChannelSelected;
        std::function<void (int)> selectTrack;
        std::function<void()> clearClipSelection;
        std::function<void()> refreshRack;
        std::function<void (const VirodadStore::AppState&)> publishState;
        std::function<void (int)> deleteTrack;
        std::function<void()> deleteSelectedTracks;
        std::function<void()> showAddMasterEffectMenu;
        std::function<void()> showAddEffectMenu;
        std::function<void (int)> showRackTab;
        std::function<void()> selectMasterInRack;
        std::function<void (int)> focusInsertSlot;
        std::function<void (int, Area)> showAudioInputMenu;
        std::function<void (int, Area)> showMidiInputMenu;
        std::function<void (int, Area)> showTrackColorPicker;
        std::function<void (int, Area)> showTrackIconPicker;
        std::function<void (const std::vector<int>&, Area)> showMultiTrackColorPicker;
        std::function<void (const std::vector<int>&, Area)> showMultiTrackIconPicker;
        std::function<void (int, const juce::File&)> loadTrackPreset;

        // Optional.
        std::function<void()> openAddTrackDialog;
        std::function<void()> openAudioSettings;
        std::function<void (int, const juce::String&, float)> recordParameterAutomation;
        std::function<void (const juce::String&)> showStatusMessage;
        std::function<void (bool)> setMasterMuteLook;
        std::function<void (int)> setMasterLayout;
        std::function<void (StripMeterMode)> setStripMeterMode;
        std::function<void (int)> selectRoutingTrack;
        std::function<void()> selectRoutingMaster;
        std::function<void()> showInputsTab;
        std::function<void (int, int, Area)> showSidechainSourceMenu;
        std::function<void (int, Area)> showModulatorSourceMenu;
        std::function<void (int, Area)> showInstrumentOutputsMenu;
        std::function<std::vector<std::pair<int, juce::String>>()> outputChannelChoices;
        std::function<juce::String (int)> audioInputLabel;
        // (input, output) latency of the open device in samples; {0, 0} while empty.
        std::function<std::pair<int, int>()> deviceLatency;
        // The routing graph's readers, by track index; while empty, the
        // track's own slots answer and no device or aux output is listed.
        std::function<std::vector<Mixer::SidechainTargetOption> (int trackIndex)> querySidechainTargets;
        std::function<bool (int trackIndex)> queryAcceptsSidechain;
        std::function<std::vector<RoutingEditRules::AuxOutputInfo> (int trackIndex)> queryAuxOutputs;
        std::function<std::vector<std::pair<juce::String, juce::String>>()> queryMidiOutputDevices;
        // The track-limit message; the themed message box while empty.
        std::function<void (const juce::String& title, const juce::String& text)> showMessage;
    };

    static constexpr int maxTracks = 128;

    explicit MixerPresenter (ShellHooks hooks);

    void handleIntent (const Mixer::MixerIntent& intent);

    // Fills the panel's intent sink and view-model providers.
    void attach (MixerPanel& panel);

    // Fills the routing graph panel's intent sink and providers.
    void attach (RoutingGraphPanel& panel);
    // Fills the visual mixer's intent sink and view model.
    void attach (VisualMixerPanel& panel);
    // Brings the routing snapshot up to date; true when it was rebuilt.
    bool validateRoutingSnapshot();
    const RoutingGraph::Snapshot& getRoutingSnapshot() const noexcept { return routingSnapshot; }
    // The effect slots (and the instrument's modulator input, slot -1) that take a key.
    std::vector<Mixer::SidechainTargetOption> sidechainTargetOptions (juce::int64 trackId) const;
    bool hasSidechainTargets (int trackIndex) const;
    // How busy a MIDI router slot of the engine's track is, 0..1.
    float midiRouterActivity (int trackIndex, int slotIndex) const;

    // The routing edits, one per intent; a refused edit changes nothing and
    // says why in the status line.
    void onConnectAudioRoute (const Mixer::RoutingConnectAudioRouteIntent& intent);
    void onDisconnectAudioRoute (const Mixer::RoutingDisconnectAudioRouteIntent& intent);
    void onConnectMidiRoute (const Mixer::RoutingConnectMidiRouteIntent& intent);
    void onDisconnectMidiRoute (const Mixer::RoutingDisconnectMidiRouteIntent& intent);
    void onDisconnectBeatsMidiOut (const Mixer::RoutingDisconnectBeatsMidiOutIntent& intent);
    void onSetSidechainSource (const Mixer::RoutingSetSidechainSourceIntent& intent);
    void onDisconnectAuxRoute (const Mixer::RoutingDisconnectAuxRouteIntent& intent);
    void onConnectAuxRoute (const Mixer::RoutingConnectAuxRouteIntent& intent);
    void onDisconnectOutputs (const Mixer::RoutingDisconnectOutputsIntent& intent);
    void reportRoutingRejection (RoutingEditRules::Rejection rejection) const;
    // The first MIDI router slot that is not bypassed, or -1.
    static int findActiveMidiRouterSlot (const VirodadStore::TrackState& track);

    // Brings the cached view model up to date; true when it was rebuilt.
    bool refreshViewModel();
    // What the view model shows from beside the store and can move without a
    // state change (the view's flags, the engine's latencies, output and
    // layout, the track colours), hashed cheaply enough to ask every tick.
    // Device names are not in it: a device change asks for a rebuild itself.
    std::uint64_t outsideInputsKey() const;
    const Mixer::MixerViewModel& getViewModel() const noexcept { return viewModel; }
    Mixer::MixerViewModel& getViewModel() noexcept { return viewModel; }

    // Who the view inputs and track icons come from (the panel installs them).
    std::function<Mixer::MixerViewInputs()> viewInputsProvider;
    std::function<juce::Image (const juce::String& iconFileName, int trackKind)> iconProvider;

    std::vector<Mixer::ChannelVM> buildChannelViewModels (const VirodadStore::AppState& state,
                                                          const Mixer::MixerViewInputs& inputs) const;
    static std::uint64_t mixerSignature (const VirodadStore::AppState& state, const Mixer::MixerViewInputs& inputs,
                                         int masterOutputChannel);
    static juce::String effectSlotLabel (const VirodadStore::EffectSlotState& slot);
    juce::String outputTargetLabel (juce::int64 targetId, const VirodadStore::AppState& state) const;

    const ShellHooks& getHooks() const noexcept { return hooks; }

private:
    struct Handlers;

    VirodadStore::StateStore& store() const { return *hooks.store; }
    const VirodadStore::AppState& state() const;
    void automation (int trackIndex, const juce::String& parameterId, float value) const;
    void status (const juce::String& text) const;

    ShellHooks hooks;
    Mixer::MixerViewModel viewModel;
    RoutingGraph::Snapshot routingSnapshot;
    // Of everything the snapshot reads; all bits set until the first build.
    std::uint64_t routingSignature = ~std::uint64_t{};
    std::uint64_t computeRoutingSignature() const;
    std::vector<Mixer::SidechainTargetOption> sidechainTargetOptionsAt (int trackIndex) const;
};
} // namespace Virodad
