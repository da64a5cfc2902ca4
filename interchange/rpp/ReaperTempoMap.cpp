/*
 * Turns tempo points placed in seconds into a sorted list of segments, each with its beat
 * position, and answers from that list which beat and which tempo belong to a time.
 * readReaperTempo collects the points from the chunk tree, has build() order them and add up their
 * beats, then derives the start tempo, tempo points and meter changes. The meter step measures
 * bars in beats, so it can only follow build().
 */
#include "interchange/rpp/ReaperTempoMap.h"

#include "Common/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Times up to this count as the project start, both in build() and in the meter loop, so a point
// merged into the first one is not added again as a later meter change.
constexpr double startTolerance = 0.000000001;

double clampTempo (double bpm) { return juce::jlimit (20.0, 999.0, bpm); }

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}
} // namespace

// Leaves at least one point, the first at time 0 and beat 0; segmentAt() and the calls to front()
// rely on that.
void ReaperTempoMap::build (double initialTempo, std::vector<ReaperTempoPoint> events)
{
    // Stable, so points at the same time keep their order and the later one takes effect.
    std::stable_sort (events.begin(), events.end(),
                      [] (const ReaperTempoPoint& a, const ReaperTempoPoint& b) { return a.time < b.time; });
    points.clear();
    ReaperTempoPoint first;
    first.bpm = initialTempo;
    points.push_back (first);

    for (auto e : events)
    {
        e.time = std::max (0.0, e.time);
        if (e.time <= startTolerance)
        {
            e.time = 0.0;
            points.front() = e;
        }
        else
            points.push_back (e);
    }
    points.front().beat = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& prev = points[i - 1];
        const auto dt = points[i].time - prev.time;
        // Beats are the area under the tempo curve. A ramp from 120 to 60 BPM over 4 s gives (120
        // + 60) * 4 / 120 = 6 beats; a steady 120 gives 8.
        points[i].beat = prev.beat + (prev.ramp ? (prev.bpm + points[i].bpm) * dt / 120.0 : prev.bpm * dt / 60.0);
    }
}

size_t ReaperTempoMap::segmentAt (double t) const
{
    size_t i = 0;
    // A time exactly on a point belongs to the segment that point opens.
    while (i + 1 < points.size() && t >= points[i + 1].time)
        ++i;
    return i;
}

double ReaperTempoMap::secondsToBeats (double seconds) const
{
    const auto t = std::max (0.0, seconds);
    const auto i = segmentAt (t);
    const auto& p = points[i];
    const auto d = t - p.time;
    // A ramp on the last point has no target, so its tempo simply holds.
    if (p.ramp && i + 1 < points.size())
    {
        const auto& next = points[i + 1];
        const auto span = next.time - p.time;
        const auto f = span > 0.0 ? d / span : 0.0;
        // The area up to d within the ramp. From 120 to 60 BPM over 4 s, at d = 2, f is 0.5 and
        // (-30 + 240) * 2 / 120 = 3.5 beats; at d = 4 it reaches the 6 that build() stores, so
        // segments join without a jump.
        return p.beat + ((next.bpm - p.bpm) * f + 2.0 * p.bpm) * d / 120.0;
    }
    return p.beat + d * p.bpm / 60.0;
}

double ReaperTempoMap::tempoAt (double seconds) const
{
    const auto t = std::max (0.0, seconds);
    const auto i = segmentAt (t);
    const auto& p = points[i];
    if (p.ramp && i + 1 < points.size())
    {
        const auto& next = points[i + 1];
        const auto span = next.time - p.time;
        const auto f = span > 0.0 ? juce::jlimit (0.0, 1.0, (t - p.time) / span) : 0.0;
        return p.bpm + (next.bpm - p.bpm) * f;
    }
    return p.bpm;
}

ReaperTempoReading readReaperTempo (const ReaperChunk& root)
{
    ReaperTempoReading r;
    const auto baseTempo = root.getDouble ("TEMPO", 0, 120.0);
    r.beatsPerBar = MeterMap::clampNumerator (root.getInt ("TEMPO", 1, 4));
    r.beatUnit = sanitizeMeterDenominator (root.getInt ("TEMPO", 2, 4));

    std::vector<ReaperTempoPoint> events;
    if (const auto* envelope = root.findChild ("TEMPOENVEX"))
        for (const auto& line : envelope->attributes)
        {
            if (line.key != "PT" || line.values.size() < 2)
                continue;
            ReaperTempoPoint p;
            p.time = readReaperDouble (line.values[0]);
            p.bpm = clampTempo (readReaperDouble (line.values[1]));
            p.ramp = line.values.size() > 2 && readReaperInt (line.values[2]) == 0;
            if (line.values.size() > 3)
                if (const auto signature = readReaperInt (line.values[3]); signature > 0)
                {
                    p.hasMeter = true;
                    // The low 16 bits hold the numerator and the part above them the denominator:
                    // 524294 is 8 * 65536 + 6, so 6/8.
                    p.numerator = MeterMap::clampNumerator (signature & 0xffff);
                    p.denominator = sanitizeMeterDenominator (signature / 65536);
                }
            events.push_back (p);
        }

    r.map.build (clampTempo (baseTempo), std::move (events));
    const auto& points = r.map.getPoints();
    for (size_t i = 0; i + 1 < points.size(); ++i)
        r.hasLinearTempoRamps = r.hasLinearTempoRamps || points[i].ramp;
    // A meter on the start point overrides the one from the TEMPO line.
    if (points.front().hasMeter)
    {
        r.beatsPerBar = points.front().numerator;
        r.beatUnit = points.front().denominator;
    }
    r.bpm = points.front().bpm;

    if (points.size() >= 2)
    {
        juce::Array<juce::var> list;
        for (const auto& p : points)
        {
            auto o = object ({ { "beat", p.beat }, { "bpm", p.bpm } });
            if (p.ramp)
                o.getDynamicObject()->setProperty ("ramp", true);
            list.add (o);
        }
        r.tempoPoints = list;
    }

    constexpr int maxMeterBar = 1000000;
    struct Change { int bar, numerator, denominator; };
    std::vector<Change> meters { { 0, r.beatsPerBar, r.beatUnit } };
    double previousBeat = 0.0;
    for (const auto& p : points)
    {
        if (! p.hasMeter || p.time <= startTolerance)
            continue;
        const auto& previous = meters.back();
        // Beats are quarter notes, so a 6/8 bar lasts 6 * 4 / 8 = 3 beats and a change 12 beats
        // later is 4 bars on.
        const auto bars = (p.beat - previousBeat) / (previous.numerator * 4.0 / previous.denominator);
        // A change absurdly far out (or at no real position) would overflow the bar count.
        if (! std::isfinite (bars) || previous.bar >= maxMeterBar)
            continue;
        const auto n = (int) std::round (juce::jlimit ((double) -maxMeterBar, (double) maxMeterBar, bars));
        if (std::abs (bars - n) > 0.01)
            ++r.roundedMeterChanges;
        // Bars must rise strictly. A change 0.3 bars after the previous one rounds to 0, counts as
        // rounded and still lands one bar later.
        meters.push_back ({ std::max (previous.bar + n, previous.bar + 1), p.numerator, p.denominator });
        previousBeat = p.beat;
    }
    if (meters.size() >= 2)
    {
        juce::Array<juce::var> list;
        for (const auto& m : meters)
            list.add (object ({ { "bar", m.bar }, { "numerator", m.numerator }, { "denominator", m.denominator } }));
        r.meterPoints = list;
    }
    return r;
}
} // namespace Virodad
