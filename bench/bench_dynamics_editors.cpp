// The dynamics, time and analysis effect editors' animated views, one 30 Hz
// frame each at the panel's default size (320 px high; software renderer,
// scale 1): the phaser's clock step with its response repainted, the
// J-Chorus voice view's tick and repaint, and the single-knob views' paints
// after an amount change. Run under xvfb-run (a tick needs a shown view).
#include "effecteditors/EQCurve3InternalEffect.h"
#include "effecteditors/ExciterInternalEffect.h"
#include "effecteditors/JChorusInternalEffect.h"
#include "effecteditors/MaximizeInternalEffect.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effecteditors/PhaserInternalEffect.h"
#include "effecteditors/VisualizerInternalEffect.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "widgets/PolylineRaster.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
struct Percentiles
{
    std::vector<double> micros;
    void add (std::chrono::steady_clock::time_point t0)
    {
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count());
    }
    void report (benchmark::State& state)
    {
        std::sort (micros.begin(), micros.end());
        if (micros.empty())
            return;
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min (micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["max_us"] = micros.back();
    }
};

template <typename Panel> struct ShownPanel
{
    CustomLookAndFeel look;
    Panel panel;
    ShownPanel()
    {
        panel.setLookAndFeel (&look);
        panel.setBounds (0, 0, panel.getPanelWidth(), 320);
        panel.addToDesktop (0);
        panel.setVisible (true);
    }
    ~ShownPanel()
    {
        panel.removeFromDesktop();
        panel.setLookAndFeel (nullptr);
    }
};

void paintInto (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
}

juce::Image imageFor (const juce::Component& c)
{
    return juce::Image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true,
                        juce::SoftwareImageType());
}

void BM_PhaserResponseFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    ShownPanel<PhaserInternalEffect> s;
    s.panel.setState (juce::JSON::parse (state.range (0) == 0 ? R"({"mode": 0, "stages": 12, "tempoSync": false, "rate": 2})"
                                                              : R"({"mode": 2, "stages": 12, "tempoSync": false, "rate": 2})"));
    auto image = imageFor (s.panel.response);
    Percentiles p;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        s.panel.onClockTick (33.0);
        paintInto (s.panel.response, image);
        p.add (t0);
    }
    p.report (state);
    state.SetLabel (state.range (0) == 0 ? "Phaser, 12 stages" : "Both, 12 stages");
}
BENCHMARK (BM_PhaserResponseFrame)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void BM_JChorusVoiceFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    ShownPanel<JChorusInternalEffect> s;
    s.panel.setState (juce::JSON::parse (R"({"mode": 3, "depth": 1, "rate": 5, "tempoSync": false})"));
    auto image = imageFor (s.panel.voices);
    Percentiles p;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        s.panel.voices.step (1.0 / 30.0);
        paintInto (s.panel.voices, image);
        p.add (t0);
    }
    p.report (state);
}
BENCHMARK (BM_JChorusVoiceFrame)->Unit (benchmark::kMicrosecond);

