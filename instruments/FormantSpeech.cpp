/*
 * Turns phonemes into speech in three stages. Each phoneme is looked up in a fixed table and
 * adjusted for stress, giving a list of timed segments. The renderer then drives three parallel
 * resonant filters with pulses or noise, carrying phase, filter state and formant positions from
 * one segment to the next, and marks where the first vowel run lies. The player reads a finished
 * clip at a variable step and can loop part of it until it is released. Rendering grows vectors,
 * while playback only reads samples and moves its own position.
 */
#include "FormantSpeech.h"

#include <algorithm>
#include <cmath>

// The rows are positional aggregates, so a field inserted into the middle of SpeechSegment would
// shift the values after it in every row. The map is a function-local static: the first call
// builds it, and later calls return the same object.
const std::map<std::string, SpeechSegment>& speechPhonemeTable()
{
    // clang-format off
    static const std::map<std::string, SpeechSegment> table {
        { "IY", { 140, 270, 2290, 3010, 1.0f, 0.8f, 0.4f, true, false, 0, true } },
        { "IH", { 100, 390, 1990, 2550, 1.0f, 0.7f, 0.3f, true, false, 0, true } },
        { "EY", { 160, 400, 2000, 2700, 1.0f, 0.8f, 0.3f, true, false, 0, true } },
        { "EH", { 120, 530, 1840, 2480, 1.0f, 0.8f, 0.3f, true, false, 0, true } },
        { "AE", { 140, 660, 1720, 2410, 1.0f, 0.8f, 0.3f, true, false, 0, true } },
        { "AA", { 160, 730, 1090, 2440, 1.0f, 0.8f, 0.3f, true, false, 0, true } },
        { "AO", { 160, 570, 840, 2410, 1.0f, 0.8f, 0.2f, true, false, 0, true } },
        { "OW", { 160, 570, 840, 2410, 1.0f, 0.8f, 0.2f, true, false, 0, true } },
        { "UH", { 110, 440, 1020, 2240, 1.0f, 0.6f, 0.2f, true, false, 0, true } },
        { "UW", { 150, 300, 870, 2240, 1.0f, 0.6f, 0.2f, true, false, 0, true } },
        { "AH", { 100, 640, 1190, 2390, 0.9f, 0.7f, 0.3f, true, false, 0, true } },
        { "ER", { 120, 490, 1350, 1690, 1.0f, 0.6f, 0.4f, true, false, 0, true } },
        { "AY", { 180, 700, 1800, 2600, 1.0f, 0.8f, 0.3f, true, false, 0, true } },
        { "AW", { 180, 730, 1000, 2400, 1.0f, 0.7f, 0.2f, true, false, 0, true } },
        { "OY", { 180, 500, 1200, 2600, 1.0f, 0.7f, 0.3f, true, false, 0, true } },
        { "B", { 20, 120, 450, 1000, 0.9f, 0.2f, 0.1f, true, true, 0, false } },
        { "D", { 20, 400, 1200, 2600, 0.5f, 0.4f, 0.2f, true, true, 0, false } },
        { "G", { 20, 250, 2000, 3000, 0.5f, 0.3f, 0.2f, true, true, 0, false } },
        { "P", { 15, 3500, 4500, 6000, 0.2f, 0.3f, 0.4f, false, true, 0, false } },
        { "T", { 15, 2500, 5000, 7500, 0.5f, 0.4f, 0.3f, false, true, 0, false } },
        { "K", { 20, 4000, 5500, 7000, 0.3f, 0.4f, 0.5f, false, true, 0, false } },
        { "V", { 50, 220, 1100, 2200, 0.6f, 0.4f, 0.3f, true, false, 0.35f, false } },
        { "DH", { 35, 1800, 3800, 6500, 0.2f, 0.5f, 0.7f, true, false, 0.85f, false } },
        { "Z", { 60, 200, 4500, 6500, 0.5f, 0.5f, 0.6f, true, false, 0.35f, false } },
        { "ZH", { 60, 1800, 2500, 4000, 0.4f, 0.6f, 0.5f, true, false, 0.4f, false } },
        { "F", { 60, 3500, 5000, 7000, 0.2f, 0.4f, 0.5f, false, false, 0, false } },
        { "TH", { 40, 2200, 4500, 7200, 0.2f, 0.6f, 0.8f, false, false, 0, false } },
        { "S", { 70, 5000, 6500, 8000, 0.4f, 0.4f, 0.3f, false, false, 0, false } },
        { "SH", { 60, 2000, 3500, 6000, 0.4f, 0.7f, 0.5f, false, false, 0, false } },
        { "HH", { 40, 500, 1500, 2500, 0.2f, 0.2f, 0.2f, true, false, 0.8f, false } },
        { "CH", { 25, 2000, 4200, 6500, 0.4f, 0.6f, 0.5f, false, true, 0, false } },
        { "JH", { 25, 300, 2200, 3000, 0.6f, 0.5f, 0.3f, true, false, 0.2f, false } },
        { "M", { 80, 280, 900, 2200, 0.9f, 0.4f, 0.2f, true, false, 0, false } },
        { "N", { 70, 280, 1700, 2500, 0.8f, 0.5f, 0.3f, true, false, 0, false } },
        { "NG", { 80, 280, 2500, 3000, 0.9f, 0.3f, 0.2f, true, false, 0, false } },
        { "L", { 70, 350, 1100, 2800, 0.8f, 0.5f, 0.3f, true, false, 0, false } },
        { "R", { 70, 490, 1350, 1690, 1.0f, 0.6f, 0.4f, true, false, 0, false } },
        { "W", { 60, 250, 600, 2000, 1.0f, 0.4f, 0.1f, true, false, 0, false } },
        { "Y", { 60, 270, 2290, 3010, 1.0f, 0.7f, 0.3f, true, false, 0, false } },
        { "", { 30, 0, 0, 0, 0, 0, 0, false, false, 0, false } },
    };
    // clang-format on
    return table;
}

