#pragma once

#include "app/settings/SettingsValues.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The shell's MIDI input devices: opens the configured, enabled inputs that
// the system offers and delivers what they send with the device's name.
// Hand-off: the input list and its index are edited on the message thread
// under `inputLock`, held only while the list changes (devices are opened,
// started, stopped and deleted outside it); the MIDI input threads only
// try-lock it, and a message that meets a held lock goes out with an empty
// name and port 1. A removed input is stopped and deleted before the
// reconcile returns, so no callback refers to it afterwards.
class MidiController final : public juce::MidiInputCallback
{
public:
    struct MidiInputEntry
    {
        juce::String identifier, name, driver;
        int port = 1;
        bool enabled = true;
        std::unique_ptr<juce::MidiInput> device;
    };

    MidiController() = default;
    ~MidiController() override;

    // MIDI input threads: never waits.
    std::function<void (const juce::MidiMessage&, const juce::String& deviceName, int port)> onMessageFromDevice;
    std::function<void (const juce::MidiMessage&)> onMessage;
    // The ports a reconcile could not open, one a line (message thread).
    std::function<void (const juce::String& text)> onOpenFailed;

    // Message thread. The system's devices now; tests may replace them.
    std::function<juce::Array<juce::MidiDeviceInfo>()> availableInputs = []
    { return juce::MidiInput::getAvailableDevices(); };

    // Brings the open inputs in line with the configured list: the first
    // enabled entry for each identifier that the system offers is opened
    // (or kept open), every other open input is closed.
    void openMidiInputs (const std::vector<Virodad::MidiPortEntry>& configured);
    void closeAllInputs();
    // Copies of the open inputs' entries (without their devices).
    std::vector<Virodad::MidiPortEntry> snapshotMidiInputEntries() const;

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

private:
    void rebuildIndexLocked();

    mutable juce::SpinLock inputLock;
    std::vector<MidiInputEntry> inputs;
    std::unordered_map<const juce::MidiInput*, size_t> inputIndexByDevice;
};
