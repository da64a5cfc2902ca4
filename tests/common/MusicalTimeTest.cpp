/*
 * Checks how a tempo map turns beats into seconds and back, and how a meter map turns bars into
 * beats and back. Point lists go through setPoints, which repairs, sorts and merges them, and the
 * tests then look at the stored list, the lookups or both. Expected times come from closed forms
 * where one exists and from a brute-force integral for curved ramps. Beats are quarter notes
 * throughout, except beatInBar, which counts in units of the meter's denominator. The tests share
 * no state, so their order doesn't matter.
 */
#include "Common/MusicalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Virodad::MeterMap;
using Virodad::MeterPoint;
using Virodad::TempoMap;
using Virodad::TempoPoint;

// NaN compares false with every number, so a plain min/max clamp can let it through; the tests
// below feed it in to check that it is caught separately.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The defaults describe a constant point. An expectation such as tp (0.0, 120.0) therefore also
// demands that the ramp, curve and S flags are cleared.
TempoPoint tp (double beat, double bpm, bool ramp = false, float curve = 0.0f, bool scurve = false)
{
    return TempoPoint{beat, bpm, ramp, curve, scurve};
}

// Building through setPoints means the tests see the repaired list, which can be longer or shorter
// than the one passed in.
TempoMap mapOf (std::vector<TempoPoint> points)
{
    TempoMap map;
    map.setPoints (std::move (points));
    return map;
}

// Seconds from a ramp's start to its normalised position tEnd, by brute-force
// midpoint integration of 60 / T over the beats.
double integrateRampSeconds (double b0, double b1, double exponent, bool scurve, double lengthBeats, double tEnd)
{
    constexpr int steps = 200000;
    double sum = 0.0;
    for (int n = 0; n < steps; ++n)
    {
        // The half step samples the middle of each slice, so t never lands on 0 or tEnd, where a
        // curved shape can be steepest.
        const auto t = tEnd * (n + 0.5) / steps;
        sum += 1.0 / TempoMap::rampShape (b0, b1, exponent, scurve, t);
    }
    // sum / steps is the mean of 1 / T over the stretch, and lengthBeats * tEnd is its length in
    // beats. A constant 120 over 6 whole beats gives 6 * 60 / 120 = 3 seconds.
    return lengthBeats * 60.0 * tEnd * sum / steps;
}

//==============================================================================
TEST (TempoMapPoints, EmptyListGivesOneConstantPointAt120)
{
    const auto map = mapOf ({});
    ASSERT_EQ (map.getPoints().size(), 1u);
    EXPECT_EQ (map.getPoints()[0], tp (0.0, 120.0));
    // Half a second per beat at 120, so 8 beats last 4 seconds.
    EXPECT_DOUBLE_EQ (map.beatToSeconds (8.0), 4.0);
    EXPECT_DOUBLE_EQ (map.initialTempo(), 120.0);
    EXPECT_DOUBLE_EQ (map.initialTempo(), 120.0);
}

TEST (TempoMapPoints, LateFirstPointIsCopiedToTheSongStart)
{
    const auto map = mapOf ({tp (4.0, 100.0)});
    ASSERT_EQ (map.getPoints().size(), 2u);
    EXPECT_EQ (map.getPoints()[0], tp (0.0, 100.0));
    EXPECT_EQ (map.getPoints()[1], tp (4.0, 100.0));
    // The copied point governs beats 0 to 4: 4 * 60 / 100 = 2.4 seconds.
    EXPECT_DOUBLE_EQ (map.beatToSeconds (4.0), 2.4);
    EXPECT_DOUBLE_EQ (map.tempoAtBeat (1.0), 100.0);
}

