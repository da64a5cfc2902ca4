/*
 * Converts between beats and seconds under a list of tempo points, and between bars and beats
 * under a list of meter points. In both maps the setters clean their input, install it and then
 * rebuild a cumulative table with the time, or the beat, at which each point starts. A conversion
 * bisects for the segment in force and adds the offset inside it, from a closed formula or, for
 * curved tempo ramps, from a tabulated integral. The tables are derived from the points, so a
 * change to the points has to be followed by a rebuild. Conversions on a map whose tables do not
 * match its points fall back to 120 BPM and 4/4.
 */
#include "Common/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Virodad
{
namespace
{
constexpr double defaultBpm = 120.0;
constexpr double minBpm = 1.0;
constexpr double maxBpm = 999.0;
// Shared tolerance for beats and BPM differences, and for seconds in nextPointTimeAfter.
constexpr double beatEpsilon = 1e-9;
// Wider than beatEpsilon because curve is a float, whose spacing just below 1 is already about
// 6e-8.
constexpr double curveEpsilon = 1e-6;
// Enough even if each step were a bisection: 40 halvings of a bracket 1/64 wide leave about
// 1.4e-14.
constexpr int maxSolveIterations = 40;
constexpr double solveTolerance = 1e-14;

constexpr std::int32_t defaultMeter = 4;
constexpr std::int32_t minNumerator = 1;
constexpr std::int32_t maxNumerator = 32;

// 7/8 gives 7 * 4 / 8 = 3.5 quarter notes. The denominator must not be zero, which the setters
// ensure by sanitising it.
double quarterNotesPerBar (const MeterPoint& p) noexcept
{
    return static_cast<double> (p.numerator) * 4.0 / static_cast<double> (p.denominator);
}

// A bar number from a floating value: saturates instead of overflowing, NaN gives 0.
std::int32_t toBarIndex (double bar) noexcept
{
    // std::clamp would pass a NaN through, and casting that to an integer is undefined.
    if (std::isnan (bar))
        return 0;

    constexpr auto lowest = static_cast<double> (std::numeric_limits<std::int32_t>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<std::int32_t>::max());
    // Both int32 limits are exact in a double, so the clamped value fits the cast.
    return static_cast<std::int32_t> (std::clamp (bar, lowest, highest));
}
} // namespace

double sanitizeBpm (double bpm) noexcept
{
    // Written as a negated comparison because comparisons with NaN are false; bpm <= 0.0 would let
    // NaN through.
    if (!(bpm > 0.0)) // zero, negative, NaN
        return defaultBpm;

    return std::clamp (bpm, minBpm, maxBpm);
}

std::int32_t sanitizeMeterNumerator (std::int32_t numerator) noexcept
{
    return std::clamp (numerator, minNumerator, maxNumerator);
}

std::int32_t sanitizeMeterDenominator (std::int32_t denominator) noexcept
{
    switch (denominator)
    {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
        return denominator;
    default:
        return defaultMeter;
    }
}

bool TempoPoint::operator== (const TempoPoint& other) const noexcept
{
    return std::abs (beat - other.beat) < beatEpsilon && std::abs (bpm - other.bpm) < beatEpsilon &&
           ramp == other.ramp &&
           std::abs (static_cast<double> (curve) - static_cast<double> (other.curve)) < curveEpsilon &&
           scurve == other.scurve;
}

//==============================================================================
TempoMap::TempoMap() : TempoMap (defaultBpm) {}

TempoMap::TempoMap (double bpm)
{
    setConstantTempo (bpm);
}

void TempoMap::setConstantTempo (double bpm)
{
    // The defaults (beat 0, no ramp) already satisfy what setPoints establishes for a single
    // point.
    TempoPoint p;
    p.bpm = sanitizeBpm (bpm);
    points.assign (1, p);
    rebuildTables();
}

void TempoMap::setPoints (std::vector<TempoPoint> newPoints)
{
    // This has to come before the sort: a NaN beat would break the ordering that std::stable_sort
    // relies on.
    for (auto& p : newPoints)
    {
        p.bpm = sanitizeBpm (p.bpm);
        if (!(p.beat >= 0.0)) // negative or NaN
            p.beat = 0.0;
        if (std::isnan (p.curve))
            p.curve = 0.0f;
        p.curve = std::clamp (p.curve, -1.0f, 1.0f);
    }

    // Stability matters for points at one beat: the earlier one in the list is the tempo a ramp
    // arrives at, the later one the tempo that holds from there on.
    std::stable_sort (newPoints.begin(), newPoints.end(),
                      [] (const TempoPoint& a, const TempoPoint& b) { return a.beat < b.beat; });

    // A point at the same beat and tempo as the last kept one replaces it; the
    // same beat with another tempo is an instantaneous change and is kept.
    std::size_t kept = 0;
    for (const auto& p : newPoints)
    {
        if (kept > 0)
        {
            auto& last = newPoints[kept - 1];
            if (std::abs (p.beat - last.beat) <= beatEpsilon && std::abs (p.bpm - last.bpm) <= beatEpsilon)
            {
                // The whole point is taken over, so the later entry's ramp and curve settings win.
                last = p;
                continue;
            }
        }
        // Compacts in place: the write index cannot pass the point being read, so no unread point
        // is overwritten.
        newPoints[kept++] = p;
    }
    newPoints.resize (kept);

    if (newPoints.empty())
    {
        newPoints.push_back (TempoPoint{});
    }
    else if (newPoints.front().beat > beatEpsilon)
    {
        // Extends the first tempo back to the song start. The copy may carry the ramp flag, but
        // both ends have the same BPM, so isRampSegment treats the stretch as constant.
        auto first = newPoints.front();
        first.beat = 0.0;
        newPoints.insert (newPoints.begin(), first);
    }

    // Of several points at the song start the last one wins.
    std::size_t drop = 0;
    // Nothing comes before the start, so a jump there has no earlier side to keep: 120 and then 90
    // BPM, both at beat 0, leaves only 90.
    while (newPoints.size() - drop >= 2 && newPoints[drop].beat < beatEpsilon && newPoints[drop + 1].beat < beatEpsilon)
        ++drop;
    newPoints.erase (newPoints.begin(), newPoints.begin() + static_cast<std::ptrdiff_t> (drop));

    if (newPoints.size() == 1)
    {
        // A lone point has nothing to ramp towards; clearing the shape also lets lists that mean
        // the same compare equal.
        newPoints.front().ramp = false;
        newPoints.front().curve = 0.0f;
        newPoints.front().scurve = false;
    }

    points = std::move (newPoints);
    rebuildTables();
}

void TempoMap::rebuildTables()
{
    // Expects points sorted by beat with positive BPMs, as the setters leave them. There is one
    // segment between each pair of neighbours, none after the last point.
    const auto n = points.size();
    secondsAtPoint.assign (n, 0.0);
    segments.assign (n > 0 ? n - 1 : 0, RampSegment{});

    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        const auto b0 = points[i].bpm;
        const auto b1 = points[i + 1].bpm;
        const auto length = segmentLength (i);
        double duration = 0.0;

        if (!isRampSegment (i))
        {
            // Also covers an instantaneous change: its length is 0, so both points get the same
            // time.
            duration = length * 60.0 / b0;
        }
        else if (points[i].curve == 0.0f)
        {
            // Tempo is linear in beats, so the time is the integral of 60 / (b0 + k * x), a
            // logarithm. From 120 to 60 BPM over 4 beats, k is -15 and the duration -4 * ln(0.5),
            // about 2.77 s. log1p keeps precision when the two tempos are almost equal.
            const auto k = (b1 - b0) / length;
            duration = (60.0 / k) * std::log1p ((b1 - b0) / b0);
        }
        else
        {
            auto& seg = segments[i];
            // Curve -1..1 maps to exponents 1/8..8; above 1 the tempo lingers near its start
            // value, below 1 it leaves it quickly. Exponent and scurve must be set before the
            // loop, since simpsonInverseTempo reads them through segmentShape.
            seg.exponent = std::pow (2.0, 3.0 * static_cast<double> (points[i].curve));
            seg.scurve = points[i].scurve;
            // Entry j will hold the integral from 0 to j/64, so the first stays 0 and the last
            // covers the whole ramp.
            seg.integral.assign (integralSteps + 1, 0.0);

            for (int j = 0; j < integralSteps; ++j)
            {
                const auto a = j / static_cast<double> (integralSteps);
                const auto c = (j + 1) / static_cast<double> (integralSteps);
                seg.integral[static_cast<std::size_t> (j + 1)] =
                    seg.integral[static_cast<std::size_t> (j)] + simpsonInverseTempo (i, a, c);
            }

            // The integral is over normalised position in 1/BPM; the factor length * 60 turns it
            // into seconds.
            duration = length * 60.0 * seg.integral.back();
        }

        secondsAtPoint[i + 1] = secondsAtPoint[i] + duration;
    }
}

