/*
 * Turns a decoded buffer into cut positions, a tempo and waveform peaks, keeping no state between
 * calls. Transient detection builds two per-sample level curves: frame power of the high-passed
 * one finds the hits, and the plain one places each cut through refineOnsetPosition. Both slicing
 * methods return a strictly ascending list that starts at 0, even for input they cannot analyse.
 * The tempo estimate matches the onset curve against itself and lets a number in the file name
 * steer the choice; its result, or 0 for unknown, can go straight into computeFixedSlices.
 */
#include "instruments/slicer/SliceAnalysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace SliceAnalysis
{
// Squares are averaged across channels before the root, so channels in opposite phase do not
// cancel: 0.6 and -0.6 give 0.6, where a plain mix would give 0.
std::vector<float> computeChannelRms (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples(), channels = buffer.getNumChannels();
    std::vector<float> out ((size_t)std::max (0, n), 0.0f);
    if (channels <= 0)
        return out;
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            const double x = buffer.getSample (c, i);
            sum += x * x;
        }
        out[(size_t)i] = (float)std::sqrt (sum / channels);
    }
    return out;
}

std::vector<float> computeHighPassedRms (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const int n = buffer.getNumSamples(), channels = buffer.getNumChannels();
    std::vector<float> out ((size_t)std::max (0, n), 0.0f);
    if (channels <= 0 || sampleRate <= 0.0)
        return out;
    // Coefficient of a one-pole high-pass at 150 Hz; at 44100 Hz it is 1 / 1.0214, about 0.979.
    // Low rumble is weakened so that it does not mask the attacks.
    const double a = 1.0 / (2.0 * juce::MathConstants<double>::pi * 150.0 / sampleRate + 1.0);
    std::vector<double> sums ((size_t)n, 0.0);
    for (int c = 0; c < channels; ++c)
    {
        const float* x = buffer.getReadPointer (c);
        // Filter memory starts afresh for each channel; carrying it over would leak the end of one
        // channel into the start of the next.
        double y = 0.0, previous = 0.0;
        for (int i = 0; i < n; ++i)
        {
            y = a * (y + x[i] - previous);
            previous = x[i];
            sums[(size_t)i] += y * y;
        }
    }
    for (int i = 0; i < n; ++i)
        out[(size_t)i] = (float)std::sqrt (sums[(size_t)i] / channels);
    return out;
}

// Finds the first sample in the search window where the trailing RMS has climbed a quarter of the
// way from the level before the window to the peak inside it, then walks back to a quiet sample so
// that the cut falls ahead of the attack.
int refineOnsetPosition (const std::vector<float>& s, int centre, int lookBack, int lookAhead, int lowerBound,
                         int backTrackSpan, int envelopeWindow, int baselineWindow)
{
    if (s.empty())
        return centre;
    const int length = (int)s.size();
    const int lo = std::max (std::max (lowerBound, 0), centre - lookBack);
    const int hi = (int)std::min<long long> ((long long)centre + lookAhead, length);
    // The window is empty when lowerBound lies past it. The centre returned here may be below
    // lowerBound, so the caller has to check the distance itself.
    if (hi <= lo)
        return std::clamp (centre, 0, length - 1);

    // Running sums of squares give the windowed RMS values.
    std::vector<double> prefix ((size_t)length + 1, 0.0);
    for (int i = 0; i < length; ++i)
        prefix[(size_t)i + 1] = prefix[(size_t)i] + (double)s[(size_t)i] * s[(size_t)i];
    auto rms = [&] (int from, int to) // [from, to)
    {
        from = std::max (from, 0);
        if (to <= from)
            return 0.0;
        // Rounding can leave the difference of two prefix sums slightly negative, which would make
        // the root NaN. The divisor is the clamped width, so windows cut off at the buffer's start
        // still give a true mean.
        return std::sqrt (std::max (0.0, prefix[(size_t)to] - prefix[(size_t)from]) / (to - from));
    };
    std::vector<double> env ((size_t)(hi - lo), 0.0);
    auto envAt = [&] (int k) { return env[(size_t)(k - lo)]; };
    double u = 0.0;
    for (int k = lo; k < hi; ++k)
    {
        env[(size_t)(k - lo)] = rms (k - envelopeWindow + 1, k + 1);
        u = std::max (u, env[(size_t)(k - lo)]);
    }
    // With lo at 0 there is nothing before the window, and the baseline is 0.
    const double t = rms (lo - baselineWindow, lo);

    int result = std::clamp (centre, lo, hi - 1);
    // With a baseline of 0.1 and a peak of 0.5 the threshold is 0.2. If the level never rises
    // above the baseline, the clamped centre stands.
    if (t < u)
        for (int k = lo; k < hi; ++k)
            if (envAt (k) >= t + 0.25 * (u - t))
            {
                result = k;
                break;
            }

    double v = 0.0;
    for (int k = lo; k < hi; ++k)
        v = std::max (v, (double)s[(size_t)k]);
    if (v <= 1e-7)
        return result;

    // The walk back may go below lo, but not below lowerBound.
    const int bottom = std::max (std::max (lowerBound, 0), result - backTrackSpan);
    int quietest = result;
    for (int j = result; j >= bottom; --j)
    {
        // The envelope exists only from lo on, so the j < lo test must come first; below lo the
        // sample level alone decides.
        const bool quiet = j < lo || envAt (j) <= t + 0.05 * std::max (u - t, 0.0);
        if (s[(size_t)j] <= 0.05 * v && quiet)
            return j;
        if (s[(size_t)j] < s[(size_t)quietest])
            quietest = j;
    }
    // No sample was quiet enough, so the lowest one passed on the way is used.
    return quietest;
}

