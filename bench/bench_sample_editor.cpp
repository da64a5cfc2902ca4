// The sample editor on a 10-minute stereo 48 kHz clip: the waveform view
// painted at 1920 x 400 at whole-clip, 10-s and 10-ms zoom (target 3 ms each,
// the peak cache built once before), the integrated loudness of the whole
// clip on its worker (target 400 ms) and how soon a cancel is answered
// (target 20 ms), and a scale or fade re-render of the clip (target 150 ms).

#include "editors/sample/SampleLoudness.h"
#include "editors/sample/SampleWaveformView.h"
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
    Virodad::SampleWaveformView view;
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
    Virodad::SampleWaveformView view;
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
