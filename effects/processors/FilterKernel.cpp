/*
 * Runs up to two channels through an optional tanh drive and then one or two state-variable filter
 * stages in series. The parameter fields are read once at the start of each block; only the cutoff
 * is smoothed, so other changes take effect at block boundaries. Filter states persist between
 * blocks until clear.
 */
#include "effects/processors/FilterKernel.h"

#include <cmath>

// One sample of a trapezoidal state-variable filter; g is the tuned integrator gain and k the
// damping, 1/Q. The factor h solves the feedback loop within the same sample, so no extra delay
// detunes it.
double svfTick (SvfState& st, double x, double g, double k, int type, int character) noexcept
{
    double v = x - st.s2;
    switch (character)
    {
    // The shapers all have slope 1 at zero, so quiet signals behave as in the linear case. They
    // level off at 1, 2/3 and about 3.3.
    case 1:
        v = std::tanh (v);
        break;
    case 2:
        v = (2.0 / 3.0) * std::tanh (1.5 * v);
        break;
    case 3:
        v = v / (1.0 + 0.3 * std::abs (v));
        break;
    default:
        break;
    }
    const double h = 1.0 / (1.0 + g * (g + k));
    const double bp = h * (st.s1 + g * v);
    const double lp = st.s2 + g * bp;
    st.s1 = 2.0 * bp - st.s1;
    st.s2 = 2.0 * lp - st.s2;
    switch (type)
    {
    case 1:
        return x - k * bp - lp;
    case 2:
        return bp;
    case 3:
        return x - k * bp;
    default:
        return lp;
    }
}

// Q for each of the two stages. Both start at 0.5 when r is 0; at r = 1 they reach 14 and 8, or
// 8.4 and 4.8 for character 3. Type 3 gives both stages the same Q.
std::pair<double, double> filterStageQPair (float r, int character, int type) noexcept
{
    const double qMax = character == 3 ? 12.0 : 20.0;
    if (type == 3)
    {
        const double q = (qMax - 0.5) * r + 0.5;
        return {q, q};
    }
    return {r * (character == 3 ? 7.9 : 13.5) + 0.5, (0.4 * qMax - 0.5) * r + 0.5};
}

void FilterKernel::prepare (double rate) noexcept
{
    sampleRate = rate;
    smoothing = (float)(1.0 - std::exp (-1.0 / (0.005 * rate)));
    clear();
}

void FilterKernel::clear() noexcept
{
    states.fill ({});
    // Jumps straight to the current cutoff, so playback doesn't open with a sweep.
    smoothedCutoff = cutoff;
}

std::pair<double, double> FilterKernel::dampings() const noexcept
{
    const int t = juce::jlimit (0, 3, filterType), c = juce::jlimit (0, 3, character);
    const float r = juce::jlimit (0.0f, 1.0f, resonance);
    if (juce::jlimit (0, 1, slope) == 1)
    {
        const auto [q1, q2] = filterStageQPair (r, c, t);
        return {1.0 / q1, 1.0 / q2};
    }
    const double qMax = c == 3 ? 12.0 : 20.0;
    const double q = (qMax - 0.5) * r + 0.5;
    return {1.0 / q, 1.0 / q};
}

float FilterKernel::targetCutoff() const noexcept
{
    // Staying below half the sample rate keeps the tan argument under pi/2, where it would blow
    // up. At 32 kHz the limit is 15680 Hz.
    return cutoff < 20.0f ? 20.0f : std::min ({cutoff, (float)(0.49 * sampleRate), 20000.0f});
}

void FilterKernel::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return;
    const int t = juce::jlimit (0, 3, filterType), c = juce::jlimit (0, 3, character);
    const bool twoStages = juce::jlimit (0, 1, slope) == 1;
    const auto [k1, k2] = dampings();
    const float f = targetCutoff();
    const float d = juce::jlimit (0.0f, 1.0f, drive);
    const bool driven = d > 1.0e-4f;
    const double gainDrive = std::pow (10.0, 0.8 * d);
    // Scales the curve so that an input of 1 still comes out as 1.
    const double norm = 1.0 / std::tanh (gainDrive);
    // Even at tiny drive the normalised tanh differs from its input (0.5 becomes about 0.61), so
    // it is faded in, fully by drive 0.05.
    const double blend = std::min (20.0 * d, 1.0);

    // Ringing states can produce output from a cleared buffer, and a stale clear flag would make
    // peakOf report 0.
    buffer.setNotClear();
    // Within 0.25 Hz the cutoff snaps to its target and one tan serves the whole block; otherwise
    // it is recomputed per sample.
    const bool settled = std::abs (f - smoothedCutoff) < 0.25f;
    if (settled)
        smoothedCutoff = f;
    double g = std::tan (juce::MathConstants<double>::pi * smoothedCutoff / sampleRate);
    const int processed = std::min (channels, 2);
    float* const* data = buffer.getArrayOfWritePointers();
    for (int i = 0; i < n; ++i)
    {
        if (!settled)
        {
            smoothedCutoff += (f - smoothedCutoff) * smoothing;
            g = std::tan (juce::MathConstants<double>::pi * smoothedCutoff / sampleRate);
        }
        for (int ch = 0; ch < processed; ++ch)
        {
            double x = data[ch][i];
            if (driven)
            {
                const double y = std::tanh (gainDrive * x) * norm;
                x = blend >= 1.0 ? y : x + (y - x) * blend;
            }
            x = svfTick (states[(size_t)ch], x, g, k1, t, c);
            // States 0 and 1 belong to the first stage, 2 and 3 to the second.
            if (twoStages)
                x = svfTick (states[(size_t)ch + 2], x, g, k2, t, c);
            data[ch][i] = (float)x;
        }
    }
}