bool TempoMap::hasTables() const noexcept
{
    // Checked before indexing, because the index lookups return 0 even for an empty list.
    return !points.empty() && secondsAtPoint.size() == points.size() && segments.size() + 1 == points.size();
}

double TempoMap::segmentLength (std::size_t i) const noexcept
{
    return points[i + 1].beat - points[i].beat;
}

bool TempoMap::isRampSegment (std::size_t i) const noexcept
{
    // The bounds test must come first, as segmentLength reads the next point. The two tolerances
    // keep later divisions by the length and by the slope k away from zero; what fails them is
    // handled as constant tempo.
    return i + 1 < points.size() && points[i].ramp && segmentLength (i) >= beatEpsilon &&
           std::abs (points[i + 1].bpm - points[i].bpm) >= beatEpsilon;
}

bool TempoMap::isCurvedRampSegment (std::size_t i) const noexcept
{
    // The size test guarantees that the integral table exists before rampIntegral or
    // solveRampIntegral reads it.
    return isRampSegment (i) && points[i].curve != 0.0f &&
           segments[i].integral.size() == static_cast<std::size_t> (integralSteps + 1);
}

std::size_t TempoMap::indexAtBeat (double beat) const noexcept
{
    // Finds the last point at or before the beat. With points at beats 0, 4 and 4, beat 3.9 gives
    // index 0 and beat 4 gives index 2, so a jump applies on its own beat. Beats before the first
    // point also give 0.
    const auto it = std::upper_bound (points.begin(), points.end(), beat,
                                      [] (double b, const TempoPoint& p) { return b < p.beat; });
    const auto index = static_cast<std::size_t> (it - points.begin());
    return index > 0 ? index - 1 : 0;
}

