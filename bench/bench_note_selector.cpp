// Opening the note picker: construction of its 128-key keyboard, first
// layout and first paint. Target: under 20 ms.

#include "widgets/NoteSelector.h"

#include <benchmark/benchmark.h>

static void NoteSelectorOpens (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, 1900, 120, true);
    for (auto _ : state)
    {
        NoteSelector picker (60, [] (int) {});
        picker.resized();
        juce::Graphics g (image);
        picker.paintEntireComponent (g, false);
    }
}
BENCHMARK (NoteSelectorOpens)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