// The leading 0 counts towards maximumCount.
std::vector<int> detectTransientSlices (const juce::AudioBuffer<float>& buffer, double sampleRate, float sensitivity,
                                        float minimumGapSeconds, int maximumCount)
{
    const int length = buffer.getNumSamples();
    if (length < 512 || buffer.getNumChannels() <= 0 || sampleRate <= 0.0)
        return {0};
    const auto m = computeChannelRms (buffer);
    const auto h = computeHighPassedRms (buffer, sampleRate);

    // At 44100 Hz this gives a window of 485 samples and a hop of 242, so neighbouring frames
    // overlap by about half. The last frame may be shorter, which is why the sums are divided by
    // count.
    const int window = std::max (256, (int)(sampleRate * 0.011));
    const int hop = std::max (1, window / 2);
    const int frames = (length - hop) / hop + 1;
    if (frames < 4)
        return {0};

    std::vector<double> energy ((size_t)frames), flux ((size_t)frames);
    double previousP = 0.0, maxFlux = 0.0;
    for (int k = 0; k < frames; ++k)
    {
        const int start = k * hop;
        const int count = std::min (window, length - start);
        double e = 0.0, p = 0.0;
        for (int i = start; i < start + count; ++i)
        {
            e += (double)m[(size_t)i] * m[(size_t)i];
            p += (double)h[(size_t)i] * h[(size_t)i];
        }
        energy[(size_t)k] = count > 0 ? e / count : 0.0;
        p = count > 0 ? p / count : 0.0;
        // Only rises in power count; a decaying sound contributes 0.
        flux[(size_t)k] = std::max (0.0, p - previousP);
        previousP = p;
        maxFlux = std::max (maxFlux, flux[(size_t)k]);
    }
    if (maxFlux < 1e-12)
        return {0};

    const double s = std::clamp ((double)sensitivity, -1.0, 1.0);
    // The cube makes the control gentle around the middle: sensitivity 0 gives 20, 0.5 about 12.3,
    // 1 gives 0.4 and -1 gives 1000. Lower ratios let more hits through.
    const double ratio = 20.0 * std::pow (0.02, s * s * s);
    const double floorA = 0.02 * maxFlux;
    const int halfWidth = std::max (1, (int)(sampleRate * 0.5 / hop));
    const int gap = std::max (1, (int)std::lround (std::max ((double)minimumGapSeconds, 0.001) * sampleRate));

    std::vector<int> result {0};
    std::vector<double> neighbourhood;
    neighbourhood.reserve ((size_t)(2 * halfWidth + 1));
    for (int j = 1; j < frames && (int)result.size() < maximumCount; ++j)
    {
        const double f = flux[(size_t)j];
        // These cheap tests run before the median. At sensitivity 0 the last one demands 0.02 *
        // 20, or 40 percent, of the strongest rise.
        if (energy[(size_t)j] <= 0.0 || f < 0.1 * energy[(size_t)j] || f < floorA * ratio)
            continue;
        neighbourhood.assign (flux.begin() + std::max (0, j - halfWidth), flux.begin() + std::min (j + halfWidth, frames - 1) + 1);
        // nth_element reorders its range, so it works on a copy of up to half a second of flux on
        // either side.
        std::nth_element (neighbourhood.begin(), neighbourhood.begin() + (long)(neighbourhood.size() / 2), neighbourhood.end());
        const double median = neighbourhood[neighbourhood.size() / 2];
        // floorA keeps the divisor above zero where the surroundings are silent and the median is
        // 0.
        const double o = std::max (3.0 * median, floorA);
        if (o <= 0.0 || f / o < ratio)
            continue;
        const int last = result.back();
        // The frame index is only accurate to a hop, so the cut is searched over a window plus a
        // hop from the frame's start, and after the previous cut.
        const int onset = refineOnsetPosition (m, j * hop, 0, window + hop, last + 1, std::max (1, (int)(0.003 * sampleRate)),
                                               std::max (1, (int)(0.002 * sampleRate)),
                                               std::max (1, (int)(0.011 * sampleRate)));
        // One hit can raise several frames in a row; the first accepted cut wins and those closer
        // than the gap are dropped.
        if (onset - last >= gap)
            result.push_back (onset);
    }
    return result;
}

