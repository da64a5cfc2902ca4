#pragma once

#include "mixer/panel/MixerPanel.h"
#include "mixer/presenter/MixerPresenter.h"

#include <array>
#include <memory>

class AppShell;

namespace Virodad
{
// The shell's mixer: the presenter built from the shell's hooks and the one
// mixer panel attached to it. Owned by the shell after its store, so it goes
// before the store does. Message thread.
class ShellMixer
{
public:
    ShellMixer (AppShell& shell, HostAudioProcessor& engine, VirodadStore::StateStore& store);

    MixerPanel& getPanel() noexcept { return *panel; }
    MixerPresenter& getPresenter() noexcept { return *presenter; }

    // The 12 track colours a track's colour index picks from.
    static const std::array<juce::Colour, 12>& trackPalette();

private:
    std::unique_ptr<MixerPresenter> presenter;
    std::unique_ptr<MixerPanel> panel;
};
} // namespace Virodad
