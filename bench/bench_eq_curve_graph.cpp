// The curve EQ's graph at 1189 x 300 with nine bands (two dynamic) and a live
// spectrum: a full repaint with the curves cached, and one after a band
// moved (its curve and the sum rebuilt). Target: under 4 ms a repaint.

#include "effecteditors/EQCurveVisualizer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
EQCurveState nineBands()
{
    EQCurveState s = EQCurveState::makeInitial();
    s.numBands = 9;
    const int types[] = {eqLowCut, eqLowShelf, eqPeak, eqPeak, eqNotch, eqPeak, eqHighShelf, eqAllPass, eqHighCut};
    for (int b = 0; b < 9; ++b)
    {
        auto& band = s.bands[(size_t) b];
        band = EQBandState();
        band.type = types[b];
        band.freq = 40.0f * std::pow (2.0f, (float) b);
        band.gain = b % 2 == 0 ? 3.0f : -3.0f;
        band.placement = b % 5;
        band.dynOn = b == 2 || b == 5;
        band.dynRange = 6.0f;
    }
    return s;
}

struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    EQCurveVisualizer graph;
    juce::Image image{juce::Image::ARGB, 1189, 300, true};
    std::array<float, 96> bins{};
    EQCurveState state = nineBands();
    Rig()
    {
        graph.setSize (1189, 300);
        graph.setSampleRate (48000.0);
        graph.setState (state, state);
    }
    void frame (int n)
    {
        for (size_t k = 0; k < bins.size(); ++k)
            bins[k] = 0.5f + 0.3f * std::sin ((float) k * 0.2f + (float) n * 0.1f);
        graph.updateSpectrum (bins.data(), true);
        // The two dynamic bands are working: their live curves move every frame.
        graph.setLiveDynamicGain (2, -2.0f - 0.1f * (float) (n % 20));
        graph.setLiveDynamicGain (5, 1.5f + 0.1f * (float) (n % 20));
        juce::Graphics g (image);
        graph.paintEntireComponent (g, false);
    }
};
} // namespace

static void CurveEqGraphRepaint (benchmark::State& state)
{
    Rig rig;
    int n = 0;
    for (auto _ : state)
        rig.frame (n++);
}
BENCHMARK (CurveEqGraphRepaint)->Unit (benchmark::kMillisecond);

static void CurveEqGraphRepaintAfterBandMove (benchmark::State& state)
{
    Rig rig;
    int n = 0;
    for (auto _ : state)
    {
        rig.state.bands[3].freq = 300.0f + (float) (n % 50);
        rig.graph.setState (rig.state, rig.state);
        rig.frame (n++);
    }
}
BENCHMARK (CurveEqGraphRepaintAfterBandMove)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
