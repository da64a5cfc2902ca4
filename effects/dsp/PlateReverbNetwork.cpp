/*
 * Holds two feedback reverbs that replace the first two channels of a buffer with their wet sound.
 * The plate sends a mono sum through four all-pass diffusers into two tank halves that feed each
 * other, and builds left and right from taps inside the tank. The spring runs three independent
 * modulated delay loops, each with a chain of all-pass sections and filters, panned by fixed
 * weights. prepare allocates the lines and must come before process; changing the plate's size
 * also clears its tail.
 */
#include "effects/dsp/PlateReverbNetwork.h"

#include <algorithm>
#include <cmath>

namespace
{
// Delays in samples at 29761 Hz, converted by `scale`: at 44100 Hz and size 1, the 4453 entry
// becomes 6598.
constexpr int lengths29761[12] = {142, 107, 379, 277, 672, 4453, 1800, 3720, 908, 4217, 2656, 3163};
constexpr double pi = 3.141592653589793;

// Coefficient c for the step y += c · (x - y): 1000 Hz at 48 kHz gives about 0.123. Higher cutoffs
// move it towards 1, where y follows x directly.
float onePoleCoefficient (float hz, double sampleRate, float highest) noexcept
{
    const float f = std::clamp (hz, 20.0f, highest);
    return std::clamp (1.0f - (float)std::exp (-2.0 * pi * f / sampleRate), 0.0f, 1.0f);
}
} // namespace

void PlateReverbNetwork::prepare (double newSampleRate)
{
    sampleRate = std::max (newSampleRate, 1.0);
    scale = (float)(sampleRate / 29761.0);
    for (int i = 0; i < lineCount; ++i)
    {
        // Room for the largest size, 2.2, plus the 9 ms tank excursion, the all-pass excursion and
        // a small margin, so setSize and process need no allocation. Raising the limits used there
        // requires the same change here.
        const int length = (int)std::ceil (2.2 * scale * lengths29761[i]) + (int)std::ceil (0.009 * sampleRate) +
                           (int)std::ceil (2.2 * scale * 16.0) + 8;
        lines[(size_t)i].allocate (length);
    }
    const double rates[4] = {0.93, 0.29, 1.31, 0.41};
    const double phases[4] = {0.0, 0.0, pi / 2.0, 3.0 * pi / 4.0};
    for (size_t i = 0; i < 4; ++i)
        lfo[i].setup (sampleRate, rates[i], phases[i]);
    const GrainPitchShifter::Config grains{1200, 0.0f, false};
    for (size_t i = 0; i < 4; ++i)
    {
        // Even shifters get ratio 4 and odd ones 2, so each tank half, which uses a neighbouring
        // pair, blends both.
        const double ratio = i % 2 == 0 ? 4.0 : 2.0;
        shifters[i].prepare (sampleRate, ratio, ratio, grains);
    }
    applySize();
    clear();
}

void PlateReverbNetwork::applySize() noexcept
{
    excursion = scale * 16.0f * size;
    for (int i = 0; i < lineCount; ++i)
    {
        const int d = (int)std::floor (scale * size * (float)lengths29761[i]);
        lines[(size_t)i].delay = d < 3 ? 2 : d;
    }
}

void PlateReverbNetwork::clear() noexcept
{
    for (auto& l : lines)
        l.clear();
    for (auto& p : lfo)
        p.restart();
    inputLowPass = 0.0f;
    for (auto& half : tankLowPass)
        half = {};
    tankHighPass = {};
    shimmerLowPass = {};
    for (auto& s : shifters)
        s.reset();
}

void PlateReverbNetwork::setSize (float newSize) noexcept
{
    // A non-finite size falls back to 1. An unchanged size returns early because the clear() below
    // would cut off a sounding tail.
    const float s = std::clamp (std::isfinite (newSize) ? newSize : 1.0f, 1.0f, 2.2f);
    if (s == size)
        return;
    size = s;
    applySize();
    clear();
}

int PlateReverbNetwork::tap (int length) const noexcept
{
    return std::max (2, (int)std::floor (scale * size * (float)length));
}

