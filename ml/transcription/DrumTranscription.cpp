/*
 * Turns a stretch of audio into timed drum hits, and hits into clip notes. convertAudioToDrums
 * runs the stages in order: mono audio at 44.1 kHz, a log-mel spectrogram, the model's
 * activations, then peak picking. Each stage finishes before the next one starts, and cancellation
 * is tested in between. hitsToClipNotes is a separate step for the caller, who also supplies the
 * mapping from drum class to note number. The filterbank is the one piece of shared state, and it
 * is constant once built.
 */
#include "ml/transcription/DrumTranscription.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace Virodad::DrumAudioToMidi
{
PeakPickSettings peakPickSettingsForPreset (int preset)
{
    PeakPickSettings s;
    // Low sensitivity means a higher threshold, so fewer hits. Any value other than Low or High
    // gets 0.5.
    s.thresholds.fill (preset == (int) SensitivityPreset::Low ? 0.65f : preset == (int) SensitivityPreset::High ? 0.35f : 0.5f);
    return s;
}

namespace
{
constexpr double spectrumRate = 44100.0;
constexpr int fftOrder = 11;
constexpr int fftSize = 1 << fftOrder;
constexpr int fftBins = fftSize / 2 + 1;
// 441 samples at 44.1 kHz make 100 frames a second.
constexpr int hop = 441;
constexpr int bands = DrumTranscriptionModel::melBands;

// Hertz to mel; the constructor below inverts the same formula, so the two must change together.
// 1000 Hz comes out at about 1000 mel.
double mel (double f)
{
    return 2595.0 * std::log10 (1.0 + f / 700.0);
}

// Window, band weights and per-band bin ranges, made once per process.
struct MelFilterbank
{
    MelFilterbank()
    {
        // Dividing by fftSize rather than fftSize - 1 gives the periodic form of the Hann window.
        for (int m = 0; m < fftSize; ++m)
            window[(size_t) m] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * m / fftSize));
        std::array<double, bands + 2> f{};
        const double lo = mel (30.0), hi = mel (22050.0);
        // Band edges lie evenly on the mel scale from 30 Hz to 22050 Hz. There are two more than
        // bands because each triangle needs a lower edge, a centre and an upper edge.
        for (int i = 0; i < bands + 2; ++i)
            f[(size_t) i] = 700.0 * (std::pow (10.0, (lo + (hi - lo) * i / (bands + 1)) / 2595.0) - 1.0);
        weights.assign ((size_t) bands * fftBins, 0.0f);
        for (int m = 0; m < bands; ++m)
        {
            const double f0 = f[(size_t) m], f1 = f[(size_t) m + 1], f2 = f[(size_t) m + 2];
            // Starts as an empty range, so a band that no bin falls into sums to zero instead of
            // reading weights.
            first[(size_t) m] = fftBins;
            last[(size_t) m] = 0;
            for (int b = 0; b < fftBins; ++b)
            {
                const double hz = b * spectrumRate / fftSize;
                // The triangle's height is scaled by 2 / width, which gives wide and narrow bands
                // equal area. With edges 100, 200 and 300 Hz, a bin at 150 Hz weighs 0.5 * 2 / 200
                // = 0.005.
                const double w = std::max (0.0, std::min ((hz - f0) / (f1 - f0), (f2 - hz) / (f2 - f1))) * 2.0 / (f2 - f0);
                weights[(size_t) (m * fftBins + b)] = (float) w;
                if (w > 0.0)
                {
                    first[(size_t) m] = std::min (first[(size_t) m], b);
                    last[(size_t) m] = b + 1;
                }
            }
        }
    }

    std::array<float, fftSize> window{};
    std::vector<float> weights;
    std::array<int, bands> first{}, last{};
};

const MelFilterbank& filterbank()
{
    // Built on the first call; the language makes this initialisation happen once even when
    // threads race for it.
    static const MelFilterbank bank;
    return bank;
}

// Mirrors a position at the ends without repeating the end sample: with 4 samples, -2 reads index
// 2 and 5 reads index 1. The signal must not be empty.
float reflected (const std::vector<float>& x, long long p)
{
    const auto n = (long long) x.size();
    // A single sample has nothing to mirror around, and the loop below would swing between p and
    // -p for ever.
    if (n == 1)
        return x[0];
    // Repeats because a signal shorter than half a transform can need several reflections.
    while (p < 0 || p > n - 1)
        p = p < 0 ? -p : 2 * (n - 1) - p;
    return x[(size_t) p];
}
} // namespace

