#include "shell/MidiDeviceListWatcher.h"

#include "shell/MidiController.h"

namespace
{
juce::StringArray identifiersOf (const std::function<juce::Array<juce::MidiDeviceInfo>()>& source)
{
    juce::StringArray ids;
    if (source)
        for (const auto& device : source())
            ids.add (device.identifier);
    return ids;
}
} // namespace

MidiDeviceListWatcher::MidiDeviceListWatcher (MidiController& c, int intervalMs)
    : controller (c), interval (juce::jmax (1, intervalMs))
{
}

MidiDeviceListWatcher::~MidiDeviceListWatcher()
{
    stopTimer();
}

void MidiDeviceListWatcher::listsChanged()
{
    haveReading = false;
    if (controller.hasUnmarkedDevices())
    {
        if (!isTimerRunning())
            startTimer (interval);
    }
    else
        stopTimer();
}

void MidiDeviceListWatcher::poll()
{
    if (!controller.hasUnmarkedDevices())
    {
        stopTimer();
        return;
    }
    auto inputs = identifiersOf (controller.availableInputs);
    auto outputs = identifiersOf (controller.availableOutputs);
    if (haveReading && inputs == lastInputs && outputs == lastOutputs)
        return;
    lastInputs = std::move (inputs);
    lastOutputs = std::move (outputs);
    haveReading = true;
    ++refreshes;
    controller.refreshMissingDevices();
    if (!controller.hasUnmarkedDevices())
        stopTimer();
}
