// The mixer with 128 tracks whose meters move: one clock tick, a full paint
// of the strips and the master, a meter-only repaint, a view-model rebuild
// and the unchanged check. Run under xvfb-run (the tick needs a shown panel).
#include "engine/HostAudioProcessor.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/presenter/MixerPresenter.h"
#include "store/Action.h"
#include "store/StateStore.h"
#include "support/DesktopWindows.h"

#include <benchmark/benchmark.h>

namespace
{
// A mixer panel and its presenter on a real engine and store, with time and meter levels under the
// benchmark's control. The state goes into the store before the presenter and panel are made.
struct Mixer128
{
    Mixer128()
    {
        auto state = VirodadStore::makeDefaultAppState (128);
        for (auto& t : state.tracks)
        {
            VirodadStore::EffectSlotState fx;
            fx.isInternal = true;
            fx.internalPluginId = "compressor";
            t.effects = {fx, fx};
        }
        store.replaceState (state, true);
        // The hooks hold plain pointers to members of this object, so those members are declared
        // before the presenter and are destroyed after it.
        hooks.engine = &engine;
        hooks.store = &store;
        hooks.trackPalette = &palette;
        presenter = std::make_unique<Virodad::MixerPresenter> (hooks);
        panel = std::make_unique<MixerPanel> (engine, store, palette);
        // The panel reads the benchmark's own clock, so its time moves only when a benchmark
        // changes now.
        panel->setClock ([this] { return now; });
        presenter->attach (*panel);
        panel->setBounds (0, 0, 1920, 560);
        panel->channels();
    }

    // The audio thread's part: one block of levels that differ per track and call.
    void moveMeters()
    {
        auto& bank = engine.meterBank;
        bank.beginMeterBlock (48000.0, 512);
        for (int t = 0; t < 128; ++t)
        {
            // Levels lie between 0.1 and 0.88. Track 1 has 0.24 on the first call and 0.26 on the
            // next, so each call gives each track a new level.
            const float level = 0.1f + 0.8f * (float)((t * 7 + step) % 40) / 40.0f;
            bank.updateTrackPeaks (t, level, level * 0.9f);
        }
        // The peaks are set between the begin and publish calls, as one block.
        bank.publishMeterBlock();
        ++step;
    }

    // Declared first, so JUCE outlives the engine, presenter and panel.
    juce::ScopedJuceInitialiser_GUI gui;
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    std::array<juce::Colour, 12> palette{};
    Virodad::MixerPresenter::ShellHooks hooks;
    std::unique_ptr<Virodad::MixerPresenter> presenter;
    std::unique_ptr<MixerPanel> panel;
    double now = 0.0;
    int step = 0;
};
} // namespace

static void BM_MixerClockTick (benchmark::State& state)
{
    // Checked before the rig is built, as the panel must be on a desktop for its tick.
    if (!VirodadTest::prepareDesktopForWindows())
    {
        state.SkipWithError ("no display");
        return;
    }
    Mixer128 m;
    m.panel->addToDesktop (0);
    m.panel->setVisible (true);
    for (auto _ : state)
    {
        // New levels and a clock step of about 41.7 ms are prepared untimed, so each tick has
        // something to show and only the tick is measured.
        state.PauseTiming();
        m.moveMeters();
        m.now += 1000.0 / 24.0;
        state.ResumeTiming();
        m.panel->clockTick();
    }
    m.panel->removeFromDesktop();
}
BENCHMARK (BM_MixerClockTick)->Unit (benchmark::kMicrosecond);

static void BM_MixerFullPaint (benchmark::State& state)
{
    Mixer128 m;
    juce::Image image (juce::Image::ARGB, 1920, 560, true);
    for (auto _ : state)
    {
        // Here the level update and the poll are timed together with the paint.
        m.moveMeters();
        m.panel->pollMeters();
        juce::Graphics g (image);
        {
            // Restoring the state drops the strips' clip region, which would otherwise also cut
            // the master drawn next.
            juce::Graphics::ScopedSaveState s (g);
            g.reduceClipRegion (m.panel->getViewport().getBounds());
            m.panel->getStripsCanvas().paintEntireComponent (g, true);
        }
        // The canvas paints from its own origin, so the context is moved to where it sits in the
        // panel. The context is new in each pass, so the shift does not add up.
        g.setOrigin (m.panel->getMasterCanvas().getPosition());
        m.panel->getMasterCanvas().paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_MixerFullPaint)->Unit (benchmark::kMillisecond);

static void BM_MixerMeterOnlyRepaint (benchmark::State& state)
{
    Mixer128 m;
    juce::Image image (juce::Image::ARGB, 1920, 560, true);
    auto& canvas = m.panel->getStripsCanvas();
    juce::RectangleList<int> meters;
    for (int i = 0; i < 128; ++i)
    {
        const auto l = canvas.layoutFor (i);
        // Strips whose meter ends past the viewport's right edge are left out. Each area joins the
        // meter and its scale, with a pixel around them.
        if (l.meter.getRight() <= m.panel->getViewport().getWidth())
            meters.add (l.meter.getUnion (l.scale).expanded (1));
    }
    for (auto _ : state)
    {
        m.moveMeters();
        m.panel->pollMeters();
        juce::Graphics g (image);
        g.reduceClipRegion (meters);
        canvas.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_MixerMeterOnlyRepaint)->Unit (benchmark::kMicrosecond);

static void BM_MixerViewModelRebuild (benchmark::State& state)
{
    Mixer128 m;
    float v = 0.5f;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The volume climbs by 0.01 from 0.5 until it passes 1.5, then starts again, so each
        // dispatch changes the state and the refresh has work to do.
        m.store.dispatch (VirodadStore::SetTrackVolumeAction{3, v = v > 1.5f ? 0.5f : v + 0.01f,
                                                             VirodadStore::makeActionUndoInfo ("v", false, false)});
        state.ResumeTiming();
        benchmark::DoNotOptimize (m.presenter->refreshViewModel());
    }
}
BENCHMARK (BM_MixerViewModelRebuild)->Unit (benchmark::kMicrosecond);

static void BM_MixerViewModelUnchangedCheck (benchmark::State& state)
{
    Mixer128 m;
    // The first refresh takes in the initial state, so the timed ones find nothing changed.
    m.presenter->refreshViewModel();
    for (auto _ : state)
        benchmark::DoNotOptimize (m.presenter->refreshViewModel());
}
BENCHMARK (BM_MixerViewModelUnchangedCheck)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