std::size_t TempoMap::indexAtSeconds (double seconds) const noexcept
{
    // Points sharing a time resolve to the last of them, which skips segments of zero duration.
    const auto it = std::upper_bound (secondsAtPoint.begin(), secondsAtPoint.end(), seconds);
    const auto index = static_cast<std::size_t> (it - secondsAtPoint.begin());
    return index > 0 ? index - 1 : 0;
}

double TempoMap::rampShape (double b0, double b1, double exponent, bool scurve, double t) noexcept
{
    // Outside the segment the power of a negative base would be NaN.
    t = std::clamp (t, 0.0, 1.0);

    double s = 0.0;
    // The S is two mirrored power curves that meet at 0.5. With exponent 2 and t = 0.25, s is 0.5
    // * 0.5^2 = 0.125, so a ramp from 100 to 200 BPM stands at 112.5.
    if (scurve)
        s = t < 0.5 ? 0.5 * std::pow (2.0 * t, exponent) : 1.0 - 0.5 * std::pow (2.0 - 2.0 * t, exponent);
    else
        s = exponent == 1.0 ? t : std::pow (t, exponent);

    return b0 + (b1 - b0) * s;
}

double TempoMap::segmentShape (std::size_t i, double t) const noexcept
{
    return rampShape (points[i].bpm, points[i + 1].bpm, segments[i].exponent, segments[i].scurve, t);
}

double TempoMap::simpsonInverseTempo (std::size_t i, double a, double c) const noexcept
{
    // The divisions stay finite because the shape lies between the two end tempos, both at least 1
    // BPM.
    const auto m = 0.5 * (a + c);
    return (c - a) / 6.0 * (1.0 / segmentShape (i, a) + 4.0 / segmentShape (i, m) + 1.0 / segmentShape (i, c));
}

