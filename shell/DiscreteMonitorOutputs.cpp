/*
 * Compares the open device's active outputs with the layout's channel count and, if there are too
 * few, reopens it with a contiguous block of outputs from 0.
 */
#include "shell/DiscreteMonitorOutputs.h"

#include "Common/AppLog.h"

namespace Virodad
{
bool widenOutputsForDiscreteMonitoring (juce::AudioDeviceManager& devices, int layoutChannels)
{
    auto* device = devices.getCurrentAudioDevice();
    if (layoutChannels <= 0 || device == nullptr
        || device->getActiveOutputChannels().countNumberOfSetBits() >= layoutChannels)
        return false;
    auto setup = devices.getAudioDeviceSetup();
    // With this flag left on, JUCE would pick the default outputs and ignore the mask set below.
    setup.useDefaultOutputChannels = false;
    setup.outputChannels.clear();
    setup.outputChannels.setRange (0, layoutChannels, true);
    const auto error = devices.setAudioDeviceSetup (setup, true);
    if (error.isNotEmpty())
        AppLog::write ("[Audio] Discrete monitoring could not open " + juce::String (layoutChannels) + " outputs: " + error);
    // Also returned after a failed reopen; the error goes to the log only.
    return true;
}
} // namespace Virodad
