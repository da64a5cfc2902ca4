#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// "Natural Minor" -> "Nat. Min.", "Major" -> "Maj." and the rest of the
// table, in order, each replacing every occurrence.
juce::String abbreviateScaleName (const juce::String& text);

// The toolbar button that shows key and scale over the time signature; the
// shell gives it its click action and refreshes its texts. Message thread.
class MusicalSettingsButton : public juce::Button
{
public:
    MusicalSettingsButton();

    void setSummary (const juce::String& keyAndScale, const juce::String& timeSignature);
    const juce::String& getFirstLine() const noexcept { return firstLine; }
    const juce::String& getSecondLine() const noexcept { return secondLine; }

    struct TextRows
    {
        juce::Rectangle<int> line1, line2;
        int separatorY = 0;
    };
    static TextRows layoutText (juce::Rectangle<int> bounds);

    void paintButton (juce::Graphics&, bool mouseOver, bool buttonDown) override;

private:
    juce::String firstLine, secondLine;
};
} // namespace Virodad
