// Widget kit drawing costs: the bar ruler of a 1,000-bar song across a
// 2,560-pixel strip (target: under 1 ms a paint), and the vertical keyboard
// of all 128 notes.
#include "widgets/PianoKeyboardPainter.h"
#include "widgets/RulerPainters.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

static void BM_BarRulerThousandBars (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, 2560, 24, true);
    juce::Graphics g (image);
    const Virodad::MeterMap meters;
    // 1,000 bars of 4/4 over 2,560 px.
    const Virodad::RulerSpan span{0, 2560, 2560.0 / 4000.0, 0.0, &meters};
    for (auto _ : state)
        Virodad::drawBarRuler (g, span, {0, 24});
}
BENCHMARK (BM_BarRulerThousandBars)->Unit (benchmark::kMicrosecond);

static void BM_BarRulerZoomedIn (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, 2560, 24, true);
    juce::Graphics g (image);
    const Virodad::MeterMap meters;
    const Virodad::RulerSpan span{0, 2560, 40.0, 3000.0, &meters};
    for (auto _ : state)
        Virodad::drawBarRuler (g, span, {0, 24});
}
BENCHMARK (BM_BarRulerZoomedIn)->Unit (benchmark::kMicrosecond);

static void BM_VerticalKeyboard128 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, 60, 128 * 12, true);
    juce::Graphics g (image);
    auto none = [] (int) { return Virodad::KeyHighlight{}; };
    for (auto _ : state)
        Virodad::drawVerticalPianoKeyboard (g, {0, 0, 60, 128 * 12}, 0, 128, none, juce::Colours::cyan, true);
}
BENCHMARK (BM_VerticalKeyboard128)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
