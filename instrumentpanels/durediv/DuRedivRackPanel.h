#pragma once

#include "instrumentpanels/durediv/DuRedivPanel.h"
#include "widgets/InstrumentPanelBase.h"

namespace Virodad::DURediv
{
// What the rack shows for a DU Rediv track: the panel, which keeps its own
// engine reference and clock, filling the rack's panel slot. Message thread.
class RackPanel : public InstrumentPanelBase
{
public:
    RackPanel();

    void bindProcessor (InternalInstrumentProcessor* processor) override { panel.setEngine (dynamic_cast<Engine*> (processor)); }
    InternalInstrumentProcessor* getBoundProcessor() const override { return panel.liveEngine(); }
    void refreshFromEngine() override { panel.refreshFromEngine(); }
    void resized() override { panel.setBounds (getLocalBounds()); }
    void paint (juce::Graphics&) override;

    Panel panel;

private:
    void timerCallback() override {}
};
} // namespace Virodad::DURediv