std::vector<SpeechSegment> phonemesToSegments (const Pronunciation& phonemes, float durationScale)
{
    // Stands in for a symbol the table lacks, so an unknown phoneme becomes a short, quiet, voiced
    // sound and the output keeps one segment per phoneme.
    static const SpeechSegment fallback{40, 500, 1500, 2500, 0.3f, 0.3f, 0.2f, true, false, 0, false};
    const auto& table = speechPhonemeTable();
    std::vector<SpeechSegment> out;
    out.reserve (phonemes.size());
    for (const auto& ph : phonemes)
    {
        const auto found = table.find (ph.symbol);
        auto seg = found != table.end() ? found->second : fallback;
        if (seg.vowel && ph.stress == 1)
        {
            // Primary stress makes a vowel longer and louder: AA goes from 160 to 184 ms before
            // durationScale. Vowels with a stress other than 0 or 1 keep their table values, as do
            // consonants.
            seg.durationMs *= 1.15f;
            seg.gain1 *= 1.1f;
            seg.gain2 *= 1.1f;
            seg.gain3 *= 1.1f;
        }
        else if (seg.vowel && ph.stress == 0)
        {
            // Unstressed vowels drift towards a neutral 500 and 1500 Hz, the points these two
            // formulas leave unchanged. AA moves from 730 and 1090 Hz to 707 and 1131 Hz; the
            // third formant stays put.
            seg.formant1Hz = seg.formant1Hz * 0.9f + 50.0f;
            seg.formant2Hz = seg.formant2Hz * 0.9f + 150.0f;
            seg.durationMs *= 0.85f;
            seg.gain1 *= 0.9f;
            seg.gain2 *= 0.9f;
            seg.gain3 *= 0.9f;
        }
        seg.durationMs *= durationScale;
        out.push_back (seg);
    }
    return out;
}