double TempoMap::rampIntegral (std::size_t i, double t) const noexcept
{
    const auto& integral = segments[i].integral;
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return integral.back();

    // Takes the tabulated value at the cell start and integrates only the remainder: t = 0.3 falls
    // in cell 19, which starts at 0.296875.
    const auto j = std::min (static_cast<int> (std::floor (t * integralSteps)), integralSteps - 1);
    const auto start = j / static_cast<double> (integralSteps);
    auto result = integral[static_cast<std::size_t> (j)];
    if (t > start)
        result += simpsonInverseTempo (i, start, t);
    return result;
}

double TempoMap::solveRampIntegral (std::size_t i, double y) const noexcept
{
    const auto& integral = segments[i].integral;
    if (y <= 0.0)
        return 0.0;
    if (y >= integral.back())
        return 1.0;

    // 1/T is positive, so the table rises strictly and exactly one cell contains y. That cell is
    // the starting bracket.
    const auto it = std::upper_bound (integral.begin(), integral.end(), y);
    auto j = static_cast<int> (it - integral.begin()) - 1;
    j = std::clamp (j, 0, integralSteps - 1);

    auto lo = j / static_cast<double> (integralSteps);
    auto hi = (j + 1) / static_cast<double> (integralSteps);
    auto t = 0.5 * (lo + hi);

    for (int iteration = 0; iteration < maxSolveIterations; ++iteration)
    {
        // The integral grows with t, so a positive f means the solution lies below t. Moving that
        // side of the bracket keeps the solution enclosed.
        const auto f = rampIntegral (i, t) - y;
        if (f > 0.0)
            hi = t;
        else
            lo = t;

        // Newton step (dI/dt = 1/T), kept only while it stays inside the bracket.
        const auto candidate = t - f * segmentShape (i, t);
        const auto next = (candidate > lo && candidate < hi) ? candidate : 0.5 * (lo + hi);
        const auto change = std::abs (next - t);
        t = next;
        if (change <= solveTolerance)
            break;
    }

    return t;
}

double TempoMap::beatToSeconds (double beat) const noexcept
{
    if (!hasTables())
        return beat * 60.0 / defaultBpm;

    const auto i = indexAtBeat (beat);
    const auto& p = points[i];
    // Negative for a beat before the song start; constant tempo then extrapolates to negative
    // seconds, while a curved ramp stays at the time of its first point.
    const auto x = beat - p.beat;

    if (isCurvedRampSegment (i))
    {
        const auto length = segmentLength (i);
        return secondsAtPoint[i] + length * 60.0 * rampIntegral (i, x / length);
    }

    if (isRampSegment (i))
    {
        const auto k = (points[i + 1].bpm - p.bpm) / segmentLength (i);
        auto u = k * x;
        // For 60 to 120 BPM over 4 beats, beat -4 would give u = -60 and log1p(-1), which is
        // infinite; u becomes -59 instead.
        if (p.bpm + u < minBpm) // before the first point: never slower than 1 BPM
            u = minBpm - p.bpm;
        return secondsAtPoint[i] + (60.0 / k) * std::log1p (u / p.bpm);
    }

    return secondsAtPoint[i] + x * 60.0 / p.bpm;
}

double TempoMap::secondsToBeat (double seconds) const noexcept
{
    if (!hasTables())
        return seconds * defaultBpm / 60.0;

    const auto i = indexAtSeconds (seconds);
    const auto& p = points[i];
    const auto d = seconds - secondsAtPoint[i];

    if (!isRampSegment (i))
        return p.beat + d * p.bpm / 60.0;

    // A time at or before the start of a ramp gives the ramp's first beat, whereas constant tempo
    // extrapolates backwards.
    if (d <= 0.0)
        return p.beat;

    const auto length = segmentLength (i);
    // Dividing by length * 60 undoes the scaling in rebuildTables, giving the normalised integral
    // that the solver inverts.
    if (isCurvedRampSegment (i))
        return p.beat + length * solveRampIntegral (i, d / (length * 60.0));

    const auto k = (points[i + 1].bpm - p.bpm) / length;
    // Inverts the logarithm in beatToSeconds. For 120 to 60 BPM over 4 beats, 2.77 s gives -8 *
    // (0.5 - 1) = 4 beats.
    return p.beat + (p.bpm / k) * std::expm1 (k * d / 60.0);
}

