/*
 * Evaluates, edits, thins and serialises an automation curve held as a list of points. The
 * evaluation does a binary search, so the list has to stay sorted by beat; edits and the JSON
 * reader therefore sort after adding points, while removal and thinning keep the order they find.
 * Each point describes the segment that starts at it, which is why the thinning treats a shaped
 * point and its successor as a pair. Numbers read from JSON are made finite, and values and curves
 * are clamped, before they enter a lane.
 */
#include "Common/AutomationLane.h"

#include "Common/JsonReaders.h"
#include "Common/PropertyNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Points closer than this count as one position, which also keeps the interpolations from dividing
// by a gap of almost zero. The wider edit tolerance below decides when an edit or a snap replaces
// a neighbour.
constexpr double samePositionBeats = 1.0e-9;
constexpr double editToleranceBeats = 0.001;

void sortByPosition (std::vector<AutomationPoint>& points)
{
    std::stable_sort (points.begin(), points.end(),
                      [] (const AutomationPoint& a, const AutomationPoint& b)
                      { return a.beatPosition < b.beatPosition; });
}

// A hold or S-curve point counts as shaped even when its curve is 0.
bool isShaped (const AutomationPoint& p) noexcept
{
    // NaN counts as a bend, so such points are never thinned away.
    return !(p.curve == 0.0f) || p.shape != AutomationPoint::curveShape;
}

// Maps the fraction t of a segment to the fraction of the value change reached there; 0 and 1 map
// to themselves. The exponent is 2^(3 * curve): curve 1 gives 8, so t = 0.5 becomes about 0.004,
// and curve -1 gives 1/8, so it becomes about 0.917. The S shape applies the power to each half
// separately and therefore passes through 0.5 at the middle.
double bentPosition (double t, float curve, std::uint8_t shape) noexcept
{
    // With curve 0 the exponent would be 1 and both shapes a straight line, so the powers are
    // skipped.
    if (curve == 0.0f)
        return t;

    const auto e = std::exp2 (3.0 * (double)curve);
    if (shape == AutomationPoint::sCurveShape)
        return t < 0.5 ? 0.5 * std::pow (2.0 * t, e) : 1.0 - 0.5 * std::pow (2.0 - 2.0 * t, e);
    return std::pow (t, e);
}

// Point numbers that are NaN or infinite (as numbers or as text, or beyond
// the float range for floats) read as 0; the readers would give the default.
double readFiniteOrZero (const juce::var& object, const char* key, double defaultValue)
{
    const auto raw = object.getProperty (key, {});
    if (raw.isDouble() && !std::isfinite ((double)raw))
        return 0.0;
    if (raw.isString() && !std::isfinite (raw.toString().getDoubleValue()))
        return 0.0;
    return Virodad::readJsonDouble (object, key, defaultValue);
}

float readFiniteFloatOrZero (const juce::var& object, const char* key, float defaultValue)
{
    // The range is checked as a double, before the cast: 1e300 has no float value and gives 0.
    const auto d = readFiniteOrZero (object, key, (double)defaultValue);
    return std::abs (d) <= (double)std::numeric_limits<float>::max() ? (float)d : 0.0f;
}
} // namespace

float AutomationLane::valueAtBeat (double beat) const noexcept
{
    if (points.empty())
        return 0.5f;

    // Finds the first point strictly after the beat, so among points at the same position the last
    // one counts: with 0.2 and 0.8 both at beat 4, beat 4 gives 0.8. Before the first point and
    // after the last one the curve stays flat.
    const auto next = std::upper_bound (points.begin(), points.end(), beat,
                                        [] (double b, const AutomationPoint& p) { return b < p.beatPosition; });
    if (next == points.begin())
        return points.front().value;
    if (next == points.end())
        return points.back().value;

    const auto& q = *next;
    const auto& p = *(next - 1);
    const auto span = q.beatPosition - p.beatPosition;
    // These cases need no interpolation, and the span test must come before the division below.
    if (std::abs (p.beatPosition - beat) < samePositionBeats || p.shape == AutomationPoint::holdShape ||
        span < samePositionBeats)
        return p.value;

    // For points 0.2 at beat 0 and 0.6 at beat 4 with no bend, beat 1 gives t = 0.25 and the value
    // 0.3.
    const auto t = bentPosition ((beat - p.beatPosition) / span, p.curve, p.shape);
    return (float)((double)p.value + ((double)q.value - (double)p.value) * t);
}

// The new point starts without a bend, so replacing a bent point straightens the segment after it.
// The value is clamped to 0..1, the beat is stored as given.
void AutomationLane::setPointAtBeat (double beat, float value, bool hold)
{
    removePointsNear (points, beat, editToleranceBeats);
    points.push_back ({beat, juce::jlimit (0.0f, 1.0f, value), 0.0f,
                       hold ? AutomationPoint::holdShape : AutomationPoint::curveShape});
    sortByPosition (points);
}

