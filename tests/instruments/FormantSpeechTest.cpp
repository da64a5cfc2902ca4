/*
 * Checks a formant speech synthesizer from phonemes to playback. Phoneme and stress pairs become
 * timed segments with formants, a voice renders those segments to samples with markers around the
 * vowel, and a clip player reads samples back at a variable step. The tests pin exact sample
 * counts and levels, measure formants with an FFT, and probe edges such as unknown phonemes, empty
 * input and segments shorter than one sample. Each test builds its own voice and player, so no
 * state passes between them.
 */
#include "instruments/FormantSpeech.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The running peak starts at 0, so an empty clip and a silent one both report 0.
float peakOf (const std::vector<float>& s)
{
    float m = 0.0f;
    for (const auto v : s)
        m = std::max (m, std::abs (v));
    return m;
}

// Frequency of the strongest FFT bin between lo and hi Hz, over a Hann-windowed
// stretch of the clip starting at `from`.
double strongestBetween (const std::vector<float>& s, std::size_t from, double rate, double lo, double hi)
{
    // 8192 points at 44100 Hz make each bin about 5.4 Hz wide, finer than the tightest tolerance
    // below, 13.5 Hz for the 270 Hz formant.
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    // The JUCE frequency-only transform works in place and needs room for twice the FFT size,
    // although only the first half is filled with input.
    std::vector<float> data (2 * size, 0.0f);
    // When the clip ends inside the window, the remaining input stays zero.
    for (int i = 0; i < size && from + static_cast<std::size_t> (i) < s.size(); ++i)
        data[static_cast<std::size_t> (i)] =
            s[from + static_cast<std::size_t> (i)] *
            static_cast<float> (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
    fft.performFrequencyOnlyForwardTransform (data.data());
    // Bin 0 doubles as "nothing found yet". The search starts at bin 1, so the first bin in range
    // is accepted whatever its level, and a range without bins returns 0 Hz.
    int best = 0;
    for (int b = 1; b < size / 2; ++b)
    {
        const double f = b * rate / size;
        if (f >= lo && f <= hi &&
            (best == 0 || data[static_cast<std::size_t> (b)] > data[static_cast<std::size_t> (best)]))
            best = b;
    }
    return best * rate / size;
}
} // namespace

TEST (FormantSpeech, StressChangesVowelsOnly)
{
    // Stress scales a vowel's 160 ms: primary gives 160 * 1.15 = 184, none gives 160 * 0.85 = 136,
    // and secondary keeps 160. The consonant B keeps its 20 ms even when marked as stressed.
    const auto segs = phonemesToSegments ({{"AA", 1}, {"AA", 0}, {"AA", 2}, {"B", 1}, {"zz", -1}}, 1.0f);
    ASSERT_EQ (segs.size(), 5u);
    EXPECT_FLOAT_EQ (segs[0].durationMs, 184.0f);
    EXPECT_FLOAT_EQ (segs[0].gain1, 1.1f);
    EXPECT_FLOAT_EQ (segs[1].durationMs, 136.0f);
    // An unstressed vowel moves a tenth of the way towards 500 and 1500 Hz: 730 - 23 = 707 and
    // 1090 + 41 = 1131.
    EXPECT_FLOAT_EQ (segs[1].formant1Hz, 707.0f);
    EXPECT_FLOAT_EQ (segs[1].formant2Hz, 1131.0f);
    EXPECT_FLOAT_EQ (segs[1].formant3Hz, 2440.0f);
    EXPECT_FLOAT_EQ (segs[2].durationMs, 160.0f);
    EXPECT_FLOAT_EQ (segs[3].durationMs, 20.0f);
    // An unknown phoneme still yields a segment, so the output keeps one entry per input.
    EXPECT_FLOAT_EQ (segs[4].durationMs, 40.0f);
    EXPECT_FLOAT_EQ (segs[4].formant2Hz, 1500.0f);
    EXPECT_EQ (speechPhonemeTable().size(), 40u);
    EXPECT_FLOAT_EQ (phonemesToSegments ({{"S", -1}}, 0.5f)[0].durationMs, 35.0f);
}

TEST (FormantSpeech, RenderLengthMarkersAndLevel)
{
    FormantVoice voice;
    const auto aa = voice.render (phonemesToSegments ({{"AA", -1}}, 1.0f), 44100.0);
    // 160 ms would be 7056 samples, but 0.16f is just below 0.16 and the count is truncated.
    EXPECT_EQ (aa.samples.size(), 7055u);
    EXPECT_EQ (aa.vowelStart, 0);
    EXPECT_EQ (aa.vowelEnd, 7055);
    EXPECT_NEAR (peakOf (aa.samples), 0.95f, 1e-5f);
    for (const auto s : aa.samples)
        ASSERT_TRUE (std::isfinite (s));

    // S (70 ms = 3087), AA (7055), pause, M.
    const auto word = voice.render (phonemesToSegments ({{"S", -1}, {"AA", -1}, {"", -1}, {"M", -1}}, 1.0f), 44100.0);
    EXPECT_EQ (word.vowelStart, 3087);
    EXPECT_EQ (word.vowelEnd, 3087 + 7055);

    // Without a vowel the markers span the whole clip, so they still enclose a usable range.
    const auto consonants = voice.render (phonemesToSegments ({{"S", -1}, {"T", -1}}, 1.0f), 44100.0);
    EXPECT_EQ (consonants.vowelStart, 0);
    EXPECT_EQ (consonants.vowelEnd, static_cast<std::int64_t> (consonants.samples.size()));

    voice.speed = 2.0f;
    EXPECT_EQ (voice.render (phonemesToSegments ({{"AA", -1}}, 1.0f), 44100.0).samples.size(), 3527u)
        << "0.08f is just below 0.08";
    // 0.01 ms is less than half a sample here, yet a segment gets at least one.
    EXPECT_EQ (
        voice.render ({SpeechSegment{0.01f, 500, 1500, 2500, 1, 1, 1, true, false, 0, true}}, 44100.0).samples.size(),
        1u);
    EXPECT_TRUE (voice.render ({}, 44100.0).samples.empty());

    // A fresh voice is used because the one above still has its speed set to 2.
    const auto pause = FormantVoice().render (phonemesToSegments ({{"", -1}}, 1.0f), 44100.0);
    EXPECT_EQ (pause.samples.size(), 1322u) << "0.03f is just below 0.03";
    EXPECT_EQ (peakOf (pause.samples), 0.0f);
}

