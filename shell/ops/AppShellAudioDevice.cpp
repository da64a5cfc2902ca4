// A change of the audio device manager, in one place: audio safe mode ends
// once a device really is open, and the engine learns the new device's input
// channels (their table, the listen mask cut to them, the stored trims), and
// the mixer names the new device's inputs and outputs.

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/AutosaveState.h"
#include "shell/ops/AudioSafeModeWatch.h"
#include "shell/ops/InputSourceMenus.h"

#include "engine/HostAudioProcessor.h"
#include "engine/inputs/DeviceInputs.h"
#include "mixer/inputs/InputsPanel.h"
#include "mixer/panel/MixerPanel.h"
#include "shell/ShellMixer.h"
#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/AudioInputTrims.h"

#include <algorithm>

void AppShell::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &devices)
        return;
    // The new device's outputs are read again on next use.
    autosaveState->outputChoices.markStale();
    autosaveState->audioSafeModeWatch.deviceChanged (devices.getCurrentAudioDevice() != nullptr);
    handleAudioDeviceChanged();
}

// The device manager changed (shell/ops/AppShellAudioDevice.cpp): the new
// device's inputs reach the engine. Also run once at construction.
void AppShell::handleAudioDeviceChanged()
{
    juce::StringArray names;
    juce::BigInteger active;
    int inputLatency = 0, outputLatency = 0;
    if (auto* device = devices.getCurrentAudioDevice())
    {
        names = device->getInputChannelNames();
        active = devices.getAudioDeviceSetup().inputChannels;
        inputLatency = device->getInputLatencyInSamples();
        outputLatency = device->getOutputLatencyInSamples();
    }
    engine.deviceInputLatencySamples.store (std::max (0, inputLatency));
    engine.deviceOutputLatencySamples.store (std::max (0, outputLatency));
    const auto table = Virodad::buildInputChannelTable (names, active);
    // Inputs are counted by their place among the active ones, as the render
    // sees them; no input stays listened to that the new device lacks.
    const auto count = table.size();
    const juce::uint32 present = count >= 32 ? ~0u : (juce::uint32)((1ull << count) - 1u);
    if ((engine.inputListenMask.load() & ~present) != 0)
        engine.publishInputListenMask (engine.inputListenMask.load() & present);
    juce::StringArray tableNames;
    juce::Array<int> ordinals;
    for (const auto& entry : table)
    {
        tableNames.add (entry.displayName);
        ordinals.add (entry.ordinal);
    }
    engine.publishInputChannelTable (tableNames, ordinals);
    publishAudioInputTrims();
    // The strips name the device's inputs and outputs.
    if (mixer != nullptr)
        mixer->getPanel().refreshChannels();
}

// The stored trims of the open device's inputs, by their place among the active inputs.
void AppShell::publishAudioInputTrims()
{
    Virodad::publishAudioInputTrims (engine, devices,
                                     [this] (const juce::String& channel)
                                     {
                                         return Virodad::findAudioInputChannelSettings (
                                                    values.inputChannels, Virodad::currentAudioDeviceName (devices),
                                                    channel)
                                             .trimDb;
                                     });
    if (mixer != nullptr)
        mixer->getInputsPanel().refreshInputLabels();
}