// A knob move's repaint: the maximizer's contour recomputed, the exciter's preview rendered.
void BM_SingleKnobViewAfterAmountChange (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    ShownPanel<MaximizeInternalEffect> maximize;
    ShownPanel<ExciterInternalEffect> exciter;
    juce::Component& view = state.range (0) == 0 ? (juce::Component&) maximize.panel.contourView
                                                 : (juce::Component&) exciter.panel.waveformView;
    auto image = imageFor (view);
    Percentiles p;
    int step = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const double amount = (double) (++step % 100);
        if (state.range (0) == 0)
            maximize.panel.getKnob().setValue (amount, juce::sendNotificationSync);
        else
            exciter.panel.getKnob().setValue (amount, juce::sendNotificationSync);
        paintInto (view, image);
        p.add (t0);
    }
    p.report (state);
    state.SetLabel (state.range (0) == 0 ? "maximize contour" : "exciter reference tone");
}
BENCHMARK (BM_SingleKnobViewAfterAmountChange)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
// One step of a handle drag on the three-band EQ: the knobs follow, the
// state is published, and the graph (curve, band fills, spectrum) repaints.
void BM_EQCurve3HandleDragStep (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    ShownPanel<EQCurve3InternalEffect> s;
    int published = 0;
    s.panel.onStateChanged = [&published] (const juce::var&) { ++published; };
    auto& g = s.panel.graph;
    float bins[96];
    for (int i = 0; i < 96; ++i)
        bins[i] = 0.7f - (float) i / 160.0f;
    g.setSpectrum (bins, true);
    auto image = imageFor (g);
    const auto start = g.handlePosition (1);
    g.mouseDown (VirodadTest::mouseEventOn (g, start, juce::ModifierKeys::leftButtonModifier));
    Percentiles p;
    int step = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const float dx = (float) (step++ % 40) - 20.0f;
        g.mouseDrag (VirodadTest::dragEventOn (g, start, {start.x + dx, start.y - dx}, juce::ModifierKeys::leftButtonModifier));
        paintInto (g, image);
        p.add (t0);
    }
    p.report (state);
    state.counters["published"] = published;
}
BENCHMARK (BM_EQCurve3HandleDragStep)->Unit (benchmark::kMicrosecond);
// The multiband graph at 1216 x 300 with six bands: each frame new live
// reductions (the live curve and reduction regions rebuilt) and a new
// spectrum, then the repaint. Arg 1 also changes a threshold every frame,
// so the crossover responses are recomputed too.
void BM_MultibandGraphFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    CustomLookAndFeel look;
    MultibandInternalEffect panel;
    panel.setLookAndFeel (&look);
    panel.setState (juce::JSON::parse (R"({"numBands": 6, "vizExtraWidth": 600, "bands": [
        {"low": 20, "high": 80}, {"low": 80, "high": 300}, {"low": 300, "high": 1000},
        {"low": 1000, "high": 3000}, {"low": 3000, "high": 8000}, {"low": 8000, "high": 20000}]})"));
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& g = panel.graph;
    g.setBounds (0, 0, 1216, 300);
    auto image = imageFor (g);
    float bins[96], reductions[6];
    Percentiles p;
    int frame = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        ++frame;
        for (int i = 0; i < 96; ++i)
            bins[i] = 0.5f + 0.3f * std::sin ((float) (i + frame) * 0.3f);
        for (int b = 0; b < 6; ++b)
            reductions[b] = 3.0f + 2.0f * std::sin ((float) (frame + b));
        panel.updateSpectrum (bins, true);
        g.setBandMeters (reductions);
        if (state.range (0) == 1)
        {
            g.displayState.bands[2].threshold = -20.0f - (float) (frame % 10);
            g.invalidate();
        }
        paintInto (g, image);
        p.add (t0);
    }
    p.report (state);
    state.SetLabel (state.range (0) == 0 ? "live reduction and spectrum" : "plus a threshold change");
    panel.removeFromDesktop();
    panel.setLookAndFeel (nullptr);
}
BENCHMARK (BM_MultibandGraphFrame)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
// One 30 Hz frame of the visualizer at its default size (400 x 320) in each
// mode (0 waveform .. 5 3D field): new buffer contents, then the canvas repaint (in
// Scope mode the backdrop and the oscilloscope after a frame of samples). The
// canvas's clock steps 33.3 ms a frame, so the 3D field freezes a row every
// fourth frame: the mean is the amortised cost, max_us the worst (freezing) frame.
void BM_VisualizerFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VirodadTest::prepareDesktopForWindows();
    ShownPanel<VisualizerInternalEffect> s;
    const int mode = (int) state.range (0);
    s.panel.modeButton (mode).onClick();
    auto& canvas = s.panel.canvas;
    auto image = imageFor (canvas);
    // Scope mode: the backdrop and a two-channel oscilloscope over it, fed a frame's samples.
    s.panel.backdrop.setBounds (canvas.getBounds());
    TriggeredScope scope ({});
    scope.setBounds (canvas.getLocalBounds().reduced (2).withTrimmedLeft (18));
    juce::AudioBuffer<float> samples (2, 1470);
    double now = 1000.0;
    canvas.nowMs = [&now] { return now; };
    Percentiles p;
    int frame = 0;
    for (auto _ : state)
    {
        now += 1000.0 / 30.0;
        auto t0 = std::chrono::steady_clock::now();
        if (mode == 4)
        {
            ++frame;
            for (int i = 0; i < samples.getNumSamples(); ++i)
            {
                samples.setSample (0, i, 0.4f * std::sin ((float) (i + frame * 1470) * 0.05f));
                samples.setSample (1, i, 0.6f * std::sin ((float) (i + frame * 1470) * 0.02f));
            }
            t0 = std::chrono::steady_clock::now();
            scope.pushSamples (samples, samples.getNumSamples());
            juce::Graphics g (image);
            s.panel.backdrop.paintEntireComponent (g, false);
            g.setOrigin (scope.getPosition());
            scope.paintEntireComponent (g, false);
            p.add (t0);
            state.SetIterationTime (p.micros.back() / 1.0e6);
            continue;
        }
        auto& d = canvas.copies();
        ++frame;
        for (int i = 0; i < VisualizerCanvas::scopeSize; ++i)
        {
            d.left[(size_t) i] = 0.6f * std::sin ((float) (i + frame * 37) * 0.02f);
            d.right[(size_t) i] = 0.4f * std::sin ((float) (i + frame * 37) * 0.05f);
        }
        for (int b = 0; b < VisualizerCanvas::numBins; ++b)
            d.spectrumLeft[(size_t) b] = d.spectrumRight[(size_t) b] = 0.4f / (1.0f + (float) ((b + frame) % 300) * 0.05f);
        // A new spectrogram frame every paint: the image is refilled each time.
        d.frames = VisualizerCanvas::historyFrames, d.bins = VisualizerCanvas::numBins;
        d.history.resize ((size_t) d.frames * (size_t) d.bins);
        std::copy (d.spectrumLeft.begin(), d.spectrumLeft.end(), d.history.begin() + (std::ptrdiff_t) ((frame % d.frames) * d.bins));
        d.historyWrite = (frame + 1) % d.frames;
        ++d.generation;
        d.write = (frame * 1470) % VisualizerCanvas::scopeSize;
        d.peakLeft = d.peakRight = 0.5f;
        d.rmsLeft = d.rmsRight = 0.3f;
        d.valid = true;
        // The test signal's sines are no part of the frame: the copies themselves are a memcpy.
        t0 = std::chrono::steady_clock::now();
        paintInto (canvas, image);
        p.add (t0);
        state.SetIterationTime (p.micros.back() / 1.0e6);
    }
    p.report (state);
    const char* names[] = {"waveform", "spectrum", "spectrogram", "meters", "scope", "3D field"};
    state.SetLabel (names[mode]);
}
BENCHMARK (BM_VisualizerFrame)->DenseRange (0, 5)->UseManualTime()->Unit (benchmark::kMicrosecond);
// The drawing under the 3D field: one middle row (134 points over 400 px, the glow and the
// line) stroked into a 400 x 320 opaque picture (arg 0), filled down to the middle (arg 1), or
// its 20 links to the row behind stroked (arg 2).
void BM_FieldRowRaster (benchmark::State& state)
{
    juce::Image picture (juce::Image::RGB, 400, 320, true, juce::SoftwareImageType());
    std::vector<juce::Point<float>> row;
    for (int j = 0; j <= 133; ++j)
    {
        const float a = (float) j / 133.0f;
        row.push_back ({200.0f + (a - 0.5f) * 400.0f * 0.84f, 200.0f - 40.0f * std::sin (a * 9.0f) * std::sin (a * 3.14159f)});
    }
    Virodad::PolylineRaster raster;
    const Virodad::PolylineRaster::Target target{&picture, {}, picture.getBounds()};
    const auto colour = juce::Colour (0xff40c0e0);
    for (auto _ : state)
    {
        if (state.range (0) == 0)
        {
            const Virodad::PolylineRaster::Layer layers[] = {{1.6f, colour.withAlpha (0.04f)}, {0.55f, colour.withAlpha (0.18f)}};
            raster.stroke (target, row.data(), (int) row.size(), layers, 2);
        }
        else if (state.range (0) == 2)
            for (size_t j = 0; j < row.size(); j += 7)
            {
                const juce::Point<float> link[] = {row[j], row[j] + juce::Point<float> (0.4f, 3.5f)};
                raster.stroke (target, link, 2, 0.45f, colour.withAlpha (0.06f));
            }
        else
            raster.fillToLevel (target, row.data(), (int) row.size(), 160.0f, colour.withAlpha (0.018f), 200.0f, colour.withAlpha (0.0f),
                                160.0f);
        benchmark::ClobberMemory();
    }
    const char* names[] = {"stroke", "fill to the middle", "links to the row behind"};
    state.SetLabel (names[state.range (0)]);
}
BENCHMARK (BM_FieldRowRaster)->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
