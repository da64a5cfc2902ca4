#include "mixer/visual/MixAnalysis.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace Virodad::VisualMixer
{
MixAnalysisSettings clampedSettings (MixAnalysisSettings s)
{
    s.bandsPerOctave = juce::jlimit (1, 6, s.bandsPerOctave);
    s.smoothingSeconds = juce::jlimit (0.1, 2.0, s.smoothingSeconds);
    s.silenceTimeoutSeconds = juce::jlimit (0.1, 3.0, s.silenceTimeoutSeconds);
    s.silenceThresholdDb = juce::jlimit (-90.0, -30.0, s.silenceThresholdDb);
    return s;
}

MixAnalysisResult analyseMix (const float* left, const float* right, int n, double rate, const MixAnalysisSettings& settings)
{
    MixAnalysisResult r;
    if (left == nullptr || right == nullptr || n < 64 || rate <= 0)
        return r;
    double el = 0, er = 0, cross = 0;
    for (int i = 0; i < n; ++i)
    {
        el += (double)left[i] * left[i];
        er += (double)right[i] * right[i];
        cross += (double)left[i] * right[i];
    }
    const double meanSquare = (el + er) / (2.0 * n);
    r.levelDb = meanSquare > 1e-20 ? (float)(10.0 * std::log10 (meanSquare)) : -100.0f;
    if (r.levelDb < (float)settings.silenceThresholdDb)
    {
        r.levelDb = std::max (r.levelDb, -100.0f);
        return r;
    }
    r.valid = true;
    r.pan = (float)((er - el) / (er + el));
    // Width: how far the channels are from one scaled copy of each other.
    const double normalised = std::sqrt (el * er) > 0 ? cross / std::sqrt (el * er) : 1.0;
    r.width = (float)juce::jlimit (0.0, 1.0, 1.0 - std::abs (normalised));

    int order = 6;
    while ((2 << order) <= n && order < 13)
        ++order;
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t)(2 * size), 0.0f);
    for (int i = 0; i < size; ++i)
    {
        const float window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float)i / (float)(size - 1));
        data[(size_t)i] = 0.5f * (left[n - size + i] + right[n - size + i]) * window;
    }
    fft.performFrequencyOnlyForwardTransform (data.data());
    double total = 0, weighted = 0;
    std::vector<double> energy ((size_t)(size / 2), 0.0);
    for (int b = 1; b < size / 2; ++b)
    {
        const double hz = b * rate / size;
        if (hz < 20.0)
            continue;
        const double e = (double)data[(size_t)b] * data[(size_t)b];
        energy[(size_t)b] = e;
        total += e;
        weighted += e * std::log2 (hz);
    }
    if (total <= 0)
        return r;
    r.centroidHz = (float)std::pow (2.0, weighted / total);
    double run = 0;
    bool lowSet = false;
    for (int b = 1; b < size / 2; ++b)
    {
        run += energy[(size_t)b];
        if (!lowSet && run >= 0.1 * total)
        {
            r.lowHz = (float)(b * rate / size);
            lowSet = true;
        }
        if (run >= 0.9 * total)
        {
            r.highHz = (float)(b * rate / size);
            break;
        }
    }
    return r;
}
} // namespace Virodad::VisualMixer
