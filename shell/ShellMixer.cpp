#include "shell/ShellMixer.h"

#include "shell/AppShell.h"
#include "shell/ShellMeterModes.h"
#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/AudioInputTrims.h"
#include "store/Action.h"
#include "theme/AppearanceChoices.h"
#include "shell/ShellControlServer.h"
#include "arrangement/view/TracksArrangementPanel.h"

namespace Virodad
{
namespace S = VirodadStore;

namespace
{
// The inputs panel edits the labels, colours and trims kept in the settings
// for the open device (the shell's input setters); the trims reach the engine
// after a reset, and at start and on every device change through the shell's
// device handler.
void wireInputChannelSettings (InputsPanel& panel, AppShell& shell, juce::AudioDeviceManager& devices)
{
    auto* sh = &shell;
    auto* d = &devices;
    panel.getInputName = [sh] (const juce::String& channel) { return sh->getInputDisplayName (channel); };
    panel.getInputColour = [sh] (const juce::String& channel) { return sh->getAudioInputChannelColour (channel); };
    panel.onInputRenamed = [sh] (const juce::String& channel, const juce::String& label) { sh->renameInput (channel, label); };
    panel.onInputColourChanged = [sh] (const juce::String& channel, juce::uint32 colour) { sh->setInputColour (channel, colour); };
    // Called while a trim is dragged and once more at its end: only the end is saved.
    panel.onTrimChanged = [sh, d] (const juce::String& channel, float db, bool final)
    {
        if (setAudioInputChannelTrim (sh->settingsValues().inputChannels, currentAudioDeviceName (*d), channel, db) && final)
            sh->saveSettings();
    };
    panel.onResetInputs = [sh] { sh->resetInputSettings(); };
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
    hooks.selectTrack = [s, undo] (int i) { s->dispatch (S::SelectTrackAction{i, false, undo ("Select track", false)}); };
    const auto selectTrack = hooks.selectTrack;
    hooks.clearClipSelection = [s, undo] { s->dispatch (S::SelectContentsAction{{}, undo ("Select clips", false)}); };
    hooks.refreshRack = [sh, s] { sh->refreshRackViews (s->getState()); };
    hooks.publishState = [] (const S::AppState&) {};
    hooks.deleteTrack = [s, undo] (int i) { s->dispatch (S::RemoveTrackAction{i, 0, undo ("Delete track", true)}); };
    hooks.deleteSelectedTracks = [s, undo] {
        s->dispatch (S::RemoveTracksAction{s->getState().editorView.selectedTrackIndices, {}, undo ("Delete tracks", true)});
    };
    hooks.showAddMasterEffectMenu = [sh] { sh->showAddMasterEffectMenu(); };
    hooks.showAddEffectMenu = [sh] { sh->showAddEffectMenu(); };
    hooks.setMasterLayout = [sh] (int layout) { sh->setMasterSpeakerLayout (layout); };
    hooks.showRackTab = [] (int) {};
    hooks.selectMasterInRack = [sh] { sh->showMasterInRack(); };
    hooks.focusInsertSlot = [] (int) {};
    hooks.showAudioInputMenu = [sh] (int i, juce::Rectangle<int> area) { sh->showAudioInputMenu (i, area); };
    hooks.showModulatorSourceMenu = [sh] (int i, juce::Rectangle<int> area) { sh->showModulatorSourceMenu (i, area); };
    hooks.showMidiInputMenu = [sh] (int i, juce::Rectangle<int> area) { sh->showMidiInputMenu (i, area); };
    hooks.showTrackColorPicker = [sh] (int i, juce::Rectangle<int> area) { sh->showTrackColorPicker (i, area); };
    hooks.showTrackIconPicker = [sh] (int i, juce::Rectangle<int> area) { sh->showMultiTrackIconPicker ({i}, area); };
    hooks.showMultiTrackColorPicker = [sh] (const std::vector<int>& v, juce::Rectangle<int> area) {
        sh->showMultiTrackColorPicker (v, area);
    };
    hooks.showMultiTrackIconPicker = [sh] (const std::vector<int>& v, juce::Rectangle<int> area) {
        sh->showMultiTrackIconPicker (v, area);
    };
    hooks.loadTrackPreset = [sh] (int i, const juce::File& file) { sh->loadTrackPreset (i, file); };
    hooks.showStatusMessage = [sh] (const juce::String& text) { sh->showStatus (text, 3000); };
    // The choice is the shell's setting: it brings the mode to every view.
    hooks.setStripMeterMode = [sh] (StripMeterMode mode) {
        sh->setStripMeterMode (meterModeName ((int)mode, stripMeterModeNames), true);
    };
    // The panel is made after the presenter; this runs only once it exists.
    hooks.setMasterMuteLook = [this] (bool muted) { mixerPanel->masterMuteLook = muted; };

    hooks.selectRoutingTrack = selectTrack;
    hooks.selectRoutingMaster = [sh] { sh->setRackShowsMaster (true); };
    hooks.showInstrumentOutputsMenu = [sh] (int index, juce::Rectangle<int> area) { sh->showInstrumentOutputsMenu (area, index); };
    // A hosted instrument's extra output buses, as the engine last read them from the plug-in.
    hooks.queryAuxOutputs = [&engine] (int index) {
        std::vector<RoutingEditRules::AuxOutputInfo> outputs;
        auto* track = index >= 0 && index < HostAudioProcessor::maxTracks ? engine.getTrack (index) : nullptr;
        if (track == nullptr || track->hostedInstrument == nullptr)
            return outputs;
        const int buses = juce::jmin ((int)track->auxBusCount, (int)Track::maxAuxBuses);
        for (int i = 0; i < buses; ++i)
        {
            const auto* bus = track->hostedInstrument->getBus (false, i + 1);
            outputs.push_back ({i, bus != nullptr ? bus->getName() : juce::String(),
                                track->auxBusGeometry[(size_t)i].numChannels > 0});
        }
        return outputs;
    };
    hooks.deviceLatency = [d = &devices] {
        auto* device = d->getCurrentAudioDevice();
        return device != nullptr ? std::pair<int, int>{device->getInputLatencyInSamples(), device->getOutputLatencyInSamples()}
                                 : std::pair<int, int>{};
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
    wireInputChannelSettings (*inputs, shell, devices);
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
