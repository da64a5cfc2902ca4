// The sample editor on a 10-minute stereo 48 kHz clip: the waveform view
// painted at 1920 x 400 at whole-clip, 10-s and 10-ms zoom (target 3 ms each,
// the peak cache built once before), the integrated loudness of the whole
// clip on its worker (target 400 ms) and how soon a cancel is answered
// (target 20 ms), and a scale or fade re-render of the clip (target 150 ms).
// The spectrogram of the visible range at whole-clip zoom: computed on its
// worker in under 100 ms, the message thread's share of a paint under 16 ms,
// a repaint from the cached picture under 3 ms, and a scroll by one screen
// computing only the new columns.

#include "editors/sample/SampleLoudness.h"
#include "editors/sample/WaveformComponent.h"
#include "engine/TrackContent.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int frames = (int)(rate * 600.0);

const std::shared_ptr<const juce::AudioBuffer<float>>& longClip()
{
    static const auto clip = []
    {
        auto b = std::make_shared<juce::AudioBuffer<float>> (2, frames);
        juce::Random random (3);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* x = b->getWritePointer (ch);
            for (int i = 0; i < frames; ++i)
                x[i] = 0.4f * (float)std::sin (0.0131 * i + ch) * (0.6f + 0.4f * (float)std::sin (i * 1.0e-5)) +
                       0.05f * (random.nextFloat() - 0.5f);
        }
        return std::shared_ptr<const juce::AudioBuffer<float>> (b);
    }();
    return clip;
}

void paintWaveform (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const double visibleSeconds = state.range (0) == 0 ? 600.0 : state.range (0) == 1 ? 10.0 : 0.01;
    Virodad::SampleEditorContainer::WaveformComponent view;
    view.setSize (1920, 400);
    view.setAudio (longClip(), rate);
    view.setVisibleRange (100.0, 100.0 + visibleSeconds);
    if (visibleSeconds >= 600.0)
        view.setVisibleRange (0.0, 0.0);
    juce::Image image (juce::Image::ARGB, 1920, 400, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false); // builds the peak cache
    }
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (paintWaveform)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// The same with the picture drawn again each time (a new zoom or new audio):
// the waveform itself from the peak cache.
void paintWaveformBody (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const double visibleSeconds = state.range (0) == 0 ? 600.0 : state.range (0) == 1 ? 10.0 : 0.01;
    Virodad::SampleEditorContainer::WaveformComponent view;
    view.setSize (1920, 400);
    view.setAudio (longClip(), rate);
    juce::Image image (juce::Image::ARGB, 1920, 400, true);
    double offset = 0.0;
    for (auto _ : state)
    {
        offset = offset > 1.0 ? 0.0 : offset + 1.0e-3; // a new range each time
        if (visibleSeconds >= 600.0)
            view.setVisibleRange (offset, 600.0);
        else
            view.setVisibleRange (100.0 + offset, 100.0 + offset + visibleSeconds);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    state.counters["bodyRenders"] = view.getBodyRenderCount();
}
BENCHMARK (paintWaveformBody)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

double millisecondsSince (std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t).count();
}

void waitForSpectrogram (Virodad::SampleEditorContainer::WaveformComponent& view)
{
    while (view.getSpectrogram().isBusy())
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}

// From the first paint (which asks for the columns) until the workers have
// every one; the two paints are the message thread's share.
void spectrogramWholeClip (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    longClip();
    double firstPaint = 0.0, finalPaint = 0.0;
    for (auto _ : state)
    {
        Virodad::SampleEditorContainer::WaveformComponent view;
        view.setSize (1920, 400);
        view.setViewMode (Virodad::SampleEditorContainer::WaveformComponent::spectrogramMode);
        view.setAudio (longClip(), rate);
        juce::Image image (juce::Image::ARGB, 1920, 400, true);
        const auto start = std::chrono::steady_clock::now();
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
        }
        firstPaint = std::max (firstPaint, millisecondsSince (start));
        waitForSpectrogram (view);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        const auto again = std::chrono::steady_clock::now();
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, false); // the new columns drawn in
        }
        finalPaint = std::max (finalPaint, millisecondsSince (again));
        state.counters["frames"] = (double)view.getSpectrogram().getComputedFrames();
    }
    state.counters["worstFirstPaintMs"] = firstPaint;
    state.counters["worstFinalPaintMs"] = finalPaint;
}
BENCHMARK (spectrogramWholeClip)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void spectrogramRepaintFromCache (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Virodad::SampleEditorContainer::WaveformComponent view;
    view.setSize (1920, 400);
    view.setViewMode (Virodad::SampleEditorContainer::WaveformComponent::spectrogramMode);
    view.setAudio (longClip(), rate);
    juce::Image image (juce::Image::ARGB, 1920, 400, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    waitForSpectrogram (view);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false); // the finished picture
    }
    const int renders = view.getBodyRenderCount();
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.counters["pictureRenders"] = view.getBodyRenderCount() - renders;
}
BENCHMARK (spectrogramRepaintFromCache)->Unit (benchmark::kMillisecond);

