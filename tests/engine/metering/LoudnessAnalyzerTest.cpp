/*
 * Checks the loudness analyzer against libebur128, against known levels of test tones and against
 * itself fed in other ways. Signals are made by sineSections, cut into blocks by feed and measured
 * by process, which updates atomic readings that the tests load afterwards. The reference function
 * measures the same signal in one go. Further tests cover gating, mono input, a reset asked for by
 * another thread, realtime safety and stretches of exact silence.
 */
#include "engine/metering/LoudnessAnalyzer.h"
#include "support/realtime/RealtimeChecker.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// Stereo sine sections of (dBFS, seconds), as the EBU loudness test signals.
struct Signal
{
    std::vector<float> left, right;
};

Signal sineSections (std::initializer_list<std::pair<double, double>> sections, double hz = 1000.0)
{
    Signal s;
    // The phase runs on across sections, so a change of level brings no jump in phase, whose click
    // could raise the true peak.
    double phase = 0.0;
    for (const auto& [db, seconds] : sections)
    {
        // Decibels become a linear peak amplitude: -20 gives 0.1.
        const auto amplitude = (float)std::pow (10.0, db / 20.0);
        for (int i = 0; i < (int)(seconds * rate); ++i)
        {
            const float v = amplitude * (float)std::sin (phase);
            phase += 2.0 * juce::MathConstants<double>::pi * hz / rate;
            s.left.push_back (v);
            s.right.push_back (v);
        }
    }
    return s;
}

void feed (LoudnessAnalyzer& analyzer, const Signal& s, int block = 512, bool monoOnly = false)
{
    for (size_t i = 0; i < s.left.size(); i += (size_t)block)
    {
        // The last block may be shorter than the rest; without the limit, process would read past
        // the end of the vectors.
        const int n = (int)std::min ((size_t)block, s.left.size() - i);
        // A null right channel tells the analyzer that the input is mono.
        analyzer.process (s.left.data() + i, monoOnly ? nullptr : s.right.data() + i, n, rate);
    }
}

struct Reference
{
    double integrated = 0.0, momentary = 0.0, shortTerm = 0.0, truePeakDb = 0.0;
};

Reference reference (const Signal& s)
{
    auto* st = ebur128_init (2, (unsigned long)rate, EBUR128_MODE_I | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved;
    interleaved.reserve (s.left.size() * 2);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        interleaved.push_back (s.left[i]);
        interleaved.push_back (s.right[i]);
    }
    // The count is in frames, not samples: half the length of the interleaved vector.
    ebur128_add_frames_float (st, interleaved.data(), s.left.size());
    Reference r;
    ebur128_loudness_global (st, &r.integrated);
    ebur128_loudness_momentary (st, &r.momentary);
    ebur128_loudness_shortterm (st, &r.shortTerm);
    double peakL = 0.0, peakR = 0.0;
    ebur128_true_peak (st, 0, &peakL);
    ebur128_true_peak (st, 1, &peakR);
    // libebur128 returns true peaks as linear values per channel; the louder one is turned into
    // decibels to match the analyzer.
    r.truePeakDb = 20.0 * std::log10 (std::max (peakL, peakR));
    ebur128_destroy (&st);
    return r;
}
} // namespace

