/*
 * Filters, delays and scales a wet buffer block by block, while the class objects carry delay
 * rings, oscillator phases and filter memory from one block to the next. Calling prepare sizes
 * that storage for a sample rate, apply or process then advances it per sample, and reset silences
 * it without resizing. The tail-settings functions hold no state and return plain figures for a
 * block. Spring, plate and Expanse feedback follow one pattern: room size sets a base, freeze
 * raises it toward a ceiling, and reverbFeedbackCompensation lowers the input gain to match.
 */
#include "effects/dsp/ReverbModeRoutines.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Reads between two neighbouring samples. With 10 slots, writeIndex 2 and delay 3.25, pos wraps to
// 8.75, so the result is a quarter of slot 8 and three quarters of slot 9. Callers keep delay at 1
// or more, since less would blend in the slot about to be overwritten, which holds the oldest
// sample.
float linearRead (const std::vector<float>& ring, int writeIndex, float delay) noexcept
{
    const int length = (int)ring.size();
    float pos = (float)writeIndex - delay;
    while (pos < 0.0f)
        pos += (float)length;
    int i0 = (int)pos;
    // Adding length to a tiny negative pos can round to exactly length, one past the last slot.
    if (i0 >= length)
        i0 -= length;
    const int i1 = i0 + 1 < length ? i0 + 1 : 0;
    const float t = pos - (float)(int)pos;
    return ring[(size_t)i0] + (ring[(size_t)i1] - ring[(size_t)i0]) * t;
}

void rotate (float& x, float& y, float s, float c) noexcept
{
    const float nx = x * c + y * s;
    y = y * c - x * s;
    x = nx;
}

// Run once after each block, because rounding in rotate slowly changes the oscillator's length and
// with it the modulation depth.
void renormalise (float& x, float& y) noexcept
{
    const float length2 = x * x + y * y;
    if (length2 <= 1e-8f)
    {
        x = 0.0f;
        y = 1.0f;
        return;
    }
    const float inv = 1.0f / std::sqrt (length2);
    x *= inv;
    y *= inv;
}
} // namespace

// A recirculating gain m sums to a tail energy proportional to 1 / (1 - m * m), so the root of the
// ratio evens out the level. Base 0.6 and feedback 0.8 give sqrt (0.36 / 0.64) = 0.75; equal
// values give 1.
float reverbFeedbackCompensation (float feedback, float base) noexcept
{
    const float m = std::max (std::min (feedback, 0.99999f), 0.0f);
    const float b = std::max (std::min (base, 0.99999f), 0.0f);
    return std::clamp (std::sqrt ((1.0f - m * m) / std::max (1.0f - b * b, 1e-9f)), 0.002f, 1.0f);
}

float reverbToneCorner (float brightHz, float darkHz, float damping, double sampleRate) noexcept
{
    // Both frequencies must be above zero. 12000 and 2000 Hz at damping 0.5 give about 4899 Hz,
    // the geometric mean; the clamp below then keeps the corner under Nyquist.
    const float corner = brightHz * std::pow (darkHz / brightHz, std::clamp (damping, 0.0f, 1.0f));
    return std::clamp (corner, 20.0f, 0.45f * (float)std::max (sampleRate, 1.0));
}

void ModulatedDiffusion::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    const float bases[2] = {0.007f, 0.0113f};
    // The right channel starts a quarter cycle from the left on both lines, so at equal rates
    // their delays do not move in step.
    const float phases[2][2] = {{0.0f, juce::MathConstants<float>::pi / 4.0f},
                                {juce::MathConstants<float>::pi / 2.0f, 3.0f * juce::MathConstants<float>::pi / 4.0f}};
    // Room for 2.5 ms of modulation beyond the base delay; apply limits its depth to what the ring
    // can hold.
    const float spare = 0.0025f * (float)sampleRate;
    for (int c = 0; c < 2; ++c)
        for (int l = 0; l < 2; ++l)
        {
            auto& line = lines[(size_t)c][(size_t)l];
            line.baseDelay = bases[l] * (float)sampleRate;
            line.ring.assign ((size_t)std::ceil (line.baseDelay + spare) + 4, 0.0f);
            line.gain = 0.5f;
            line.startX = std::sin (phases[c][l]);
            line.startY = std::cos (phases[c][l]);
        }
    reset();
}

