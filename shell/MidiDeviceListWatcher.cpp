#include "shell/MidiDeviceListWatcher.h"

#include "Common/EditorRoutines.h"
#include "shell/MidiController.h"

namespace
{
juce::StringArray identifiersOf (const std::function<juce::Array<juce::MidiDeviceInfo>()>& source)
{
    return source ? Virodad::midiDeviceIdentifiers (source()) : juce::StringArray();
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
