#include "instrumentpanels/zezarezozo/ZezarEzozoRackPanel.h"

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
    for (auto* c : std::initializer_list<MutedVisualizerComponent*> {&panel.saw, &panel.pulse, &panel.sub, &panel.noise,
                                                                     &panel.dcoEnvMode, &panel.vcfEnvMode, &panel.vcaMode,
                                                                     &panel.filterDisplay, &panel.envelopeDisplay})
        c->setMutedByPanel (muted);
}
} // namespace Virodad::ZezarEzozo
