/*
 * Turns one WAV recording into two sets of normalised clips and a noise bed, held together in one
 * bank. The analysis measures the mid signal's peak in 5 ms frames, joins loud frames into events
 * and cuts each event out as a strong or a weak clip. The same events are then turned down in a
 * full copy of the recording, which is high-passed, levelled and crossfaded into a loop. A step
 * that gives up returns the bank early, so loaded is set last, once clips and bed are in place.
 */
#include "effects/dsp/VinylArtifactBank.h"

// Builds without the resource table (the fuzz build) get the empty bank and the synthesised clicks.
#if __has_include("resources/BinaryData.h")
    #include "resources/BinaryData.h"
    #define VIRODAD_HAS_RESOURCES 1
#else
    #define VIRODAD_HAS_RESOURCES 0
#endif
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace
{
// A run of loud frames: first and last are inclusive frame numbers, not samples, and peak is the
// loudest mid level in the run.
struct Event
{
    int first, last;
    float peak;
};
} // namespace

const VinylArtifactBank& VinylArtifactBank::instance()
{
    static const VinylArtifactBank bank = []
    {
#if VIRODAD_HAS_RESOURCES
        // The named block itself: this one needs no look-up by name.
        constexpr int size = BinaryData::vinyl_artifacts_wavSize;
        return size > 0 ? fromWavData (BinaryData::vinyl_artifacts_wav, (size_t)size) : VinylArtifactBank{};
#else
        return VinylArtifactBank{};
#endif
    }();
    return bank;
}