// The whole picture drawn again from computed columns (a new colour here; a
// zoom back to a range seen before costs the same): message-thread work.
void spectrogramRedrawFromColumns (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Virodad::SampleEditorContainer::WaveformComponent view;
    view.setSize (1920, 400);
    view.setViewMode (Virodad::SampleEditorContainer::WaveformComponent::spectrogramMode);
    view.setAudio (longClip(), rate);
    juce::Image image (juce::Image::ARGB, 1920, 400, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    waitForSpectrogram (view);
    bool flip = false;
    for (auto _ : state)
    {
        flip = !flip;
        view.setWaveformColour (juce::Colour (flip ? 0xff4a9fff : 0xff4aa0ff));
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
}
BENCHMARK (spectrogramRedrawFromColumns)->Unit (benchmark::kMillisecond);

// 10 s shown; each step scrolls one screen on. The counter is the frames
// computed per step against the frames one screen holds.
void spectrogramScrollOneScreen (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Virodad::SampleEditorContainer::WaveformComponent view;
    view.setSize (1920, 400);
    view.setViewMode (Virodad::SampleEditorContainer::WaveformComponent::spectrogramMode);
    view.setAudio (longClip(), rate);
    std::vector<float> table;
    double at = 0.0;
    view.setVisibleRange (at, at + 10.0);
    view.fillSpectrogramTable (table, 1920, 400);
    waitForSpectrogram (view);
    juce::int64 computed = 0;
    int steps = 0;
    for (auto _ : state)
    {
        at += 10.0;
        if (at > 580.0)
            at = 0.0;
        view.setVisibleRange (at, at + 10.0);
        const auto before = view.getSpectrogram().getComputedFrames();
        view.fillSpectrogramTable (table, 1920, 400);
        waitForSpectrogram (view);
        computed += view.getSpectrogram().getComputedFrames() - before;
        ++steps;
    }
    const int hop = Virodad::SpectrogramCache::hopFor (10.0 * rate / 1920.0);
    state.counters["framesPerStep"] = (double)computed / std::max (1, steps);
    state.counters["framesPerScreen"] = 10.0 * rate / hop;
}
BENCHMARK (spectrogramScrollOneScreen)->Unit (benchmark::kMillisecond)->Iterations (20);

void loudnessOfTheWholeClip (benchmark::State& state)
{
    for (auto _ : state)
    {
        const float lufs = Virodad::measureSampleLoudness (*longClip(), rate, 0, -1, nullptr);
        benchmark::DoNotOptimize (lufs);
    }
}
BENCHMARK (loudnessOfTheWholeClip)->Unit (benchmark::kMillisecond)->Iterations (3);

void loudnessCancel (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::atomic<bool> cancel{false};
        std::chrono::steady_clock::time_point returned;
        std::thread worker ([&]
        {
            Virodad::measureSampleLoudness (*longClip(), rate, 0, -1, &cancel);
            returned = std::chrono::steady_clock::now();
        });
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const auto asked = std::chrono::steady_clock::now();
        cancel = true;
        worker.join();
        state.SetIterationTime (std::chrono::duration<double> (returned - asked).count());
    }
}
BENCHMARK (loudnessCancel)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void reRender (benchmark::State& state)
{
    TrackContent clip;
    clip.type = TrackContent::sampleKind;
    clip.setSourceAudio (*longClip(), rate);
    SampleEditOp op;
    op.type = state.range (0) == 0 ? SampleEditOp::scale : SampleEditOp::fadeIn;
    op.value = state.range (0) == 0 ? -3.0f : 0.0f;
    op.startSec = state.range (0) == 0 ? 0.0 : 10.0;
    op.endSec = state.range (0) == 0 ? 0.0 : 70.0;
    clip.sampleEditOps = {op};
    for (auto _ : state)
    {
        clip.sampleEditOps[0].value += 1.0e-3f; // a new list each time, so nothing is reused
        benchmark::DoNotOptimize (clip.rebuildProcessedAudio());
    }
}
BENCHMARK (reRender)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace

BENCHMARK_MAIN();