void ModulatedDiffusion::reset() noexcept
{
    for (auto& channel : lines)
        for (auto& line : channel)
        {
            std::fill (line.ring.begin(), line.ring.end(), 0.0f);
            line.writeIndex = 0;
            line.x = line.startX;
            line.y = line.startY;
        }
}

void ModulatedDiffusion::apply (juce::AudioBuffer<float>& wet, const ReverbModeTuning& tuning, int n,
                                int numChannels) noexcept
{
    if (!tuning.diffusion || n <= 0)
        return;
    const float sr = (float)std::max (sampleRate, 1.0);
    for (int c = 0; c < std::min (numChannels, 2); ++c)
    {
        auto& a = lines[(size_t)c][0];
        auto& b = lines[(size_t)c][1];
        auto depthOf = [&] (const Line& line)
        {
            // At 48 kHz line A has a base of 336 samples and a ring of about 460, so the depth
            // stops near 120 samples, however large the tuning's figure is.
            return std::clamp (tuning.modulationDepthMs * 0.001f * sr, 0.0f,
                               std::max (0.0f, (float)line.ring.size() - 4.0f - line.baseDelay));
        };
        const float depthA = depthOf (a), depthB = depthOf (b);
        const float wA = (float)(twoPi * tuning.rateAHz / sr), wB = (float)(twoPi * tuning.rateBHz / sr);
        const float sA = std::sin (wA), cA = std::cos (wA), sB = std::sin (wB), cB = std::cos (wB);
        const float maxA = (float)a.ring.size() - 2.0f, maxB = (float)b.ring.size() - 2.0f;

        auto* data = wet.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            const float x = data[i];
            // The delayed sample is read before the write, so the ring still holds its full
            // history. With gain 0.5 an impulse of 1 leaves this all-pass as -0.5 at once and as
            // 0.75 one delay later.
            const float dA = std::clamp (a.x * depthA + a.baseDelay, 1.0f, maxA);
            const float t = read (a, dA);
            const float u = t * a.gain + x;
            a.ring[(size_t)a.writeIndex] = u;
            if (++a.writeIndex == (int)a.ring.size())
                a.writeIndex = 0;
            rotate (a.x, a.y, sA, cA);
            const float y1 = t - u * a.gain;

            const float dB = std::clamp (b.x * depthB + b.baseDelay, 1.0f, maxB);
            const float h = read (b, dB);
            const float v = h * b.gain + y1;
            b.ring[(size_t)b.writeIndex] = v;
            if (++b.writeIndex == (int)b.ring.size())
                b.writeIndex = 0;
            rotate (b.x, b.y, sB, cB);
            data[i] = h - v * b.gain;
        }
        renormalise (a.x, a.y);
        renormalise (b.x, b.y);
    }
}

float ModulatedDiffusion::read (const Line& line, float delay) noexcept
{
    return linearRead (line.ring, line.writeIndex, delay);
}

void ModeToneStage::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    // The coefficients are built here because makeHighPass allocates. The table covers modes 0 to
    // 8; the last mode gets a null slot.
    const float lowCuts[modeCount - 1] = {100, 200, 120, 280, 150, 220, 180, 130, 180};
    for (int m = 0; m < modeCount - 1; ++m)
        slots[(size_t)m] = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, lowCuts[m], 0.707f);
    slots[modeCount - 1] = nullptr;
    for (auto& f : filters)
    {
        // Starting on a real second-order slot lets reset size the filter memory now, so later
        // swaps in apply need no allocation.
        f.coefficients = slots[0];
        f.reset();
    }
    installed = -1;
    reset();
}

void ModeToneStage::reset() noexcept
{
    for (auto& f : filters)
        f.reset();
    for (auto& lp : lowPass)
        lp = {};
}

