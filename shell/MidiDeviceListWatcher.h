#pragma once

#include "widgets/UiFrameClock.h"

#include <functional>

class MidiController;

// Tells the MIDI controller when the system's device lists changed. The
// framework gives no notice of that, so the lists are read on a slow timer,
// and only while the controller lists a device that is not yet marked
// missing, or the owner waits for a configured device to arrive: with
// neither there is nothing to learn and the timer stays off. A reading equal
// to the last one does nothing more; a changed one marks the missing devices
// and then tells the owner. Message thread only.
class MidiDeviceListWatcher final : private Virodad::UiClockedTimer
{
public:
    static constexpr int defaultIntervalMs = 2000;

    explicit MidiDeviceListWatcher (MidiController& controller, int intervalMs = defaultIntervalMs);
    ~MidiDeviceListWatcher() override;

    // After the controller's lists were reopened: the next reading counts as
    // a change, and the timer runs only when there is something to watch.
    void listsChanged();
    // One reading (what the timer runs).
    void poll();

    bool isWatching() const noexcept { return isTimerRunning(); }
    // Whether a configured device is not open yet (its arrival is news too).
    std::function<bool()> waitingForDevices;
    // After a reading that differs from the last one.
    std::function<void()> onDeviceListChanged;
    // How many readings found a change and refreshed the marks.
    int getRefreshCount() const noexcept { return refreshes; }

private:
    void timerCallback() override { poll(); }
    bool hasSomethingToWatch() const;

    MidiController& controller;
    const int interval;
    juce::StringArray lastInputs, lastOutputs;
    bool haveReading = false;
    int refreshes = 0;
};
