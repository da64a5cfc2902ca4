#pragma once

#include "instrumentpanels/zezarezozo/ZezarEzozoPanel.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MutedVisualizerClient.h"

namespace Virodad::ZezarEzozo
{
// What the rack shows for a ZezarEzozo track: the panel, which keeps its own
// engine reference and clock, filling the rack's panel slot. Binding goes to
// the panel, its reports go out as the slot's state changes. Message thread.
class RackPanel : public InstrumentPanelBase, public MutedVisualizerClient
{
public:
    RackPanel();

    void bindProcessor (InternalInstrumentProcessor* processor) override;
    InternalInstrumentProcessor* getBoundProcessor() const override { return panel.liveEngine(); }
    void refreshFromEngine() override { panel.refreshFromProcessor(); }
    void onMadeForNewInstrument() override { panel.loadInitPresetIfUnnamed(); }
    PresetBar* getPresetBar() override { return &panel.presetBar; }
    // The panel's pixel geometry is the hardware's and needs this height; a
    // shorter slot (the rack's pane) shows the whole panel scaled down to fit.
    static constexpr int minimumHeight = 300;
    void resized() override;
    void paint (juce::Graphics& g) override;

    Panel panel;

    void setVisualizersMuted (bool muted) override { muteVisualizersBelow (panel, muted); }

private:
    void onMutedChanged (bool muted) override;
    void timerCallback() override {}
};
} // namespace Virodad::ZezarEzozo