// Snaps a copy of the points, then merges those that land on the same spot, the later one winning
// unless only the earlier one is shaped. With grid 0.5, points at 0.9, 1.1 and 1.6 move to 1.0,
// 1.0 and 1.5; the first two merge and the result is 1. The negated test also turns away a NaN
// grid.
int AutomationLane::quantizePoints (double grid)
{
    if (points.empty() || !(grid > 0.0))
        return 0;

    struct Snapped
    {
        AutomationPoint point;
        size_t index;
    };

    std::vector<Snapped> snapped;
    snapped.reserve (points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        auto p = points[i];
        // Positions that would snap below beat 0 end up at 0.
        p.beatPosition = std::max (0.0, std::round (p.beatPosition / grid) * grid);
        snapped.push_back ({p, i});
    }

    // Entries are in index order, so a stable sort breaks ties by index.
    std::stable_sort (snapped.begin(), snapped.end(),
                      [] (const Snapped& a, const Snapped& b) { return a.point.beatPosition < b.point.beatPosition; });

    std::vector<AutomationPoint> result;
    result.reserve (snapped.size());
    for (const auto& s : snapped)
    {
        // The comparison uses the edit tolerance, not equality, so on a grid finer than 0.001 beat
        // neighbouring grid positions merge too.
        if (!result.empty() && std::abs (result.back().beatPosition - s.point.beatPosition) < editToleranceBeats)
        {
            // A plain point never displaces a shaped one at the same spot.
            if (!(isShaped (result.back()) && !isShaped (s.point)))
                result.back() = s.point;
            continue;
        }
        result.push_back (s.point);
    }

    const auto removed = (int)(points.size() - result.size());
    points = std::move (result);
    return removed;
}

AutomationLane AutomationLane::fromVar (const juce::var& v)
{
    return automationLaneFromVar (v);
}

juce::var AutomationLane::toVar() const
{
    return automationLaneToVar (*this);
}

// Positions and numbers are compared with small tolerances, while the id, the enabled flag, the
// point count and the shapes must match exactly.
bool AutomationLane::operator== (const AutomationLane& other) const noexcept
{
    if (parameterId != other.parameterId || enabled != other.enabled || points.size() != other.points.size())
        return false;

    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = other.points[i];
        if (std::abs (a.beatPosition - b.beatPosition) > 1.0e-9 || std::abs (a.value - b.value) > 1.0e-6f ||
            std::abs (a.curve - b.curve) > 1.0e-6f || a.shape != b.shape)
            return false;
    }
    return true;
}

// Curve 0 and the plain shape are left out, since the reader falls back to exactly these when the
// keys are missing.
juce::var automationPointToVar (const AutomationPoint& point)
{
    auto* obj = new juce::DynamicObject();
    // The var holds the reference-counted object from here on and frees it with the last
    // reference.
    juce::var result (obj);
    obj->setProperty (Virodad::propertyName ("beatPosition"), point.beatPosition);
    obj->setProperty (Virodad::propertyName ("value"), (double)point.value);
    if (point.curve != 0.0f)
        obj->setProperty (Virodad::propertyName ("curve"), (double)point.curve);
    if (point.shape == AutomationPoint::holdShape)
        obj->setProperty (Virodad::propertyName ("hold"), true);
    else if (point.shape == AutomationPoint::sCurveShape)
        obj->setProperty (Virodad::propertyName ("scurve"), true);
    return result;
}

// A missing value reads as 0.5, but an infinite one as 0. When both flags are set, hold wins over
// the S curve.
AutomationPoint automationPointFromVar (const juce::var& v)
{
    AutomationPoint p;

    p.beatPosition = readFiniteOrZero (v, "beatPosition", 0.0);
    p.value = juce::jlimit (0.0f, 1.0f, readFiniteFloatOrZero (v, "value", 0.5f));
    p.curve = juce::jlimit (-1.0f, 1.0f, readFiniteFloatOrZero (v, "curve", 0.0f));

    if (Virodad::readJsonBool (v, "hold", false))
        p.shape = AutomationPoint::holdShape;
    else if (Virodad::readJsonBool (v, "scurve", false))
        p.shape = AutomationPoint::sCurveShape;
    else
        p.shape = AutomationPoint::curveShape;
    return p;
}

juce::var automationLaneToVar (const AutomationLane& lane)
{
    auto* obj = new juce::DynamicObject();
    juce::var result (obj);
    obj->setProperty ("parameterId", lane.parameterId);
    obj->setProperty ("enabled", lane.enabled);

    // Always an array, also for a lane without points (as the store writes it).
    juce::Array<juce::var> points;
    points.ensureStorageAllocated ((int)lane.points.size());
    for (const auto& p : lane.points)
        points.add (automationPointToVar (p));
    obj->setProperty ("points", juce::var (std::move (points)));
    return result;
}

