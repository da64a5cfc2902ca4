#include "instrumentpanels/durediv/DuRedivRackPanel.h"

#include "theme/ThemedDrawing.h"

namespace Virodad::DURediv
{
RackPanel::RackPanel()
{
    panel.onParameterChanged = [this] { notifyParametersChanged(); };
    addAndMakeVisible (panel);
    setSize (Panel::panelWidth, 300);
}

void RackPanel::paint (juce::Graphics& g)
{
    // The same ground as the other instrument panels in the rack.
    fillThemedPanel (g, getLocalBounds().toFloat().reduced (0.5f), 4.0f);
}
} // namespace Virodad::DURediv