void ModeToneStage::apply (juce::AudioBuffer<float>& wet, int mode, const ReverbModeTuning& tuning, float damping,
                           int n, int numChannels) noexcept
{
    if (mode < 0 || mode >= modeCount || n <= 0)
        return;
    const int channels = std::min (numChannels, 2);
    // Mode 9 has no slot and goes straight to the low-pass, leaving installed and the filter
    // memory as they were.
    if (auto& slot = slots[(size_t)mode]; slot != nullptr)
    {
        // The slots keep their own reference to the coefficients being replaced, so the swap frees
        // nothing.
        if (mode != installed)
        {
            // Same order as the slot it replaces, so the filter keeps its state memory.
            for (auto& f : filters)
                f.coefficients = slot;
            installed = mode;
        }
        for (int c = 0; c < channels; ++c)
        {
            auto* data = wet.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                data[i] = filters[(size_t)c].processSample (data[i]);
            filters[(size_t)c].snapToZero();
        }
    }

    const double sr = std::max (sampleRate, 1.0);
    const float corner = reverbToneCorner (tuning.brightHz, tuning.darkHz, damping, sr);
    // One-pole step size for the corner: 2000 Hz at 48 kHz gives 1 - exp (-0.262), about 0.23. Two
    // such poles run in series below, so the level at the corner is roughly 6 dB down.
    const float k = std::clamp (1.0f - (float)std::exp (-twoPi * corner / sr), 0.0005f, 0.9999f);
    for (int c = 0; c < channels; ++c)
    {
        auto& s = lowPass[(size_t)c];
        auto* data = wet.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            s[0] += (data[i] - s[0]) * k;
            s[1] += (s[0] - s[1]) * k;
            data[i] = s[1];
        }
    }
}

void applyReverbWidthAndLevel (juce::AudioBuffer<float>& wet, float width, float wetLevel, int n,
                               int numChannels) noexcept
{
    const float g = wetLevel * 3.0f;
    if (numChannels >= 2)
    {
        const float w = std::clamp (width, 0.0f, 1.0f);
        auto* l = wet.getWritePointer (0);
        auto* r = wet.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            // Both channels are read before either is written. Width 1 rebuilds left and right
            // exactly apart from the gain and rounding; width 0 sends mid to both.
            const float mid = (l[i] + r[i]) * 0.5f, side = (l[i] - r[i]) * 0.5f * w;
            l[i] = (mid + side) * g;
            r[i] = (mid - side) * g;
        }
    }
    else if (numChannels == 1 && !wet.hasBeenCleared())
        wet.applyGain (0, 0, n, g);
}

SpringTailSettings springTailSettings (const ReverbShape& shape, const ReverbModeTuning& tuning) noexcept
{
    constexpr float loopTime = 0.0287f;
    const float rt = std::clamp (shape.roomSize, 0.0f, 1.0f) * 3.6f + 0.9f;
    // Loop gain that falls 60 dB in rt seconds, where rt runs from 0.9 to 4.5. Room size 0.5 gives
    // rt = 2.7 and a base of about 0.929.
    const float base = std::clamp (std::pow (10.0f, -3.0f * loopTime / std::max (rt, 0.01f)), 0.0f, 0.995f);
    const float freeze = std::min (shape.freeze, 1.0f);
    // The exponent shrinks from 1 to 0 as freeze rises, which lifts the gain toward 1: base 0.929
    // at freeze 0.5 becomes about 0.946. Full freeze would reach 1, so the ceiling holds it near
    // 0.984, a 12 second decay.
    const float f = freeze > 0.0f ? std::pow (base, 1.0f - freeze * freeze) : base;
    const float ceiling = std::clamp (std::pow (10.0f, -3.0f * loopTime / 12.0f), 0.0f, 0.995f);

    SpringTailSettings s;
    s.feedback = std::max (std::min (ceiling, f), base);
    s.inputGain = reverbFeedbackCompensation (s.feedback, base);
    // Full damping goes only three quarters of the way to darkHz on a log scale: 12000 and 2000 Hz
    // end near 3130 Hz.
    s.dampingHz =
        tuning.brightHz * std::pow (tuning.darkHz / tuning.brightHz, std::clamp (0.75f * shape.damping, 0.0f, 1.0f));
    s.lowHz = 180.0f;
    s.dispersion = std::clamp (shape.warp, 0.0f, 1.0f) * 0.5f + 0.45f;
    s.width = std::clamp (shape.width, 0.0f, 1.0f);
    return s;
}

