#pragma once

#include "mixer/inputs/InputsPanel.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/presenter/MixerPresenter.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "mixer/visual/VisualMixerPanel.h"

#include <array>
#include <memory>

class AppShell;

namespace Virodad
{
// The shell's mixer: the presenter built from the shell's hooks, the one
// mixer panel attached to it, the inputs panel, the routing graph and the visual mixer. Owned by the shell after its store, so it goes
// before the store does. Message thread.
class ShellMixer
{
public:
    ShellMixer (AppShell& shell, HostAudioProcessor& engine, VirodadStore::StateStore& store,
                juce::AudioDeviceManager& devices);

    MixerPanel& getPanel() noexcept { return *mixerPanel; }
    MixerPresenter& getPresenter() noexcept { return *mixerPresenter; }
    InputsPanel& getInputsPanel() noexcept { return *inputs; }
    RoutingGraphPanel& getRoutingPanel() noexcept { return *routingPanel; }
    VisualMixerPanel& getVisualMixer() noexcept { return *visualMixer; }

    // The master loudness columns of the mixer and the visual mixer show one
    // mode (0 LUFS, 1 RMS, 2 VU) and one 0 VU reference; a choice in either
    // goes to the shell's setters, which bring both here.
    void setMasterMeterMode (int mode);
    void setMasterMeterVuReference (float referenceDb);
    // The mixer strips (stored and repainted only on a change), the visual
    // mixer and the routing graph.
    void setStripMeterMode (StripMeterMode mode);

    // The 12 track colours a track's colour index picks from.
    static const std::array<juce::Colour, 12>& trackPalette();

private:
    std::unique_ptr<MixerPresenter> mixerPresenter;
    std::unique_ptr<MixerPanel> mixerPanel;
    std::unique_ptr<InputsPanel> inputs;
    std::unique_ptr<RoutingGraphPanel> routingPanel;
    std::unique_ptr<VisualMixerPanel> visualMixer;
};
} // namespace Virodad