// Steps are fractions of a beat. At 44100 Hz and 120 BPM a beat is 22050 samples, so division 1
// gives 11025 and division 3 gives 7350; unlisted divisions use the whole beat.
std::vector<int> computeFixedSlices (int length, double sampleRate, double tempo, int division)
{
    double fraction = 1.0;
    switch (division)
    {
        case 1: fraction = 0.5; break;
        case 2: fraction = 0.25; break;
        case 3: fraction = 1.0 / 3.0; break;
        case 4: fraction = 1.0 / 6.0; break;
        default: break;
    }
    const double bpm = tempo > 0.0 ? tempo : 120.0;
    const double step = fraction * sampleRate * 60.0 / bpm;
    // Written as a negation so that a NaN step is refused too.
    if (!(step >= 64.0))
        return {0};
    std::vector<int> result;
    // The sum stays fractional and is truncated only when stored, so rounding does not build up
    // along the grid. Past 128 cuts, the last slice takes the rest.
    for (double sum = 0.0; sum < length && result.size() < 128; sum += step)
        result.push_back ((int)sum);
    if (result.empty())
        result.push_back (0);
    return result;
}

namespace
{
double parseNumber (const std::string& text)
{
    if (text.empty())
        return -1.0;
    char* end = nullptr;
    const double v = std::strtod (text.c_str(), &end);
    // The whole text must be a number: "1.2.3" stops at the second dot and gives -1, which inRange
    // rejects.
    return end != nullptr && *end == 0 ? v : -1.0;
}

bool inRange (double v) { return v >= 60.0 && v <= 220.0; }
bool isNumberChar (char c) { return std::isdigit ((unsigned char)c) != 0 || c == '.'; }
} // namespace

// Numbers next to "bpm" are tried first, then free-standing ones; 0 means none was found.
double tempoFromFileName (const juce::String& path)
{
    if (path.isEmpty())
        return 0.0;
    std::string name = path.toStdString();
    const auto slash = name.find_last_of ("\\/");
    if (slash != std::string::npos)
        name = name.substr (slash + 1);
    const auto dot = name.find_last_of ('.');
    if (dot != std::string::npos && dot != 0)
        name = name.substr (0, dot);
    for (auto& c : name)
        c = (char)std::tolower ((unsigned char)c);

    for (auto at = name.find ("bpm"); at != std::string::npos; at = name.find ("bpm", at + 1))
    {
        size_t begin = at;
        while (begin > 0 && isNumberChar (name[begin - 1]))
            --begin;
        const auto before = name.substr (begin, at - begin);
        // The number in front wins over the one behind, so "loop_174bpm" gives 174.
        if (!before.empty() && inRange (parseNumber (before)))
            return parseNumber (before);
        size_t after = at + 3;
        // One separator may stand between the two, as in "bpm_128".
        if (after < name.size() && !isNumberChar (name[after]))
            ++after;
        size_t stop = after;
        while (stop < name.size() && isNumberChar (name[stop]))
            ++stop;
        const auto v = parseNumber (name.substr (after, stop - after));
        if (inRange (v))
            return v;
    }

    for (size_t i = 0; i < name.size();)
    {
        if (!std::isdigit ((unsigned char)name[i]))
        {
            ++i;
            continue;
        }
        size_t stop = i;
        while (stop < name.size() && std::isdigit ((unsigned char)name[stop]))
            ++stop;
        const bool freeBefore = i == 0 || !std::isalnum ((unsigned char)name[i - 1]);
        const bool freeAfter = stop == name.size() || !std::isalnum ((unsigned char)name[stop]);
        const auto count = stop - i;
        // Digits touching a letter are skipped as part of a name: "break_140_v2" gives 140, while
        // "a100" gives nothing.
        if (freeBefore && freeAfter && count >= 2 && count <= 3)
        {
            const auto v = parseNumber (name.substr (i, count));
            if (inRange (v))
                return v;
        }
        i = stop;
    }
    return 0.0;
}

