// The built-in instrument panels on the message thread: the synth panel's
// tick with every modulation target moving, the drum panel's tick with all
// ten strips flashing, full paints of the synth (544 px), drum (900 px) and
// sampler (720 px, a ten-minute stereo sample) panels at the rack's height,
// the terrain mesh rebuild with its view paint, the slicer strip with 128
// slices of a ten-minute sample, the water view's tick, the
// ambient 3D view with 24 objects, the ZezarEzozo panel's full paint (777 px)
// and the idle cost of shown panels (synth, Sub, terrain, drums, sampler,
// slicer, water, ambient, ZezarEzozo, vocoder). Run under xvfb-run.
#include "instrumentpanels/ambient/AmbientInstrumentPanel.h"
#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/sampler/SamplerPanel.h"
#include "instrumentpanels/slicer/SlicerPanel.h"
#include "instrumentpanels/slicer/SlicerWaveformDisplay.h"
#include "instrumentpanels/sub/SubPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "instrumentpanels/vocoder/VocoderPanel.h"
#include "instrumentpanels/water/WaterInstrumentComponent.h"
#include "instrumentpanels/zezarezozo/ZezarEzozoRackPanel.h"
#include "support/DesktopWindows.h"
#include "theme/CustomLookAndFeel.h"
#include "widgets/UiFrameClock.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <optional>

namespace
{
constexpr int rackHeight = 288;

struct Gui
{
    juce::ScopedJuceInitialiser_GUI gui;
    CustomLookAndFeel look;
};

// Every target of the engine modulated to a value that moves per call.
void modulateAll (SynthEngine& engine, int step)
{
    engine.beginModulationBlock();
    int n = 0;
    for (const auto& t : engine.getModulationTargets())
        engine.setModulationValue (t.id, 0.5f + 0.4f * std::sin (0.3f * (float) (step + n++)));
    engine.endModulationBlock();
}

double cpuSeconds()
{
    rusage r{};
    getrusage (RUSAGE_SELF, &r);
    return (double) r.ru_utime.tv_sec + (double) r.ru_stime.tv_sec + 1.0e-6 * (double) (r.ru_utime.tv_usec + r.ru_stime.tv_usec);
}

// The share of one core the process spends while the message loop runs as
// the program's does, asleep until a message or timer is due. (The test pump,
// runDispatchLoopUntil, wakes every millisecond and alone costs about 2 %.)
double blockingLoopCorePercent (int milliseconds)
{
    auto* mm = juce::MessageManager::getInstance();
    juce::Timer::callAfterDelay (milliseconds, [mm] { mm->stopDispatchLoop(); });
    const double before = cpuSeconds();
    mm->runDispatchLoop();
    return 100.0 * (cpuSeconds() - before) / (0.001 * milliseconds);
}

juce::File tenMinuteStereoWav()
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_sampler_10min.wav");
    if (file.getSize() > 100000000)
        return file;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
    juce::AudioBuffer<float> block (2, 48000);
    for (int second = 0; second < 600; ++second)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 0.6f * std::sin (0.01f * (float) (i + second)) * (float) ((second % 7) + 1) / 7.0f);
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    }
    return file;
}
} // namespace

static void BM_SynthPanelTickAllTargetsModulated (benchmark::State& state)
{
    Gui g;
    SynthEngine engine;
    SynthPanel panel;
    panel.setLookAndFeel (&g.look);
    panel.setSize (SynthPanel::panelWidth, rackHeight);
    panel.bindEngine (&engine);
    state.counters["targets"] = (double) engine.getModulationTargets().size();
    int step = 0;
    for (auto _ : state)
    {
        modulateAll (engine, ++step);
        panel.tickNow();
    }
    panel.setLookAndFeel (nullptr);
}
BENCHMARK (BM_SynthPanelTickAllTargetsModulated)->Unit (benchmark::kMicrosecond);

template <typename Panel> static void fullPaint (benchmark::State& state, Panel& panel, CustomLookAndFeel& look)
{
    panel.setLookAndFeel (&look);
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics gr (image);
        panel.paintEntireComponent (gr, false);
    }
    panel.setLookAndFeel (nullptr);
}

static void BM_SynthPanelFullPaint (benchmark::State& state)
{
    Gui g;
    SynthEngine engine;
    SynthPanel panel;
    panel.setSize (SynthPanel::panelWidth, rackHeight);
    panel.bindEngine (&engine);
    fullPaint (state, panel, g.look);
}
BENCHMARK (BM_SynthPanelFullPaint)->Unit (benchmark::kMillisecond);