void PlateReverbNetwork::process (const PlateTailSettings& settings, juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;
    const float highest = 0.49f * (float)sampleRate;
    const float bandwidth = onePoleCoefficient (settings.highHz, sampleRate, highest);
    const float damping = onePoleCoefficient (settings.dampingHz, sampleRate, highest);
    const float highPass = onePoleCoefficient (settings.lowHz, sampleRate, highest);
    const float shimmerCoefficient = onePoleCoefficient (2000.0f, sampleRate, std::min (highest, 2000.0f));
    const float decay = settings.feedback;
    const float shimmer = std::clamp (settings.shimmer, 0.0f, 1.0f);
    // Square roots keep the two powers summing to 1: shimmer 0.25 mixes 0.5 wet with 0.866 dry.
    const float shimmerWet = std::sqrt (shimmer), shimmerDry = std::sqrt (1.0f - shimmer);
    // Milliseconds to samples; the ceiling of 9 matches what prepare reserved, 432 samples at 48
    // kHz.
    const float tankModulation = std::clamp (settings.excursion, 0.0f, 9.0f) * 0.001f * (float)sampleRate;

    const int t266 = tap (266), t2974 = tap (2974), t1913 = tap (1913), t1996 = tap (1996), t1990 = tap (1990),
              t187 = tap (187), t1066 = tap (1066), t353 = tap (353), t3627 = tap (3627), t1228 = tap (1228),
              t2673 = tap (2673), t2111 = tap (2111), t335 = tap (335), t121 = tap (121);
    auto& L = lines;
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    for (int i = 0; i < n; ++i)
    {
        float x = (left[i] + right[i]) * 0.5f * settings.inputGain;
        inputLowPass += bandwidth * (x - inputLowPass);
        x = inputLowPass;
        x = L[in142].allPass (x, 0.75f);
        x = L[in107].allPass (x, 0.75f);
        x = L[in379].allPass (x, 0.625f);
        x = L[in277].allPass (x, 0.625f);

        // Both tank ends are read before either half writes, so the halves exchange signals from
        // the same moment, whichever runs first.
        float a = L[line3720].output();
        float b = L[line3163].output();
        if (shimmer > 0.0f)
        {
            const float shiftedA = (shifters[0].process (a) + shifters[1].process (a)) * 0.70710677f;
            const float shiftedB = (shifters[2].process (b) + shifters[3].process (b)) * 0.70710677f;
            shimmerLowPass[0] += shimmerCoefficient * (shiftedA - shimmerLowPass[0]);
            shimmerLowPass[1] += shimmerCoefficient * (shiftedB - shimmerLowPass[1]);
            a = shimmerWet * shimmerLowPass[0] + shimmerDry * a;
            b = shimmerWet * shimmerLowPass[1] + shimmerDry * b;
        }

        // One tank half: modulated all-pass, modulated line, damping, high-pass, decay, all-pass, line.
        auto half = [&] (int side, float input, int apIndex, ReverbPhasor& apLfo, int lineIndex, ReverbPhasor& lineLfo,
                         int ap2Index, int outIndex)
        {
            auto& ap = L[(size_t)apIndex];
            const float d = ap.readFractional ((float)ap.delay + apLfo.x * excursion);
            // An all-pass around the modulated read: substituting v gives y = 0.7 · input + 0.51 ·
            // d.
            const float v = input - 0.7f * d;
            ap.write (v);
            float y = d + 0.7f * v;

            auto& line = L[(size_t)lineIndex];
            const float delayed = line.readFractional ((float)line.delay + lineLfo.x * tankModulation);
            line.write (y);
            y = delayed;

            auto& lp = tankLowPass[(size_t)side];
            lp[0] += damping * (y - lp[0]);
            lp[1] += damping * (lp[0] - lp[1]);
            y = lp[1];
            tankHighPass[(size_t)side] += highPass * (y - tankHighPass[(size_t)side]);
            // `decay` acts here and again where the other half takes this output, so a trip
            // through one half scales by its square: 0.5 gives 0.25, and the full loop 0.0625,
            // before filter losses.
            y = (y - tankHighPass[(size_t)side]) * decay;
            y = L[(size_t)ap2Index].allPass (y, 0.5f);
            L[(size_t)outIndex].write (y);
        };
        half (0, decay * b + x, ap672, lfo[0], line4453, lfo[1], ap1800, line3720);
        half (1, decay * a + x, ap908, lfo[2], line4217, lfo[3], ap2656, line3163);
        for (auto& p : lfo)
            p.rotate();

        // Left takes its added taps from the second half and subtracts those of the first; right
        // mirrors this, which decorrelates the channels although the tank's input is mono.
        left[i] = 0.3f * (L[line4217].read (t266) + L[line4217].read (t2974) - L[ap2656].read (t1913) +
                          L[line3163].read (t1996) - L[line4453].read (t1990) - L[ap1800].read (t187) -
                          L[line3720].read (t1066));
        right[i] = 0.3f * (L[line4453].read (t353) + L[line4453].read (t3627) - L[ap1800].read (t1228) +
                           L[line3720].read (t2673) - L[line4217].read (t2111) - L[ap2656].read (t335) -
                           L[line3163].read (t121));
    }
    // The floor is a squared length: phase 0 once a phasor's length is 1e-6 or less.
    for (auto& p : lfo)
        p.renormalise (1e-12f);
}

