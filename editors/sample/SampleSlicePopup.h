#pragma once

#include "editors/sample/SampleEditorContainer.h"
#include "widgets/ThemedComboBox.h"

#include <functional>

namespace Virodad
{
// The slice detection popup of the sample editor, shown in a call-out box:
// mode, sensitivity and minimum length, with the resulting slice count.
// Every change asks the preview callback for the markers (which answers the
// count); Apply commits; closing any other way calls cancel from the
// destructor, so a preview never outlives the popup. Message thread.
class SampleEditorContainer::SlicePopupContent : public juce::Component
{
public:
    static constexpr int width = 260, height = 184;
    using SliceHook = std::function<int (int mode, float sensitivity, float minimumLength)>;

    SlicePopupContent (int mode, float sensitivity, float minimumLength, bool markersExist);
    ~SlicePopupContent() override;

    SliceHook onPreview;
    std::function<void (int mode, float sensitivity, float minimumLength)> onApply;
    std::function<void()> onCancel;

    void refreshPreview();
    void apply();
    juce::ComboBox& getModeSelector() noexcept { return modeSelector; }
    juce::Slider& getSensitivity() noexcept { return sensitivity; }
    juce::Slider& getMinimumLength() noexcept { return minimumLength; }
    juce::Label& getCountLabel() noexcept { return countLabel; }
    juce::Button& getApplyButton() noexcept { return applyButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void enableForMode();
    void close();

    juce::Label modeLabel, sensitivityLabel, lengthLabel, countLabel;
    ThemedControls::ComboBox modeSelector;
    juce::Slider sensitivity{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    juce::Slider minimumLength{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    juce::TextButton applyButton, cancelButton;
    bool committed = false;
};

// The confirmation of a stretch to the project tempo: the detected, file
// name and project tempos and the ratio, with Apply and Cancel. Message thread.
class SampleEditorContainer::StretchToProjBpmPopup : public juce::Component
{
public:
    static constexpr int width = 300, height = 106;

    StretchToProjBpmPopup (double detectedBpm, double fileNameBpm, double projectBpm, double ratio);

    std::function<void()> onApply;
    static juce::String describe (double detectedBpm, double fileNameBpm, double projectBpm, double ratio);
    juce::Label& getText() noexcept { return text; }
    juce::Button& getApplyButton() noexcept { return applyButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label text;
    juce::TextButton applyButton{"Apply"}, cancelButton{"Cancel"};
};
} // namespace Virodad