// Works sample by sample with state that outlives each segment, so joins do not restart the
// filters or the pitch cycle. The noise generator belongs to the voice and moves on with each
// render: a fresh voice with the same seed repeats exactly, but a second render on the same voice
// draws different noise.
SpeechClip FormantVoice::render (const std::vector<SpeechSegment>& segments, double sampleRate)
{
    SpeechClip clip;
    if (segments.empty())
        return clip;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    double previous[3] = {300.0, 1500.0, 2500.0};
    double previousExcitation = 0.0;
    double band[3]{}, low[3]{};
    double phase = 0.0;
    std::int64_t count = 0;
    bool vowelSeen = false, vowelOpen = false;

    for (const auto& seg : segments)
    {
        const float q = seg.durationMs / speed / 1000.0f;
        // At least one sample per segment, even when the duration rounds down to zero.
        const auto n = std::max<std::int64_t> (1, static_cast<std::int64_t> (static_cast<double> (q) * sampleRate));

        // Only the first run of adjacent vowels is marked. vowelSeen stays true after it, so later
        // vowels cannot move the range.
        if (seg.vowel && !vowelSeen)
        {
            clip.vowelStart = count;
            vowelSeen = vowelOpen = true;
        }
        else if (!seg.vowel && vowelOpen)
        {
            clip.vowelEnd = count;
            vowelOpen = false;
        }

        // The fades take at most a quarter of the segment each, so they never overlap, and the
        // formant glide at most half, so the target is reached before the segment ends. A 160 ms
        // segment at 44100 Hz has about 7056 samples, 200 of them in each fade and 661 in the
        // glide.
        const auto ramp = std::min<std::int64_t> (n / 4, 200);
        const auto transition = std::min<std::int64_t> (n / 2, static_cast<std::int64_t> (sampleRate * 0.015));
        const auto burstLength = static_cast<std::int64_t> (sampleRate * 0.008);
        const double quality = seg.voiced ? 18.0 : 2.5;
        const double target[3] = {seg.formant1Hz, seg.formant2Hz, seg.formant3Hz};
        const double gains[3] = {seg.gain1, seg.gain2, seg.gain3};

        clip.samples.reserve (clip.samples.size() + static_cast<std::size_t> (n));
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double w = transition < 1
                                 ? 1.0
                                 : static_cast<double> (std::min (i, transition)) / static_cast<double> (transition);
            double k[3];
            for (int j = 0; j < 3; ++j)
            {
                // The clamp comes after the shift, so it also covers the pause, whose formants are
                // 0 Hz, and high formants at low sample rates. Staying under half the sample rate
                // keeps the sine below on its rising side.
                const auto f =
                    std::clamp ((previous[j] + (target[j] - previous[j]) * w) * formantShift, 50.0, 0.45 * sampleRate);
                k[j] = 2.0 * std::sin (juce::MathConstants<double>::pi * f / sampleRate);
            }
            double a = 1.0;
            // With fewer than four samples ramp is 0 and neither branch is taken, so there is no
            // division by zero.
            if (i > n - ramp)
                a = static_cast<double> (n - i) / static_cast<double> (ramp);
            else if (i < ramp)
                a = static_cast<double> (i) / static_cast<double> (ramp);

            // Drawn for voiced samples too, where it jitters the pitch by up to 0.6 percent.
            // Adding, removing or reordering draws changes all the noise that follows.
            const double u = rng.nextFloat() * 2.0 - 1.0;
            double x;
            if (!seg.voiced)
                x = u * 0.5;
            else
            {
                phase += (u * 0.006 + 1.0) * pitchHz * twoPi / sampleRate;
                if (phase >= twoPi)
                    phase -= twoPi;
                // A raised-cosine pulse fills the first 65 percent of the cycle, climbing from 0
                // to 1, and the rest is zero. That sharp drop supplies the upper harmonics the
                // filters shape.
                const double p =
                    phase < 1.3 * juce::MathConstants<double>::pi ? 0.5 * (1.0 - std::cos (phase / 1.3)) : 0.0;
                const double b = rng.nextFloat();
                const double c = rng.nextFloat();
                x = ((c - 0.5) * 0.05 + 1.0) *
                    ((p - 0.3) * (1.0 - seg.noiseMix) + (b * 2.0 - 1.0) * seg.noiseMix * 0.4);
            }
            if (seg.burst && i < burstLength)
                x += (1.0 - static_cast<double> (i) / static_cast<double> (burstLength)) *
                     (rng.nextFloat() * 2.0 - 1.0) * 0.8;

            // Subtracting most of the previous excitation sample lifts the high frequencies before
            // filtering.
            const double e = x - 0.85 * previousExcitation;
            // The third band's new value is held aside until the output is written, so the mix
            // below reads all three bands as the previous sample left them.
            const double band3 = band[2] + k[2] * (e - low[2] - band[2] / quality);
            low[2] += k[2] * band3;

            clip.samples.push_back (
                static_cast<float> (0.5 * a * (gains[0] * band[0] + gains[1] * band[1] + gains[2] * band[2])));

            for (int j = 0; j < 2; ++j)
            {
                band[j] += k[j] * (e - low[j] - band[j] / quality);
                low[j] += k[j] * band[j];
            }
            previousExcitation = x;
            band[2] = band3;
        }
        count += n;
        // The next segment glides from these unshifted targets; formantShift is applied once,
        // inside the loop.
        for (int j = 0; j < 3; ++j)
            previous[j] = target[j];
    }

    // Without a vowel the range covers the whole clip.
    if (!vowelSeen)
    {
        clip.vowelStart = 0;
        clip.vowelEnd = count;
    }
    else if (vowelOpen)
        clip.vowelEnd = count;

    float peak = 0.0f;
    for (auto& s : clip.samples)
    {
        // Compresses what exceeds 0.2 to a quarter: 0.6 becomes 0.3, then 0.75 after the gain. The
        // final scaling puts the peak at 0.95, and a silent clip skips it to avoid dividing by
        // zero.
        if (std::abs (s) > 0.2f)
            s = std::copysign (0.2f + (std::abs (s) - 0.2f) * 0.25f, s);
        s *= 2.5f;
        peak = std::max (peak, std::abs (s));
    }
    if (peak > 0.0f)
        for (auto& s : clip.samples)
            s *= 0.95f / peak;
    return clip;
}