double estimateTempo (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::String& path)
{
    const int channels = buffer.getNumChannels();
    if (channels <= 0 || sampleRate <= 0.0 || buffer.getNumSamples() < (int)(0.5 * sampleRate))
        return 0.0;
    const int n = std::min ((int)(30.0 * sampleRate), buffer.getNumSamples());
    std::vector<float> mono ((size_t)n, 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* x = buffer.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            mono[(size_t)i] += x[i];
    }
    for (auto& v : mono)
        v /= (float)channels;

    const int f = std::max (256, (int)(0.011 * sampleRate));
    const int hop = f / 2;
    // Counts full frames only, so the energy loop can read f samples from each start without a
    // bounds check.
    const int g = (n - f) / hop;
    if (g < 8)
        return 0.0;
    std::vector<double> onset ((size_t)g);
    double previous = 0.0, total = 0.0;
    for (int i = 0; i < g; ++i)
    {
        double e = 0.0;
        for (int k = i * hop; k < i * hop + f; ++k)
            e += (double)mono[(size_t)k] * mono[(size_t)k];
        e /= f;
        onset[(size_t)i] = std::max (0.0, e - previous);
        previous = e;
        total += onset[(size_t)i];
    }
    if (total < 1e-9)
        return 0.0;

    // Onset frames per minute, so lag = r / tempo. At 44100 Hz r is about 10934, which puts 120
    // BPM at lag 91.
    const double r = sampleRate / hop * 60.0;
    const int minLag = std::max (1, (int)(r / 200.0));
    // Capping at half the frames leaves every lag at least half the curve to compare.
    const int maxLag = std::min ((int)(r / 40.0), g / 2);
    if (minLag >= maxLag)
        return 0.0;
    std::vector<double> ac ((size_t)maxLag + 1, 0.0);
    int bestLag = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i + lag < g; ++i)
            sum += onset[(size_t)i] * onset[(size_t)(i + lag)];
        ac[(size_t)lag] = sum;
        if (sum > ac[(size_t)bestLag])
            bestLag = lag;
    }

    const double named = tempoFromFileName (path);
    const double centre = named > 0.0 ? named : 115.0;
    const double width = named > 0.0 ? 20.0 : 40.0;
    // Adds the correlation at up to four multiples of the beat lag, since a real beat repeats, and
    // weights it by a bell curve around the expected tempo. Without a named tempo, 155 BPM is one
    // width from 115 and keeps about 61 percent.
    auto score = [&] (double tempo)
    {
        if (tempo < 40.0 || tempo > 200.0)
            return 0.0;
        const auto lag = (int)std::lround (r / tempo);
        if (lag < minLag || lag > maxLag)
            return 0.0;
        double sum = 0.0;
        for (int k = 1; k <= 4 && lag * k <= maxLag; ++k)
            sum += ac[(size_t)(lag * k)];
        const double z = (tempo - centre) / width;
        return sum * std::exp (-0.5 * z * z);
    };

    // The strongest lag may be half a beat, two beats or a dotted value, so related tempos
    // compete: 60 can become 120. If none scores higher, t0 stays.
    const double t0 = r / bestLag;
    const double factors[] = {1.0, 2.0 / 3.0, 3.0 / 4.0, 4.0 / 3.0, 3.0 / 2.0, 2.0, 0.5};
    double best = t0, bestScore = score (t0);
    for (const double factor : factors)
    {
        const double candidate = t0 * factor;
        const double s = score (candidate);
        if (s > bestScore)
        {
            best = candidate;
            bestScore = s;
        }
    }
    return std::round (10.0 * best) / 10.0;
}

// Both arrays must hold overviewBins values. Minimum and maximum start at 0, so a bin that
// receives no samples, as happens with fewer than 1024, draws as silence.
void computePeakOverview (const juce::AudioBuffer<float>& buffer, float* minimum, float* maximum)
{
    const int length = buffer.getNumSamples();
    for (int i = 0; i < overviewBins; ++i)
    {
        // A bin's end uses the same formula as the next one's start, so no sample is missed or
        // counted twice.
        const int from = (int)((double)i / overviewBins * length);
        const int to = (int)((double)(i + 1) / overviewBins * length);
        float lo = 0.0f, hi = 0.0f;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* x = buffer.getReadPointer (c);
            for (int k = from; k < to; ++k)
            {
                lo = std::min (lo, x[k]);
                hi = std::max (hi, x[k]);
            }
        }
        minimum[i] = lo;
        maximum[i] = hi;
    }
}
} // namespace SliceAnalysis