double TempoMap::tempoAtBeat (double beat) const noexcept
{
    if (!hasTables())
        return defaultBpm;

    const auto i = indexAtBeat (beat);
    const auto b0 = points[i].bpm;
    if (!isRampSegment (i))
        return b0;

    const auto t = (beat - points[i].beat) / segmentLength (i);
    if (isCurvedRampSegment (i))
        return segmentShape (i, t);

    // Extrapolating before the first point must not reach a zero or negative tempo.
    return std::max (minBpm, b0 + (points[i + 1].bpm - b0) * t);
}

double TempoMap::tempoAtSeconds (double seconds) const noexcept
{
    if (!hasTables())
        return defaultBpm;

    const auto i = indexAtSeconds (seconds);
    const auto b0 = points[i].bpm;
    const auto d = seconds - secondsAtPoint[i];
    if (!isRampSegment (i) || d <= 0.0)
        return b0;

    const auto length = segmentLength (i);
    if (isCurvedRampSegment (i))
        return segmentShape (i, solveRampIntegral (i, d / (length * 60.0)));

    const auto k = (points[i + 1].bpm - b0) / length;
    // A ramp that is linear in beats is exponential in seconds: from 120 to 60 BPM, half of the
    // duration gives about 84.9 BPM, not 90.
    return b0 * std::exp (k * d / 60.0);
}

double TempoMap::initialTempo() const noexcept
{
    return points.empty() ? defaultBpm : points.front().bpm;
}

bool TempoMap::isRampAtBeat (double beat) const noexcept
{
    return hasTables() && isRampSegment (indexAtBeat (beat));
}

// The tolerance lets a caller pass a returned time back in and get the next point instead of the
// same one. Point times start at 0 and do not decrease, so -1 cannot be mistaken for one.
double TempoMap::nextPointTimeAfter (double seconds) const noexcept
{
    // The table is non-decreasing, so the first greater entry is found by bisection.
    const auto it = std::upper_bound (secondsAtPoint.begin(), secondsAtPoint.end(), seconds + beatEpsilon);
    return it != secondsAtPoint.end() ? *it : -1.0;
}

//==============================================================================
MeterMap::MeterMap() : MeterMap (defaultMeter, defaultMeter) {}

MeterMap::MeterMap (std::int32_t numerator, std::int32_t denominator)
{
    setSingleMeter (numerator, denominator);
}

std::int32_t MeterMap::clampNumerator (std::int32_t numerator) noexcept
{
    return sanitizeMeterNumerator (numerator);
}

std::int32_t MeterMap::sanitizeDenominator (std::int32_t denominator) noexcept
{
    return sanitizeMeterDenominator (denominator);
}

void MeterMap::setSingleMeter (std::int32_t numerator, std::int32_t denominator)
{
    MeterPoint p;
    p.numerator = clampNumerator (numerator);
    p.denominator = sanitizeDenominator (denominator);
    points.assign (1, p);
    rebuildTable();
}

void MeterMap::setPoints (std::vector<MeterPoint> newPoints)
{
    for (auto& p : newPoints)
    {
        p.numerator = clampNumerator (p.numerator);
        p.denominator = sanitizeDenominator (p.denominator);
        // Negative bars move to bar 0, where the merge below may replace them with a later entry.
        p.bar = std::max (p.bar, 0);
    }

    std::stable_sort (newPoints.begin(), newPoints.end(),
                      [] (const MeterPoint& a, const MeterPoint& b) { return a.bar < b.bar; });

    std::size_t kept = 0;
    for (const auto& p : newPoints)
    {
        // Unlike tempo points, two meters cannot share a bar, so the later entry in the list wins.
        if (kept > 0 && newPoints[kept - 1].bar == p.bar)
            newPoints[kept - 1] = p;
        else
            newPoints[kept++] = p;
    }
    newPoints.resize (kept);

    if (newPoints.empty())
    {
        newPoints.push_back (MeterPoint{});
    }
    else if (newPoints.front().bar > 0)
    {
        // The first meter also governs the bars before it: a 3/4 point at bar 4 gets a copy at bar
        // 0.
        auto first = newPoints.front();
        first.bar = 0;
        newPoints.insert (newPoints.begin(), first);
    }

    points = std::move (newPoints);
    rebuildTable();
}