static void BM_SamplerPanelFullPaintTenMinuteSample (benchmark::State& state)
{
    Gui g;
    SamplerEngine engine;
    engine.prepare (48000.0, 512);
    SamplerPanel panel;
    panel.setSize (SamplerPanel::panelWidth, rackHeight);
    panel.bindEngine (&engine);
    if (!panel.loadSampleFile (tenMinuteStereoWav()))
    {
        state.SkipWithError ("the sample did not load");
        return;
    }
    panel.tickNow();
    // The overview image is drawn once per size, zoom, scroll or gain; with
    // state.range (0) set every paint redraws it, as after a zoom step.
    const bool redrawOverview = state.range (0) != 0;
    panel.setLookAndFeel (&g.look);
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    for (auto _ : state)
    {
        panel.waveform.imageDirty = redrawOverview;
        juce::Graphics gr (image);
        panel.paintEntireComponent (gr, false);
    }
    state.SetLabel (redrawOverview ? "overview redrawn" : "overview kept");
    panel.setLookAndFeel (nullptr);
}
BENCHMARK (BM_SamplerPanelFullPaintTenMinuteSample)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// A drum panel at rack size bound to a prepared engine.
struct BoundDrumPanel
{
    Gui g;
    AnalogDrumsEngine engine;
    AnalogDrumsPanel panel;
    BoundDrumPanel()
    {
        engine.prepare (48000.0, 512);
        panel.setLookAndFeel (&g.look);
        panel.setSize (AnalogDrumsPanel::panelWidth, rackHeight);
        panel.bindEngine (&engine);
    }
    ~BoundDrumPanel() { panel.setLookAndFeel (nullptr); }
};

static void BM_DrumPanelTickTenStripsFlashing (benchmark::State& state)
{
    BoundDrumPanel d;
    for (auto _ : state)
    {
        for (int s = 0; s < AnalogDrumsEngine::strips; ++s)
            d.engine.previewStrip (s);
        d.panel.tickNow();
    }
}
BENCHMARK (BM_DrumPanelTickTenStripsFlashing)->Unit (benchmark::kMicrosecond);

// The tick of a shown panel whose engine is silent: nothing to show.
static void BM_DrumPanelTickIdle (benchmark::State& state)
{
    BoundDrumPanel d;
    for (auto _ : state)
        d.panel.tickNow();
}
BENCHMARK (BM_DrumPanelTickIdle)->Unit (benchmark::kMicrosecond);

// The same tick with the Mod Matrix editor open and its rows moving.
static void BM_DrumPanelTickWithModMatrixOpen (benchmark::State& state)
{
    BoundDrumPanel d;
    auto& engine = d.engine;
    auto& panel = d.panel;
    AnalogDrumsPerformanceEditor editor (&engine, [] { return true; }, [] {});
    panel.performanceEditor = &editor;
    juce::AudioBuffer<float> out (2, 64);
    int wheel = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::MidiBuffer midi;
        wheel = (wheel + 9) % 128;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, wheel), 0);
        engine.render (out, midi);
        state.ResumeTiming();
        for (int s = 0; s < AnalogDrumsEngine::strips; ++s)
            engine.previewStrip (s);
        panel.tickNow();
    }
    panel.performanceEditor = nullptr;
}
BENCHMARK (BM_DrumPanelTickWithModMatrixOpen)->Unit (benchmark::kMicrosecond);

static void BM_DrumPanelFullPaint (benchmark::State& state)
{
    Gui g;
    AnalogDrumsEngine engine;
    AnalogDrumsPanel panel;
    panel.setSize (AnalogDrumsPanel::panelWidth, rackHeight);
    panel.bindEngine (&engine);
    fullPaint (state, panel, g.look);
}
BENCHMARK (BM_DrumPanelFullPaint)->Unit (benchmark::kMillisecond);

