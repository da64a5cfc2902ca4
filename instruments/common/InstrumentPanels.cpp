/*
 * Fills the shared panel registry with five instruments, giving each a string key, a panel width
 * and a factory.
 */
#include "instruments/common/InstrumentPanels.h"

#include "instruments/analogdrums/panel/AnalogDrumsPanel.h"

#include "instruments/sampler/panel/SamplerPanel.h"
#include "instruments/sub/panel/SubPanel.h"
#include "instruments/synth/panel/SynthPanel.h"
#include "instruments/terrain/panel/TerrainInstrumentPanel.h"
#include "widgets/InstrumentPanelBase.h"

void registerInstrumentPanels()
{
    auto& registry = Virodad::InstrumentPanelRegistry::instance();
    // The lambda captures nothing and builds a panel only when it is called, so registering
    // creates no widgets. Each call returns a new panel owned by the caller through the
    // unique_ptr.
    registry.add ({"synth", SynthPanel::panelWidth, [] { return std::make_unique<SynthPanel>(); }});
    registry.add ({"sub", SubPanel::panelWidth, [] { return std::make_unique<SubPanel>(); }});
    registry.add ({"analogdrums", AnalogDrumsPanel::panelWidth, [] { return std::make_unique<AnalogDrumsPanel>(); }});
    registry.add ({"terrain", TerrainInstrumentPanel::panelWidth, [] { return std::make_unique<TerrainInstrumentPanel>(); }});
    registry.add ({"sampler", SamplerPanel::panelWidth, [] { return std::make_unique<SamplerPanel>(); }});
}