void MeterMap::rebuildTable()
{
    beatAtPoint.assign (points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i)
    {
        // The bars between two points are counted in the earlier point's meter: 4/4 up to a change
        // at bar 2 puts that point at beat 8.
        const auto bars = static_cast<double> (points[i].bar) - static_cast<double> (points[i - 1].bar);
        beatAtPoint[i] = beatAtPoint[i - 1] + bars * quarterNotesPerBar (points[i - 1]);
    }
}

bool MeterMap::hasTable() const noexcept
{
    return !points.empty() && beatAtPoint.size() == points.size();
}

std::size_t MeterMap::indexAtBar (std::int32_t bar) const noexcept
{
    const auto it = std::upper_bound (points.begin(), points.end(), bar,
                                      [] (std::int32_t b, const MeterPoint& p) { return b < p.bar; });
    const auto index = static_cast<std::size_t> (it - points.begin());
    return index > 0 ? index - 1 : 0;
}

double MeterMap::barToBeat (std::int32_t bar) const noexcept
{
    if (!hasTable())
        return static_cast<double> (bar) * 4.0;

    const auto i = indexAtBar (bar);
    const auto& p = points[i];
    // With 4/4 from bar 0 and 7/8 from bar 2, bar 3 starts at 8 + 1 * 3.5 = 11.5 quarter notes.
    return beatAtPoint[i] + (static_cast<double> (bar) - static_cast<double> (p.bar)) * quarterNotesPerBar (p);
}

MeterMap::BarPosition MeterMap::beatToBarPosition (double beat) const noexcept
{
    BarPosition result;

    if (!hasTable())
    {
        // floor puts negative beats in negative bars here: beat -1 is bar -1, beat 3. With a
        // table, they are clamped to 0 instead.
        const auto bar = std::floor (beat / 4.0);
        result.bar = toBarIndex (bar);
        result.beatInBar = beat - 4.0 * bar;
        return result;
    }

    if (!(beat >= 0.0)) // negative or NaN
        beat = 0.0;

    const auto it = std::upper_bound (beatAtPoint.begin(), beatAtPoint.end(), beat + beatEpsilon);
    const auto index = static_cast<std::size_t> (it - beatAtPoint.begin());
    const auto i = index > 0 ? index - 1 : 0;
    const auto& p = points[i];

    const auto q = quarterNotesPerBar (p);
    // A beat just short of the point (within the tolerance) is its bar start,
    // not the last beat of the bar before under the wrong meter.
    const auto r = std::max (0.0, beat - beatAtPoint[i]);
    const auto n = q > 0.0 ? std::floor (r / q) : 0.0;

    result.bar = toBarIndex (static_cast<double> (p.bar) + n);
    // Converts quarter notes to the meter's own unit. With 7/8 starting at beat 8 (bar 2), beat
    // 12.5 gives r = 4.5 and n = 1, so bar 3 with 1 quarter note left, which is 2 eighths.
    result.beatInBar = (r - n * q) * static_cast<double> (p.denominator) / 4.0;
    result.numerator = p.numerator;
    result.denominator = p.denominator;
    return result;
}

MeterPoint MeterMap::meterAtBar (std::int32_t bar) const noexcept
{
    if (!hasTable())
        return MeterPoint{};

    // Bars before 0 get the first point's meter.
    return points[indexAtBar (bar)];
}

double MeterMap::beatsPerBarAt (std::int32_t bar) const noexcept
{
    if (!hasTable())
        return 4.0;

    return quarterNotesPerBar (points[indexAtBar (bar)]);
}

//==============================================================================
MusicalTimeMaps::MusicalTimeMaps (TempoMap tempoMap, MeterMap meterMap) noexcept
    : tempo (std::move (tempoMap)), meter (std::move (meterMap))
{
}
} // namespace Virodad
