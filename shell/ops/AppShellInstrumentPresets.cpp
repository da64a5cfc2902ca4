// Stepping the current track's instrument preset from the rack and the
// instrument editor window, told to subscribed control clients the same way
// the control commands' own steps are.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellControlHost.h"

#include "remote/commands/PresetCommands.h"
#include "shell/ShellControlServer.h"

// The engine's current track's instrument one preset on (built-in) or one
// program on (hosted), wrapping; the rack shows it and subscribed control
// clients hear of it (shell/ops/AppShellInstrumentPresets.cpp).
void AppShell::stepInstrumentPreset (int step)
{
    auto* host = getControlHost();
    if (host == nullptr)
        return;
    const int trackIndex = engine.currentTrackIndex;
    // No current track: nothing steps, so nothing is told.
    if (trackIndex < 0)
        return;
    host->stepInstrumentPreset (step);
    publishPluginPresetTopic (trackIndex);
}

void AppShell::publishPluginPresetTopic (int trackIndex)
{
    if (auto* host = getControlHost())
        Virodad::publishPresetTopic (*host, trackIndex);
}

juce::var AppShell::buildInstrumentPresetInfoJson (int trackIndex)
{
    // Without the control host (before the store or after its shutdown) the
    // track reads as one without an instrument.
    auto* host = getControlHost();
    return Virodad::trackPresetInfoToVar (trackIndex, host != nullptr ? host->listInstrumentPresets (trackIndex)
                                                                      : Virodad::InstrumentPresetListing{});
}
