/*
 * Turns audio into a pitch track in passes over a mono, high-passed copy. Levels come first and
 * set a loudness gate; frames that pass it go in pairs through an FFT autocorrelation, which
 * yields several candidate periods each. A Viterbi search over the whole clip then picks one
 * candidate or unvoiced per frame, and quiet ends of voiced runs are cut. A separate summary
 * judges from the finished track whether the clip is pitched at all.
 */
#include "engine/pitch/PitchContourAnalyzer.h"

#include "Common/RenderPathGuard.h"
#include "effects/dsp/FftwComplexTransform.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// One possible period of a frame. The lag is in samples and may be fractional, the value is the
// NSDF height there, and the semitones put the pitch on a log scale where only differences matter.
struct Candidate
{
    double lag = 0.0;
    float value = 0.0f;
    double probability = 0.0;
    double semitones = 0.0;
};

// Second-order Butterworth high-pass, run in place from a zero state. The history is kept in
// double because poles close to the unit circle, as with 40 Hz at 44100 Hz, magnify rounding
// errors.
void highPassInPlace (std::vector<float>& x, double cutoff, double rate)
{
    const double w = juce::MathConstants<double>::twoPi * cutoff / rate;
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + std::cos (w)) / 2.0 / a0, b1 = -(1.0 + std::cos (w)) / a0, b2 = b0;
    const double a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (auto& s : x)
    {
        const double in = s;
        const double out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
        s = (float)out;
    }
}

// Key maxima of the NSDF: the highest point of each positive lobe after the
// first zero crossing; a lobe still open at the end counts too.
void keyMaxima (const std::vector<double>& n, int minLag, int maxLag, std::vector<int>& out)
{
    out.clear();
    bool crossed = false;
    int best = -1;
    for (int tau = minLag; tau <= maxLag; ++tau)
    {
        const double v = n[(size_t)tau];
        if (!crossed)
        {
            // The lobe around lag zero is high for any signal, so nothing counts until the curve
            // has dropped to zero or below; otherwise it would pass for a very short period.
            crossed = v <= 0.0;
            continue;
        }
        if (v > 0.0)
        {
            if (best < 0 || v > n[(size_t)best])
                best = tau;
        }
        else if (best >= 0)
        {
            out.push_back (best);
            best = -1;
        }
    }
    if (best >= 0)
        out.push_back (best);
}

// Unvoices the quiet end of each voiced run. The reference is the run's 90th percentile level: at
// -20 dB with a trim of 24, trailing frames below -44 dB go. The walk back stops at the first
// frame loud enough, so quiet dips inside a run survive.
void trimTails (std::vector<Virodad::PitchContour::Frame>& frames, float trimDb)
{
    std::vector<float> levels;
    for (size_t i = 0; i < frames.size();)
    {
        if (frames[i].f0Hz <= 0.0f)
        {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < frames.size() && frames[end].f0Hz > 0.0f)
            ++end;
        levels.clear();
        for (size_t k = i; k < end; ++k)
            levels.push_back (frames[k].levelDb);
        const auto nth = levels.begin() + (std::ptrdiff_t)((90 * (levels.size() - 1)) / 100);
        std::nth_element (levels.begin(), nth, levels.end());
        const float floorDb = *nth - trimDb;
        for (size_t k = end; k-- > i && frames[k].levelDb < floorDb;)
            frames[k].f0Hz = 0.0f;
        i = end;
    }
}
} // namespace