TEST (TempoMapPoints, BpmIsSanitised)
{
    // Zero, negative and NaN tempos fall back to 120, while positive ones are limited to 1..999.
    // That is why inf becomes 999 but -inf becomes 120.
    const std::vector<std::pair<double, double>> cases{{0.0, 120.0},    {-5.0, 120.0}, {nan, 120.0},  {0.5, 1.0},
                                                       {5000.0, 999.0}, {inf, 999.0},  {-inf, 120.0}, {87.5, 87.5}};
    for (const auto& [in, expected] : cases)
    {
        SCOPED_TRACE ("bpm " + std::to_string (in));
        // The free function, the constructor and setPoints must agree, or the same input would
        // play at different speeds depending on how the map was filled.
        EXPECT_DOUBLE_EQ (Virodad::sanitizeBpm (in), expected);
        EXPECT_DOUBLE_EQ (TempoMap (in).initialTempo(), expected);
        EXPECT_DOUBLE_EQ (mapOf ({tp (0.0, in)}).initialTempo(), expected);
    }
}

TEST (TempoMapPoints, CurveIsClampedAndNaNCurveBecomesZero)
{
    const std::vector<std::pair<float, float>> cases{
        {3.0f, 1.0f}, {-7.0f, -1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.25f, 0.25f}};
    for (const auto& [in, expected] : cases)
    {
        SCOPED_TRACE ("curve " + std::to_string (in));
        // The second point is needed: a lone point loses its ramp and curve, so there would be no
        // curve left to check.
        const auto map = mapOf ({tp (0.0, 100.0, true, in), tp (4.0, 200.0)});
        ASSERT_EQ (map.getPoints().size(), 2u);
        EXPECT_EQ (map.getPoints()[0].curve, expected);
    }
}

TEST (TempoMapPoints, NaNOrNegativeBeatGoesToTheSongStart)
{
    // The winner at beat 0 is decided by input order, not by the beats before repair: NaN comes
    // first in the list and -3 last. An unrepaired NaN would also leave a sort without a valid
    // order.
    const auto map = mapOf ({tp (nan, 90.0), tp (4.0, 100.0), tp (-3.0, 80.0)});
    // Both repaired points land at beat 0; the later of them (80) wins there.
    ASSERT_EQ (map.getPoints().size(), 2u);
    EXPECT_EQ (map.getPoints()[0], tp (0.0, 80.0));
    EXPECT_EQ (map.getPoints()[1], tp (4.0, 100.0));
}

// Beat 0 keeps a single point even when the tempos differ. At later beats, points with different
// tempos both stay and form a jump.
TEST (TempoMapPoints, LastOfSeveralPointsAtBeatZeroWins)
{
    const auto map = mapOf ({tp (0.0, 110.0), tp (0.0, 120.0), tp (0.0, 130.0)});
    ASSERT_EQ (map.getPoints().size(), 1u);
    EXPECT_DOUBLE_EQ (map.initialTempo(), 130.0);
    // 13 * 60 / 130 = 6 seconds.
    EXPECT_DOUBLE_EQ (map.beatToSeconds (13.0), 6.0);
}

// A ramp needs a following point as its target. Without one the flags are cleared, so the stored
// point equals a plain constant one.
TEST (TempoMapPoints, SingleRemainingPointNeverRamps)
{
    const auto map = mapOf ({tp (0.0, 100.0, true, 0.5f, true)});
    ASSERT_EQ (map.getPoints().size(), 1u);
    EXPECT_EQ (map.getPoints()[0], tp (0.0, 100.0));
    EXPECT_FALSE (map.isRampAtBeat (2.0));
}

