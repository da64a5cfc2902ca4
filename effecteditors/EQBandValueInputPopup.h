#pragma once

// The curve EQ's typed-value call-out: a number field and "OK". Return or OK
// commits the value, limited to the range, and dismisses the call-out.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EQBandValueInputPopup : public juce::Component
{
public:
    EQBandValueInputPopup (float value, float minimum, float maximum);

    std::function<void (float)> onCommit;
    void commit();
    juce::TextEditor& getEditor() noexcept { return editor; }
    void resized() override;

private:
    juce::TextEditor editor;
    juce::TextButton ok{"OK"};
    float minimum, maximum;
};