// Advances before it reads, so from position 0 a step of 1 returns sample 1 first. After release
// it runs forward to the end and then keeps returning the last sample.
float SpeechClipPlayer::nextSample (double step) noexcept
{
    const auto& s = source != nullptr ? *source : ownSamples;
    const auto size = s.size();
    if (size == 0)
        return 0.0f;

    if (released)
        position += step;
    else
    {
        position += forward ? step : -step;
        // The loop acts only once its start is reached, so the onset plays first; an empty or
        // reversed range disables it.
        if (loopEnd > loopStart && position >= loopStart)
        {
            if (position <= loopEnd && !playThrough)
            {
                if (forward && position >= loopEnd)
                {
                    forward = false;
                    position = 2.0 * loopEnd - position;
                }
                else if (!forward && position <= loopStart)
                {
                    forward = true;
                    position = 2.0 * loopStart - position;
                }
            }
            else if (position > loopEnd)
            {
                if (playThrough)
                    released = true;
                else
                {
                    // Keeps the overshoot: with a loop from 1000 to 2000, 2000.5 becomes 1000.5.
                    // The cap matters when a step is longer than the loop.
                    position = std::min (position - loopEnd + loopStart, loopEnd);
                    forward = true;
                }
            }
        }
    }

    const auto last = static_cast<double> (size - 1);
    position = std::clamp (position, 0.0, last);
    const auto i = static_cast<std::size_t> (position);
    // The last sample has no right neighbour to interpolate with.
    if (i >= size - 1)
        return s[size - 1];
    return static_cast<float> (s[i] + (static_cast<double> (s[i + 1]) - s[i]) * (position - static_cast<double> (i)));
}
