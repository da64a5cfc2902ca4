// The routing graph and the visual mixer on the message thread, with a project
// of 128 tracks, 16 busses, 8 hardware output pairs and 4 MIDI outputs: the
// snapshot build with its layout, a full canvas paint, a wire-drag frame; the
// visual mixer's room view with 128 measured tracks: one tick (8 analyses,
// ghosts, meters) and a paint; and the idle cost of a shown visual mixer.
// Run under xvfb-run (the idle case needs a shown window).
#include "engine/HostAudioProcessor.h"
#include "mixer/presenter/MixerPresenter.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/visual/VisualMixerPanel.h"
#include "store/Action.h"
#include "store/StateStore.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace
{
namespace S = VirodadStore;

// What an opaque window paints into: the platform's window peers back an opaque
// window with an RGB image (an ARGB one only for per-pixel transparency).
juce::Image windowImage()
{
    return juce::Image (juce::Image::RGB, 1920, 1080, true);
}

S::AppState bigProject()
{
    auto state = S::makeDefaultAppState (128);
    for (int b = 0; b < 16; ++b)
        state.tracks[(size_t)(112 + b)].type = S::TrackState::Type::Bus;
    for (int t = 0; t < 112; ++t)
    {
        auto& track = state.tracks[(size_t)t];
        track.name = "Track " + juce::String (t + 1);
        track.effectOutputBusTargets = {state.tracks[(size_t)(112 + t % 16)].trackId, 0};
        track.effectOutputBusSendLevels = {1.0f, 0.4f};
        if (t % 8 == 0)
        {
            S::MidiEffectSlotState router;
            router.internalPluginId = "midi_router";
            auto* out = new juce::DynamicObject();
            out->setProperty ("type", 1);
            out->setProperty ("targetId", "dev" + juce::String (t / 8 % 4));
            out->setProperty ("targetName", "MIDI Out " + juce::String (t / 8 % 4 + 1));
            auto* st = new juce::DynamicObject();
            st->setProperty ("outputs", juce::Array<juce::var> (juce::var (out)));
            router.state = juce::var (st);
            track.midiEffects = {router};
        }
    }
    for (int b = 0; b < 15; ++b)
        state.tracks[(size_t)(112 + b)].effectOutputBusTargets = {b % 4 == 3 ? state.tracks[127].trackId : 0};
    return state;
}

struct Views
{
    Views()
    {
        store.replaceState (bigProject(), true);
        engine.setRateAndBufferSizeDetails (48000.0, 512);
        hooks.engine = &engine;
        hooks.store = &store;
        hooks.trackPalette = &palette;
        hooks.outputChannelChoices = [] {
            std::vector<std::pair<int, juce::String>> pairs;
            for (int i = 0; i < 8; ++i)
                pairs.emplace_back (i, "Out " + juce::String (2 * i + 1) + "-" + juce::String (2 * i + 2));
            return pairs;
        };
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = juce::Colour::fromHSV ((float)i / 12.0f, 0.6f, 0.8f, 1.0f);
        presenter = std::make_unique<Virodad::MixerPresenter> (hooks);
        routing = std::make_unique<RoutingGraphPanel> (engine, store, palette);
        presenter->attach (*routing);
        routing->setSize (1920, 1080);
        routing->refresh();
        visual = std::make_unique<VisualMixerPanel> (engine, store);
        presenter->attach (*visual);
        visual->setSize (1920, 560);
    }

    // The audio thread's part: a block of every track into the tap and the meters.
    void feedTracks()
    {
        engine.analysisTap.ensureRings (128);
        engine.analysisTap.setEnabled (1);
        std::vector<float> block (4096);
        for (int t = 0; t < 128; ++t)
        {
            // Levels that move from block to block, so each new measurement moves its puck.
            const double hz = 60.0 * std::pow (2.0, t % 9);
            const float gain = 0.2f + 0.02f * (float)((t + step) % 10);
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = gain * (float)std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double)i / 48000.0);
            engine.analysisTap.push (t, block.data(), block.data(), (int)block.size(), 1.0f, 0.8f);
        }
        auto& bank = engine.meterBank;
        bank.beginMeterBlock (48000.0, 512);
        for (int t = 0; t < 128; ++t)
            bank.updateTrackPeaks (t, 0.3f + 0.002f * (float)((t + step) % 50), 0.25f);
        bank.publishMeterBlock();
        ++step;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    HostAudioProcessor engine;
    S::StateStore store;
    std::array<juce::Colour, 12> palette{};
    Virodad::MixerPresenter::ShellHooks hooks;
    std::unique_ptr<Virodad::MixerPresenter> presenter;
    std::unique_ptr<RoutingGraphPanel> routing;
    std::unique_ptr<VisualMixerPanel> visual;
    int step = 0;
};
} // namespace