TEST (TempoMapPoints, SortsStablyAndMergesOnlyEqualBeatAndTempo)
{
    // The three points at beat 4 must keep their input order through the sort, because that order
    // decides both which flags survive the merge and which tempo holds from beat 4 on.
    const auto map =
        mapOf ({tp (8.0, 90.0), tp (4.0, 100.0), tp (4.0, 100.0, true, 0.0f), tp (4.0, 200.0), tp (0.0, 100.0)});
    // 4/100 twice merges (the later flags win); 4/200 stays as an instantaneous change.
    ASSERT_EQ (map.getPoints().size(), 4u);
    EXPECT_EQ (map.getPoints()[0], tp (0.0, 100.0));
    EXPECT_EQ (map.getPoints()[1], tp (4.0, 100.0, true));
    EXPECT_EQ (map.getPoints()[2], tp (4.0, 200.0));
    EXPECT_EQ (map.getPoints()[3], tp (8.0, 90.0));

    // The ramp point has zero length, so the change is a jump to 200 at beat 4.
    EXPECT_DOUBLE_EQ (map.beatToSeconds (4.0), 2.4);
    EXPECT_DOUBLE_EQ (map.tempoAtBeat (3.999), 100.0);
    // Where two points share a beat, lookups at that beat use the last one, while just before it
    // the tempo is still 100.
    EXPECT_DOUBLE_EQ (map.tempoAtBeat (4.0), 200.0);
    EXPECT_DOUBLE_EQ (map.tempoAtSeconds (2.4), 200.0);
    // Beat 4 is at 2.4 seconds, and 0.3 seconds at 200 is 0.3 * 200 / 60 = 1 beat more.
    EXPECT_DOUBLE_EQ (map.secondsToBeat (2.4 + 0.3), 5.0);
    EXPECT_FALSE (map.isRampAtBeat (4.0));
}

TEST (TempoMapPoints, SetConstantTempoReplacesEverything)
{
    auto map = mapOf ({tp (0.0, 60.0, true), tp (4.0, 120.0)});
    // The constant tempo is sanitised like any other, so -1 becomes 120 and 3 seconds hold 6
    // beats.
    map.setConstantTempo (-1.0);
    ASSERT_EQ (map.getPoints().size(), 1u);
    EXPECT_EQ (map.getPoints()[0], tp (0.0, 120.0));
    EXPECT_DOUBLE_EQ (map.secondsToBeat (3.0), 6.0);
}

// Beat and tempo may differ by 1e-10 but not by 1e-8, the curve by about 1e-7 but not by 1e-5. The
// flags must match exactly.
TEST (TempoPointEquality, ToleratesRoundingOnly)
{
    const auto base = tp (4.0, 120.0, true, 0.5f, false);
    EXPECT_EQ (base, tp (4.0 + 1e-10, 120.0 - 1e-10, true, 0.5f + 1e-7f, false));
    EXPECT_NE (base, tp (4.0 + 1e-8, 120.0, true, 0.5f));
    EXPECT_NE (base, tp (4.0, 120.0 + 1e-8, true, 0.5f));
    EXPECT_NE (base, tp (4.0, 120.0, false, 0.5f));
    EXPECT_NE (base, tp (4.0, 120.0, true, 0.5f + 1e-5f));
    EXPECT_NE (base, tp (4.0, 120.0, true, 0.5f, true));

    const std::vector<TempoPoint> list{tp (0.0, 100.0), base};
    // Vector comparison uses the point's own equality, so the tolerance carries over to whole
    // lists, but a different length still makes them unequal.
    EXPECT_EQ (list, (std::vector<TempoPoint>{tp (0.0, 100.0 + 1e-12), base}));
    EXPECT_NE (list, (std::vector<TempoPoint>{tp (0.0, 100.0)}));
}

TEST (MeterPointEquality, ComparesAllFieldsIncludingColour)
{
    // The extra parentheses keep the commas of the braced points from being read as separate macro
    // arguments.
    EXPECT_EQ ((MeterPoint{2, 6, 8, 7}), (MeterPoint{2, 6, 8, 7}));
    EXPECT_NE ((MeterPoint{2, 6, 8, 7}), (MeterPoint{2, 6, 8, 0}));
    EXPECT_NE ((MeterPoint{2, 6, 8, 7}), (MeterPoint{3, 6, 8, 7}));
}

//==============================================================================
TEST (TempoMapRamps, LinearRampDurationAndInverseAreClosedForm)
{
    const auto map = mapOf ({tp (0.0, 60.0, true), tp (4.0, 120.0)});
    // The tempo is 60 + 15b, and integrating 60 / (60 + 15b) over 4 beats gives 4 * ln (120 / 60),
    // about 2.77 seconds.
    const auto rampSeconds = 4.0 * std::log (2.0);
    EXPECT_NEAR (map.beatToSeconds (4.0), rampSeconds, 1e-12);
    EXPECT_NEAR (map.secondsToBeat (rampSeconds), 4.0, 1e-12);
    // After the ramp the last tempo continues for ever.
    EXPECT_NEAR (map.beatToSeconds (8.0), rampSeconds + 2.0, 1e-12);
    EXPECT_NEAR (map.secondsToBeat (rampSeconds + 2.0), 8.0, 1e-12);
    EXPECT_TRUE (map.isRampAtBeat (2.0));
    // A ramp covers its start beat but not its end, which already belongs to the next point.
    EXPECT_FALSE (map.isRampAtBeat (4.0));
}