void SpringReverbNetwork::prepare (double newSampleRate)
{
    sampleRate = std::max (newSampleRate, 1.0);
    const double seconds[3] = {0.0287, 0.0331, 0.0393};
    const double depths[3] = {0.00016, 0.00021, 0.00013};
    const double rates[3] = {0.33, 0.47, 0.61};
    for (size_t k = 0; k < 3; ++k)
    {
        auto& s = springs[k];
        // At 48 kHz the first spring gets a base of 1377 samples, a depth of 7.68 and a line of
        // 1393. The base far exceeds the depth, so the modulated read stays behind the write
        // position.
        s.base = (float)std::max (8.0, std::floor (seconds[k] * sampleRate));
        s.depth = (float)(depths[k] * sampleRate);
        s.line.allocate ((int)std::ceil (s.depth) + (int)s.base + 8);
        s.lfo.setup (sampleRate, rates[k], 2.0 * pi * (double)k / 3.0);
    }
    clear();
}

void SpringReverbNetwork::clear() noexcept
{
    for (auto& s : springs)
    {
        s.line.clear();
        s.x1.fill (0.0f);
        s.y1.fill (0.0f);
        s.lowPass1 = s.lowPass2 = s.highPass = 0.0f;
        s.lfo.restart();
    }
}

void SpringReverbNetwork::process (const SpringTailSettings& settings, float wet, juce::AudioBuffer<float>& buffer,
                                   int numChannels, int n) noexcept
{
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;
    const float highest = 0.49f * (float)sampleRate;
    const float lowPass = onePoleCoefficient (settings.dampingHz, sampleRate, highest);
    const float highPass = onePoleCoefficient (settings.lowHz, sampleRate, highest);
    // Keeps the pole of each all-pass section below 1, where its feedback would stop dying away.
    const float g = std::min (settings.dispersion, 0.95f);
    const float feedback = settings.feedback;
    const float inputScale = 0.5f * settings.inputGain;
    const float width = std::clamp (settings.width, 0.0f, 1.0f);
    constexpr float weightsL[3] = {1.0f, 0.38f, 0.72f}, weightsR[3] = {0.38f, 1.0f, 0.72f};
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    for (int i = 0; i < n; ++i)
    {
        const float input = left[i] + right[i];
        float y[3];
        for (size_t k = 0; k < 3; ++k)
        {
            auto& s = springs[k];
            y[k] = s.line.readFractional (s.base + s.lfo.x * s.depth);
            s.lfo.rotate();
        }
        // The three chains side by side: independent, so their latencies overlap.
        auto& a = springs[0];
        auto& b = springs[1];
        auto& c = springs[2];
        for (size_t j = 0; j < (size_t)sections; ++j)
        {
            // Each section is a first-order all-pass: levels are kept, but with positive g the
            // lows lag, by (1 + g) / (1 - g) samples near 0 Hz. For g = 0.6 that is 4, against
            // 0.25 at half the sample rate, so the chain smears a click into a chirp. Outputs are
            // computed before `x1` and `y1` are replaced, as they need the previous sample's
            // values.
            const float oa = -g * y[0] + a.x1[j] + g * a.y1[j];
            const float ob = -g * y[1] + b.x1[j] + g * b.y1[j];
            const float oc = -g * y[2] + c.x1[j] + g * c.y1[j];
            a.x1[j] = y[0], b.x1[j] = y[1], c.x1[j] = y[2];
            a.y1[j] = oa, b.y1[j] = ob, c.y1[j] = oc;
            y[0] = oa, y[1] = ob, y[2] = oc;
        }
        float sumL = 0.0f, sumR = 0.0f;
        for (size_t k = 0; k < 3; ++k)
        {
            auto& s = springs[k];
            float v = y[k];
            s.lowPass1 += lowPass * (v - s.lowPass1);
            s.lowPass2 += lowPass * (s.lowPass1 - s.lowPass2);
            v = s.lowPass2;
            s.highPass += highPass * (v - s.highPass);
            v -= s.highPass;
            // What returns to the line has already passed the dispersion and the filters, so each
            // echo comes back more smeared and duller than the last.
            s.line.write (feedback * v + input * inputScale);
            sumL += weightsL[k] * v;
            sumR += weightsR[k] * v;
        }
        const float l = 0.3f * sumL, r = 0.3f * sumR;
        // Mid/side width: 0 puts the same mid in both channels, 1 leaves l and r unchanged.
        const float mid = 0.5f * (l + r);
        left[i] = mid + (l - mid) * width;
        right[i] = mid + (r - mid) * width;
    }
    for (auto& s : springs)
        s.lfo.renormalise (1e-8f);
    // The gain touches only the output, so changing `wet` leaves the ringing loops alone.
    const int channels = std::min (numChannels, 2);
    for (int c = 0; c < channels; ++c)
        buffer.applyGain (c, 0, n, 3.0f * wet);
}
