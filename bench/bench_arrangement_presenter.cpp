// The arrangement view model: 128 tracks of 20 clips built from scratch, and
// rebuilt after one clip changed (the miniature cache and the automation
// signature keep the rest).

#include "arrangement/presenter/ArrangementPresenter.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "store/StateStore.h"
#include "sync/StateStoreSync.h"

#include <benchmark/benchmark.h>

namespace
{
struct World
{
    juce::ScopedJuceInitialiser_GUI juce;
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    VirodadStore::StateStoreSync sync{engine};
    std::unique_ptr<Virodad::ArrangementPresenter> presenter;

    World()
    {
        store.replaceState (VirodadStore::makeDefaultAppState (128), true);
        sync.syncToEngine (store.getState(), {}, false, false);
        for (int t = 0; t < 128; ++t)
        {
            auto* track = engine.getTrack (t);
            const Track::ContentsLockedModifier modifier (track);
            for (int c = 0; c < 20; ++c)
            {
                auto* clip = new TrackContent();
                clip->startBeat = c * 8.0;
                clip->lengthBeats = 8.0;
                for (int n = 0; n < 32; ++n)
                {
                    clip->notes.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 100), n * 0.25);
                    clip->notes.addEvent (juce::MidiMessage::noteOff (1, 48 + n % 24), n * 0.25 + 0.2);
                }
                clip->notes.updateMatchedPairs();
                track->contents.add (clip);
            }
        }
        Virodad::ArrangementPresenter::Dependencies deps{engine, store};
        deps.trackColour = [] (int i, const juce::String&) { return juce::Colour ((juce::uint32) (0xff000000 | (unsigned) i)); };
        presenter = std::make_unique<Virodad::ArrangementPresenter> (deps);
    }
};

World& world()
{
    static World w;
    return w;
}

void ViewModelFirstBuild (benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state)
    {
        state.PauseTiming();
        w.presenter = std::make_unique<Virodad::ArrangementPresenter> (w.presenter->deps); // empty caches
        state.ResumeTiming();
        benchmark::DoNotOptimize (w.presenter->buildViewModel (w.store.getState(), 128));
    }
}
BENCHMARK (ViewModelFirstBuild)->Unit (benchmark::kMillisecond);

void ViewModelRebuildAfterOneClipEdit (benchmark::State& state)
{
    auto& w = world();
    w.presenter->buildViewModel (w.store.getState(), 128);
    auto* clip = w.engine.getTrack (64)->contents[10];
    // A note added, then taken out again: each pass follows an edit, and the
    // clip keeps its size however long the run (adding one every pass grew it
    // by thousands, and the figure with it).
    int step = 0;
    juce::MidiMessageSequence::MidiEventHolder* added = nullptr;
    for (auto _ : state)
    {
        if (added == nullptr)
            added = clip->notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 6.0 + (step++ % 8) * 0.01);
        else
        {
            clip->notes.deleteEvent (clip->notes.getIndexOf (added), false);
            added = nullptr;
        }
        benchmark::DoNotOptimize (w.presenter->buildViewModel (w.store.getState(), 128));
    }
}
BENCHMARK (ViewModelRebuildAfterOneClipEdit)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