TEST (TempoMapRamps, TempoHalfwayThroughARamp)
{
    const auto linear = mapOf ({tp (0.0, 100.0, true), tp (4.0, 200.0)});
    EXPECT_DOUBLE_EQ (linear.tempoAtBeat (2.0), 150.0);

    const auto late = mapOf ({tp (0.0, 100.0, true, 1.0f), tp (4.0, 200.0)});
    // The exponent is 2^(3 * curve), so curve 1 gives 8 and the tempo has barely moved at halfway:
    // about 100.39. Curve -1 gives 1/8 and about 191.7.
    EXPECT_NEAR (late.tempoAtBeat (2.0), 100.0 + 100.0 * std::pow (0.5, 8.0), 1e-12);

    const auto early = mapOf ({tp (0.0, 100.0, true, -1.0f), tp (4.0, 200.0)});
    EXPECT_NEAR (early.tempoAtBeat (2.0), 100.0 + 100.0 * std::pow (0.5, 0.125), 1e-12);

    // An S shape passes the midpoint at the mean tempo whatever its exponent,
    // and a quarter of the way in it follows half the power curve of 2t.
    const auto s = mapOf ({tp (0.0, 100.0, true, 1.0f, true), tp (4.0, 200.0)});
    EXPECT_NEAR (s.tempoAtBeat (2.0), 150.0, 1e-12);
    EXPECT_NEAR (s.tempoAtBeat (1.0), 100.0 + 100.0 * 0.5 * std::pow (0.5, 8.0), 1e-12);
    // The second half mirrors the first: beat 3 lies as far below 200 as beat 1 lies above 100,
    // about 0.195.
    EXPECT_NEAR (s.tempoAtBeat (3.0), 200.0 - 100.0 * 0.5 * std::pow (0.5, 8.0), 1e-12);
}

struct CurvedCase
{
    float curve;
    bool scurve;
};

TEST (TempoMapRamps, CurvedRampDurationMatchesNumericIntegration)
{
    for (const auto& c : {CurvedCase{1.0f, false}, CurvedCase{-1.0f, false}, CurvedCase{0.3f, false},
                          CurvedCase{0.5f, true}, CurvedCase{-0.7f, true}})
    {
        SCOPED_TRACE ("curve " + std::to_string (c.curve) + (c.scurve ? " S" : ""));
        // One rising and one falling ramp, since a curve places its steep part differently
        // relative to the slow tempos that take the most time.
        for (const auto& [b0, b1] : {std::pair{60.0, 180.0}, std::pair{200.0, 50.0}})
        {
            // The ramp starts at beat 4 behind a constant stretch, so the shape has to be
            // evaluated from the ramp's own start. Subtracting the time at beat 4 removes that
            // stretch again.
            const auto map = mapOf ({tp (2.0, 100.0), tp (4.0, b0, true, c.curve, c.scurve), tp (10.0, b1)});
            const auto exponent = std::pow (2.0, 3.0 * c.curve);
            // The 64-step Simpson table is close for smooth shapes; below an
            // exponent of 1 the shape is steep at its knee and the table is coarser.
            const auto tolerance = exponent >= 1.0 ? 1e-5 : 1e-2;
            const auto expected = integrateRampSeconds (b0, b1, exponent, c.scurve, 6.0, 1.0);
            EXPECT_NEAR (map.beatToSeconds (10.0) - map.beatToSeconds (4.0), expected, tolerance * expected);
            // Partway in, the table and the final Simpson step agree with the integral too.
            const auto partial = integrateRampSeconds (b0, b1, exponent, c.scurve, 6.0, 0.37);
            // 0.37 * 64 = 23.68 falls between two table entries, so the remainder past entry 23 is
            // tested as well.
            EXPECT_NEAR (map.beatToSeconds (4.0 + 6.0 * 0.37) - map.beatToSeconds (4.0), partial, tolerance * partial);
        }
    }
}

