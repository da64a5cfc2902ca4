/*
 * Fits the panel into a rack slot, passing the bound processor in and parameter changes out.
 */
#include "instrumentpanels/zezarezozo/ZezarEzozoRackPanel.h"

#include "theme/ThemedDrawing.h"

namespace Virodad::ZezarEzozo
{
RackPanel::RackPanel()
{
    panel.onParameterChanged = [this] { notifyParametersChanged(); };
    addAndMakeVisible (panel);
    setSize (Panel::panelWidth, 300);
}

void RackPanel::bindProcessor (InternalInstrumentProcessor* processor)
{
    // A null processor or one of another type casts to null, so the panel then gets no engine.
    panel.setEngine (dynamic_cast<Engine*> (processor));
}

void RackPanel::resized()
{
    const auto area = getLocalBounds();
    panel.setTransform ({});
    // Zero height leaves here too, which keeps the scale below from being a zero divisor.
    if (area.getHeight() >= minimumHeight || area.getHeight() <= 0)
    {
        panel.setBounds (area);
        return;
    }
    const float scale = (float) area.getHeight() / (float) minimumHeight;
    // A slot of 600 by 150 gives scale 0.5: laid out at 1200 by 300, the panel fills the slot once
    // halved.
    panel.setBounds (0, 0, juce::roundToInt ((float) area.getWidth() / scale), minimumHeight);
    panel.setTransform (juce::AffineTransform::scale (scale));
}

void RackPanel::onMutedChanged (bool muted)
{
    setVisualizersMuted (muted);
}
} // namespace Virodad::ZezarEzozo

void Virodad::ZezarEzozo::RackPanel::paint (juce::Graphics& g)
{
    fillThemedPanel (g, getLocalBounds().toFloat().reduced (0.5f), 4.0f);
}
