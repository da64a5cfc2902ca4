// The rack tab at full size: 8 MIDI effects, an instrument and 32 audio
// effects (hosted cells, as no built-in panel is registered here), meters
// moving on every UI tick.

#include "rack/RackPresenter.h"
#include "rack/RackTabComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using namespace Virodad::Rack;

VirodadStore::AppState bigRack()
{
    auto s = VirodadStore::makeDefaultAppState (1);
    // The reference stays valid because no track is added after this line; only the track's own
    // slot lists grow.
    auto& t = s.tracks[0];
    t.trackId = 1;
    t.instrumentPluginPath = "/plugins/Synth.so";
    for (int i = 0; i < 8; ++i)
    {
        VirodadStore::MidiEffectSlotState m;
        m.pluginPath = "/plugins/Midi" + juce::String (i) + ".so";
        m.name = "MIDI " + juce::String (i + 1);
        t.midiEffects.push_back (m);
    }
    for (int i = 0; i < 32; ++i)
    {
        VirodadStore::EffectSlotState e;
        e.pluginPath = "/plugins/Fx" + juce::String (i) + ".so";
        e.name = "Fx " + juce::String (i + 1);
        t.effects.push_back (e);
    }
    return s;
}

// Readings that depend on nothing but tick and the slot's index, so runs are repeatable. The
// benchmarks advance tick themselves, and the track asked for is ignored.
struct MovingMeters : RackRuntimeProvider
{
    int tick = 0;
    RackRuntime trackRuntime (int) override
    {
        RackRuntime rt;
        // Has to match the number of audio effects that bigRack() adds.
        rt.effectSlots.resize (32);
        for (size_t n = 0; n < rt.effectSlots.size(); ++n)
        {
            // Swings between 0.05 and 0.95, and each slot runs one step ahead of the one before.
            // Slot 0 at tick 1 gives 0.5 + 0.45 * sin (0.7), about 0.79 on the left and 0.71 on
            // the right, which is what slot 1 gave at tick 0.
            const float v = 0.5f + 0.45f * std::sin ((float) (tick + (int) n) * 0.7f);
            rt.effectSlots[n].levelLeft = v;
            rt.effectSlots[n].levelRight = v * 0.9f;
        }
        rt.instrumentLevels.peakLeft = rt.instrumentLevels.peakRight = 0.5f;
        return rt;
    }
    RackRuntime masterRuntime() override { return {}; }
};

// The member order matters: the presenter reads state and meters, so they are declared before it
// and destroyed after it, and JUCE outlives them all. The state callback captures this, so a Rig
// must stay where it was made.
struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    VirodadStore::AppState state = bigRack();
    MovingMeters meters;
    std::unique_ptr<RackPresenter> presenter;
    RackTabComponent tab;

    explicit Rig (bool moving)
    {
        RackPresenter::Dependencies d;
        // The explicit return type hands out a reference; without it the lambda would copy the
        // whole state on each call. A benchmark can also assign to rig.state, and the next
        // buildViewModel() sees it.
        d.getState = [this]() -> const VirodadStore::AppState& { return state; };
        if (moving)
            d.runtime = &meters;
        presenter = std::make_unique<RackPresenter> (std::move (d));
        presenter->selectTrack (0);
        tab.setBounds (0, 0, 1920, 340);
        // The first full build of the tab happens here, before any loop, so the loops start from a
        // rack that is already in place.
        tab.setViewModel (presenter->buildViewModel());
    }
};
} // namespace

static void BM_PresenterBuildAndApply (benchmark::State& state)
{
    Rig rig (true);
    // The constructor's own build is already in this count, so the counter below shows only what
    // the loop caused. Zero means new readings alone rebuilt nothing.
    const int rebuilds = rig.tab.getChain().getRebuildCount();
    for (auto _ : state)
    {
        ++rig.meters.tick;
        rig.tab.setViewModel (rig.presenter->buildViewModel());
    }
    state.counters["rebuilds"] = rig.tab.getChain().getRebuildCount() - rebuilds;
}
BENCHMARK (BM_PresenterBuildAndApply)->Unit (benchmark::kMillisecond);

static void BM_VisibleFrame (benchmark::State& state)
{
    Rig rig (true);
    juce::Image image (juce::Image::ARGB, 1920, 340, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        rig.tab.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_VisibleFrame)->Unit (benchmark::kMillisecond);

// Only the meters' rectangles are drawn again, as their repaints ask.
static void BM_MetersOnlyFrame (benchmark::State& state)
{
    Rig rig (true);
    juce::Image image (juce::Image::ARGB, 1920, 340, true);
    auto& chain = rig.tab.getChain();
    for (auto _ : state)
    {
        ++rig.meters.tick;
        rig.tab.setViewModel (rig.presenter->buildViewModel());
        juce::Graphics g (image);
        juce::RectangleList<int> dirty;
        // Each meter's bounds are converted to the tab's coordinates, which are those of the clip
        // region. Absent or hidden meters add nothing. The instrument's meter is left out; its
        // reading is constant.
        for (int i = 0; i < 32; ++i)
            if (auto* m = chain.getAudioMeter (i); m != nullptr && m->isVisible())
                dirty.add (rig.tab.getLocalArea (m, m->getLocalBounds()));
        g.reduceClipRegion (dirty);
        rig.tab.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_MetersOnlyFrame)->Unit (benchmark::kMillisecond);

static void BM_InsertSlotRebuild (benchmark::State& state)
{
    Rig rig (true);
    auto more = rig.state;
    // Effect 0 is copied in at index 5, which makes 33 effects and moves the old 5 to 31 up by
    // one. The inserted value lies in the same vector, which std::vector::insert allows.
    more.tracks[0].effects.insert (more.tracks[0].effects.begin() + 5, more.tracks[0].effects[0]);
    const auto fewer = rig.state;
    bool toggle = false;
    for (auto _ : state)
    {
        // Alternates between 33 and 32 effects, so each pass changes the structure. The copy of
        // the state is part of the time.
        rig.state = toggle ? fewer : more;
        toggle = !toggle;
        rig.tab.setViewModel (rig.presenter->buildViewModel());
    }
}
BENCHMARK (BM_InsertSlotRebuild)->Unit (benchmark::kMillisecond);

// A stopped transport: the same readings every tick; no meter asks to repaint.
static void BM_IdleRack (benchmark::State& state)
{
    Rig rig (false);
    auto& chain = rig.tab.getChain();
    const auto requests = [&] {
        int n = chain.getInstrumentMeter()->getRepaintRequests();
        for (int i = 0; i < 32; ++i)
            n += chain.getAudioMeter (i)->getRepaintRequests();
        return n;
    };
    // Taken after the Rig is built, so the requests of the first layout are subtracted.
    const int before = requests();
    for (auto _ : state)
        rig.tab.setViewModel (rig.presenter->buildViewModel());
    state.counters["meterRepaints"] = requests() - before;
}
BENCHMARK (BM_IdleRack)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