std::vector<float> prepareMonoAudio (const juce::AudioBuffer<float>& buffer, double r, int s, int n)
{
    const int length = buffer.getNumSamples(), channels = buffer.getNumChannels();
    // The caller keeps the stretch inside the buffer; it is cut to it all the same.
    const int first = std::clamp (s, 0, length);
    const int count = std::min (n, length - first);
    if (count < 1 || channels < 1 || r <= 0.0)
        return {};
    std::vector<float> mono ((size_t) count, 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* in = buffer.getReadPointer (c, first);
        for (int i = 0; i < count; ++i)
            mono[(size_t) i] += in[i];
    }
    for (auto& v : mono)
        v /= (float) std::max (channels, 1);
    // Rates within 1 Hz of the target skip resampling altogether.
    if (std::abs (r - spectrumRate) < 1.0)
        return mono;
    const double ratio = r / spectrumRate;
    // From the two rates rather than their ratio, so 48 kHz gives whole seconds.
    const auto out = (int) std::floor ((double) count * spectrumRate / r);
    if (out <= 0)
        return {};
    // Only when the rate goes down: content above 22050 Hz would fold back into the audible range,
    // so it is weakened first. Each pass uses a fresh filter with cleared state, and the four
    // together steepen the slope.
    if (ratio > 1.0)
        for (int pass = 0; pass < 4; ++pass)
        {
            juce::IIRFilter filter;
            filter.setCoefficients (juce::IIRCoefficients::makeLowPass (r, 20000.0));
            filter.processSamples (mono.data(), (int) mono.size());
        }
    // Trailing zeros give the interpolator something to read beyond the last sample.
    mono.resize (mono.size() + 8, 0.0f);
    std::vector<float> y ((size_t) out);
    juce::LagrangeInterpolator interpolator;
    interpolator.process (ratio, mono.data(), y.data(), out);
    return y;
}

std::vector<float> computeLogMelSpectrogram (const std::vector<float>& x, const std::function<void (double)>& progress)
{
    if (x.empty())
        return {};
    const auto& bank = filterbank();
    // Frames are centred on multiples of the hop, with one at position 0, so 44100 samples give
    // 101 frames.
    const int frames = (int) (x.size() / hop) + 1;
    std::vector<float> out ((size_t) frames * bands);
    juce::dsp::FFT fft (fftOrder);
    // JUCE's real transform works in place and needs twice the transform size, holding real and
    // imaginary parts in turn afterwards.
    std::vector<float> work ((size_t) fftSize * 2);
    std::array<float, fftBins> power{};
    float top = -100.0f;
    const auto n = (long long) x.size();
    for (int k = 0; k < frames; ++k)
    {
        const long long origin = (long long) hop * k - fftSize / 2;
        std::fill (work.begin(), work.end(), 0.0f);
        for (int j = 0; j < fftSize; ++j)
        {
            const long long p = origin + j;
            const float v = p >= 0 && p < n ? x[(size_t) p] : reflected (x, p);
            work[(size_t) j] = v * bank.window[(size_t) j];
        }
        fft.performRealOnlyForwardTransform (work.data(), true);
        for (int b = 0; b < fftBins; ++b)
        {
            const float re = work[(size_t) (2 * b)], im = work[(size_t) (2 * b + 1)];
            power[(size_t) b] = re * re + im * im;
        }
        for (int m = 0; m < bands; ++m)
        {
            double sum = 0.0;
            const float* w = bank.weights.data() + (size_t) m * fftBins;
            for (int b = bank.first[(size_t) m]; b < bank.last[(size_t) m]; ++b)
                sum += (double) power[(size_t) b] * w[b];
            // The lower bound keeps the logarithm away from zero and puts silence at -100 dB, the
            // value top starts from.
            const float db = (float) (10.0 * std::log10 (std::max (sum, 1e-10)));
            out[(size_t) k * bands + (size_t) m] = db;
            top = std::max (top, db);
        }
        if (progress && k % 64 == 0)
            progress ((double) (k + 1) / frames);
    }
    // Needs the loudest value of the whole clip, so it can only follow the main loop. A peak of 20
    // dB lifts everything below -60 dB to -60 dB.
    const float floor = top - 80.0f;
    for (auto& v : out)
        v = std::max (v, floor);
    return out;
}

std::vector<DrumHit> pickDrumHits (const DrumActivations& a, const PeakPickSettings& s)
{
    std::vector<DrumHit> hits;
    const auto cells = (size_t) std::max (a.frames, 0) * 8;
    // Both arrays must hold exactly 8 values per frame; otherwise the result is empty.
    if (a.frames < 1 || a.framesPerSecond <= 0.0 || a.onsets.size() != cells || a.velocities.size() != cells)
        return hits;
    for (int c = 0; c < 8; ++c)
    {
        const float thr = juce::jlimit (0.0f, 1.0f, s.thresholds[(size_t) c]);
        const int gap = std::max (s.minGapFrames[(size_t) c], 0);
        // Lets a hit on frame 0 pass the gap test, as 0 - last is gap + 1.
        int last = -(gap + 1);
        for (int k = 0; k < a.frames; ++k)
        {
            const float v = a.onsets[(size_t) (k * 8 + c)];
            const float prev = k > 0 ? a.onsets[(size_t) ((k - 1) * 8 + c)] : -1.0f;
            const float next = k + 1 < a.frames ? a.onsets[(size_t) ((k + 1) * 8 + c)] : -1.0f;
            // Strict on the left and loose on the right, so a flat top counts at its first frame:
            // 0.2, 0.6, 0.6, 0.3 with threshold 0.5 gives one hit, on frame 1. With a gap of 2, a
            // hit on frame 10 blocks frames 11 and 12, even if a later peak is higher.
            if (v >= thr && v > prev && v >= next && k - last > gap)
            {
                hits.push_back ({k / a.framesPerSecond, c, juce::jlimit (0.0f, 1.0f, a.velocities[(size_t) (k * 8 + c)]),
                                 juce::jlimit (0.0f, 1.0f, v)});
                last = k;
            }
        }
    }
    // Hits were gathered class by class; this puts them in time order, with lower classes first on
    // the same frame.
    std::stable_sort (hits.begin(), hits.end(),
                      [] (const DrumHit& x, const DrumHit& y)
                      {
                          if (x.timeSeconds != y.timeSeconds)
                              return x.timeSeconds < y.timeSeconds;
                          return x.drumClass < y.drumClass;
                      });
    return hits;
}

