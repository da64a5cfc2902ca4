#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

namespace Virodad
{
// The "Audio Settings" window: JUCE's device selector over the program's one
// device manager, in the dialog look. It takes part in audio safe mode: the
// audio-open marker stands armed while it is open and after every device
// change, and the window decides on closing whether it is retired. Message thread.
class AudioSettingsDialogContent : public juce::Component, private juce::ChangeListener
{
public:
    // The shell's safe-mode services (any may be empty).
    struct SafeMode
    {
        std::function<void()> armMarker, clearMarker, endSafeMode;
        std::function<bool()> isActive;
        std::function<void (const juce::String&)> log;
    };

    AudioSettingsDialogContent (juce::AudioDeviceManager& devices, SafeMode safeMode);
    ~AudioSettingsDialogContent() override;

    juce::AudioDeviceSelectorComponent& getSelector() noexcept { return *selector; }
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::AudioDeviceManager& devices;
    SafeMode safe;
    bool safeModeAtOpen = false;
    std::unique_ptr<juce::LookAndFeel> look;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector; // deleted before its look
};
} // namespace Virodad