TEST (TempoMapRamps, SecondsToBeatInvertsBeatToSecondsForAllRampKinds)
{
    // Besides single shapes, the maps hold ramps that follow each other directly, and the last one
    // reaches 160 at beat 4 only to jump to 90 there.
    const std::vector<std::pair<std::string, TempoMap>> maps{
        {"straight", mapOf ({tp (0.0, 97.0), tp (3.0, 140.0), tp (7.5, 60.0)})},
        {"linear", mapOf ({tp (0.0, 60.0, true), tp (4.0, 180.0, true), tp (9.0, 40.0)})},
        {"curved", mapOf ({tp (0.0, 70.0, true, 0.8f), tp (5.0, 200.0, true, -1.0f), tp (11.0, 30.0)})},
        {"s-curved", mapOf ({tp (0.0, 120.0, true, 0.5f, true), tp (6.0, 45.0, true, -0.6f, true), tp (12.0, 999.0)})},
        {"jump", mapOf ({tp (0.0, 80.0, true, 0.4f), tp (4.0, 160.0), tp (4.0, 90.0, true), tp (8.0, 300.0)})},
    };

    for (const auto& [name, map] : maps)
    {
        SCOPED_TRACE (name);
        // Starting below zero lets beat 0, at 0 seconds, pass the strict comparison.
        double previous = -1.0;
        // The step of 0.1885 beats misses the points after beat 0, and running to 20 also covers
        // the constant tempo after the last point.
        for (double b = 0.0; b <= 20.0; b += 0.0625 * 3.0 + 0.001)
        {
            const auto seconds = map.beatToSeconds (b);
            // Time must rise strictly with the beat, or secondsToBeat would have no single answer.
            EXPECT_GT (seconds, previous) << "at beat " << b;
            previous = seconds;
            EXPECT_NEAR (map.secondsToBeat (seconds), b, 1e-6) << "at beat " << b;
            EXPECT_NEAR (map.tempoAtSeconds (seconds), map.tempoAtBeat (b), 1e-6 * map.tempoAtBeat (b))
                << "at beat " << b;
        }
    }
}

TEST (TempoMapRamps, ConversionsAreContinuousAcrossPoints)
{
    const auto map = mapOf ({tp (0.0, 70.0, true, 0.8f), tp (5.0, 200.0, true), tp (9.0, 30.0)});
    for (const auto beat : {5.0, 9.0})
    {
        SCOPED_TRACE (beat);
        // At 200 a step of 1e-9 beats lasts 3e-10 seconds and at 30 it lasts 2e-9, so anything
        // over 1e-8 is a real gap between segments.
        EXPECT_NEAR (map.beatToSeconds (beat - 1e-9), map.beatToSeconds (beat), 1e-8);
        EXPECT_NEAR (map.tempoAtBeat (beat - 1e-9), map.tempoAtBeat (beat), 1e-5);
    }
}

TEST (TempoMapRamps, TempoBeforeTheSongStartStaysPositive)
{
    const auto linear = mapOf ({tp (0.0, 60.0, true), tp (4.0, 120.0)});
    EXPECT_GE (linear.tempoAtBeat (-100.0), 1.0);
    EXPECT_LT (linear.beatToSeconds (-100.0), 0.0);
    EXPECT_TRUE (std::isfinite (linear.beatToSeconds (-100.0)));

    const auto curved = mapOf ({tp (0.0, 60.0, true, -0.5f), tp (4.0, 120.0)});
    // A fractional power of a negative position is not a real number, so a curved ramp holds its
    // start before beat 0: tempo 60 and time 0.
    EXPECT_DOUBLE_EQ (curved.tempoAtBeat (-1.0), 60.0);
    EXPECT_DOUBLE_EQ (curved.beatToSeconds (-1.0), 0.0);
}

