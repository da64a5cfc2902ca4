#pragma once

// Ends audio safe mode (a previous run died inside a device open) once a
// device really is open: the flag clears, the leftover marker goes and one
// log line says so. Listens to the device manager. Message thread.

#include <juce_audio_devices/juce_audio_devices.h>

namespace Virodad
{
class AudioSafeModeWatch final : private juce::ChangeListener
{
public:
    explicit AudioSafeModeWatch (juce::AudioDeviceManager& devices);
    ~AudioSafeModeWatch() override;

    // A change of the device manager: whether a device is open now.
    void deviceChanged (bool deviceOpen);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    juce::AudioDeviceManager& devices;
};
} // namespace Virodad
