#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// What a ".syx" file holds and where and how to send it: the MIDI output, the
// channel for D-50/D-550 data and the pause after each message.
namespace Virodad
{
class SysExSendDialog : public juce::Component
{
public:
    struct OutputDevice
    {
        juce::String identifier;
        juce::String name;
    };

    SysExSendDialog (const juce::String& fileName, juce::int32 messageCount, juce::int64 totalBytes,
                     const juce::String& manufacturer, juce::int32 detectedChannel, std::vector<OutputDevice> outputs);
    ~SysExSendDialog() override;

    // The Send button's action.
    void submit();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label fileCaption, fileName, summary, detectedCaption, detectedDevice, outputCaption, channelCaption,
        delayCaption;
    juce::ComboBox outputBox, channelBox;
    juce::TextEditor delayEditor;
    juce::TextButton sendButton, cancelButton;
    std::vector<OutputDevice> outputs;
    juce::int32 detectedChannel = 0;

    // Called at most once, posted after the window closed: output identifier,
    // delay in ms (0..1000), channel (1..16, or 0 without D-50/D-550 data).
    std::function<void (const juce::String& outputIdentifier, int delayMs, int channel)> onSubmit;
};
} // namespace Virodad