PlateTailSettings plateTailSettings (int mode, const ReverbShape& shape, const ReverbModeTuning& tuning,
                                     float loopTime) noexcept
{
    constexpr int modulatedHall = 7, shimmerMode = 8;
    // These limits map room size to the base feedback; the plain plate at 0.5 gets 0.759 * 0.5 +
    // 0.2 = 0.5795.
    const float lo = mode == modulatedHall || mode == shimmerMode ? 0.02f : 0.2f;
    const float hi = mode == shimmerMode ? 0.99f : 0.959f;
    const float base = (hi - lo) * shape.roomSize + lo;
    const float freeze = std::min (shape.freeze, 1.0f);
    const float p = freeze > 0.0f ? 1.0f - freeze * freeze : 1.0f;
    const float f = freeze > 0.0f ? std::pow (base, p) : base;
    // The factor 0.75 is 3 / 4: it spreads a 60 dB fall in 45 seconds over four feedback gains per
    // loop.
    const float ceiling =
        loopTime <= 0.0f ? 0.9995f : std::clamp (std::pow (10.0f, -0.75f * loopTime / 45.0f), 0.0f, 0.9995f);

    PlateTailSettings s;
    // Base wins over the ceiling where they cross: a loopTime of 1.6 caps at about 0.94, yet a
    // plain plate at full room size keeps 0.959.
    s.feedback = std::max (std::min (ceiling, f), base);
    // As freeze nears 1, p nears 0 and the corner returns to brightHz, whatever the damping.
    s.dampingHz = tuning.brightHz *
                  std::pow (tuning.darkHz / tuning.brightHz, std::clamp (0.75f * shape.damping * p, 0.0f, 1.0f));
    if (mode == shimmerMode)
    {
        s.highHz = 9000.0f;
        s.lowHz = 120.0f;
        s.shimmer = std::clamp (shape.shimmerAmount, 0.0f, 1.0f);
    }
    else if (mode == modulatedHall)
    {
        s.highHz = 11000.0f;
        s.lowHz = 80.0f;
    }
    // Compensation compares whole-loop gains, so it takes the fourth power, matching the four
    // gains per loop in the ceiling.
    const auto fourth = [] (float v) { return v * v * v * v; };
    s.inputGain = reverbFeedbackCompensation (fourth (s.feedback), fourth (base));
    s.excursion = tuning.excursion;
    return s;
}

void ExpanseReverbNetwork::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    const int bases[4] = {4801, 6421, 8269, 10007};
    // The longest read is 4.5 times the base at full room size, plus 12 percent at full warp, or
    // 5.04 times; 5.5 leaves a margin.
    for (int k = 0; k < 4; ++k)
        lines[(size_t)k].ring.assign ((size_t)std::ceil (bases[k] * sampleRate / 44100.0 * 5.5), 0.0f);
    reset();
}

void ExpanseReverbNetwork::reset() noexcept
{
    for (auto& line : lines)
    {
        std::fill (line.ring.begin(), line.ring.end(), 0.0f);
        line.writeIndex = 0;
        line.x = 0.0f;
        line.y = 1.0f;
        line.lowPass = line.dcOut = 0.0f;
    }
}

float ExpanseReverbNetwork::baseFor (const ReverbShape& shape) noexcept
{
    return std::clamp (shape.roomSize * 0.62f + 0.3f, 0.0f, 0.999f);
}

float ExpanseReverbNetwork::feedbackFor (const ReverbShape& shape) noexcept
{
    const float t = std::clamp (shape.freeze, 0.0f, 1.0f);
    const float base = baseFor (shape);
    const float ceiling =
        std::clamp (std::pow (10.0f, (shape.roomSize * 3.5f + 1.0f) * 0.16721088f * -3.0f / 45.0f), 0.0f, 0.9995f);
    // Room size 0.5 has base 0.61: freeze 0.5 gives about 0.69 and full freeze stops at the
    // ceiling, about 0.932. At room size 1 the ceiling, about 0.891, lies below base 0.92, so the
    // result stays at base for any freeze.
    const float f = t > 0.0f ? std::pow (base, 1.0f - t * t) : base;
    return std::max (std::min (ceiling, f), base);
}

