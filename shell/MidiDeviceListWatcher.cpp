/*
 * Compares the system's MIDI device identifiers with the last reading and refreshes the
 * controller's missing marks when they differ. listsChanged discards the old reading and starts or
 * stops the timer; the next poll sets a baseline, and only later differences reach
 * onDeviceListChanged.
 */
#include "shell/MidiDeviceListWatcher.h"

#include "Common/EditorRoutines.h"
#include "shell/MidiController.h"

#include <utility>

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

bool MidiDeviceListWatcher::hasSomethingToWatch() const
{
    return controller.hasUnmarkedDevices() || (waitingForDevices && waitingForDevices());
}

void MidiDeviceListWatcher::listsChanged()
{
    haveReading = false;
    if (hasSomethingToWatch())
    {
        // A timer that already runs is left alone, so repeated calls do not restart it.
        if (!isTimerRunning())
            startTimer (interval);
    }
    else
        stopTimer();
}

void MidiDeviceListWatcher::poll()
{
    if (!hasSomethingToWatch())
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
    // The first reading after a reconcile is its baseline, not news: the reconcile saw the same lists.
    const bool news = std::exchange (haveReading, true);
    ++refreshes;
    controller.refreshMissingDevices();
    if (news && onDeviceListChanged)
        onDeviceListChanged();
    // The new marks or the owner's callback may have left nothing to watch, so the condition is
    // tested again.
    if (!hasSomethingToWatch())
        stopTimer();
}
