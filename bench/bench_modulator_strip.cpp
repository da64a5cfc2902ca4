// The modulator strip's 30 Hz refresh: eight modulators, each connected to
// eight knobs of a shown panel, all outputs moving. Target: under 0.3 ms a tick.

#include "rack/RackModulatorPanelController.h"
#include "widgets/MappedKnob.h"

#include <benchmark/benchmark.h>

namespace
{
// Times one strip refresh while 64 connections are live. The constructor lays 64 knobs on a plain
// component, builds the strip over it, then goes through the strip's own connection mode to tie
// knobs s * 8 to s * 8 + 7 to modulator s. The timed loop writes new outputs straight into the
// engine's configs before refreshNow, so no audio block is processed.
struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component host;
    std::vector<std::unique_ptr<MappedKnob>> knobs;
    ModulatorEngine engine;
    std::unique_ptr<RackModulatorPanelController> strip;

    Rig()
    {
        host.setBounds (0, 0, 1200, 300);
        host.setVisible (true);
        for (int i = 0; i < 64; ++i)
        {
            auto& k = *knobs.emplace_back (std::make_unique<MappedKnob>());
            k.modulationParameterId = "p" + juce::String (i);
            host.addAndMakeVisible (k);
            k.setBounds (300 + (i % 16) * 50, 10 + (i / 16) * 60, 44, 56);
        }
        strip = std::make_unique<RackModulatorPanelController> (&host);
        strip->setModulationHost (&engine);
        strip->setExpanded (true);
        for (int s = 0; s < 8; ++s)
        {
            strip->applyKindChoice (s, 1);
            for (int c = 0; c < 8; ++c)
            {
                // Connection mode is entered again before each click. With s = 2 and c = 3 the
                // click lands on knob 19.
                strip->enterConnectionMode (s, false, {&host});
                strip->handleConnectionClick (knobs[(size_t) (s * 8 + c)].get(), nullptr);
            }
        }
    }
};
} // namespace

static void StripRefreshTick (benchmark::State& state)
{
    Rig rig;
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 0.1f;
        for (int s = 0; s < 8; ++s)
            rig.engine.configs[(size_t) s].output = std::sin (phase + (float) s);
        rig.strip->refreshNow();
    }
}
BENCHMARK (StripRefreshTick)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
