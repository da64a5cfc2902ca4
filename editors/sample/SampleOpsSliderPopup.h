#pragma once

#include "editors/sample/SampleEditorContainer.h"
#include "widgets/ThemedComboBox.h"

#include <functional>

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
        double minimum = 0.0, maximum = 1.0;
        double interval = 0.01; // 0 = continuous
        // The value shown half way along; ignored unless strictly inside the range.
        double skewMidPoint = 0.0;
        double initialValue = 0.0;
        // A double click, or a click with Alt held, puts the slider back here.
        double resetValue = 0.0;
        juce::String suffix;
        int decimals = 2;
        bool showMode = false;
        int mode = 1; // 2 stretch, anything else resample
        // The scale and denoise popups reuse this one: they preview at once.
        int debounceMs = 0;
    };
    // The value and whether it stretches (the mode selector shows "Stretch").
    using ValueHook = std::function<void (double value, bool stretch)>;

    SampleOpsSliderPopup (const Config& config, ValueHook onPreview, ValueHook onApply, std::function<void()> onCancel);
    ~SampleOpsSliderPopup() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::ComboBox& getModeSelector() noexcept { return modeSelector; }
    bool isStretch() const { return modeSelector.isVisible() && modeSelector.getSelectedId() == 2; }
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
    juce::TextButton applyButton{"OK"}, cancelButton{"Cancel"};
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
