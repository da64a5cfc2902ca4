/*
 * Collects the drum and SFZ panels from the rack's hosts, builds the bus and interface lists once,
 * and gives each panel the same lists in its own type. The panel pointers are used within this
 * call and not kept.
 */
#include "shell/ops/InstrumentPanelOutputTargets.h"

#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/sfz/SfzInstrumentPanel.h"
#include "rack/RackSlotHost.h"
#include "shell/ops/AuxOutputRouting.h"

namespace Virodad
{
void giveInstrumentPanelOutputTargets (Rack::RackChainComponent& chain, const VirodadStore::AppState& state,
                                       int trackIndex,
                                       const std::vector<std::pair<int, juce::String>>& interfaceOutputs)
{
    std::vector<AnalogDrumsPanel*> drums;
    std::vector<SfzInstrumentPanel*> sfz;
    for (int i = 0; i < chain.getHostCount(); ++i)
        if (auto* host = chain.getHost (i))
        {
            // A cast of a null panel gives null, so a host without an instrument panel drops out
            // here.
            if (auto* d = dynamic_cast<AnalogDrumsPanel*> (host->getInstrumentPanel()))
                drums.push_back (d);
            else if (auto* s = dynamic_cast<SfzInstrumentPanel*> (host->getInstrumentPanel()))
                sfz.push_back (s);
        }
    // With neither kind of panel in the rack, the target lists need not be built.
    if (drums.empty() && sfz.empty())
        return;
    std::vector<OutputTarget> buses, outputs;
    if (trackIndex >= 0 && trackIndex < (int) state.tracks.size())
    {
        buses = listBusTrackOutputTargets (state, trackIndex);
        outputs = interfaceOutputTargets (interfaceOutputs);
    }
    // Each panel class declares its own choice type, so the same ids and names are copied twice.
    std::vector<AnalogDrumsPanel::OutputTargetChoice> drumBuses, drumOutputs;
    std::vector<SfzInstrumentPanel::RouteTarget> sfzBuses, sfzOutputs;
    for (const auto& bus : buses)
    {
        drumBuses.push_back ({bus.id, bus.name});
        sfzBuses.push_back ({bus.id, bus.name});
    }
    for (const auto& output : outputs)
    {
        drumOutputs.push_back ({output.id, output.name});
        sfzOutputs.push_back ({output.id, output.name});
    }
    for (auto* panel : drums)
        panel->setOutputTargetChoices (drumBuses, drumOutputs);
    for (auto* panel : sfz)
        panel->setRouteTargets (sfzBuses, sfzOutputs);
}
} // namespace Virodad