// Anything but an array under "points" gives a lane without points.
AutomationLane automationLaneFromVar (const juce::var& v)
{
    AutomationLane lane;
    lane.parameterId = Virodad::readJsonString (v, "parameterId", {});
    lane.enabled = Virodad::readJsonBool (v, "enabled", true);

    // The pointer outlives the temporary var because v still holds the same array.
    if (auto* array = v.getProperty ("points", {}).getArray())
    {
        lane.points.reserve ((size_t)array->size());
        for (const auto& element : *array)
            lane.points.push_back (automationPointFromVar (element));
    }
    // The input may list its points in any order, while evaluation relies on sorted ones.
    sortByPosition (lane.points);
    return lane;
}

bool removePointsNear (std::vector<AutomationPoint>& points, double beat, double tolerance)
{
    const auto before = points.size();
    points.erase (std::remove_if (points.begin(), points.end(),
                                  [=] (const AutomationPoint& p)
                                  { return std::abs (p.beatPosition - beat) < tolerance; }),
                  points.end());
    return points.size() != before;
}

bool removePointAt (std::vector<AutomationPoint>& points, int index)
{
    // The sign is tested first, as a negative index would turn into a huge size_t.
    if (index < 0 || (size_t)index >= points.size())
        return false;
    points.erase (points.begin() + index);
    return true;
}

namespace
{
// Distance of point i from the straight line through a and b.
double deviationFromChord (const std::vector<AutomationPoint>& pts, size_t a, size_t b, size_t i)
{
    const auto& pa = pts[a];
    const auto& pb = pts[b];
    const auto& p = pts[i];
    const auto span = pb.beatPosition - pa.beatPosition;
    if (std::abs (span) < samePositionBeats)
        return std::abs ((double)p.value - (double)pa.value);

    // The distance is taken along the value axis only. On a chord from 0.0 at beat 0 to 1.0 at
    // beat 4, a point of 0.4 at beat 1 is 0.15 off the line.
    const auto onLine =
        (double)pa.value + ((double)pb.value - (double)pa.value) * (p.beatPosition - pa.beatPosition) / span;
    return std::abs ((double)p.value - onLine);
}

// Marks the points to keep. The list must not be empty, which the caller ensures by asking for at
// least three points. Pending spans go on an explicit stack, so a long lane cannot exhaust the
// call stack through recursion.
std::vector<bool> keptPoints (const std::vector<AutomationPoint>& pts, double tolerance)
{
    const auto n = pts.size();
    std::vector<bool> keep (n, false);
    keep.front() = keep.back() = true;
    for (size_t i = 0; i < n; ++i)
    {
        if (isShaped (pts[i]))
        {
            // The following point is where the shaped segment ends; dropping it would stretch the
            // bend or hold to a later point.
            keep[i] = true;
            if (i + 1 < n)
                keep[i + 1] = true;
        }
    }

    std::vector<std::pair<size_t, size_t>> stack;
    // Splits the list at the points kept so far and queues just the gaps with something inside:
    // with 0, 3, 4 and 9 kept, these are (0, 3) and (4, 9).
    for (size_t a = 0, b = 1; b < n; ++b)
    {
        if (!keep[b])
            continue;
        if (b - a > 1)
            stack.emplace_back (a, b);
        a = b;
    }

    while (!stack.empty())
    {
        const auto [a, b] = stack.back();
        stack.pop_back();

        auto worst = a;
        // Starts below zero so that a point exactly on the line can still become the worst one.
        auto worstDeviation = -1.0;
        for (auto i = a + 1; i < b; ++i)
        {
            const auto d = deviationFromChord (pts, a, b, i);
            if (d > worstDeviation)
            {
                worstDeviation = d;
                worst = i;
            }
        }

        if (worst != a && worstDeviation > tolerance)
        {
            // The farthest point becomes the end of two shorter spans. Both are smaller than the
            // one taken off the stack, so the loop ends.
            keep[worst] = true;
            stack.emplace_back (a, worst);
            stack.emplace_back (worst, b);
        }
    }
    return keep;
}
} // namespace

int simplifyAutomationPoints (AutomationLane& lane, double tolerance, bool escalate)
{
    auto& pts = lane.points;
    if (pts.size() < 3 || !(tolerance > 0.0))
        return 0;

    // A pass leaves the points alone until it has found some to drop, and then returns, so each
    // retry starts from the full list.
    for (;;)
    {
        const auto keep = keptPoints (pts, tolerance);

        std::vector<AutomationPoint> kept;
        kept.reserve (pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            if (keep[i])
                kept.push_back (pts[i]);

        if (kept.size() < pts.size())
        {
            const auto removed = (int)(pts.size() - kept.size());
            pts = std::move (kept);
            return removed;
        }

        // From 0.1 the retries use 0.2, 0.4 and 0.5; after a fruitless pass at 0.5 the lane stays
        // as it was.
        if (!escalate || tolerance >= 0.5)
            return 0;
        tolerance = std::min (tolerance * 2.0, 0.5);
    }
}