// The height grid recomputed (a new height each time, as while it is turned)
// and the terrain view painted in the grid mode.
static void BM_TerrainMeshRebuildAndViewPaint (benchmark::State& state)
{
    Gui g;
    TerrainInstrumentEngine engine;
    TerrainInstrumentPanel panel;
    panel.setSize (TerrainInstrumentPanel::panelWidth, rackHeight);
    panel.bindEngine (&engine);
    panel.viewMode.setSelectedId (3, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    int step = 0;
    for (auto _ : state)
    {
        engine.base.height = 2.0f + 0.001f * (float) (++step % 500);
        engine.publishWorkerValues();
        panel.rebuildTerrainView();
        juce::Graphics gr (image);
        panel.paintTerrainView (gr);
    }
    state.counters["grid_builds"] = (double) panel.gridBuilds;
}
BENCHMARK (BM_TerrainMeshRebuildAndViewPaint)->Unit (benchmark::kMillisecond);

// The water panel's tick: both snapshot copies, the 128 x 128 image rebuilt
// from a moving surface, and the water area painted.
static void BM_WaterViewTick (benchmark::State& state)
{
    Gui g;
    WaterInstrumentEngine engine;
    WaterInstrumentComponent panel;
    panel.setLookAndFeel (&g.look);
    panel.setSize (WaterInstrumentComponent::panelWidth, rackHeight);
    panel.bindEngine (&engine);
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    int step = 0;
    for (auto _ : state)
    {
        engine.getSurface().setAt (20 + step % 80, 64, 1.5f);
        engine.publishSnapshot();
        panel.tickNow();
        juce::Graphics gr (image);
        gr.reduceClipRegion (panel.getWaterArea());
        panel.paint (gr);
        ++step;
    }
    panel.setLookAndFeel (nullptr);
}
BENCHMARK (BM_WaterViewTick)->Unit (benchmark::kMillisecond);

// The ambient view's tick (copy, smoothing, mesh) and paint with 24 objects.
static void BM_AmbientDotsView24Objects (benchmark::State& state)
{
    if (!VirodadTest::prepareDesktopForWindows())
    {
        state.SkipWithError ("no display");
        return;
    }
    Gui g;
    AmbientInstrumentEngine engine;
    AmbientInstrumentPanel panel;
    panel.setLookAndFeel (&g.look);
    panel.setSize (AmbientInstrumentPanel::panelWidth, rackHeight);
    panel.bindEngine (&engine);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& view = *panel.getDotsView();
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    std::vector<AmbientInstrumentEngine::DotState> dots (24);
    int step = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 24; ++i)
        {
            const float a = 0.26f * (float) i + 0.01f * (float) step;
            dots[(size_t) i] = {9.0f * std::sin (a), std::sin (a * 3.0f), 9.0f * std::cos (a), 0.7f, 0.4f};
        }
        engine.getScene().publishDotStates (dots);
        view.timerCallback();
        juce::Graphics gr (image);
        view.paintEntireComponent (gr, false);
        ++step;
    }
    panel.removeFromDesktop();
    panel.setLookAndFeel (nullptr);
}
BENCHMARK (BM_AmbientDotsView24Objects)->Unit (benchmark::kMillisecond);

// The slicer strip's body rebuilt and painted (a new selection each time) with
// 128 slices; the overview has 1024 bins whatever the sample's length.
static void BM_SlicerDisplay128Slices (benchmark::State& state)
{
    Gui g;
    SlicerWaveformDisplay display;
    display.setLookAndFeel (&g.look);
    display.setSize (536, 110);
    std::vector<float> minimum (1024), maximum (1024), markers;
    for (int i = 0; i < 1024; ++i)
    {
        maximum[(size_t) i] = 0.8f * std::abs (std::sin ((float) i * 0.37f));
        minimum[(size_t) i] = -maximum[(size_t) i];
    }
    for (int i = 0; i < 128; ++i)
        markers.push_back ((float) i / 128.0f);
    markers.push_back (1.0f);
    std::vector<bool> reversed (128);
    for (size_t i = 0; i < reversed.size(); i += 3)
        reversed[i] = true;
    display.setOverview (minimum.data(), maximum.data(), 1024);
    display.setMarkers (markers);
    display.setReversedFlags (reversed);
    display.setHasSample (true);
    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
    int step = 0;
    for (auto _ : state)
    {
        display.setSelectedSlice (step++ % 128);
        display.setPlayPosition ((float) (step % 100) / 100.0f);
        juce::Graphics gr (image);
        display.paintEntireComponent (gr, false);
    }
    state.counters["body_builds"] = (double) display.getImageBuilds();
    display.setLookAndFeel (nullptr);
}
BENCHMARK (BM_SlicerDisplay128Slices)->Unit (benchmark::kMillisecond);

