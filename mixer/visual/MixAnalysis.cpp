#include "mixer/visual/MixAnalysis.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>

namespace Virodad::VisualMixer
{
namespace
{
// What a spectrum of one size at one rate needs, made once: the transform, the
// window, each bin's log frequency and the work buffers. Per thread, as the
// analysis runs on the message thread and in tests on others.
struct SpectrumTables
{
    SpectrumTables (int o, double r) : order (o), rate (r), fft (o)
    {
        const int size = 1 << order;
        window.resize ((size_t)size);
        for (int i = 0; i < size; ++i)
            window[(size_t)i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float)i / (float)(size - 1));
        logHz.assign ((size_t)(size / 2), 0.0);
        for (int b = 1; b < size / 2; ++b)
            logHz[(size_t)b] = std::log2 (b * rate / size);
        data.resize ((size_t)(2 * size));
        energy.resize ((size_t)(size / 2));
    }
    int order;
    double rate;
    juce::dsp::FFT fft;
    std::vector<float> window, data;
    std::vector<double> logHz, energy;
};

SpectrumTables& spectrumTables (int order, double rate)
{
    thread_local std::unique_ptr<SpectrumTables> tables;
    if (tables == nullptr || tables->order != order || tables->rate != rate)
        tables = std::make_unique<SpectrumTables> (order, rate);
    return *tables;
}
} // namespace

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
    auto& t = spectrumTables (order, rate);
    auto& data = t.data;
    std::fill (data.begin(), data.end(), 0.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t)i] = 0.5f * (left[n - size + i] + right[n - size + i]) * t.window[(size_t)i];
    t.fft.performFrequencyOnlyForwardTransform (data.data());
    double total = 0, weighted = 0;
    auto& energy = t.energy;
    std::fill (energy.begin(), energy.end(), 0.0);
    for (int b = 1; b < size / 2; ++b)
    {
        const double hz = b * rate / size;
        if (hz < 20.0)
            continue;
        const double e = (double)data[(size_t)b] * data[(size_t)b];
        energy[(size_t)b] = e;
        total += e;
        weighted += e * t.logHz[(size_t)b];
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
