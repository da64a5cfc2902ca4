/*
 * Collects the rack's drum machine panels, builds one list of buses and one of interface outputs,
 * and hands the same two lists to each panel.
 */
#include "shell/ops/DrumPanelOutputChoices.h"

#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "rack/RackSlotHost.h"
#include "shell/ops/AuxOutputRouting.h"

namespace Virodad
{
void giveDrumPanelOutputChoices (Rack::RackChainComponent& chain, const VirodadStore::AppState& state, int trackIndex,
                                 const std::vector<std::pair<int, juce::String>>& interfaceOutputs)
{
    std::vector<AnalogDrumsPanel*> panels;
    for (int i = 0; i < chain.getHostCount(); ++i)
        if (auto* host = chain.getHost (i))
            if (auto* drums = dynamic_cast<AnalogDrumsPanel*> (host->getInstrumentPanel()))
                panels.push_back (drums);
    // With no panel to fill, the target lists are never built. An index outside the state's tracks
    // also ends here, and the panels keep whatever choices they were given before.
    if (panels.empty() || trackIndex < 0 || trackIndex >= (int) state.tracks.size())
        return;
    std::vector<AnalogDrumsPanel::OutputTargetChoice> buses, outputs;
    for (const auto& bus : listBusTrackOutputTargets (state, trackIndex))
        buses.push_back ({bus.id, bus.name});
    for (const auto& output : interfaceOutputTargets (interfaceOutputs))
        outputs.push_back ({output.id, output.name});
    for (auto* panel : panels)
        panel->setOutputTargetChoices (buses, outputs);
}
} // namespace Virodad