VinylArtifactBank VinylArtifactBank::fromWavData (const void* data, size_t size)
{
    VinylArtifactBank bank;
    juce::WavAudioFormat wav;
    // The stream reads the caller's bytes without copying them, so data must stay valid until this
    // call returns; the clips and the bed are copies.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || !(reader->sampleRate > 0.0))
        return bank;
    const double sr = reader->sampleRate;
    bank.sampleRate = sr;
    const int n = (int)std::min<juce::int64> (reader->lengthInSamples, (juce::int64)(sr * 60.0));
    juce::AudioBuffer<float> audio (2, n);
    reader->read (&audio, 0, n, 0, true, true);
    if (reader->numChannels == 1)
        audio.copyFrom (1, 0, audio, 0, 0, n);
    const float* L = audio.getReadPointer (0);
    const float* R = audio.getReadPointer (1);

    const int P = std::max (1, (int)(sr * 0.005));
    const int F = n / P;
    if (F < 16)
        return bank;
    std::vector<float> frames ((size_t)F);
    for (int f = 0; f < F; ++f)
    {
        float m = 0.0f;
        for (int i = f * P; i < (f + 1) * P; ++i)
            m = std::max (m, std::abs ((L[i] + R[i]) * 0.5f));
        frames[(size_t)f] = m;
    }
    const float v = *std::max_element (frames.begin(), frames.end());
    auto sorted = frames;
    std::nth_element (sorted.begin(), sorted.begin() + F / 2, sorted.end());
    const float median = sorted[(size_t)F / 2];
    // With a loudest frame of 0.8 and a median of 0.005, T is max (0.04, 0.02) = 0.04, and an
    // event counts as strong above 0.06.
    const float T = std::max (0.05f * v, 4.0f * median);
    const float strongThreshold = 1.5f * T;
    if (!(T > 0.0f))
        return bank;

    std::vector<Event> events;
    int previous = -1000;
    for (int f = 0; f < F; ++f)
    {
        const float x = frames[(size_t)f];
        if (!(x > T))
            continue;
        // Loud frames up to 10 frames (50 ms) apart join one event, so a crackle with short gaps
        // is not split.
        if (!events.empty() && f - previous < 11)
        {
            events.back().last = f;
            events.back().peak = std::max (events.back().peak, x);
        }
        else
            events.push_back ({f, f, x});
        previous = f;
    }

    std::vector<VinylArtifact> strong, weak;
    for (size_t k = 0; k < events.size(); ++k)
    {
        // A copy: the tail added to e.last below stays out of events, so the bed is later turned
        // down around the loud frames only.
        auto e = events[k];
        const int limit = k + 1 < events.size() ? events[k + 1].first : F;
        int s = e.first * P;
        for (int i = e.first * P; i < std::min ((e.last + 1) * P, n); ++i)
            if (std::abs ((L[i] + R[i]) * 0.5f) >= 0.25f * e.peak)
            {
                s = i;
                break;
            }
        s = std::max (s - (int)(sr * 0.001), 0);
        const bool isStrong = e.peak > strongThreshold;
        const int maxLength = (int)((isStrong ? 0.45 : 0.08) * sr);
        // The tail runs on while frames stay above twice the median, but stops before the next
        // event and at the length limit.
        while (e.last + 1 < F && frames[(size_t)e.last + 1] > 2.0f * median && (e.last + 1) * P - s < maxLength &&
               e.last + 1 < limit)
            ++e.last;
        const int end = std::min ({(e.last + 1) * P + (int)(sr * 0.005), s + maxLength, n});
        const int length = end - s;
        if (length <= 31)
            continue;
        VinylArtifact a;
        a.left.assign (L + s, L + end);
        a.right.assign (R + s, R + end);
        float peak = 0.0f;
        for (int i = 0; i < length; ++i)
            peak = std::max ({peak, std::abs (a.left[(size_t)i]), std::abs (a.right[(size_t)i])});
        if (!(peak > 0.0f))
            continue;
        // At least 32 samples are left here, so a fade-out of at most half the length never meets
        // the 16-sample fade-in.
        const int r = std::min ((int)(sr * 0.005), length / 2);
        for (int i = 0; i < length; ++i)
        {
            float g = 1.0f / peak;
            if (i < 16)
                g *= (float)i / 16.0f;
            if (r > 0 && i >= length - r)
                g *= (float)(length - i) / (float)r;
            a.left[(size_t)i] *= g;
            a.right[(size_t)i] *= g;
        }
        // The sort below goes by the level before normalising, which the samples no longer show.
        a.peak = e.peak;
        a.start = s;
        a.end = end;
        (isStrong ? strong : weak).push_back (std::move (a));
    }
    if (strong.empty() || weak.empty())
        return bank;
    std::stable_sort (strong.begin(), strong.end(),
                      [] (const VinylArtifact& a, const VinylArtifact& b) { return a.peak < b.peak; });

    std::vector<float> bedL (L, L + n), bedR (R, R + n);
    const int ramp = std::max (1, (int)(sr * 0.005));
    for (const auto& e : events)
    {
        // Brings the event's peak down to 0.8 T: with T = 0.04 and a peak of 0.32, g is 0.1.
        const float g = std::min (0.8f * T / e.peak, 1.0f);
        if (!(g < 1.0f))
            continue;
        const int from = std::max (e.first * P - ramp, 0), to = std::min ((e.last + 1) * P + ramp, n);
        for (int i = from; i < to; ++i)
        {
            const int m = std::min (i - from, to - 1 - i);
            const float gain = m < ramp ? (0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float)m / (float)ramp)) * (g - 1.0f) + 1.0f : g;
            bedL[(size_t)i] *= gain;
            bedR[(size_t)i] *= gain;
        }
    }
    const float k30 = 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * 30.0f / (float)sr);
    for (auto* bed : {&bedL, &bedR})
        for (int pass = 0; pass < 2; ++pass)
        {
            float state = 0.0f;
            for (auto& x : *bed)
            {
                state += (x - state) * k30;
                x -= state;
            }
        }
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double)bedL[(size_t)i] * bedL[(size_t)i] + (double)bedR[(size_t)i] * bedR[(size_t)i];
    const double rms = std::sqrt (sum / (2.0 * n));
    // One gain for both channels brings the bed to an RMS of 0.02 and keeps their balance; tanh
    // then holds leftover peaks within 0.12. A near-silent bed is left alone, as the division
    // would blow it up.
    if (rms > 1e-9)
        for (auto* bed : {&bedL, &bedR})
            for (auto& x : *bed)
                x = std::tanh ((float)(0.02 / rms) * x / 0.12f) * 0.12f;
    const int c = std::min ((int)(sr * 0.1), n / 4);
    const int kept = n - c;
    for (auto* bed : {&bedL, &bedR})
    {
        auto& b = *bed;
        // Blends the cut-off tail into the start. At j = 0 only b[kept] counts, the sample that
        // followed the last one kept, so the loop's wrap has no jump.
        for (int j = 0; j < c; ++j)
            b[(size_t)j] = b[(size_t)j] * ((float)j / (float)c) + b[(size_t)(kept + j)] * (1.0f - (float)j / (float)c);
        b.resize ((size_t)kept);
    }

    bank.scratches = std::move (strong);
    bank.dust = std::move (weak);
    bank.bedLeft = std::move (bedL);
    bank.bedRight = std::move (bedR);
    bank.loaded = true;
    return bank;
}