TEST (TempoMapLookups, NextPointTimeAfter)
{
    const auto map = mapOf ({tp (0.0, 120.0), tp (4.0, 60.0), tp (8.0, 120.0)}); // points at 0 s, 2 s, 6 s
    EXPECT_DOUBLE_EQ (map.nextPointTimeAfter (-1.0), 0.0);
    EXPECT_DOUBLE_EQ (map.nextPointTimeAfter (0.0), 2.0);
    EXPECT_DOUBLE_EQ (map.nextPointTimeAfter (1.9), 2.0);
    EXPECT_DOUBLE_EQ (map.nextPointTimeAfter (2.0 - 1e-10), 6.0); // never within 1e-9 of the argument
    EXPECT_DOUBLE_EQ (map.nextPointTimeAfter (2.0), 6.0);
    // -1 means that no later point exists; it is not a time.
    EXPECT_DOUBLE_EQ (map.nextPointTimeAfter (6.0), -1.0);
    EXPECT_DOUBLE_EQ (map.nextPointTimeAfter (100.0), -1.0);
    EXPECT_DOUBLE_EQ (TempoMap().nextPointTimeAfter (0.0), -1.0);
}

TEST (TempoMapLookups, MovedFromMapCountsAt120Bpm)
{
    TempoMap source = mapOf ({tp (0.0, 60.0, true), tp (4.0, 180.0)});
    const TempoMap taken = std::move (source);
    // The tempo rises by 30 per beat, so the ramp lasts 60 / 30 * ln (180 / 60), about 2.2
    // seconds.
    EXPECT_NEAR (taken.beatToSeconds (4.0), 60.0 / 30.0 * std::log (3.0), 1e-12);

    // The standard leaves a moved-from vector valid but with unspecified contents. The checks
    // below are about an empty list, so they only apply if the move emptied it.
    if (!source.getPoints().empty()) // NOLINT(bugprone-use-after-move): a moved-from map must stay usable
        GTEST_SKIP() << "the library kept the moved-from storage";
    EXPECT_DOUBLE_EQ (source.beatToSeconds (8.0), 4.0);
    EXPECT_DOUBLE_EQ (source.secondsToBeat (4.0), 8.0);
    EXPECT_DOUBLE_EQ (source.tempoAtBeat (3.0), 120.0);
    EXPECT_DOUBLE_EQ (source.tempoAtSeconds (3.0), 120.0);
    EXPECT_DOUBLE_EQ (source.initialTempo(), 120.0);
    EXPECT_FALSE (source.isRampAtBeat (1.0));
    EXPECT_DOUBLE_EQ (source.nextPointTimeAfter (0.0), -1.0);
}

//==============================================================================
MeterMap meterOf (std::vector<MeterPoint> points)
{
    MeterMap map;
    map.setPoints (std::move (points));
    return map;
}

TEST (MeterMapPoints, LateFirstPointIsCopiedToBarZero)
{
    const auto map = meterOf ({MeterPoint{4, 3, 4, 0xff00ff00u}});
    ASSERT_EQ (map.getPoints().size(), 2u);
    EXPECT_EQ (map.getPoints()[0], (MeterPoint{0, 3, 4, 0xff00ff00u}));
    EXPECT_EQ (map.getPoints()[1], (MeterPoint{4, 3, 4, 0xff00ff00u}));

    // Meter points sit at bars, not beats. With 3 beats to a bar, beat 12 is the start of bar 4,
    // where the original point lies.
    const auto at12 = map.beatToBarPosition (12.0);
    EXPECT_EQ (at12.bar, 4);
    EXPECT_DOUBLE_EQ (at12.beatInBar, 0.0);
    EXPECT_EQ (at12.numerator, 3);
    EXPECT_EQ (at12.denominator, 4);
}

TEST (MeterMapPoints, EmptyListGivesFourFour)
{
    const auto map = meterOf ({});
    ASSERT_EQ (map.getPoints().size(), 1u);
    EXPECT_EQ (map.getPoints()[0], (MeterPoint{0, 4, 4, 0}));
    EXPECT_EQ (MeterMap().getPoints(), map.getPoints());
}

