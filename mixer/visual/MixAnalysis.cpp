/*
 * Turns two channels of samples into powers per log-frequency band, and those into level, range,
 * centroid, pan and width. analyse windows and transforms the samples, splits the spectra and
 * spreads each bin over the bands; computeResult then works on the band powers alone. For a live
 * track, updateTrackAnalysis sits between the two and smooths the powers over time, while fadeFor
 * maps the age of the last update to a drawing strength. accumulatePanEnergy reads the spectra
 * that the previous analyse left in the analyzer, so it has to come after it. The settings are one
 * shared value with a change counter, both written through store.
 */
#include "mixer/visual/MixAnalysis.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

namespace Virodad::VisualMixer
{
namespace
{
// The top is the bottom times 2^10, which is why bandCount is ten times the bands per octave.
// Changing one limit alone would leave the last band ending somewhere else than highestHz.
constexpr double lowestHz = 20.0, highestHz = 20480.0;
// The floor keeps the logarithm finite: zero power reads as -200 dB.
double toDb (double power) { return 10.0 * std::log10 (std::max (power, 1e-20)); }
} // namespace

MixAnalysisSettings clampedSettings (MixAnalysisSettings s)
{
    s.bandsPerOctave = juce::jlimit (1, 6, s.bandsPerOctave);
    s.smoothingSeconds = juce::jlimit (0.1, 2.0, s.smoothingSeconds);
    s.silenceTimeoutSeconds = juce::jlimit (0.1, 3.0, s.silenceTimeoutSeconds);
    s.silenceThresholdDb = juce::jlimit (-90.0, -30.0, s.silenceThresholdDb);
    return s;
}

namespace
{
MixAnalysisSettings current;
int generation = 0;

void store (const MixAnalysisSettings& wanted)
{
    const auto clamped = clampedSettings (wanted);
    // Compares after clamping, so a request that ends at the stored value does not count as a
    // change. With 6 bands per octave stored, asking for 9 clamps to 6 and leaves the generation
    // alone.
    if (clamped.bandsPerOctave == current.bandsPerOctave && clamped.smoothingSeconds == current.smoothingSeconds
        && clamped.silenceTimeoutSeconds == current.silenceTimeoutSeconds && clamped.silenceThresholdDb == current.silenceThresholdDb)
        return;
    current = clamped;
    ++generation;
}
} // namespace

const MixAnalysisSettings& mixAnalysisSettings() { return current; }

void setBandsPerOctave (int v)
{
    // Starts from a copy of the current settings so the other three values survive; store does the
    // clamping and counting.
    auto s = current;
    s.bandsPerOctave = v;
    store (s);
}

void setSmoothingSeconds (double v)
{
    auto s = current;
    s.smoothingSeconds = v;
    store (s);
}

void setSilenceTimeoutSeconds (double v)
{
    auto s = current;
    s.silenceTimeoutSeconds = v;
    store (s);
}

void setSilenceThresholdDb (double v)
{
    auto s = current;
    s.silenceThresholdDb = v;
    store (s);
}

int getBandsPerOctave() { return current.bandsPerOctave; }
double getSmoothingSeconds() { return current.smoothingSeconds; }
double getSilenceTimeoutSeconds() { return current.silenceTimeoutSeconds; }
double getSilenceThresholdDb() { return current.silenceThresholdDb; }
void resetMixAnalysisSettings() { store ({}); }
int mixAnalysisSettingsGeneration() { return generation; }

// Clamps again because callers may pass settings that never went through clampedSettings. The most
// it returns is 60, equal to maxBands, so loops up to this count stay inside the band arrays.
int bandCount (const MixAnalysisSettings& s) { return 10 * juce::jlimit (1, 6, s.bandsPerOctave); }

double bandLowerHz (int b, const MixAnalysisSettings& s)
{
    // With 3 bands per octave, band 3 starts one octave up, at 40 Hz.
    return lowestHz * std::pow (2.0, juce::jlimit (0, bandCount (s) - 1, b) / (double)juce::jlimit (1, 6, s.bandsPerOctave));
}

double bandUpperHz (int b, const MixAnalysisSettings& s)
{
    return lowestHz * std::pow (2.0, (juce::jlimit (0, bandCount (s) - 1, b) + 1) / (double)juce::jlimit (1, 6, s.bandsPerOctave));
}

double bandCentreHz (int b, const MixAnalysisSettings& s)
{
    // Half a step in the exponent gives the geometric centre, not the arithmetic one: band 0 at 3
    // per octave centres on about 22.4 Hz.
    return lowestHz * std::pow (2.0, (juce::jlimit (0, bandCount (s) - 1, b) + 0.5) / (double)juce::jlimit (1, 6, s.bandsPerOctave));
}

float panFromPowers (float left, float right)
{
    // Works on amplitudes, whose angle runs from 0 (left only) to a quarter turn (right only).
    // Powers 3 and 1 give 30 degrees, so 30 / 90 * 2 - 1 = -0.33.
    const float a = std::sqrt (std::max (left, 0.0f)), b = std::sqrt (std::max (right, 0.0f));
    // Silence has no direction; without this, atan2 (0, 0) would give 0 and report it as fully
    // left.
    if (a + b <= 0.0f)
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, std::atan2 (b, a) / juce::MathConstants<float>::halfPi * 2.0f - 1.0f);
}

