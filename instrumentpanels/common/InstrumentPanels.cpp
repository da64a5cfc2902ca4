/*
 * Connects the instrument panels to the rest of the program at run time. One function hands the
 * waveform catalogue a way to render the synth's oscillator, then fills the shared panel registry
 * with an id, a width and a factory for each instrument. Panels are not built here: a factory
 * creates a new one each time it is called. Registration has to come before the first lookup of a
 * panel.
 */
#include "instrumentpanels/common/InstrumentPanels.h"

#include "instrumentpanels/ambient/AmbientInstrumentPanel.h"
#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/durediv/DuRedivRackPanel.h"

#include "instrumentpanels/orchestra/OrchestraPanel.h"
#include "instrumentpanels/robot/RobotPanel.h"
#include "instrumentpanels/sampler/SamplerPanel.h"
#include "instrumentpanels/sfz/SfzInstrumentPanel.h"
#include "instrumentpanels/slicer/SlicerPanel.h"
#include "instrumentpanels/sub/SubPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "instrumentpanels/vocoder/VocoderPanel.h"
#include "instrumentpanels/water/WaterInstrumentComponent.h"
#include "instrumentpanels/zezarezozo/ZezarEzozoRackPanel.h"
#include "instruments/synth/SynthOscillator.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/WaveformCatalogue.h"

void registerInstrumentPanels()
{
    // The waveform icons drawn from the synth's own oscillator.
    WaveformCatalogue::setOscillatorSource (
        {[] (int id, float shape, double frequency, int skip, float* out, int samples) {
             // A new oscillator with a fixed seed for each call means no state carries over from
             // one drawn waveform to the next.
             SynthOscillator oscillator;
             oscillator.setSampleRate (48000.0);
             oscillator.seed (1);
             // Catalogue ids are one higher than the oscillator's waveform numbers, so id 1
             // selects waveform 0.
             oscillator.setWaveform (id - 1);
             oscillator.shapeTarget = shape;
             oscillator.noteStart (frequency);
             oscillator.update();
             // Runs past the first samples without storing them, so out begins at sample number
             // skip. The caller's buffer must hold the requested number of samples.
             for (int i = 0; i < skip; ++i)
                 oscillator.nextSample();
             for (int i = 0; i < samples; ++i)
                 out[i] = (float) oscillator.nextSample();
         },
         [] (float shape) { return SynthOscillator::lfsrClockMultiple (shape); }});
    // The id is the key a panel is found by, so it must match the instrument's own id. For the SFZ
    // entries the config's panelHeight fills the width slot, with defaultWidth used when it is 0
    // or less.
    auto& registry = Virodad::InstrumentPanelRegistry::instance();
    registry.add ({"synth", SynthPanel::panelWidth, [] { return std::make_unique<SynthPanel>(); }});
    registry.add ({"sub", SubPanel::panelWidth, [] { return std::make_unique<SubPanel>(); }});
    registry.add ({"analogdrums", AnalogDrumsPanel::panelWidth, [] { return std::make_unique<AnalogDrumsPanel>(); }});
    registry.add ({"terrain", TerrainInstrumentPanel::panelWidth, [] { return std::make_unique<TerrainInstrumentPanel>(); }});
    registry.add ({"sampler", SamplerPanel::panelWidth, [] { return std::make_unique<SamplerPanel>(); }});
    registry.add ({"ambient", AmbientInstrumentPanel::panelWidth, [] { return std::make_unique<AmbientInstrumentPanel>(); }});
    registry.add ({"robot", RobotPanel::panelWidth, [] { return std::make_unique<RobotPanel>(); }});
    registry.add ({"slicer", SlicerPanel::panelWidth, [] { return std::make_unique<SlicerPanel>(); }});
    registry.add ({"vocoder", VocoderPanel::panelWidth, [] { return std::make_unique<VocoderPanel>(); }});
    registry.add ({"water", WaterInstrumentComponent::panelWidth, [] { return std::make_unique<WaterInstrumentComponent>(); }});
    // The SFZ-played instruments share one panel, as wide as their config asks.
    for (const auto& config : {SfzInstrumentConfig::drums(), SfzInstrumentConfig::piano()})
        registry.add ({config.id, config.panelHeight > 0 ? config.panelHeight : SfzInstrumentPanel::defaultWidth,
                       [] { return std::make_unique<SfzInstrumentPanel>(); }});
    registry.add ({"orchestra", OrchestraPanel::panelWidth, [] { return std::make_unique<OrchestraPanel>(); }});
    // For this entry and the next the width comes from Panel, while the object created is the
    // RackPanel.
    registry.add ({"durediv", Virodad::DURediv::Panel::panelWidth,
                   [] { return std::make_unique<Virodad::DURediv::RackPanel>(); }});
    registry.add ({"zezar-ezozo", Virodad::ZezarEzozo::Panel::panelWidth,
                   [] { return std::make_unique<Virodad::ZezarEzozo::RackPanel>(); }});
}
