// Pitch analysis of a three-minute sung take (about 31,000 frames at 44.1 kHz,
// target under 2 s on one core), how soon a cancel is honoured (target 50 ms),
// segmentation, and the correct-all render of the whole take.

#include "engine/pitch/PitchAnalysisJob.h"
#include "engine/pitch/PitchContourAnalyzer.h"
#include "engine/pitch/PitchNoteSegmenter.h"
#include "engine/pitch/PitchRenderStage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
// Times the stages of pitch correction on one synthetic sung take: analysis into a contour,
// segmentation of that contour into notes, and the render that corrects the audio by it.
// Segmentation and render compute their contour before the loop, so its cost stays out of their
// figures. The cancel benchmark runs the analysis as a background job instead and measures how
// long destroying it takes.
constexpr double rate = 44100.0;

// Phrases of notes with vibrato, glides between them and breaths; a few
// harmonics and a little noise so it is not a bare sine.
const juce::AudioBuffer<float>& vocalTake()
{
    static const juce::AudioBuffer<float> take = []
    {
        const int n = (int)(rate * 180.0);
        juce::AudioBuffer<float> b (1, n);
        juce::Random random (11);
        const double scale[] = { 57, 59, 60, 62, 64, 65, 67, 69 };
        double phase = 0.0, midi = 57.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const int noteIndex = (int)(t / 0.4);
            const double inNote = std::fmod (t, 0.4);
            // Stepping by five visits all eight scale notes, and the second term detunes them by
            // -0.2 to +0.2 semitones. Note 3 takes scale[7] = 69 and adds 0.2, giving 69.2.
            const double target = scale[(noteIndex * 5) % 8] - 0.2 + 0.1 * ((noteIndex * 3) % 5);
            // Closes 0.2 percent of the gap per sample, a time constant of about 500 samples or 11
            // ms, which makes the glide between notes.
            midi += (target - midi) * 0.002;
            // The last 0.3 s of every 4 s lose the voice and keep only the noise.
            const bool breath = std::fmod (t, 4.0) > 3.7;
            const double hz = 440.0 * std::pow (2.0, (midi - 69.0 + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 5.5 * t)) / 12.0);
            // Phase is accumulated from the current pitch; computing it as hz * t would make it
            // jump whenever the pitch moves.
            phase += juce::MathConstants<double>::twoPi * hz / rate;
            const double env = breath ? 0.0 : std::min (1.0, inNote / 0.02);
            const double voice = 0.6 * std::sin (phase) + 0.25 * std::sin (2 * phase) + 0.1 * std::sin (3 * phase);
            b.setSample (0, i, (float)(0.4 * env * voice + 0.003 * (random.nextFloat() - 0.5f)));
        }
        return b;
    }();
    return take;
}

void analyseTake (benchmark::State& state)
{
    const auto& take = vocalTake();
    size_t frames = 0;
    for (auto _ : state)
    {
        auto contour = PitchContourAnalyzer::analyze (take, rate, {});
        frames = contour.frames.size();
        benchmark::DoNotOptimize (contour);
    }
    state.counters["frames"] = (double)frames;
}
BENCHMARK (analyseTake)->Unit (benchmark::kMillisecond)->Iterations (3);

// From the cancel request to the job's thread having ended.
void cancelAnalysis (benchmark::State& state)
{
    auto audio = std::make_shared<const juce::AudioBuffer<float>> (vocalTake());
    double worstMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto job = std::make_unique<PitchAnalysisJob> (audio, rate, 1, "bench", nullptr);
        // Waits until a fifth of the work is done, so that the cancel lands in the middle of the
        // analysis and not before it has started.
        while (job->getProgress() < 0.2f)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        state.ResumeTiming();
        // A separate clock is needed because the benchmark reports an average, while the target
        // applies to the slowest cancel.
        const auto start = std::chrono::steady_clock::now();
        job.reset();
        worstMs = std::max (worstMs, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK (cancelAnalysis)->Unit (benchmark::kMillisecond)->Iterations (5);

void segmentTake (benchmark::State& state)
{
    const auto contour = PitchContourAnalyzer::analyze (vocalTake(), rate, {});
    size_t notes = 0;
    for (auto _ : state)
    {
        auto segments = PitchNoteSegmenter::segment (contour, {});
        notes = segments.size();
        benchmark::DoNotOptimize (segments);
    }
    state.counters["notes"] = (double)notes;
}
BENCHMARK (segmentTake)->Unit (benchmark::kMillisecond);

void correctAllRender (benchmark::State& state)
{
    const auto contour = PitchContourAnalyzer::analyze (vocalTake(), rate, {});
    Virodad::PitchRenderPlan plan;
    plan.correctAll = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The render works in place, so each pass needs an uncorrected copy that still matches the
        // contour. Copying nearly 8 million samples is kept out of the timing.
        auto audio = vocalTake();
        state.ResumeTiming();
        PitchRenderStage::apply (audio, rate, plan, contour);
        benchmark::DoNotOptimize (audio);
    }
}
BENCHMARK (correctAllRender)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace

BENCHMARK_MAIN();
