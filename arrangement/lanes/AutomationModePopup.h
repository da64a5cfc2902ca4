#pragma once

// The chooser of the project's automation mode, shown in a call-out box: a
// header and one row per mode. Choosing a row reports the mode, marks it and
// closes the box. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
class AutomationModePopup : public juce::Component
{
public:
    explicit AutomationModePopup (int currentMode);

    std::function<void (int)> onModeChosen;

    // juce::Button is already a tooltip client.
    class ModeRow : public juce::Button
    {
    public:
        ModeRow (int mode, const juce::String& title, const juce::String& description);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        int mode = 0;
        bool selected = false;
        juce::String title, description;
    };

    // The mode's little picture: the lane's baseline and the written stretch.
    static void drawModeIcon (juce::Graphics& g, int mode, juce::Rectangle<float> box, juce::Colour iconColour,
                              juce::Colour accent);

    void resized() override;
    int getNumRows() const { return rows.size(); }
    ModeRow* getRow (int index) const { return rows[index]; }
    juce::Label& getHeader() { return header; }

private:
    void choose (int mode);

    juce::Label header;
    juce::OwnedArray<ModeRow> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationModePopup)
};
} // namespace Virodad
