#include "instrumentpanels/zezarezozo/ZezarEzozoRackPanel.h"

#include "theme/ThemedDrawing.h"

namespace Virodad::ZezarEzozo
{
RackPanel::RackPanel()
{
    panel.onParameterChanged = [this] { notifyStateChanged(); };
    addAndMakeVisible (panel);
    setSize (Panel::panelWidth, 300);
}

void RackPanel::bindProcessor (InternalInstrumentProcessor* processor)
{
    panel.setEngine (dynamic_cast<Engine*> (processor));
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