static void BM_RoutingSnapshotAndLayout (benchmark::State& state)
{
    Views v;
    float level = 0.5f;
    for (auto _ : state)
    {
        state.PauseTiming();
        v.store.dispatch (S::SetEffectOutputBusTargetLevelAction{3, v.store.getState().tracks[115].trackId, level = level > 0.9f ? 0.1f : level + 0.01f,
                                                                  S::makeActionUndoInfo ("l", false, false)});
        state.ResumeTiming();
        v.presenter->validateRoutingSnapshot();
        auto snapshot = v.presenter->getRoutingSnapshot();
        benchmark::DoNotOptimize (Virodad::RoutingGraph::computeLayout (snapshot, {}));
    }
    state.counters["nodes"] = (double)v.presenter->getRoutingSnapshot().nodes.size();
    state.counters["edges"] = (double)v.presenter->getRoutingSnapshot().edges.size();
}
BENCHMARK (BM_RoutingSnapshotAndLayout)->Unit (benchmark::kMillisecond);

// The whole canvas painted with its layer composed afresh over the wires and cards at rest it keeps
// (what a window that shows the canvas again, or a hover, costs).
static void BM_RoutingCanvasFullPaint (benchmark::State& state)
{
    Views v;
    juce::Image image = windowImage();
    for (auto _ : state)
    {
        v.routing->getCanvas().invalidateLayer();
        juce::Graphics g (image);
        v.routing->getCanvas().paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_RoutingCanvasFullPaint)->Unit (benchmark::kMillisecond);

// Everything drawn from nothing, as after a zoom, a pan or a new layout.
static void BM_RoutingCanvasColdPaint (benchmark::State& state)
{
    Views v;
    juce::Image image = windowImage();
    for (auto _ : state)
    {
        v.routing->getCanvas().invalidateAllLayers();
        juce::Graphics g (image);
        v.routing->getCanvas().paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_RoutingCanvasColdPaint)->Unit (benchmark::kMillisecond);

// Hovering from card to card: each hover dims the other wires and lights the card's own.
static void BM_RoutingCanvasHoverFrame (benchmark::State& state)
{
    Views v;
    auto& c = v.routing->getCanvas();
    juce::Image image = windowImage();
    int t = 0;
    for (auto _ : state)
    {
        const auto id = "track:" + juce::String (t++ % 24);
        const auto at = Virodad::RoutingGraph::layoutBoundsOf (c.getLayout(), id).toFloat().getCentre().transformedBy (c.viewTransform());
        c.mouseMove (VirodadTest::mouseEventOn (c, at, juce::ModifierKeys()));
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
    }
    state.counters["restingRenders"] = c.getRestingRenderCount();
}
BENCHMARK (BM_RoutingCanvasHoverFrame)->Unit (benchmark::kMillisecond);

// A frame while all 128 tracks play: the meters and every wire's activity move. What the
// audio thread feeds the taps and meters is not timed.
static void BM_RoutingCanvasMeterFrame (benchmark::State& state)
{
    Views v;
    juce::Image image = windowImage();
    for (auto _ : state)
    {
        state.PauseTiming();
        v.feedTracks();
        state.ResumeTiming();
        v.routing->refreshActivity();
        juce::Graphics g (image);
        v.routing->getCanvas().paintEntireComponent (g, true);
    }
    state.counters["layerRenders"] = v.routing->getCanvas().getLayerRenderCount();
}
BENCHMARK (BM_RoutingCanvasMeterFrame)->Unit (benchmark::kMillisecond);

// A frame of a wire drag across the busses: the area the drag repaints, the wire before and
// after with the target cards.
static void BM_RoutingWireDragFrame (benchmark::State& state)
{
    Views v;
    auto& c = v.routing->getCanvas();
    auto screen = [&c] (const char* id, RoutingGraphPanel::TargetPort kind) {
        return c.portPositionOf ({id, kind}).transformedBy (c.viewTransform());
    };
    const auto from = screen ("track:3", RoutingGraphPanel::TargetPort::output);
    const auto top = screen ("bus:112", RoutingGraphPanel::TargetPort::audioIn), bottom = screen ("bus:127", RoutingGraphPanel::TargetPort::audioIn);
    c.mouseDown (VirodadTest::mouseEventOn (c, from));
    juce::Image image = windowImage();
    float t = 0.0f;
    for (auto _ : state)
    {
        t = t >= 1.0f ? 0.0f : t + 0.01f; // down the bus column, over each bus's inputs in turn
        c.mouseDrag (VirodadTest::dragEventOn (c, from, top + (bottom - top) * t + juce::Point<float> (-6.0f, 0.0f)));
        juce::Graphics g (image);
        g.reduceClipRegion (c.getLastDragRepaint()); // what the window repaints for it
        c.paintEntireComponent (g, true);
    }
    state.counters["layerRenders"] = c.getLayerRenderCount();
    state.counters["layerPatches"] = c.getLayerPatchCount();
}
BENCHMARK (BM_RoutingWireDragFrame)->Unit (benchmark::kMillisecond);

static void BM_VisualMixerRoomTick (benchmark::State& state)
{
    Views v;
    v.visual->setCameraMode (4);
    v.visual->updateAnalysisTaps (true);
    double now = 1000.0;
    v.visual->tick (now, true); // binds every track to its tap
    for (auto _ : state)
    {
        // The audio side plays on (not timed): every track has a window of new frames.
        state.PauseTiming();
        v.feedTracks();
        state.ResumeTiming();
        v.visual->tick (now += 33.0, true);
    }
    state.counters["analysesPerTick"] = (double)v.visual->getAnalysisCount() / (double)state.iterations();
}
BENCHMARK (BM_VisualMixerRoomTick)->Unit (benchmark::kMicrosecond);

// A tick of the shown plot view with nothing playing and nothing edited: what the panel's
// 30 Hz timer costs while nothing moves.
static void BM_VisualMixerQuietTick (benchmark::State& state)
{
    Views v;
    double now = 1000.0;
    v.visual->tick (now, true);
    for (auto _ : state)
        v.visual->tick (now += 33.0, true);
    // Seconds per tick times 30 ticks a second, in percent.
    state.counters["percentOfCoreAt30Hz"]
        = benchmark::Counter (1.0 / 3000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_VisualMixerQuietTick)->Unit (benchmark::kMicrosecond);

static void BM_VisualMixerRoomPaint (benchmark::State& state)
{
    Views v;
    v.visual->setCameraMode (4);
    v.visual->updateAnalysisTaps (true);
    v.feedTracks();
    double now = 1000.0;
    v.visual->tick (now, true);
    for (int i = 0; i < 40; ++i)
    {
        v.feedTracks();
        v.visual->tick (now += 33.0, true); // every track measured at least once
    }
    juce::Image image (juce::Image::ARGB, 1920, 560, true);
    const int layers = v.visual->getRoomLayerRenderCount(), sprites = v.visual->getRoomSpriteRenderCount();
    for (auto _ : state)
    {
        juce::Graphics g (image);
        v.visual->paintEntireComponent (g, true);
    }
    state.counters["layerRenders"] = v.visual->getRoomLayerRenderCount() - layers;
    state.counters["spriteRenders"] = v.visual->getRoomSpriteRenderCount() - sprites;
}
BENCHMARK (BM_VisualMixerRoomPaint)->Unit (benchmark::kMillisecond);

// A paint after each tick while all 128 tracks play: up to 8 new measurements a frame move
// their pucks, so the pucks are drawn again over the kept walls. The feed is not timed.
static void BM_VisualMixerRoomPlayingFrame (benchmark::State& state)
{
    Views v;
    v.visual->setCameraMode (4);
    v.visual->updateAnalysisTaps (true);
    double now = 1000.0;
    v.visual->tick (now, true);
    for (int i = 0; i < 40; ++i)
    {
        v.feedTracks();
        v.visual->tick (now += 33.0, true);
    }
    juce::Image image (juce::Image::ARGB, 1920, 560, true);
    const int layers = v.visual->getRoomLayerRenderCount();
    for (auto _ : state)
    {
        state.PauseTiming();
        v.feedTracks();
        v.visual->tick (now += 33.0, true);
        state.ResumeTiming();
        juce::Graphics g (image);
        v.visual->paintEntireComponent (g, true);
    }
    state.counters["layerRendersPerFrame"] = (double)(v.visual->getRoomLayerRenderCount() - layers) / (double)state.iterations();
}
BENCHMARK (BM_VisualMixerRoomPlayingFrame)->Unit (benchmark::kMillisecond);

namespace juce
{
// The Linux message loop's own step; runDispatchLoopUntil polls it with 1 ms sleeps, which costs
// more than the panel does. The program's loop waits in it instead.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Process CPU over three seconds of the message loop, waiting as the program's loop waits,
// divided by wall time, in percent of one core.
double idleCpuPercent()
{
    const auto cpu0 = std::clock();
    const auto wall0 = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - wall0 < 3000.0)
        juce::dispatchNextMessageOnSystemQueue (false);
    const double cpuMs = 1000.0 * (double)(std::clock() - cpu0) / CLOCKS_PER_SEC;
    return 100.0 * cpuMs / (juce::Time::getMillisecondCounterHiRes() - wall0);
}

void settle()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < 1000.0) // the window's first paints
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

struct PlainWindow : juce::Component
{
    PlainWindow() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace

// The panel shown and idle (the plot view: the taps stay disarmed), then hidden; the same
// loop with a plain window of the same size beside it, so the panel's own part can be read off.
static void BM_VisualMixerIdle (benchmark::State& state)
{
    if (!VirodadTest::prepareDesktopForWindows())
    {
        state.SkipWithError ("no display");
        return;
    }
    Views v;
    PlainWindow plain;
    plain.setSize (v.visual->getWidth(), v.visual->getHeight());
    plain.addToDesktop (0);
    plain.setVisible (true);
    settle();
    state.counters["plainWindowCpuPercent"] = idleCpuPercent();
    plain.removeFromDesktop();
    v.visual->addToDesktop (0);
    v.visual->setVisible (true);
    settle();
    for (auto _ : state)
    {
        const int paints = v.visual->getPaintCount();
        state.counters["idleCpuPercent"] = idleCpuPercent();
        state.counters["idlePaints"] = v.visual->getPaintCount() - paints;
        state.counters["tapsArmedShown"] = v.engine.analysisTap.isEnabled() ? 1 : 0;
        v.visual->setCameraMode (1);
        v.visual->updateAnalysisTaps (true);
        v.visual->setVisible (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        state.counters["tapsArmedHidden"] = v.engine.analysisTap.isEnabled() ? 1 : 0;
    }
    v.visual->removeFromDesktop();
}
BENCHMARK (BM_VisualMixerIdle)->Unit (benchmark::kMillisecond)->Iterations (1);

BENCHMARK_MAIN();