TEST (FormantSpeech, VowelFormantPeaksSitOnTheTable)
{
    // Pitches chosen so a harmonic falls on each measured formant.
    const struct
    {
        const char* vowel;
        float pitch;
        float shift;
        double f1, f2;
    } cases[] = {
        {"AA", 73.0f, 1.0f, 730.0, 1090.0},
        {"IY", 90.0f, 1.0f, 270.0, 2290.0},
        {"AA", 73.0f, 1.6f, 1168.0, 1744.0},
    };
    for (const auto& c : cases)
    {
        FormantVoice voice;
        voice.pitchHz = c.pitch;
        voice.formantShift = c.shift;
        auto segs = phonemesToSegments ({{c.vowel, -1}}, 1.0f);
        // The table's 160 ms is only 7055 samples, too short for 8192 points read from sample
        // 4000. At 600 ms the window lies wholly inside the clip.
        segs[0].durationMs = 600.0f;
        const auto clip = voice.render (segs, 44100.0);
        // The midpoint between the formants separates the two searches, so a strong first formant
        // cannot be picked as the second. For AA that is 910 Hz.
        const double f1 = strongestBetween (clip.samples, 4000, 44100.0, c.f1 * 0.7, (c.f1 + c.f2) / 2);
        const double f2 = strongestBetween (clip.samples, 4000, 44100.0, (c.f1 + c.f2) / 2, c.f2 * 1.3);
        EXPECT_NEAR (f1, c.f1, c.f1 * 0.05) << c.vowel << " shift " << c.shift;
        EXPECT_NEAR (f2, c.f2, c.f2 * 0.05) << c.vowel << " shift " << c.shift;
    }
}

TEST (FormantSpeech, PlayerLoopsOverTheVowel)
{
    SpeechClipPlayer player;
    // Each sample holds its own index, so a returned value reads directly as a position in the
    // clip.
    player.ownSamples.resize (1000);
    for (std::size_t i = 0; i < 1000; ++i)
        player.ownSamples[i] = static_cast<float> (i);
    player.loopStart = 400.0;
    player.loopEnd = 600.0;

    double highest = 0.0;
    int wraps = 0;
    double before = 0.0;
    for (int i = 0; i < 3000; ++i)
    {
        player.nextSample (0.7);
        if (player.position < before)
        {
            ++wraps;
            EXPECT_GT (player.position, 400.0);
            EXPECT_LT (player.position, 401.0);
        }
        before = player.position;
        highest = std::max (highest, player.position);
    }
    EXPECT_GT (wraps, 5);
    EXPECT_LE (highest, 600.0);

    SpeechClipPlayer pingPong;
    pingPong.ownSamples = player.ownSamples;
    pingPong.loopStart = 400.0;
    pingPong.loopEnd = 600.0;
    pingPong.position = 599.0;
    EXPECT_FLOAT_EQ (pingPong.nextSample (1.0), 600.0f);
    EXPECT_FALSE (pingPong.forward);
    EXPECT_FLOAT_EQ (pingPong.nextSample (1.0), 599.0f);
    pingPong.position = 401.0;
    EXPECT_FLOAT_EQ (pingPong.nextSample (1.0), 400.0f);
    EXPECT_TRUE (pingPong.forward);

    SpeechClipPlayer through;
    through.ownSamples = player.ownSamples;
    through.loopStart = 400.0;
    through.loopEnd = 600.0;
    // 2000 steps of 0.7 would travel 1400 samples, past both the loop end and the clip end. The
    // player then reports itself released and holds the last sample.
    through.playThrough = true;
    float last = 0.0f;
    for (int i = 0; i < 2000; ++i)
        last = through.nextSample (0.7);
    EXPECT_TRUE (through.released);
    EXPECT_FLOAT_EQ (last, 999.0f);
    EXPECT_FLOAT_EQ (through.nextSample (0.5), 999.0f);

    SpeechClipPlayer empty;
    EXPECT_EQ (empty.nextSample (1.0), 0.0f);
    // A step of 0 leaves the position where it was, so the two operands agree in whichever order
    // they are evaluated.
    EXPECT_FLOAT_EQ (player.nextSample (0.0) - static_cast<float> (player.position), 0.0f);
}