Virodad::PitchContour PitchContourAnalyzer::analyze (const juce::AudioBuffer<float>& audio, double rate,
                                                    const Params& params)
{
    Virodad::warnIfOnRenderPath ("PitchContourAnalyzer::analyze");
    Virodad::PitchContour contour;
    contour.sampleRate = rate;
    contour.hopSize = std::max (1, params.hopSize);
    contour.windowSize = 2048;
    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    // Written as a negation so that a NaN rate is turned away too.
    if (channels <= 0 || length <= 0 || !(rate > 0.0))
        return contour;

    // Doubling the window at high rates keeps its duration similar: 2048 samples at 48 kHz and
    // 4096 at 96 kHz both last about 42.7 ms.
    const int W = rate > 50000.0 ? 4096 : 2048;
    contour.windowSize = W;
    if (length < W)
        return contour;
    const int hop = contour.hopSize;

    std::vector<float> mono ((size_t)length, 0.0f);
    const float share = 1.0f / (float)channels;
    for (int c = 0; c < channels; ++c)
    {
        const float* in = audio.getReadPointer (c);
        for (int i = 0; i < length; ++i)
            mono[(size_t)i] += in[i] * share;
    }
    if (params.highPassHz > 0.0 && params.highPassHz < rate / 4.0)
        highPassInPlace (mono, params.highPassHz, rate);

    // Only whole windows count: 44100 samples with window 2048 and hop 256 give 42052 / 256 + 1 =
    // 165 frames.
    const int count = (length - W) / hop + 1;
    contour.frames.assign ((size_t)count, {});
    // Short lags are high pitches, so the maximum frequency sets the lower bound. At 44100 Hz, 55
    // to 1500 Hz becomes lags 29 to 802. The cap of W / 2 leaves at least half the window
    // overlapping at each lag.
    const int minLag = std::max (2, (int)std::floor (rate / std::max (params.maxFrequencyHz, 1.0)));
    const int maxLag = std::min ((int)std::ceil (rate / std::max (params.minFrequencyHz, 1.0)), W / 2);
    if (minLag >= maxLag)
        return contour;

    // Running sum of squares, so each frame's energy is one subtraction however much the windows
    // overlap.
    std::vector<double> sums ((size_t)length + 1, 0.0);
    for (int i = 0; i < length; ++i)
        sums[(size_t)i + 1] = sums[(size_t)i] + (double)mono[(size_t)i] * mono[(size_t)i];
    std::vector<double> rms ((size_t)count);
    std::vector<double> energy ((size_t)count);
    for (int k = 0; k < count; ++k)
    {
        const size_t s = (size_t)k * (size_t)hop;
        energy[(size_t)k] = std::max (0.0, sums[s + (size_t)W] - sums[s]);
        rms[(size_t)k] = std::sqrt (energy[(size_t)k] / W);
        contour.frames[(size_t)k].levelDb =
            rms[(size_t)k] > 0.0 ? (float)std::max (-120.0, 20.0 * std::log10 (rms[(size_t)k])) : -120.0f;
    }
    if (params.progress)
        params.progress (0.05f);

    // nth_element reorders its input, and rms must stay in frame order for the gate test below.
    auto sorted = rms;
    const auto p95 = sorted.begin() + (std::ptrdiff_t)((95 * (sorted.size() - 1)) / 100);
    std::nth_element (sorted.begin(), p95, sorted.end());
    // The 95th percentile stands in for the peak, so a brief click does not raise the gate. With
    // -40 dB and a percentile of 0.2 the gate is 0.002.
    const double gate = std::max (std::pow (10.0, params.relativeGateDb / 20.0) * *p95, (double)params.absoluteRmsFloor);

    int order = 1;
    // At least twice the window, so the zero padding keeps the circular correlation from wrapping
    // into the lags used: W = 2048 gives order 12.
    while ((1 << order) < 2 * W)
        ++order;
    const int N = 1 << order;
    const FftwComplexTransform fft (order);
    if (!fft.isReady())
        return contour;
    using Complex = std::complex<float>;
    Complex* const packed = fft.getInput();
    const Complex* const spectrum = fft.getOutput();
    std::vector<double> r ((size_t)maxLag + 2, 0.0);
    std::vector<double> nsdf ((size_t)maxLag + 2, 0.0);
    std::vector<int> maxima;

    const int K = std::clamp (params.maxCandidates, 1, 16);
    std::vector<Candidate> table ((size_t)count * (size_t)K);
    std::vector<int> candidateCount ((size_t)count, 0);
    std::vector<Candidate> found;
    std::vector<double> scores;

    // Candidates of frame i from its autocorrelation r.
    auto analyseFrame = [&] (int i)
    {
        const float* x = mono.data() + (size_t)i * (size_t)hop;
        // m(tau) from the energy, less the squares that fall off either end.
        double m = 2.0 * energy[(size_t)i];
        // Brings m up to minLag, since each lag's value builds on the one before.
        for (int tau = 0; tau < minLag; ++tau)
            m -= (double)x[tau] * x[tau] + (double)x[W - 1 - tau] * x[W - 1 - tau];
        for (int tau = minLag; tau <= maxLag; ++tau)
        {
            nsdf[(size_t)tau] = m > 1e-12 ? 2.0 * r[(size_t)tau] / m : 0.0;
            m -= (double)x[tau] * x[tau] + (double)x[W - 1 - tau] * x[W - 1 - tau];
        }

        keyMaxima (nsdf, minLag, maxLag, maxima);
        if (maxima.empty())
            return;
        double P = 0.0;
        for (int tau : maxima)
            P = std::max (P, nsdf[(size_t)tau]);

        found.clear();
        for (int tau : maxima)
        {
            double lag = tau;
            if (tau > minLag && tau < maxLag)
            {
                // A parabola through three points places the peak between samples. With a = 0.8, b
                // = 0.9, c = 0.86 the shift is -0.06 / -0.28, about 0.21. A maximum at the edge of
                // the range lacks a computed neighbour and stays whole.
                const double a = nsdf[(size_t)tau - 1], b = nsdf[(size_t)tau], c = nsdf[(size_t)tau + 1];
                const double den = a - 2.0 * b + c;
                if (std::abs (2.0 * den) > 1e-12)
                    lag += std::clamp ((a - c) / (2.0 * den), -0.5, 0.5);
            }
            found.push_back ({ lag, (float)nsdf[(size_t)tau], 0.0, 12.0 * std::log2 (rate / lag) });
        }
        scores.assign (found.size(), 0.0);
        for (int j = 0; j < 20; ++j)
        {
            // Each of the 20 thresholds gives its 0.05 to the first candidate, in order of lag,
            // that reaches it. With 0.85 at lag 100 and 0.95 at lag 200, the first wins 16
            // thresholds and the second 4, which favours the true period over its multiples.
            // Sorting must therefore wait until after this loop.
            const double threshold = (0.5 + 0.025 * j) * P;
            for (size_t c = 0; c < found.size(); ++c)
                if (found[c].value >= threshold)
                {
                    scores[c] += 0.05;
                    break;
                }
        }
        for (size_t c = 0; c < found.size(); ++c)
        {
            // A small bonus, so a candidate that won no threshold still has some probability. P is
            // above zero because key maxima are positive.
            scores[c] += found[c].value * 0.05 / P;
            found[c].probability = scores[c];
        }
        std::stable_sort (found.begin(), found.end(), [] (const Candidate& a, const Candidate& b)
                          { return a.probability != b.probability ? a.probability > b.probability : a.lag < b.lag; });
        const int kept = std::min ((int)found.size(), K);
        double sum = 0.0;
        for (int c = 0; c < kept; ++c)
            sum += found[(size_t)c].probability;
        for (int c = 0; c < kept; ++c)
        {
            auto cand = found[(size_t)c];
            cand.probability = sum > 0.0 ? cand.probability / sum : 1.0 / kept;
            table[(size_t)i * (size_t)K + (size_t)c] = cand;
        }
        candidateCount[(size_t)i] = kept;
        auto& frame = contour.frames[(size_t)i];
        frame.clarity = (float)std::clamp (P, 0.0, 1.0);
        // A peak of 0.3 or less gives 0, 0.6 gives 0.485, and 0.9 or more gives 0.97. Staying
        // below 1 keeps the unvoiced state possible even in the clearest frame.
        frame.voicing = (float)(std::clamp ((P - 0.3) / 0.6, 0.0, 1.0) * 0.97);
    };

    // Two real frames share one complex transform pair: one in the real part,
    // one in the imaginary part; their power spectra are real and even, so the
    // inverse gives both autocorrelations at once.
    auto analysePair = [&] (int a, int b)
    {
        // The inverse pass below overwrites the padding with spectrum values, so it is cleared for
        // each pair.
        std::fill (packed + W, packed + N, Complex());
        const float* xa = mono.data() + (size_t)a * (size_t)hop;
        const float* xb = b >= 0 ? mono.data() + (size_t)b * (size_t)hop : nullptr;
        for (int s = 0; s < W; ++s)
            packed[(size_t)s] = Complex (xa[s], xb != nullptr ? xb[s] : 0.0f);
        fft.perform (false);
        // Both power spectra are even: bin N - k mirrors bin k.
        for (int k = 0; k <= N / 2; ++k)
        {
            // With a in the real part and b in the imaginary part, a's spectrum is half of X +
            // conj Y and b's is half of X - conj Y up to a factor of i. Halving before squaring
            // gives the 0.25. The modulo pairs bin 0 with itself.
            const auto X = spectrum[(size_t)k], Y = spectrum[(size_t)((N - k) % N)];
            const float sr = X.real() + Y.real(), si = X.imag() - Y.imag(); // X + conj Y
            const float dr = X.real() - Y.real(), di = X.imag() + Y.imag(); // X - conj Y
            packed[(size_t)k] = Complex ((sr * sr + si * si) * 0.25f, (dr * dr + di * di) * 0.25f);
            if (k > 0 && k < N / 2)
                packed[(size_t)(N - k)] = packed[(size_t)k];
        }
        fft.perform (true);
        for (int tau = 0; tau <= maxLag; ++tau)
            r[(size_t)tau] = spectrum[(size_t)tau].real();
        // Must finish before r is refilled, as both frames use the same buffer.
        analyseFrame (a);
        if (b >= 0)
        {
            for (int tau = 0; tau <= maxLag; ++tau)
                r[(size_t)tau] = spectrum[(size_t)tau].imag();
            analyseFrame (b);
        }
    };

    // Holds a loud frame until the next loud one turns up; the two need not be neighbours. Frames
    // under the gate keep no candidates and zero voicing, so the path can only pass them as
    // unvoiced.
    int waiting = -1;
    for (int i = 0; i < count; ++i)
    {
        if (i % 128 == 0)
        {
            if (params.progress)
                params.progress (0.05f + 0.9f * (float)i / (float)count);
            if (params.shouldCancel && params.shouldCancel())
            {
                for (auto& f : contour.frames)
                    f.f0Hz = 0.0f;
                return contour;
            }
        }
        if (rms[(size_t)i] < gate)
            continue;
        if (waiting < 0)
            waiting = i;
        else
        {
            analysePair (waiting, i);
            waiting = -1;
        }
    }
    if (waiting >= 0)
        analysePair (waiting, -1);

    // Viterbi: states 0..K-1 are candidate slots, K is unvoiced.
    const double p = std::clamp ((double)params.voicingSwitchProbability, 0.0001, 0.5);
    // At 0.02, staying costs about 0.02 and switching about 3.9. The clamp on p keeps both logs
    // finite.
    const double stay = std::log (1.0 - p), change = std::log (p);
    const double width = std::max ((double)params.transitionCents, 1.0);
    const int S = K + 1;
    std::vector<double> previous ((size_t)S), current ((size_t)S);
    std::vector<int> back ((size_t)count * (size_t)S, K);
    // Log score of a state in frame t. Real candidates are floored at log(1e-6), while an empty
    // slot gets -1e30, which the loop below recognises and skips.
    auto emission = [&] (int t, int c)
    {
        const double v = contour.frames[(size_t)t].voicing;
        if (c == K)
            return std::log (std::max (1.0 - v, 1e-6));
        if (c >= candidateCount[(size_t)t])
            return -1e30;
        return std::log (std::max (table[(size_t)t * (size_t)K + (size_t)c].probability * v, 1e-6));
    };
    for (int c = 0; c < S; ++c)
        previous[(size_t)c] = emission (0, c);
    for (int t = 1; t < count; ++t)
    {
        for (int c = 0; c < S; ++c)
        {
            const double e = emission (t, c);
            if (e <= -1e29)
            {
                current[(size_t)c] = -1e30;
                continue;
            }
            // Starts from unvoiced, and a candidate must be strictly better to replace it, so a
            // tie goes to unvoiced.
            double best = previous[(size_t)K] + (c == K ? stay : change);
            int from = K;
            for (int j = 0; j < candidateCount[(size_t)t - 1]; ++j)
            {
                double s = previous[(size_t)j];
                if (c == K)
                    s += change;
                else
                {
                    const double d = (table[(size_t)t * (size_t)K + (size_t)c].semitones
                                      - table[(size_t)(t - 1) * (size_t)K + (size_t)j].semitones)
                                     * 100.0 / width;
                    // The penalty grows with the square of the jump. At a width of 60, a 60-cent
                    // step costs 0.5 and an octave 200, so an octave leap is far dearer than
                    // dropping to unvoiced and back, at about 7.8 for the two switches.
                    s += stay - 0.5 * d * d;
                }
                if (s > best)
                {
                    best = s;
                    from = j;
                }
            }
            current[(size_t)c] = best + e;
            back[(size_t)t * (size_t)S + (size_t)c] = from;
        }
        std::swap (previous, current);
    }
    int state = K;
    for (int c = 0; c < K; ++c)
        if (previous[(size_t)c] > previous[(size_t)state])
            state = c;
    // Walks the stored choices back from the best final state. A candidate under minClarity leaves
    // its frame unvoiced but still leads on to the frame before it.
    for (int t = count - 1; t >= 0; --t)
    {
        if (state < K && state < candidateCount[(size_t)t])
        {
            const auto& cand = table[(size_t)t * (size_t)K + (size_t)state];
            auto& frame = contour.frames[(size_t)t];
            frame.clarity = std::clamp (cand.value, 0.0f, 1.0f);
            if (cand.value >= params.minClarity)
                frame.f0Hz = (float)(rate / cand.lag);
        }
        if (t > 0)
            state = back[(size_t)t * (size_t)S + (size_t)state];
    }

    if (params.tailTrimDb > 0.0f)
        trimTails (contour.frames, params.tailTrimDb);
    if (params.progress)
        params.progress (1.0f);
    return contour;
}

PitchContourSummary summarizePitchContour (const Virodad::PitchContour& contour)
{
    PitchContourSummary s;
    double claritySum = 0.0;
    for (const auto& f : contour.frames)
        if (f.levelDb >= -45.0f)
        {
            ++s.loudFrames;
            s.voicedFrames += f.f0Hz > 0.0f ? 1 : 0;
            claritySum += f.clarity;
        }
    if (s.loudFrames == 0)
        return s;
    s.meanClarity = claritySum / s.loudFrames;
    s.voicedFraction = (double)s.voicedFrames / s.loudFrames;
    // Under 80 loud frames is too little evidence to call a clip unpitched. Otherwise either test
    // is enough: 90 voiced of 200 is only 0.45, but a mean clarity of 0.82 still passes.
    s.looksPitched = s.loudFrames < 80 || s.voicedFraction >= 0.5 || s.meanClarity >= 0.8;
    return s;
}