float widthFromPowers (float left, float right, float cross)
{
    const float most = std::max (left, right);
    // A channel 60 dB or more below the other counts as absent, so a hard-panned signal has width
    // 0. This also keeps a zero out of the division below.
    if (most <= 0.0f || std::min (left, right) <= 1e-6f * most)
        return 0.0f;
    // The quotient is the correlation of the channels. Opposed channels make it negative, and the
    // result above 1 is cut to 1.
    return juce::jlimit (0.0f, 1.0f, 1.0f - cross / std::sqrt (left * right));
}

// The further off centre, the less room is left to spread: pan 0.5 with width 0.8 gives 0.4.
float spreadOf (float pan, float width) { return (1.0f - std::min (std::abs (pan), 1.0f)) * std::max (width, 0.0f); }

// The buffers are sized from n, so n must stay declared before them in the class. The spectra hold
// N/2 + 1 bins, from DC up to and including Nyquist.
StereoBandAnalyzer::StereoBandAnalyzer (int windowOrder)
    : n (1 << juce::jlimit (10, 13, windowOrder)), fft (std::make_unique<juce::dsp::FFT> (juce::jlimit (10, 13, windowOrder))), window ((size_t)n), in ((size_t)n),
      out ((size_t)n), left ((size_t)(n / 2 + 1)), right ((size_t)(n / 2 + 1))
{
    double sumSquares = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // The periodic Hann window.
        window[(size_t)i] = (float)(0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / n));
        sumSquares += (double)window[(size_t)i] * window[(size_t)i];
    }
    // Undoes the transform's gain and the window's power loss, and doubles because only the
    // positive frequencies are summed. A channel's bins then add up to about its mean square: a
    // full-scale sine in both channels gives 0.5 + 0.5, or 0 dB.
    normalisation = (float)(2.0 / (n * sumSquares));
}

StereoBandAnalyzer::~StereoBandAnalyzer() = default;

void StereoBandAnalyzer::accumulatePanEnergy (double rate, float* curve, float coefficient) const
{
    if (rate <= 0 || curve == nullptr)
        return;
    std::array<double, panEnergyBins> h{};
    const double df = rate / n;
    // Leaves out DC and Nyquist, which have no mirrored partner and so do not fit the doubling in
    // the normalisation.
    for (int k = 1; k < n / 2; ++k)
    {
        const double centre = k * df;
        if (centre >= highestHz)
            break;
        if (centre < lowestHz)
            continue;
        const float l = std::norm (left[(size_t)k]) * normalisation, r = std::norm (right[(size_t)k]) * normalisation;
        const float e = 0.5f * (l + r);
        // Pan -1..1 maps onto 0..96, with the centre in bin 48; fully right gives 96 and is
        // clamped into the last bin.
        if (e > 0)
            h[(size_t)juce::jlimit (0, panEnergyBins - 1, (int)((panFromPowers (l, r) * 0.5f + 0.5f) * panEnergyBins))] += e;
    }
    // 0 leaves the curve as it was, 1 replaces it; the limit prevents overshoot.
    const float c = juce::jlimit (0.0f, 1.0f, coefficient);
    auto at = [&h] (int p) { return h[(size_t)juce::jlimit (0, panEnergyBins - 1, p)]; };
    for (int p = 0; p < panEnergyBins; ++p)
    {
        // A triangular average whose weights sum to 9. At the ends the outermost bin is repeated
        // in place of missing neighbours.
        const double smoothed = (at (p - 2) + 2 * at (p - 1) + 3 * at (p) + 2 * at (p + 1) + at (p + 2)) / 9.0;
        const float v = juce::jlimit (0.0f, 1.0f, (float)((10.0 * std::log10 (std::max (smoothed, 1.0e-20)) + 75.0) / 55.0));
        curve[p] += (v - curve[p]) * c;
    }
}

