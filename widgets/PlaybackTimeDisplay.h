#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The toolbar's transport clock: the position as minutes, seconds and
// milliseconds ("M:S:ms") or as bar and step ("B:S"); a click switches. The
// digits use a chosen display family and shrink to fit the width. The shell
// feeds it every clock tick; it repaints only when the position moved.
// Message thread.
class PlaybackTimeDisplay : public juce::Component
{
public:
    PlaybackTimeDisplay();

    void setPosition (double seconds, int bar, int step);
    // The stored font choice as the preferences keep it: mapped to a display
    // family key (any other text is "interface"); a new key rebuilds the
    // digits at 32 points, fits them again and repaints.
    void setFontFamily (const juce::String& key);

    const juce::String& getFontFamily() const noexcept { return fontFamily; }
    bool isShowingBars() const noexcept { return showsBars; }
    const juce::Font& getMainFont() const noexcept { return mainFont; }
    int getRepaintRequestCount() const noexcept { return repaintRequests; }

    // The texts each mode draws: {minutes, seconds, milliseconds} or {bar, step}.
    static juce::StringArray timeTexts (double seconds);
    static juce::StringArray barTexts (int bar, int step);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;

    static constexpr float baseHeight = 32.0f;

private:
    void fitFonts();
    void measure();
    void requestRepaint();

    juce::String fontFamily{"interface"};
    juce::Font baseFont, mainFont, smallFont, labelFont{10.0f};
    juce::Colour textColour, labelColour;
    float digitWidth = 0, smallDigitWidth = 0, colonWidth = 0;
    bool showsBars = false;
    double seconds = 0.0;
    int bar = 1, step = 1;
    int repaintRequests = 0;
};
