#pragma once

#include "editors/sample/SampleEditorContainer.h"
#include "widgets/ThemedComboBox.h"

#include <functional>
#include <optional>

namespace Virodad
{
// The row of a sample popup's two buttons from the left: the apply button, then Cancel.
void layOutPopupButtons (juce::Rectangle<int> row, juce::Button& apply, juce::Button& cancel);

// A value popup shown in a call-out box: label, slider, Apply and Cancel.
// Moving the slider previews; Apply commits; closing any other way (Cancel,
// a click outside, the box going) calls the cancel callback from the
// destructor, so a preview never outlives the popup. With a debounce, a
// change previews only once the slider has been let go and the time has
// passed, and Apply without any change commits nothing. Message thread.
class SampleEditorContainer::SampleOpsSliderPopup : public juce::Component, private juce::Timer
{
public:
    struct Config
    {
        juce::String label;
        double minimum = 0.0, maximum = 1.0, step = 0.0, value = 0.0;
        juce::String suffix;
        int decimals = 2;
        juce::String applyText = "OK";
        int mode = 0; // 1 resample, 2 stretch; 0 shows no mode selector
        int debounceMs = 0;
        // A double click, or a click with Alt held, puts the slider back here.
        std::optional<double> resetValue;
        // The value shown half way along; ignored unless strictly inside the range.
        std::optional<double> skewMidPoint;
    };
    // The value and the chosen mode (0 without a selector).
    using ValueHook = std::function<void (double value, int mode)>;

    SampleOpsSliderPopup (const Config& config, ValueHook onPreview, ValueHook onApply, std::function<void()> onCancel);
    ~SampleOpsSliderPopup() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::ComboBox& getModeSelector() noexcept { return modeSelector; }
    int getMode() const { return modeSelector.isVisible() ? modeSelector.getSelectedId() : 0; }
    void apply();
    void cancel();
    bool isDirty() const noexcept { return dirty; }
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void close();
    void changed();
    void timerCallback() override;

    juce::Label label;
    juce::Slider slider{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    ThemedControls::ComboBox modeSelector;
    juce::TextButton applyButton, cancelButton{"Cancel"};
    ValueHook previewHook, applyHook;
    std::function<void()> cancelHook;
    int debounceMs = 0;
    bool finished = false, dirty = false;
};
// The level popup: a gain in dB previewed live, applied once.
class SampleEditorContainer::ScalePopup : public SampleOpsSliderPopup
{
public:
    ScalePopup (std::function<void (float gainDb)> onCommit, std::function<void (float gainDb)> onLiveChange,
                std::function<void()> onCancel);
};

// The denoise popup: a strength shown in percent, handed on as 0 to 1,
// applied without a preview.
class SampleEditorContainer::DenoisePopup : public SampleOpsSliderPopup
{
public:
    explicit DenoisePopup (std::function<void (float strength)> onCommit);
};
} // namespace Virodad
