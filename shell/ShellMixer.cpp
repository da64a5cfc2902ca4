#include "shell/ShellMixer.h"
#include "Common/PluginDisplayName.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "engine/EffectSlot.h"
#include "engine/MidiEffectSlot.h"
#include "engine/Track.h"
#include "instruments/InternalInstrumentProcessor.h"

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellMeterModes.h"
#include "shell/SlotKeyInput.h"
#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/AudioInputTrims.h"
#include "store/Action.h"
#include "theme/AppearanceChoices.h"
#include "shell/ShellControlServer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/DialogOps.h"

namespace Virodad
{
namespace S = VirodadStore;

namespace
{
// The inputs panel edits the labels, colours and trims kept in the settings
// for the open device (the shell's input setters); the trims reach the engine
// after a reset, and at start and on every device change through the shell's
// device handler.
void wireInputChannelSettings (InputsPanel& panel, AppShell& shell)
{
    auto* sh = &shell;
    panel.getInputName = [sh] (const juce::String& channel) { return sh->getInputDisplayName (channel); };
    panel.getInputColour = [sh] (const juce::String& channel) { return sh->getAudioInputChannelColour (channel); };
    panel.onInputRenamed = [sh] (const juce::String& channel, const juce::String& label) { sh->setAudioInputChannelLabel (channel, label); };
    panel.onInputColourChanged = [sh] (const juce::String& channel, juce::uint32 colour) { sh->setAudioInputChannelColour (channel, colour); };
    // Called while a trim is dragged and once more at its end: only the end is saved.
    panel.onTrimChanged = [sh] (const juce::String& channel, float db, bool final) { sh->setAudioInputChannelTrim (channel, db, final); };
    panel.onResetInputs = [sh] { sh->resetAudioInputChannels(); };
}

// A slot as the sidechain chooser names it: the name it was given, else the
// built-in effect's id, else the plug-in's name from its path.
juce::String sidechainTargetName (const S::EffectSlotState& slot)
{
    if (slot.name.isNotEmpty())
        return slot.name;
    if (slot.isInternal)
        return slot.internalPluginId;
    return displayNameFromPluginPath (slot.pluginPath);
}

// Read on the message thread under the chain's lock, which the sync holds
// only while it swaps slots.
std::vector<Mixer::SidechainTargetOption> sidechainTargetsOf (HostAudioProcessor& engine, const S::AppState& state, int index)
{
    std::vector<Mixer::SidechainTargetOption> options;
    auto* track = index >= 0 && index < HostAudioProcessor::maxTracks && index < (int)state.tracks.size()
                      ? engine.getTrack (index) : nullptr;
    if (track == nullptr)
        return options;
    const auto& stored = state.tracks[(size_t)index];
    {
        const juce::SpinLock::ScopedLockType held (track->effectChainLock);
        for (int i = 0; i < (int)stored.effects.size() && i < track->effectSlots.size(); ++i)
        {
            const auto* slot = track->effectSlots[i];
            if (slot != nullptr && slotTakesKeyInput (*slot))
                options.push_back ({i, sidechainTargetName (stored.effects[(size_t)i])});
        }
    }
    if (track->builtInInstrument != nullptr && track->builtInInstrument->usesModulatorInput())
        options.push_back ({-1, "Instrument modulator input"});
    return options;
}

} // namespace

const std::array<juce::Colour, 12>& ShellMixer::trackPalette()
{
    return currentTrackColours();
}

ShellMixer::ShellMixer (AppShell& shell, HostAudioProcessor& engine, S::StateStore& store, juce::AudioDeviceManager& devices)
{
    MixerPresenter::ShellHooks hooks;
    hooks.engine = &engine;
    hooks.store = &store;
    hooks.trackPalette = &trackPalette();
    auto* s = &store;
    auto* sh = &shell;
    auto undo = [] (const char* label, bool records) { return S::makeActionUndoInfo (label, records, false); };
    hooks.setMasterChannelSelected = [sh] (bool master) { sh->setRackShowsMaster (master); };
    // The shell's own selection: the store, the engine's current track and the rack follow.
    hooks.selectTrack = [sh] (int i) { sh->selectTrack (i); };
    hooks.clearClipSelection = [s, undo] { s->dispatch (S::SelectContentsAction{{}, undo ("Select clips", false)}); };
    hooks.refreshRack = [sh, s] { sh->refreshRackViews (s->getState()); };
    // Remote clients hear of a selection the store does not hold (the master's).
    hooks.publishState = [sh] (const S::AppState& state) { sh->publishControlStateEvents (state); };
    // Deleted as the arrangement deletes: editors let go of the track's clips
    // first, one "Remove track(s)" step, the last track kept, a row reselected.
    hooks.deleteTrack = [sh] (int i) { sh->getArrangementPanel().removeTrackAndReselect (i); };
    hooks.deleteSelectedTracks = [sh, s] {
        // The rows take the selection the mixer shows (the store's) before they go.
        const auto& selected = s->getState().editorView.selectedTrackIndices;
        auto& rows = sh->getArrangementPanel();
        rows.setSelectedTracks (selected, selected.empty() ? -1 : selected.front());
        rows.removeSelectedTracks();
    };
    hooks.showAddMasterEffectMenu = [sh] { sh->showAddMasterEffectMenu(); };
    hooks.showAddEffectMenu = [sh] { sh->showAddEffectMenu(); };
    hooks.setMasterLayout = [sh] (int layout) { sh->setMasterSpeakerLayout (layout); };
    hooks.showRackTab = [sh] (int) { sh->selectBottomTabByName ("Rack"); };
    hooks.selectMasterInRack = [sh] { sh->showMasterInRack(); };
    hooks.focusInsertSlot = [] (int) {};
    hooks.showAudioInputMenu = [sh] (int i, juce::Rectangle<int> area) { sh->showAudioInputMenu (i, area); };
    hooks.audioInputLabel = [sh, s] (int i) {
        const auto& tracks = s->getState().tracks;
        if (i < 0 || i >= (int)tracks.size())
            return juce::String ("Audio In");
        return sh->describeTrackAudioInput (tracks[(size_t)i].audioInputChannelIndex, tracks[(size_t)i].audioInputStereo);
    };
    hooks.outputChannelChoices = [sh] { return sh->getAudioInterfaceOutputChoices(); };
    hooks.openAddTrackDialog = [sh] { sh->showAddTrackDialog(); };
    hooks.openAudioSettings = [sh] { sh->showAudioSettingsDialog(); };
    hooks.recordParameterAutomation = [sh] (int i, const juce::String& id, float value) {
        sh->recordParameterAutomation (i, id, value);
    };
    hooks.showMidiInputMenu = [sh] (int i, juce::Rectangle<int> area) { sh->showMidiInputMenu (i, area); };
    hooks.showTrackColorPicker = [sh] (int i, juce::Rectangle<int> area) { sh->showTrackColorPicker (i, area); };
    hooks.showTrackIconPicker = [sh] (int i, juce::Rectangle<int> area) { sh->showTrackIconPicker (i, area); };
    hooks.showMultiTrackColorPicker = [sh] (const std::vector<int>& v, juce::Rectangle<int> area) {
        sh->showMultiTrackColorPicker (v, area);
    };
    hooks.showMultiTrackIconPicker = [sh] (const std::vector<int>& v, juce::Rectangle<int> area) {
        sh->showMultiTrackIconPicker (v, area);
    };
    hooks.loadTrackPreset = [sh] (int i, const juce::File& file) { sh->loadTrackPreset (i, file); };
    hooks.showStatusMessage = [sh] (const juce::String& text) { sh->showStatusMessage (text, 3000); };
    // The choice is the shell's setting: it brings the mode to every view.
    hooks.setStripMeterMode = [sh] (StripMeterMode mode) {
        sh->setStripMeterMode (meterModeName ((int)mode, stripMeterModeNames), true);
    };
    // The mixer's master mute shown on the arrangement's master row too.
    hooks.setMasterMuteLook = [sh] (bool muted) { sh->getArrangementPanel().setMasterMuteLook (muted); };

    // These bring the bottom panel up as the one being worked in.
    hooks.selectRoutingTrack = [sh] (int i) {
        sh->selectTrack (i);
        sh->setBottomPanelVisible (true);
        sh->setActivePanel (2);
        sh->selectBottomTabByName ("Rack");
        sh->resized();
    };
    hooks.selectRoutingMaster = [sh] {
        sh->setRackShowsMaster (true);
        sh->setBottomPanelVisible (true);
        sh->setActivePanel (2);
        sh->resized();
    };
    hooks.showInputsTab = [sh] {
        sh->setBottomPanelVisible (true);
        sh->setActivePanel (2);
        sh->selectBottomTabByName ("Inputs");
        sh->resized();
    };
    hooks.showSidechainSourceMenu = [sh] (int i, int slot, juce::Rectangle<int> area) {
        sh->showSidechainSourceMenuForSlot (i, slot, area);
    };
    hooks.showModulatorSourceMenu = [sh] (int i, juce::Rectangle<int> area) { sh->showModulatorSourceMenu (i, area); };
    hooks.showInstrumentOutputsMenu = [sh] (int i, juce::Rectangle<int> area) { sh->showInstrumentOutputsMenu (area, i); };
    // A hosted instrument's extra output buses, read again from the plug-in,
    // which may have changed them since the rack last drew them.
    hooks.queryAuxOutputs = [&engine, sh] (int index) {
        std::vector<RoutingEditRules::AuxOutputInfo> outputs;
        if (index < 0)
            return outputs;
        if (engine.refreshInstrumentAuxOutputBuses (index))
            sh->refreshRackView();
        auto* track = index < HostAudioProcessor::maxTracks ? engine.getTrack (index) : nullptr;
        if (track == nullptr || track->hostedInstrument == nullptr)
            return outputs;
        const int buses = juce::jmin (track->auxBusCount.load (std::memory_order_relaxed), (int)Track::maxAuxBuses);
        for (int i = 0; i < buses; ++i)
        {
            const auto* bus = track->hostedInstrument->getBus (false, i + 1);
            outputs.push_back ({i, bus != nullptr ? bus->getName() : juce::String(),
                                track->auxBusGeometry[(size_t)i].numChannels > 0});
        }
        return outputs;
    };
    // The routing graph's key ports: the slots whose engine processor takes a
    // key (a built-in that says so, a hosted plug-in with a second input bus),
    // then an instrument that plays from a modulator input.
    hooks.querySidechainTargets = [&engine, s] (int index) { return sidechainTargetsOf (engine, s->getState(), index); };
    hooks.queryAcceptsSidechain = [&engine, s] (int index) { return !sidechainTargetsOf (engine, s->getState(), index).empty(); };
    hooks.showMessage = [sh] (const juce::String& title, const juce::String& text) { ShellDialogOps::showShellMessage (*sh, title, text); };
    hooks.deviceLatency = [&engine] {
        return std::pair<int, int>{engine.deviceInputLatencySamples.load(), engine.deviceOutputLatencySamples.load()};
    };
    hooks.queryMidiOutputDevices = [sh] {
        std::vector<std::pair<juce::String, juce::String>> devices;
        for (const auto& d : sh->midiOutputDevices())
            devices.emplace_back (d.identifier, d.name);
        return devices;
    };

    mixerPresenter = std::make_unique<MixerPresenter> (std::move (hooks));
    mixerPanel = std::make_unique<MixerPanel> (engine, store, trackPalette());
    mixerPresenter->attach (*mixerPanel);
    routingPanel = std::make_unique<RoutingGraphPanel> (engine, store, trackPalette());
    mixerPresenter->attach (*routingPanel);
    routingPanel->refresh();
    visualMixer = std::make_unique<VisualMixerPanel> (engine, store);
    mixerPresenter->attach (*visualMixer);
    for (auto* meter : {&mixerPanel->getLoudnessMeter(), &visualMixer->getLoudnessMeter()})
    {
        meter->onModeChanged = [sh] (int mode) { sh->setMasterMeterMode (masterMeterModeName (static_cast<MeterMode> (mode)), true); };
        meter->onVuReferenceChanged = [sh] (float db) { sh->setMasterMeterVuReference (db, true); };
    }

    inputs = std::make_unique<InputsPanel> (engine, store, trackPalette(), devices);
    wireInputChannelSettings (*inputs, shell);
    inputs->onTrackClicked = [sh] (int track) { sh->selectTrack (track); };
    inputs->onTrackMenuRequested = [sh] (int track, juce::Rectangle<int> screenArea)
    { sh->showAudioInputMenuWithOptions (track, juce::PopupMenu::Options().withTargetScreenArea (screenArea)); };
    inputs->onCreateTrack = [sh] (int channel, bool stereo) { sh->createTrackFromInput (channel, stereo); };
}

void ShellMixer::setMasterMeterMode (int mode)
{
    mixerPanel->getLoudnessMeter().setMode (mode);
    visualMixer->getLoudnessMeter().setMode (mode);
}

void ShellMixer::setMasterMeterVuReference (float referenceDb)
{
    mixerPanel->getLoudnessMeter().setVuReference (referenceDb);
    visualMixer->getLoudnessMeter().setVuReference (referenceDb);
}

void ShellMixer::setStripMeterMode (StripMeterMode mode)
{
    if (mixerPanel->meterMode != mode)
    {
        mixerPanel->meterMode = mode;
        mixerPanel->repaint();
    }
    routingPanel->setMeterMode ((int)mode);
    visualMixer->setMeterMode ((int)mode);
}
} // namespace Virodad