void ExpanseReverbNetwork::process (juce::AudioBuffer<float>& wet, const ReverbShape& shape, int n, int numChannels) noexcept
{
    if (n <= 0 || numChannels <= 0 || lines[0].ring.empty())
        return;
    const float feedback = feedbackFor (shape);
    const float inputGain = 0.25f * reverbFeedbackCompensation (feedback, baseFor (shape));
    // This is the low-pass step, so smaller is darker: damping 0 gives 0.95 and damping 1 gives
    // 0.1.
    const float d = std::clamp (0.95f - shape.damping * 0.85f, 0.05f, 0.95f);
    const float scale = shape.roomSize * 3.5f + 1.0f;
    const int bases[4] = {4801, 6421, 8269, 10007};
    const float rates[4] = {0.13f, 0.17f, 0.23f, 0.31f};
    float delay[4], depth[4], rs[4], rc[4];
    for (int k = 0; k < 4; ++k)
    {
        delay[k] = (float)(bases[k] * sampleRate / 44100.0) * scale;
        depth[k] = delay[k] * shape.warp * 0.12f;
        const double w = twoPi * rates[k] / sampleRate;
        rs[k] = (float)std::sin (w);
        rc[k] = (float)std::cos (w);
    }
    const int channels = std::min (numChannels, 2);
    const float width = std::clamp (shape.width, 0.0f, 1.0f);

    for (int i = 0; i < n; ++i)
    {
        // The input frame is summed to mono before the output overwrites it in the same buffer.
        float x = 0.0f;
        for (int c = 0; c < channels; ++c)
            x += wet.getSample (c, i);
        x = x / (float)channels * inputGain;

        float a[4];
        // All four lines are read before any is written, because every matrix row needs the full
        // set of outputs.
        for (int k = 0; k < 4; ++k)
        {
            auto& line = lines[(size_t)k];
            const float at = std::clamp (delay[k] + line.x * depth[k], 1.0f, (float)line.ring.size() - 2.0f);
            a[k] = linearRead (line.ring, line.writeIndex, at);
            rotate (line.x, line.y, rs[k], rc[k]);
        }
        // The factor 0.5 makes the matrix orthogonal, so mixing adds no energy: a single 1 becomes
        // four values of size 0.5, whose squares still sum to 1.
        const float y[4] = {(a[0] + a[1] + a[2] + a[3]) * 0.5f, (a[0] - a[1] + a[2] - a[3]) * 0.5f,
                            (a[0] + a[1] - a[2] - a[3]) * 0.5f, (a[0] - a[1] - a[2] + a[3]) * 0.5f};
        for (int k = 0; k < 4; ++k)
        {
            auto& line = lines[(size_t)k];
            // The old low-pass value is the DC blocker's previous input. A constant level gives a
            // difference of zero, and dcOut then fades by 0.995 per sample instead of building up
            // in the loop.
            const float previous = line.lowPass;
            line.lowPass += (y[k] * feedback + x - line.lowPass) * d;
            line.dcOut = line.lowPass - previous + 0.995f * line.dcOut;
            line.ring[(size_t)line.writeIndex] = line.dcOut;
            if (++line.writeIndex == (int)line.ring.size())
                line.writeIndex = 0;
        }

        const float p = (a[3] + a[1]) * shape.wet, q = (a[2] + a[0]) * shape.wet;
        const float mid = (p + q) * 0.5f;
        if (channels == 1)
            wet.setSample (0, i, mid);
        else
        {
            const float side = (q - p) * 0.5f * width;
            wet.setSample (0, i, mid + side);
            wet.setSample (1, i, mid - side);
        }
    }
    for (auto& line : lines)
        renormalise (line.x, line.y);
}