void StereoBandAnalyzer::analyse (const float* leftIn, const float* rightIn, double rate, BandPowers& bands, const MixAnalysisSettings& s)
{
    // Cleared before the checks, so rejected input leaves silence in the bands and not the
    // previous powers. The spectra are not touched in that case.
    bands.fill ({});
    if (leftIn == nullptr || rightIn == nullptr || rate <= 0)
        return;
    // Reads size() frames from each pointer, so both must provide that many.
    for (int i = 0; i < n; ++i)
        in[(size_t)i] = {window[(size_t)i] * leftIn[i], window[(size_t)i] * rightIn[i]};
    fft->perform (in.data(), out.data(), false);
    // Left and right apart: XL = (Z[k] + conj Z[N-k]) / 2, XR = (Z[k] - conj Z[N-k]) / 2j.
    for (int k = 0; k <= n / 2; ++k)
    {
        // The modulo pairs bin 0 with itself, where n - k would run one past the end.
        const auto zk = out[(size_t)k], zm = out[(size_t)((n - k) % n)];
        left[(size_t)k] = {0.5f * (zk.real() + zm.real()), 0.5f * (zk.imag() - zm.imag())};
        right[(size_t)k] = {0.5f * (zk.imag() + zm.imag()), -0.5f * (zk.real() - zm.real())};
    }
    const int count = bandCount (s);
    const int perOctave = juce::jlimit (1, 6, s.bandsPerOctave);
    const double df = rate / n;
    std::array<double, maxBands + 1> edges{};
    for (int b = 0; b <= count; ++b)
        edges[(size_t)b] = lowestHz * std::pow (2.0, b / (double)perOctave);
    for (int k = 1; k < n / 2; ++k)
    {
        // A bin is treated as a strip one bin wide around its frequency. At low frequencies it can
        // cover several bands: at 48 kHz with 1024 frames, bin 1 spans 23.4 to 70.3 Hz and feeds
        // bands 0 to 5 at 3 per octave.
        const double binLow = (k - 0.5) * df, binHigh = (k + 0.5) * df;
        if (binHigh <= lowestHz)
            continue;
        if (binLow >= highestHz)
            break;
        const float lr = left[(size_t)k].real(), li = left[(size_t)k].imag();
        const float rr = right[(size_t)k].real(), ri = right[(size_t)k].imag();
        const float l = (lr * lr + li * li) * normalisation, r = (rr * rr + ri * ri) * normalisation;
        // The real part of left times conjugate right: positive for content in phase, negative for
        // opposed.
        const float x = (lr * rr + li * ri) * normalisation;
        const double f = std::max (lowestHz, binLow);
        int b = f >= lowestHz && f < highestHz ? juce::jlimit (0, count - 1, (int)std::floor (std::log2 (f / lowestHz) * perOctave)) : 0;
        for (; b < count; ++b)
        {
            const double lower = edges[(size_t)b], upper = edges[(size_t)b + 1];
            if (lower >= binHigh)
                break;
            const double overlap = std::min (upper, binHigh) - std::max (lower, binLow);
            if (overlap > 0)
            {
                // In the example above band 0 ends at 25.2 Hz, so it gets 1.76 / 46.9, about 4
                // percent of the bin. Sharing this way keeps narrow low bands from staying empty
                // between bins.
                const auto share = (float)(overlap / df);
                bands[(size_t)b].leftPower += share * l;
                bands[(size_t)b].rightPower += share * r;
                bands[(size_t)b].crossPower += share * x;
            }
            if (upper >= binHigh)
                break;
        }
    }
}