TEST (LoudnessAnalyzer, AgreesWithTheReferenceOnEbuTestSignals)
{
    struct Case
    {
        const char* name;
        Signal signal;
        double expectedIntegrated;
    };
    // A sine at -23 dBFS on both channels reads -23 LUFS at 1 kHz. In the third signal the ungated
    // mean is about -24.2, so the relative gate sits near -34.2 and drops the -36 parts; in the
    // fourth, -72 lies under the absolute gate of -70. NaN marks a signal with no round expected
    // value, as the weighting filter lowers 100 Hz, and leaves just the comparison with the
    // reference.
    const Case cases[] = {
        {"1 kHz at -23 dBFS", sineSections ({{-23.0, 20.0}}), -23.0},
        {"1 kHz at -33 dBFS", sineSections ({{-33.0, 20.0}}), -33.0},
        {"-36, -23, -36 dBFS", sineSections ({{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}}), -23.0},
        {"-72, -36, -72 dBFS", sineSections ({{-72.0, 10.0}, {-36.0, 60.0}, {-72.0, 10.0}}), -36.0},
        {"100 Hz at -20 dBFS", sineSections ({{-20.0, 10.0}}, 100.0), std::nan ("")},
    };

    for (const auto& c : cases)
    {
        LoudnessAnalyzer analyzer;
        analyzer.prepare (rate, 512);
        feed (analyzer, c.signal);
        const auto ref = reference (c.signal);

        EXPECT_NEAR (analyzer.integrated.load(), ref.integrated, 0.1) << c.name;
        if (!std::isnan (c.expectedIntegrated))
        {
            EXPECT_NEAR (analyzer.integrated.load(), c.expectedIntegrated, 0.1) << c.name;
        }
        EXPECT_NEAR (analyzer.momentary.load(), ref.momentary, 0.1) << c.name;
        EXPECT_NEAR (analyzer.shortTerm.load(), ref.shortTerm, 0.1) << c.name;
        EXPECT_NEAR (analyzer.truePeak.load(), ref.truePeakDb, 0.3) << c.name;
    }
}

TEST (LoudnessAnalyzer, IntegratedNeedsFourBlocksAndIgnoresSilence)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (rate, 480);
    // A gating block lasts 400 ms, or 19200 samples. The first feed stops at about 18720, and the
    // next one adds some 960 and completes it.
    const auto tone = sineSections ({{-23.0, 0.39}});
    feed (analyzer, tone, 480);
    EXPECT_TRUE (std::isinf (analyzer.integrated.load())) << "before 400 ms";
    feed (analyzer, sineSections ({{-23.0, 0.02}}), 480);
    EXPECT_FALSE (std::isinf (analyzer.integrated.load()));

    LoudnessAnalyzer quiet;
    quiet.prepare (rate, 512);
    feed (quiet, sineSections ({{-80.0, 2.0}}));
    EXPECT_TRUE (std::isinf (quiet.integrated.load())) << "below the absolute gate";
    // Momentary loudness is not gated, so the same quiet tone still gives a finite reading.
    EXPECT_FALSE (std::isinf (quiet.momentary.load()));
}

TEST (LoudnessAnalyzer, LeftOnlyMeasuresLeftTwiceAndCountsElapsedTime)
{
    const auto tone = sineSections ({{-23.0, 3.0}}); // long enough for the 300 ms RMS to settle
    LoudnessAnalyzer both, leftOnly;
    // Neither analyzer is prepared here; process gets the rate with each block and must cope by
    // itself.
    feed (both, tone);
    feed (leftOnly, tone, 512, true);
    // Counting the left channel twice equals a stereo signal with the same samples on both sides,
    // so mono material does not read 3 dB lower.
    EXPECT_FLOAT_EQ (leftOnly.momentary.load(), both.momentary.load());
    EXPECT_DOUBLE_EQ (leftOnly.elapsedSeconds(), 3.0);
    EXPECT_NEAR (leftOnly.rms300Left.load(), -26.01, 0.05) << "a sine's RMS is 3.01 dB below its peak";
}

TEST (LoudnessAnalyzer, ResetRequestedFromAnotherThreadTakesEffectAtTheNextBlock)
{
    LoudnessAnalyzer analyzer;
    feed (analyzer, sineSections ({{-23.0, 1.0}}));
    ASSERT_FALSE (std::isinf (analyzer.integrated.load()));

    // Joining at once guarantees that the request is stored before the next check. The readings
    // still stand, because the reset is carried out inside process.
    std::thread ([&] { analyzer.resetRequested.store (true); }).join();
    EXPECT_FALSE (std::isinf (analyzer.integrated.load())) << "nothing changes until the next block";
    const std::vector<float> silence (256, 0.0f);
    analyzer.process (silence.data(), silence.data(), 256, rate);
    EXPECT_TRUE (std::isinf (analyzer.integrated.load()));
    // The count covers this block alone: the old total is dropped before the block is measured,
    // not after it.
    EXPECT_EQ (analyzer.processedSamples.load(), 256);
    EXPECT_FALSE (analyzer.resetRequested.load());
}