TEST (MeterMapPoints, SortsAndLaterPointAtTheSameBarWins)
{
    const auto map =
        meterOf ({MeterPoint{8, 5, 4, 1}, MeterPoint{-2, 3, 4, 2}, MeterPoint{8, 7, 8, 3}, MeterPoint{0, 2, 2, 4}});
    // bar -2 becomes bar 0 and is then replaced by the later bar-0 point.
    ASSERT_EQ (map.getPoints().size(), 2u);
    EXPECT_EQ (map.getPoints()[0], (MeterPoint{0, 2, 2, 4}));
    EXPECT_EQ (map.getPoints()[1], (MeterPoint{8, 7, 8, 3}));
    // A 2/2 bar lasts 4 quarter notes, so bar 8 starts at 32. The 7/8 bars after it last 3.5 each,
    // which puts bar 10 at 39.
    EXPECT_DOUBLE_EQ (map.barToBeat (8), 32.0);
    EXPECT_DOUBLE_EQ (map.barToBeat (10), 39.0);
}

TEST (MeterMapPoints, NumeratorAndDenominatorAreSanitised)
{
    // Numerators are limited to 1..32, so an out-of-range value takes the nearer end.
    const std::vector<std::pair<std::int32_t, std::int32_t>> numerators{{0, 1},   {-3, 1},  {1, 1},  {7, 7},
                                                                        {32, 32}, {33, 32}, {40, 32}};
    for (const auto& [in, expected] : numerators)
    {
        SCOPED_TRACE ("numerator " + std::to_string (in));
        EXPECT_EQ (MeterMap::clampNumerator (in), expected);
        EXPECT_EQ (Virodad::sanitizeMeterNumerator (in), expected);
        EXPECT_EQ (MeterMap (in, 4).meterAtBar (0).numerator, expected);
        EXPECT_EQ (meterOf ({MeterPoint{0, in, 4, 0}}).meterAtBar (0).numerator, expected);
    }

    // Denominators are not clamped: anything but a power of two from 1 to 32 becomes 4, so 64
    // gives 4 and not 32.
    const std::vector<std::pair<std::int32_t, std::int32_t>> denominators{{1, 1},   {2, 2}, {4, 4}, {8, 8},  {16, 16},
                                                                          {32, 32}, {3, 4}, {0, 4}, {-8, 4}, {64, 4}};
    for (const auto& [in, expected] : denominators)
    {
        SCOPED_TRACE ("denominator " + std::to_string (in));
        EXPECT_EQ (MeterMap::sanitizeDenominator (in), expected);
        EXPECT_EQ (Virodad::sanitizeMeterDenominator (in), expected);
        EXPECT_EQ (MeterMap (4, in).meterAtBar (0).denominator, expected);
        EXPECT_EQ (meterOf ({MeterPoint{0, 4, in, 0}}).meterAtBar (0).denominator, expected);
    }
}

TEST (MeterMapLookups, MeterChangeToCompoundTime)
{
    const auto map = meterOf ({MeterPoint{0, 4, 4, 0}, MeterPoint{2, 6, 8, 0}});
    EXPECT_DOUBLE_EQ (map.barToBeat (2), 8.0);
    EXPECT_DOUBLE_EQ (map.barToBeat (3), 11.0);
    EXPECT_DOUBLE_EQ (map.beatsPerBarAt (1), 4.0);
    EXPECT_DOUBLE_EQ (map.beatsPerBarAt (7), 3.0);
    // The result is the point that governs the bar, so it carries its own bar 2 and not the 7
    // asked for.
    EXPECT_EQ (map.meterAtBar (7), (MeterPoint{2, 6, 8, 0}));
    EXPECT_EQ (map.meterAtBar (-1), (MeterPoint{0, 4, 4, 0}));
    EXPECT_DOUBLE_EQ (map.barToBeat (-1), -4.0); // extrapolates with the first meter

    // 12.5 is 4.5 quarter notes past bar 2. One 6/8 bar takes 3 of them, and the remaining 1.5 are
    // 3 eighths into bar 3.
    const auto pos = map.beatToBarPosition (12.5);
    EXPECT_EQ (pos.bar, 3);
    EXPECT_DOUBLE_EQ (pos.beatInBar, 3.0); // eighth notes
    EXPECT_EQ (pos.numerator, 6);
    EXPECT_EQ (pos.denominator, 8);

    const auto early = map.beatToBarPosition (5.5);
    EXPECT_EQ (early.bar, 1);
    EXPECT_DOUBLE_EQ (early.beatInBar, 1.5);
    EXPECT_EQ (early.numerator, 4);
}

