/*
 * Times juce::JSON::parse on an array of small track objects; the text is built once before the
 * loop, so only parsing is measured.
 */
#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

// Parse cost of a project-sized JSON document: a baseline for the
// project reader.
static void BM_ParseTrackList (benchmark::State& state)
{
    juce::Array<juce::var> tracks;
    for (int i = 0; i < state.range (0); ++i)
    {
        auto* t = new juce::DynamicObject();
        t->setProperty ("name", "Track " + juce::String (i));
        t->setProperty ("volume", 0.8);
        t->setProperty ("pan", 0.0);
        tracks.add (juce::var (t));
    }
    const auto text = juce::JSON::toString (juce::var (tracks));

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::JSON::parse (text));
}
// Two list sizes, eight times apart, show how the cost grows.
BENCHMARK (BM_ParseTrackList)->Arg (16)->Arg (128);

BENCHMARK_MAIN();
