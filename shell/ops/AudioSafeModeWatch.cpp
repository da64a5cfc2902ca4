#include "shell/ops/AudioSafeModeWatch.h"

#include "Common/AppLog.h"
#include "app/audio/StartupMarkers.h"

namespace Virodad
{
AudioSafeModeWatch::AudioSafeModeWatch (juce::AudioDeviceManager& d) : devices (d) { devices.addChangeListener (this); }

AudioSafeModeWatch::~AudioSafeModeWatch() { devices.removeChangeListener (this); }

void AudioSafeModeWatch::changeListenerCallback (juce::ChangeBroadcaster*)
{
    deviceChanged (devices.getCurrentAudioDevice() != nullptr);
}

void AudioSafeModeWatch::deviceChanged (bool deviceOpen)
{
    if (!audioSafeModeActive.load() || !deviceOpen)
        return;
    audioSafeModeActive = false;
    clearAudioDeviceOpenMarker();
    AppLog::write ("[Settings] audio device opened successfully - clearing audio safe mode");
}
} // namespace Virodad