MixAnalysisResult computeResult (const BandPowers& bands, const MixAnalysisSettings& s)
{
    MixAnalysisResult r;
    const int count = bandCount (s);
    r.bandCount = count;
    double total = 0.0, peakPower = 0.0;
    for (int b = 0; b < count; ++b)
    {
        const auto& band = bands[(size_t)b];
        const double p = std::max (band.leftPower, 0.0f) + std::max (band.rightPower, 0.0f);
        r.bandDb[(size_t)b] = (float)toDb (p);
        r.bandPan[(size_t)b] = panFromPowers (band.leftPower, band.rightPower);
        r.bandWidth[(size_t)b] = widthFromPowers (band.leftPower, band.rightPower, band.crossPower);
        total += p;
        // The strict comparison lets the lowest of equally loud bands win. With no power at all,
        // peakBand stays -1.
        if (p > 0.0 && p > peakPower)
        {
            peakPower = p;
            r.peakBand = b;
        }
    }
    r.levelDb = (float)toDb (total);
    // A silent result still carries its level and band arrays, but valid stays false and the
    // summary values keep their defaults.
    if (r.peakBand < 0 || r.levelDb < s.silenceThresholdDb)
    {
        r.peakBand = -1;
        return r;
    }
    r.valid = true;
    const float threshold = r.bandDb[(size_t)r.peakBand] - 15.0f;
    int lowest = r.peakBand, highest = r.peakBand;
    // The range runs from the lowest to the highest band over the threshold, so quieter bands in
    // between are included.
    for (int b = 0; b < count; ++b)
        if (r.bandDb[(size_t)b] >= threshold)
        {
            lowest = std::min (lowest, b);
            highest = std::max (highest, b);
        }
    r.lowHz = (float)bandLowerHz (lowest, s);
    r.highHz = (float)bandUpperHz (highest, s);
    double sumExcess = 0, sumLogCentre = 0, sumPower = 0, sumPan = 0, sumWidth = 0;
    for (int b = lowest; b <= highest; ++b)
        if (const double d = r.bandDb[(size_t)b] - threshold; d > 0)
        {
            const auto& band = bands[(size_t)b];
            const double p = std::max (band.leftPower, 0.0f) + std::max (band.rightPower, 0.0f);
            sumExcess += d;
            // Weights each centre by its dB above the threshold, on a log axis. With 15 dB excess
            // at 100 Hz and 5 dB at 1600 Hz, the centroid moves a quarter of the four octaves, to
            // 200 Hz. Pan and width are weighted by power instead, so loud bands dominate them
            // more.
            sumLogCentre += d * std::log2 (bandCentreHz (b, s));
            sumPower += p;
            sumPan += p * r.bandPan[(size_t)b];
            sumWidth += p * r.bandWidth[(size_t)b];
        }
    r.centroidHz = (float)(sumExcess > 0 ? std::pow (2.0, sumLogCentre / sumExcess) : bandCentreHz (r.peakBand, s));
    r.pan = sumPower > 0 ? (float)(sumPan / sumPower) : 0.0f;
    r.width = sumPower > 0 ? (float)(sumWidth / sumPower) : 0.0f;
    r.spread = spreadOf (r.pan, r.width);
    double lowLeft = 0, lowRight = 0, lowCross = 0, lowPeak = 0;
    for (int b = 0; b < count && bandCentreHz (b, s) < 150.0; ++b)
    {
        const auto& band = bands[(size_t)b];
        lowLeft += std::max (band.leftPower, 0.0f);
        lowRight += std::max (band.rightPower, 0.0f);
        lowCross += band.crossPower;
        lowPeak = std::max (lowPeak, (double)std::max (band.leftPower, 0.0f) + std::max (band.rightPower, 0.0f));
    }
    // The low end is judged only if its loudest band is within 12 dB of the overall peak and its
    // total is above the silence threshold. Otherwise a faint rumble to one side would raise the
    // flag.
    if (lowPeak > 0 && toDb (lowPeak) >= r.bandDb[(size_t)r.peakBand] - 12.0 && toDb (lowLeft + lowRight) >= s.silenceThresholdDb)
    {
        r.lowPan = panFromPowers ((float)lowLeft, (float)lowRight);
        r.lowWidth = widthFromPowers ((float)lowLeft, (float)lowRight, (float)lowCross);
        r.lowEndOffCentre = std::abs (r.lowPan) > 0.25f || r.lowWidth > 0.35f;
    }
    return r;
}

