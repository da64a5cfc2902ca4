#include "mixer/panel/MixerStripGlyphs.h"
#include "theme/ThemePalette.h"

void drawMenuChevron (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;
    const auto centre = area.getCentre().toFloat();
    juce::Path chevron;
    chevron.addTriangle (centre.x - 4.0f, centre.y - 2.0f, centre.x + 4.0f, centre.y - 2.0f, centre.x, centre.y + 3.0f);
    g.setColour (ThemePalette::instance().text.label.withAlpha (0.9f));
    g.fillPath (chevron);
}

void drawMoreLabel (juce::Graphics& g, juce::Rectangle<int> area, int count)
{
    if (area.isEmpty() || count <= 0)
        return;
    g.setColour (ThemePalette::instance().text.bright.withAlpha (0.62f));
    g.setFont (juce::Font (9.0f));
    g.drawFittedText (juce::String ("%N% more").replace ("%N%", juce::String (count)), area,
                      juce::Justification::centredRight, 1, 0.8f);
}
