#pragma once

#include "interchange/rpp/ReaperChunks.h"

#include <vector>

// A Reaper project's tempo map (seconds, with tempo changes linear in time
// between points) and the tempo and meter points it gives the project.
namespace Virodad
{
struct ReaperTempoPoint
{
    double time = 0.0;
    double bpm = 120.0;
    bool ramp = false;
    bool hasMeter = false;
    juce::int32 numerator = 4, denominator = 4;
    double beat = 0.0;
};

class ReaperTempoMap
{
public:
    ReaperTempoMap() { build (120.0, {}); }

    void build (double initialTempo, std::vector<ReaperTempoPoint> events);
    double secondsToBeats (double seconds) const;
    double tempoAt (double seconds) const;

    const std::vector<ReaperTempoPoint>& getPoints() const noexcept { return points; }

private:
    size_t segmentAt (double seconds) const;
    std::vector<ReaperTempoPoint> points;
};

// What the project's "global" object takes from the tempo reading.
struct ReaperTempoReading
{
    ReaperTempoMap map;
    double bpm = 120.0;
    juce::int32 beatsPerBar = 4, beatUnit = 4;
    juce::var tempoPoints; // void unless two or more points
    juce::var meterPoints; // void unless two or more entries
    bool hasLinearTempoRamps = false;
    int roundedMeterChanges = 0;
};

ReaperTempoReading readReaperTempo (const ReaperChunk& root);
} // namespace Virodad