TEST (LoudnessAnalyzer, MeasuringAPreparedBlockIsRealtimeSafe)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (rate, 512);
    const auto tone = sineSections ({{-23.0, 0.5}});
    // A first pass outside the checker takes care of work done just once.
    feed (analyzer, tone);

    // The counts outlive the checker, so that building the failure message, which may allocate,
    // happens after checking has ended.
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker checker;
        feed (analyzer, tone);
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}

TEST (LoudnessAnalyzer, IntegratedOnlyGatesTheSameAndSkipsThePeak)
{
    const auto s = sineSections ({{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}});
    LoudnessAnalyzer full, quick;
    quick.setIntegratedOnly (true);
    full.prepare (rate, 512);
    quick.prepare (rate, 512);
    feed (full, s);
    feed (quick, s);
    // In this mode the gated value is worked out when gatedLoudness is called, which spares the
    // gating during process and leaves the integrated reading at minus infinity.
    EXPECT_FLOAT_EQ (quick.gatedLoudness(), full.integrated.load());
    EXPECT_NEAR (quick.gatedLoudness(), reference (s).integrated, 0.1);
    EXPECT_EQ (quick.truePeak.load(), -std::numeric_limits<float>::infinity()) << "no peak was measured";
    EXPECT_EQ (quick.integrated.load(), -std::numeric_limits<float>::infinity()) << "gated only when read";
}

namespace
{
// Long stretches of exact silence (a stopped engine) are measured as the
// filters would measure them: every reading equals that of a copy fed the
// same signal with the silence as a level far below hearing (both below
// -150 counts as the same silence).
TEST (LoudnessAnalyzerSilence, ExactSilenceReadsAsTheFiltersWouldMeasureIt)
{
    Signal exact, faint;
    const auto append = [&] (const Signal& part, float silence)
    {
        for (size_t i = 0; i < part.left.size(); ++i)
        {
            // A negative silence argument means that the part sounds in both signals. Otherwise
            // the part lends just its length: one signal gets zeros, the other a level of 1e-30,
            // about -600 dB.
            const bool quiet = part.left.empty() || silence >= 0.0f;
            exact.left.push_back (quiet ? 0.0f : part.left[i]);
            exact.right.push_back (quiet ? 0.0f : part.right[i]);
            faint.left.push_back (quiet ? silence : part.left[i]);
            faint.right.push_back (quiet ? -silence : part.right[i]);
        }
    };
    append (sineSections ({{-20.0, 1.0}}), -1.0f);
    append (sineSections ({{-20.0, 3.0}}), 1.0e-30f);
    append (sineSections ({{-10.0, 0.7}}), -1.0f);
    append (sineSections ({{-20.0, 0.5}}), 1.0e-30f);
    // The first condition is needed for zeros too: minus infinity less itself is NaN, and the
    // difference test would fail on two equal silences.
    const auto same = [] (float x, float y) { return (x < -150.0f && y < -150.0f) || std::abs (x - y) < 1.0e-3f; };

    LoudnessAnalyzer a, b;
    for (size_t i = 0; i < exact.left.size(); i += 480)
    {
        const int n = (int)std::min<size_t> (480, exact.left.size() - i);
        a.process (exact.left.data() + i, exact.right.data() + i, n, rate);
        b.process (faint.left.data() + i, faint.right.data() + i, n, rate);
        // The trace adds the sample offset to a failure, which tells in which of the tone and
        // silence stretches the readings parted.
        SCOPED_TRACE (i);
        ASSERT_TRUE (same (a.momentary.load(), b.momentary.load())) << a.momentary.load() << " " << b.momentary.load();
        ASSERT_TRUE (same (a.shortTerm.load(), b.shortTerm.load())) << a.shortTerm.load() << " " << b.shortTerm.load();
        ASSERT_TRUE (same (a.rms65Left.load(), b.rms65Left.load())) << a.rms65Left.load() << " " << b.rms65Left.load();
        ASSERT_TRUE (same (a.rms300Right.load(), b.rms300Right.load()));
    }
    EXPECT_NEAR (a.integrated.load(), b.integrated.load(), 1.0e-3f);
    EXPECT_NEAR (a.truePeak.load(), b.truePeak.load(), 1.0e-3f);
    EXPECT_NEAR (a.maxMomentary.load(), b.maxMomentary.load(), 1.0e-3f);
    EXPECT_EQ (a.processedSamples.load(), b.processedSamples.load());
}
} // namespace
