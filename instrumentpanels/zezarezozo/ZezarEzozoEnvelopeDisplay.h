#pragma once

#include "instruments/zezarezozo/ZezarEzozoEngine.h"
#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::ZezarEzozo
{
// The Alpha Juno envelope the eight sliders give, in the engine's seconds and
// levels, with the release line and the part under the mouse highlighted
// (slider 0..7: T1, L1, T2, L2, T3, L3, T4, KFL). Message thread.
class EnvelopeDisplay : public MutedVisualizerComponent, public juce::SettableTooltipClient
{
public:
    EnvelopeDisplay();

    void setShape (const Engine::EnvelopeShape& newShape);
    void setHighlightedSlider (int index);
    const Engine::EnvelopeShape& getShape() const noexcept { return shape; }
    int getHighlightedSlider() const noexcept { return highlightedSlider; }

    // The curve's x for a time in seconds and y for a level over the inner area.
    struct Mapping
    {
        float left = 0, top = 0, width = 0, height = 0;
        double span = 0.001, release = 0;
        float x (double t) const noexcept { return left + (float) (t / span) * width; }
        float y (double v) const noexcept { return top + height - (float) juce::jlimit (0.0, 1.0, v) * height; }
    };
    static Mapping mappingFor (const Engine::EnvelopeShape& s, juce::Rectangle<float> inner);

    void lookAndFeelChanged() override;
    void paintContent (juce::Graphics&) override;

private:
    Engine::EnvelopeShape shape;
    juce::Colour accentColour;
    int highlightedSlider = -1;
};
} // namespace Virodad::ZezarEzozo
