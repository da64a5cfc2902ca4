#pragma once

#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad::ZezarEzozo
{
// The hardware's pictures of its waveforms and envelope modes, one per
// selector kind (0 saw, 1 pulse, 2 sub, 3 noise, 4 pitch envelope mode,
// 5 filter envelope mode, 6 VCA mode) and position. Constant data.
struct PictureRow
{
    struct Segment
    {
        float width = 0.0f;
        bool high = false;
    };
    bool pwm = false, filled = true;
    std::vector<Segment> segments;
    std::vector<juce::Point<float>> points; // 0..1, y = 1 at the top
};

struct Picture
{
    juce::String cornerCaption, centreCaption;
    bool off = false, velocity = false;
    std::vector<PictureRow> rows;
};

int positionsForKind (int kind) noexcept;
// A kind outside 0..6 uses the sub oscillator's pictures; the position is limited to the kind's range.
const Picture& pictureFor (int kind, int position);
bool pictureUsesPwm (int kind, int position);
juce::Path buildPicturePath (int kind, int position, juce::Rectangle<float> area, int row);

// A stepping selector showing the chosen waveform or mode as the hardware
// draws it, with arrows on both sides. Message thread.
class WaveSelector : public MutedVisualizerComponent, public juce::SettableTooltipClient
{
public:
    static constexpr int arrowHitWidth = 22;

    explicit WaveSelector (int kind);

    std::function<void (int)> onChange;

    void setTitle (const juce::String& text);
    void setValueText (const juce::String& text);
    void setPosition (int newPosition, bool notify);
    void step (int delta);
    void setLevel (float newLevel);

    int getKind() const noexcept { return kind; }
    int getPosition() const noexcept { return position; }
    int getHoverRegion() const noexcept { return hoverRegion; }
    float getLevel() const noexcept { return level; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getValueText() const noexcept { return valueText; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paintContent (juce::Graphics&) override;

private:
    void store (int newPosition, bool notify);

    const int kind;
    int position = 0;
    int hoverRegion = -1;
    float level = 1.0f;
    juce::String title, valueText;
    juce::Colour accentColour;
};
} // namespace Virodad::ZezarEzozo
