// Transcription of a 3-minute 44.1 kHz stereo clip and a mono take: the whole note and drum
// conversions (model inference included), and the note conversion's own part
// without the model: preparation (mix, low-pass, resampling), decoding of the
// stitched posteriors and the clip notes.

#include "ml/transcription/BasicPitchModel.h"
#include "ml/transcription/DrumTranscription.h"
#include "ml/transcription/NoteTranscription.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

using namespace Virodad;

namespace
{
constexpr double rate = 44100.0;
constexpr double seconds = 180.0;

// Chords of three sines, a new one every half second, and a click track.
const std::shared_ptr<juce::AudioBuffer<float>>& clip()
{
    static const auto buffer = []
    {
        auto b = std::make_shared<juce::AudioBuffer<float>> (2, (int) (seconds * rate));
        const int chord[][3] = {{60, 64, 67}, {57, 60, 64}, {62, 65, 69}, {55, 59, 62}};
        for (int i = 0; i < b->getNumSamples(); ++i)
        {
            const double t = i / rate;
            const int step = (int) (t * 2.0);
            const double local = t - step * 0.5;
            float v = 0.0f;
            for (int n : chord[step % 4])
                v += (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * std::pow (2.0, (n - 69) / 12.0) * t));
            v *= (float) std::min (1.0, (0.5 - local) / 0.01);
            if (local < 0.02)
                v += (float) (0.3 * std::exp (-local / 0.005) * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * local));
            b->setSample (0, i, v);
            b->setSample (1, i, v);
        }
        return b;
    }();
    return buffer;
}

AudioToMidi::ConversionRequest noteRequest()
{
    AudioToMidi::ConversionRequest q;
    q.audio = clip();
    q.sampleRate = rate;
    q.numSamples = clip()->getNumSamples();
    q.settings = AudioToMidi::decodeSettingsForPreset (0, true);
    return q;
}

// One real model output of the clip, for the decoding alone.
const AudioToMidi::ModelOutput& stitchedOutput()
{
    static const auto output = []
    {
        AudioToMidi::ModelOutput out;
        BasicPitchModel model;
        juce::String error;
        const auto samples = AudioToMidi::prepareMonoAudio (*clip(), 0, clip()->getNumSamples(), rate);
        if (! model.run (samples, out, {}, {}, error))
            throw std::runtime_error (error.toStdString());
        return out;
    }();
    return output;
}
} // namespace

static void BM_ConvertAudioToNotes (benchmark::State& state)
{
    const auto q = noteRequest();
    size_t notes = 0;
    for (auto _ : state)
    {
        const auto result = AudioToMidi::convertAudioToNotes (q, {}, {});
        if (! result.succeeded)
            state.SkipWithError (result.errorMessage.toRawUTF8());
        notes = result.notes.size();
    }
    state.counters["notes"] = (double) notes;
}
BENCHMARK (BM_ConvertAudioToNotes)->Unit (benchmark::kMillisecond)->Iterations (2);

// Peak resident memory of the process, with the peak reset first, so that
// the figure is the highest use while the conversion runs (Linux only).
void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

double peakMemoryMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

// A 3-minute mono take at 44.1 kHz: plucked tones with three harmonics, a new
// pitch every quarter second, now and then two at once.
const std::shared_ptr<juce::AudioBuffer<float>>& monoTake()
{
    static const auto buffer = []
    {
        auto b = std::make_shared<juce::AudioBuffer<float>> (1, (int) (seconds * rate));
        const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};
        for (int i = 0; i < b->getNumSamples(); ++i)
        {
            const double t = i / rate;
            const int step = (int) (t * 4.0);
            const double local = t - step * 0.25;
            const double env = std::min (1.0, local / 0.003) * std::exp (-local / 0.2);
            double v = 0.0;
            for (int voice = 0; voice < (step % 5 == 0 ? 2 : 1); ++voice)
            {
                const double f = 440.0 * std::pow (2.0, (scale[(step * 7 + voice * 4) % 12] - 69) / 12.0);
                for (int h = 1; h <= 3; ++h)
                    v += 0.3 / h * std::sin (2.0 * juce::MathConstants<double>::pi * f * h * t);
            }
            b->setSample (0, i, (float) (env * v));
        }
        return b;
    }();
    return buffer;
}

// The whole note conversion of the mono take; the figures to watch are the
// wall time and peak_MB (target: under 10 s on 8 cores, under 500 MB).
static void BM_TranscribeMonoTake (benchmark::State& state)
{
    AudioToMidi::ConversionRequest q;
    q.audio = monoTake();
    q.sampleRate = rate;
    q.numSamples = monoTake()->getNumSamples();
    q.settings = AudioToMidi::decodeSettingsForPreset (0, true);
    size_t notes = 0;
    double peak = 0.0;
    for (auto _ : state)
    {
        resetPeakMemory();
        const auto result = AudioToMidi::convertAudioToNotes (q, {}, {});
        peak = std::max (peak, peakMemoryMegabytes());
        if (! result.succeeded)
            state.SkipWithError (result.errorMessage.toRawUTF8());
        notes = result.notes.size();
    }
    state.counters["notes"] = (double) notes;
    state.counters["peak_MB"] = peak;
}
BENCHMARK (BM_TranscribeMonoTake)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();

static void BM_NotePreparation (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (AudioToMidi::prepareMonoAudio (*clip(), 0, clip()->getNumSamples(), rate));
}
BENCHMARK (BM_NotePreparation)->Unit (benchmark::kMillisecond);

static void BM_NoteDecodingAndClipNotes (benchmark::State& state)
{
    const auto& output = stitchedOutput();
    const TempoMap tempo (120.0);
    const auto settings = AudioToMidi::decodeSettingsForPreset (0, true);
    for (auto _ : state)
    {
        const auto notes = AudioToMidi::decodeNotes (output, settings);
        benchmark::DoNotOptimize (AudioToMidi::notesToClipContent (notes, tempo, 0.0, seconds * 2.0));
    }
}
BENCHMARK (BM_NoteDecodingAndClipNotes)->Unit (benchmark::kMillisecond);

static void BM_ConvertAudioToDrums (benchmark::State& state)
{
    DrumAudioToMidi::ConversionRequest q;
    q.audio = clip();
    q.sampleRate = rate;
    q.numSamples = clip()->getNumSamples();
    size_t hits = 0;
    for (auto _ : state)
    {
        const auto result = DrumAudioToMidi::convertAudioToDrums (q, {}, {});
        if (! result.succeeded)
            state.SkipWithError (result.errorMessage.toRawUTF8());
        hits = result.hits.size();
    }
    state.counters["hits"] = (double) hits;
}
BENCHMARK (BM_ConvertAudioToDrums)->Unit (benchmark::kMillisecond)->Iterations (2);

static void BM_DrumSpectrogram (benchmark::State& state)
{
    const auto samples = DrumAudioToMidi::prepareMonoAudio (*clip(), rate, 0, clip()->getNumSamples());
    for (auto _ : state)
        benchmark::DoNotOptimize (DrumAudioToMidi::computeLogMelSpectrogram (samples, {}));
}
BENCHMARK (BM_DrumSpectrogram)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
