#pragma once

// The one definition of musical time: beats <-> seconds under tempo points
// (constant, linear or curved ramps) and bars <-> beats under meter points.
// Plain value types without locks: a map is filled on one thread and, once
// published, only read. Lookups never allocate, so the audio thread may use them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Virodad
{
// Positive, non-NaN tempos are clamped to 1..999 (+inf gives 999); zero,
// negative values and NaN give 120.
double sanitizeBpm (double bpm) noexcept;

// Meter numerator clamped to 1..32.
std::int32_t sanitizeMeterNumerator (std::int32_t numerator) noexcept;

// Meter denominator: 1, 2, 4, 8, 16 or 32 kept, anything else 4.
std::int32_t sanitizeMeterDenominator (std::int32_t denominator) noexcept;

struct TempoPoint
{
    double beat = 0.0; // quarter notes from the song start
    double bpm = 120.0;
    bool ramp = false;   // tempo moves continuously towards the next point
    float curve = 0.0f;  // -1..1, 0 = straight line in beats
    bool scurve = false; // symmetric S instead of a single power curve

    // Tolerant comparison, so an unchanged list is not republished.
    bool operator== (const TempoPoint& other) const noexcept;
};

struct MeterPoint
{
    std::int32_t bar = 0;         // 0 = first bar
    std::int32_t numerator = 4;   // 1..32
    std::int32_t denominator = 4; // 1, 2, 4, 8, 16 or 32
    std::uint32_t color = 0;      // ruler flag colour, never used for timing

    bool operator== (const MeterPoint& other) const noexcept = default;
};

class TempoMap
{
public:
    struct RampSegment
    {
        double exponent = 1.0;
        bool scurve = false;
        std::vector<double> integral; // empty, or 65 entries of the normalised 1/T integral for a curved ramp
    };

    static constexpr int integralSteps = 64;

    // One point at beat 0 with 120 BPM.
    TempoMap();
    // One point at beat 0 with the sanitised BPM.
    explicit TempoMap (double bpm);

    void setConstantTempo (double bpm);
    // Sanitises, sorts and merges the list, installs it and rebuilds the tables.
    void setPoints (std::vector<TempoPoint> newPoints);

    // The installed (sanitised) points.
    const std::vector<TempoPoint>& getPoints() const noexcept { return points; }

    double beatToSeconds (double beat) const noexcept;
    double secondsToBeat (double seconds) const noexcept;
    double tempoAtBeat (double beat) const noexcept;
    double tempoAtSeconds (double seconds) const noexcept;

    // The first point's BPM (120 for an empty map).
    double initialTempo() const noexcept;

    bool isRampAtBeat (double beat) const noexcept;

    // The first point time later than seconds + 1e-9, or -1 when there is none.
    // Block rendering splits there so a tempo point never falls inside a sub-block.
    double nextPointTimeAfter (double seconds) const noexcept;

    // T(t) = b0 + (b1 - b0) x s(t) at normalised position t of a ramp.
    static double rampShape (double b0, double b1, double exponent, bool scurve, double t) noexcept;

private:
    void rebuildTables();
    bool hasTables() const noexcept;
    bool isRampSegment (std::size_t i) const noexcept;
    bool isCurvedRampSegment (std::size_t i) const noexcept;
    std::size_t indexAtBeat (double beat) const noexcept;
    std::size_t indexAtSeconds (double seconds) const noexcept;
    double segmentLength (std::size_t i) const noexcept;
    double segmentShape (std::size_t i, double t) const noexcept;

    // Simpson's rule for the integral of 1/T over [a, c] of segment i.
    double simpsonInverseTempo (std::size_t i, double a, double c) const noexcept;
    // I(t): integral of 1/T over [0, t] of curved segment i.
    double rampIntegral (std::size_t i, double t) const noexcept;
    // Inverse of I for curved segment i.
    double solveRampIntegral (std::size_t i, double y) const noexcept;

    std::vector<TempoPoint> points;
    std::vector<double> secondsAtPoint;
    std::vector<RampSegment> segments;
};

class MeterMap
{
public:
    struct BarPosition
    {
        std::int32_t bar = 0;   // 0-based
        double beatInBar = 0.0; // in 1/denominator notes, 0-based
        std::int32_t numerator = 4;
        std::int32_t denominator = 4;
    };

    // One point {bar 0, 4/4, colour 0}.
    MeterMap();
    MeterMap (std::int32_t numerator, std::int32_t denominator);

    void setSingleMeter (std::int32_t numerator, std::int32_t denominator);
    // Sanitises, sorts and merges the list, installs it and rebuilds the beat table.
    void setPoints (std::vector<MeterPoint> newPoints);

    // The installed (sanitised) points.
    const std::vector<MeterPoint>& getPoints() const noexcept { return points; }

    double barToBeat (std::int32_t bar) const noexcept;
    BarPosition beatToBarPosition (double beat) const noexcept;
    MeterPoint meterAtBar (std::int32_t bar) const noexcept;
    // Quarter notes per bar of the meter in force.
    double beatsPerBarAt (std::int32_t bar) const noexcept;

    static std::int32_t clampNumerator (std::int32_t numerator) noexcept;
    static std::int32_t sanitizeDenominator (std::int32_t denominator) noexcept;

private:
    void rebuildTable();
    bool hasTable() const noexcept;
    std::size_t indexAtBar (std::int32_t bar) const noexcept;

    std::vector<MeterPoint> points;
    std::vector<double> beatAtPoint;
};

// The tempo and meter maps published together to the audio thread.
struct MusicalTimeMaps
{
    MusicalTimeMaps (TempoMap tempoMap, MeterMap meterMap) noexcept;

    TempoMap tempo;
    MeterMap meter;
};
} // namespace Virodad
