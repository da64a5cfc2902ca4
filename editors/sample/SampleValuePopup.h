#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// A value popup shown in a call-out box: label, slider, Apply and Cancel.
// Moving the slider previews; Apply commits; closing any other way (Cancel,
// a click outside, the box going) calls the cancel callback from the
// destructor, so a preview never outlives the popup. Message thread.
class SampleValuePopup : public juce::Component
{
public:
    struct Config
    {
        juce::String label;
        double minimum = 0.0, maximum = 1.0, step = 0.0, value = 0.0;
        juce::String suffix;
        int decimals = 2;
        juce::String applyText = "Apply";
    };

    SampleValuePopup (const Config& config, std::function<void (double)> onPreview, std::function<void (double)> onApply,
                      std::function<void()> onCancel);
    ~SampleValuePopup() override;

    juce::Slider& getSlider() noexcept { return slider; }
    void apply();
    void cancel();
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void close();

    juce::Label label;
    juce::Slider slider{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    juce::TextButton applyButton, cancelButton{"Cancel"};
    std::function<void (double)> previewHook, applyHook;
    std::function<void()> cancelHook;
    bool finished = false;
};
} // namespace Virodad
