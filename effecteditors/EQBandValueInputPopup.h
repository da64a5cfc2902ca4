#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A small value entry shown in a call-out box: the title, a text field with
// the current value, and the typed value (clamped to min..max) handed to
// onValue when Return is pressed.
class EQBandValueInputPopup : public juce::Component
{
public:
    EQBandValueInputPopup (float value, float minimum, float maximum);
    std::function<void (float)> onValue;
    juce::TextEditor& getEditor() noexcept { return editor; }
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    float minimum, maximum;
    juce::TextEditor editor;
};