ConversionResult convertAudioToDrums (const ConversionRequest& q, const std::function<void (double)>& progress,
                                      const std::function<bool()>& cancel)
{
    ConversionResult result;
    const auto report = [&] (double p)
    {
        if (progress)
            progress (p);
    };
    const auto cancelled = [&] { return cancel && cancel(); };
    if (q.audio == nullptr || q.numSamples < 1 || q.sampleRate <= 0.0)
    {
        result.errorMessage = "This clip has no audio to transcribe.";
        return result;
    }
    if (cancelled())
    {
        result.cancelled = true;
        return result;
    }
    const auto samples = prepareMonoAudio (*q.audio, q.sampleRate, q.startSample, q.numSamples);
    if (samples.empty())
    {
        result.errorMessage = "This clip has no audio to transcribe.";
        return result;
    }
    report (0.15);
    if (cancelled())
    {
        result.cancelled = true;
        return result;
    }
    // The spectrogram's own 0..1 progress is mapped onto 0.15..0.45 of the whole.
    const auto spectrogram = computeLogMelSpectrogram (samples, [&] (double p) { report (0.15 + 0.3 * p); });
    report (0.45);
    if (cancelled())
    {
        result.cancelled = true;
        return result;
    }
    DrumTranscriptionModel model;
    DrumActivations activations;
    if (! model.run (spectrogram, (int) (spectrogram.size() / bands), activations, cancel, result.errorMessage))
    {
        // A failed run with no error text counts as cancelled.
        result.cancelled = result.errorMessage.isEmpty();
        return result;
    }
    report (0.9);
    result.hits = pickDrumHits (activations, q.settings);
    // Finding no hits is still a success; the list is then empty.
    result.succeeded = true;
    report (1.0);
    return result;
}

namespace
{
int fromTable (const std::array<int, 8>& table, int c)
{
    // A class outside 0..7 falls back to 36, the same note as class 0.
    return c >= 0 && c < 8 ? table[(size_t) c] : 36;
}
} // namespace

int analogDrumsNoteForClass (int c)
{
    // Classes 3 and 7 share note 42, and 4 and 5 share 51, so the class cannot be recovered from
    // the note.
    return fromTable ({36, 38, 47, 42, 51, 51, 49, 42}, c);
}

int salamanderNoteForClass (int c)
{
    return fromTable ({36, 38, 45, 42, 51, 56, 49, 37}, c);
}

int generalMidiNoteForClass (int c)
{
    // Differs from the table above only in class 7.
    return fromTable ({36, 38, 45, 42, 51, 56, 49, 75}, c);
}

juce::var hitsToClipNotes (const std::vector<DrumHit>& hits, const TempoMap& tempo, double b0, double length,
                           const std::function<int (int)>& noteForClass)
{
    juce::Array<juce::var> notes;
    const double a = tempo.beatToSeconds (b0);
    for (const auto& hit : hits)
    {
        // Goes through absolute seconds so that tempo changes inside the clip count. At a steady
        // 120 BPM from beat 0 at 0 s, a clip at beat 4 starts at 2 s, and a hit 0.5 s in falls on
        // beat 5, stored as 1.
        const double b = tempo.secondsToBeat (a + std::max (hit.timeSeconds, 0.0)) - b0;
        if (b < 0.0 || b > length)
            continue;
        auto* object = new juce::DynamicObject();
        object->setProperty ("note", noteForClass ? noteForClass (hit.drumClass) : 36);
        // Maps 0..1 onto 1..127, never 0: 0.5 gives 1 + 63 = 64.
        object->setProperty ("velocity",
                             juce::jlimit (1, 127, 1 + (int) std::round (126.0 * juce::jlimit (0.0f, 1.0f, hit.velocity))));
        object->setProperty ("start", b);
        // A fixed 1/32 of a beat, whatever the hit.
        object->setProperty ("duration", 0.03125);
        notes.add (juce::var (object));
    }
    return juce::var (notes);
}
} // namespace Virodad::DrumAudioToMidi
