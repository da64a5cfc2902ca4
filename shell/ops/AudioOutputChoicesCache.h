#pragma once

// The audio interface's output choices the routing menus, the mixer and the
// beats editor offer, built on first use and kept until the device manager
// reports a change (reading a device's channels may be slow). Message thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <utility>
#include <vector>

namespace Virodad
{
class AudioOutputChoicesCache final
{
public:
    using Choices = std::vector<std::pair<int, juce::String>>;

    // The current device's active outputs as (first channel, label); empty
    // without a device, and so until the next change.
    const Choices& get (juce::AudioDeviceManager& devices);
    void markStale() noexcept { built = false; }

private:
    bool built = false;
    Choices choices;
};
} // namespace Virodad