static void BM_ZezarEzozoPanelFullPaint (benchmark::State& state)
{
    Gui g;
    Virodad::ZezarEzozo::Engine engine;
    engine.prepare (48000.0, 256);
    Virodad::ZezarEzozo::RackPanel panel;
    panel.setSize (Virodad::ZezarEzozo::Panel::panelWidth, rackHeight);
    panel.bindProcessor (&engine);
    panel.panel.tickNow();
    fullPaint (state, panel, g.look);
}
BENCHMARK (BM_ZezarEzozoPanelFullPaint)->Unit (benchmark::kMillisecond);

// A shown panel with a bound, silent engine for two seconds: the share of one
// core the process spends (the clock's ticks and what they repaint).
template <typename Panel, typename Engine> static void shownIdle (benchmark::State& state, int width)
{
    if (!VirodadTest::prepareDesktopForWindows())
    {
        state.SkipWithError ("no display");
        return;
    }
    Gui g;
    // With Arg 1 the panel ticks on the frame clock, as in the program, where
    // that clock runs anyway; with 0 on a timer of its own.
    std::optional<Virodad::UiFrameClock> clock;
    if (state.range (0) != 0)
        clock.emplace();
    state.SetLabel (clock ? "frame clock" : "own timer");
    Engine engine;
    Panel panel;
    panel.setLookAndFeel (&g.look);
    panel.setSize (width, rackHeight);
    panel.bindProcessor (&engine);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto pump = [] (int ms) {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    };
    pump (300);
    for (auto _ : state)
        state.counters["core_percent"] = blockingLoopCorePercent (2000);
    panel.removeFromDesktop();
    panel.setLookAndFeel (nullptr);
}

// The floor under the figures above: an empty component on the desktop.
static void BM_EmptyComponentShownIdleCpu (benchmark::State& state)
{
    if (!VirodadTest::prepareDesktopForWindows())
    {
        state.SkipWithError ("no display");
        return;
    }
    Gui g;
    std::optional<Virodad::UiFrameClock> clock;
    if (state.range (0) != 0)
        clock.emplace();
    state.SetLabel (clock ? "frame clock" : "no clock");
    juce::Component empty;
    empty.setSize (AnalogDrumsPanel::panelWidth, rackHeight);
    empty.addToDesktop (0);
    empty.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    for (auto _ : state)
        state.counters["core_percent"] = blockingLoopCorePercent (2000);
    empty.removeFromDesktop();
}
BENCHMARK (BM_EmptyComponentShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_SynthPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<SynthPanel, SynthEngine> (state, SynthPanel::panelWidth);
}
BENCHMARK (BM_SynthPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_DrumPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<AnalogDrumsPanel, AnalogDrumsEngine> (state, AnalogDrumsPanel::panelWidth);
}
BENCHMARK (BM_DrumPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_WaterPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<WaterInstrumentComponent, WaterInstrumentEngine> (state, WaterInstrumentComponent::panelWidth);
}
BENCHMARK (BM_WaterPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_AmbientPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<AmbientInstrumentPanel, AmbientInstrumentEngine> (state, AmbientInstrumentPanel::panelWidth);
}
BENCHMARK (BM_AmbientPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_ZezarEzozoPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<Virodad::ZezarEzozo::RackPanel, Virodad::ZezarEzozo::Engine> (state, Virodad::ZezarEzozo::Panel::panelWidth);
}
BENCHMARK (BM_ZezarEzozoPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_VocoderPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<VocoderPanel, VocoderEngine> (state, VocoderPanel::panelWidth);
}
BENCHMARK (BM_VocoderPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_SubPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<SubPanel, SubEngine> (state, SubPanel::panelWidth);
}
BENCHMARK (BM_SubPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_TerrainPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<TerrainInstrumentPanel, TerrainInstrumentEngine> (state, TerrainInstrumentPanel::panelWidth);
}
BENCHMARK (BM_TerrainPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_SamplerPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<SamplerPanel, SamplerEngine> (state, SamplerPanel::panelWidth);
}
BENCHMARK (BM_SamplerPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_SlicerPanelShownIdleCpu (benchmark::State& state)
{
    shownIdle<SlicerPanel, SlicerEngine> (state, SlicerPanel::panelWidth);
}
BENCHMARK (BM_SlicerPanelShownIdleCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