TEST (MeterMapLookups, BeatJustShortOfAMeterChangeIsItsBarStart)
{
    const auto map = meterOf ({MeterPoint{0, 4, 4, 0}, MeterPoint{2, 6, 8, 0}});
    // Without snapping, this beat would be reported as almost 4 beats into bar 1, under the old
    // meter.
    const auto pos = map.beatToBarPosition (8.0 - 1e-10);
    EXPECT_EQ (pos.bar, 2);
    EXPECT_DOUBLE_EQ (pos.beatInBar, 0.0);
    EXPECT_EQ (pos.denominator, 8);
}

TEST (MeterMapLookups, QuarterNotesPerBar)
{
    // A bar lasts numerator * 4 / denominator quarter notes: 7 * 4 / 16 = 1.75.
    EXPECT_DOUBLE_EQ (MeterMap (7, 16).beatsPerBarAt (0), 1.75);
    EXPECT_DOUBLE_EQ (MeterMap (6, 8).beatsPerBarAt (3), 3.0);
    EXPECT_DOUBLE_EQ (MeterMap (3, 2).barToBeat (2), 12.0);
}

TEST (MeterMapLookups, NegativeAndNaNBeatsAreBarZero)
{
    const MeterMap map (3, 4);
    // A map with points stops at bar 0 here, although barToBeat extrapolates to negative bars.
    for (const auto beat : {-5.0, nan})
    {
        const auto pos = map.beatToBarPosition (beat);
        EXPECT_EQ (pos.bar, 0);
        EXPECT_DOUBLE_EQ (pos.beatInBar, 0.0);
    }
}

TEST (MeterMapLookups, MovedFromMapCountsFourFour)
{
    MeterMap source (3, 4);
    const MeterMap taken = std::move (source);
    EXPECT_DOUBLE_EQ (taken.barToBeat (2), 6.0);

    if (!source.getPoints().empty()) // NOLINT(bugprone-use-after-move): a moved-from map must stay usable
        GTEST_SKIP() << "the library kept the moved-from storage";
    EXPECT_DOUBLE_EQ (source.barToBeat (3), 12.0);
    EXPECT_DOUBLE_EQ (source.beatsPerBarAt (3), 4.0);
    EXPECT_EQ (source.meterAtBar (3), (MeterPoint{0, 4, 4, 0}));
    const auto pos = source.beatToBarPosition (-1.0);
    // With no points left, 4/4 is extrapolated backwards instead of stopping at bar 0: beat -1 is
    // 3 beats into bar -1.
    EXPECT_EQ (pos.bar, -1);
    EXPECT_DOUBLE_EQ (pos.beatInBar, 3.0);
    EXPECT_EQ (pos.numerator, 4);
}

TEST (MusicalTimeMaps, CarriesBothMapsMovedIn)
{
    // Both maps are temporaries, and the results show that each arrives with its points: the ramp
    // still lasts 4 * ln (2) seconds and two 6/8 bars 6 quarter notes.
    const Virodad::MusicalTimeMaps maps (mapOf ({tp (0.0, 60.0, true), tp (4.0, 120.0)}), MeterMap (6, 8));
    EXPECT_NEAR (maps.tempo.beatToSeconds (4.0), 4.0 * std::log (2.0), 1e-12);
    EXPECT_DOUBLE_EQ (maps.meter.barToBeat (2), 6.0);
}
} // namespace