bool updateTrackAnalysis (TrackMixAnalysis& a, const BandPowers& bands, double now, const MixAnalysisSettings& s)
{
    const int count = bandCount (s);
    double total = 0;
    for (int b = 0; b < count; ++b)
        total += std::max (bands[(size_t)b].leftPower, 0.0f) + std::max (bands[(size_t)b].rightPower, 0.0f);
    // Leaves before touching the time stamp, so a track gone quiet keeps its last result and ages,
    // which is what makes fadeFor fade it.
    if (toDb (total) < s.silenceThresholdDb)
        return false;
    // The step depends on the elapsed time, not the call rate: 0.1 s at 0.75 s smoothing moves
    // about 12 percent of the way. A time that runs backwards moves nothing.
    const double k = a.lastUpdateSeconds < 0 || !a.result.valid
                         ? 1.0
                         : 1.0 - std::exp (-std::max (now - a.lastUpdateSeconds, 0.0) / juce::jlimit (0.1, 2.0, s.smoothingSeconds));
    for (int b = 0; b < count; ++b)
    {
        // Smoothing goes by band index, so old and new bands must share one bandsPerOctave; after
        // a change, reset the track first.
        auto& to = a.smoothed[(size_t)b];
        const auto& from = bands[(size_t)b];
        to.leftPower += (float)((from.leftPower - to.leftPower) * k);
        to.rightPower += (float)((from.rightPower - to.rightPower) * k);
        to.crossPower += (float)((from.crossPower - to.crossPower) * k);
    }
    a.result = computeResult (a.smoothed, s);
    a.lastUpdateSeconds = now;
    return true;
}

void resetTrackAnalysis (TrackMixAnalysis& a) { a = {}; }

double TrackMixAnalysis::ageSeconds (double now) const
{
    // Infinity makes a track that was never measured fade to 0 while playing.
    return lastUpdateSeconds < 0 ? std::numeric_limits<double>::infinity() : std::max (now - lastUpdateSeconds, 0.0);
}

bool TrackMixAnalysis::isStale (double now) const { return lastUpdateSeconds < 0 || ageSeconds (now) > 3.0; }

float fadeFor (double age, bool playing, const MixAnalysisSettings& s)
{
    if (age <= 0.05)
        return 1.0f;
    if (!playing)
        return age >= 3.0 ? 0.45f : 1.0f;
    // With the default 0.2 s timeout, an age of 0.125 s gives 1 - 0.075 / 0.15 = 0.5. The lower
    // bound of 0.01 keeps the divisor positive for unclamped settings.
    return (float)juce::jlimit (0.0, 1.0, 1.0 - (age - 0.05) / std::max (s.silenceTimeoutSeconds - 0.05, 0.01));
}

MixAnalysisResult analyseMix (const float* left, const float* right, int n, double rate, const MixAnalysisSettings& settings)
{
    if (left == nullptr || right == nullptr || n < 1024 || rate <= 0)
        return {};
    int order = 10;
    // 2 << order is the next larger size, taken only if it still fits: 5000 frames stop at order
    // 12, so 4096 are analysed.
    while (order < 13 && (2 << order) <= n)
        ++order;
    StereoBandAnalyzer analyzer (order);
    BandPowers bands;
    // Skips the oldest frames, 904 of those 5000, so the window ends on the newest one.
    const int offset = n - analyzer.size();
    analyzer.analyse (left + offset, right + offset, rate, bands, settings);
    return computeResult (bands, settings);
}
} // namespace Virodad::VisualMixer
