// Simple deterministic stand-ins for the drummer and bassist until the beats editor's own generators replace them.

#include "Common/PatternGenerators.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Longer spans are filled only this far, so a huge clip cannot exhaust memory.
constexpr double maxSpanBeats = 16384.0;

constexpr int kickNote = 36;
constexpr int snareNote = 38;
constexpr int closedHatNote = 42;

struct Note
{
    int note = 0;
    double start = 0.0;
    double duration = 0.0;
    int velocity = 0;
};

double usableSpan (double spanBeats)
{
    if (!std::isfinite (spanBeats) || spanBeats <= 0.0)
        return 0.0;
    return std::min (spanBeats, maxSpanBeats);
}

int wrapPitchClass (int value)
{
    return ((value % 12) + 12) % 12;
}

int velocityFrom (double value)
{
    return juce::jlimit (1, 127, (int)std::lround (value));
}

// The meter as the generators lay it out, in quarter-note beats.
struct Meter
{
    int numerator = 4;
    double meterBeat = 1.0; // one 1/denominator note
    bool compound = false;  // 6/8, 9/8, 12/8 ...: pulses of three beats
    double pulse = 1.0;
    int pulsesPerBar = 4;

    double barLength() const { return numerator * meterBeat; }
};

Meter meterOf (int beatsPerBar, int beatUnit)
{
    Meter m;
    m.numerator = juce::jlimit (1, 32, beatsPerBar);
    const int unit =
        (beatUnit == 1 || beatUnit == 2 || beatUnit == 4 || beatUnit == 8 || beatUnit == 16 || beatUnit == 32)
            ? beatUnit
            : 4;
    m.meterBeat = 4.0 / unit;
    m.compound = unit >= 8 && m.numerator > 3 && m.numerator % 3 == 0;
    m.pulse = m.compound ? 3.0 * m.meterBeat : m.meterBeat;
    m.pulsesPerBar = m.compound ? m.numerator / 3 : m.numerator;
    return m;
}

juce::var toJson (std::vector<Note> notes)
{
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const Note& a, const Note& b)
                      { return a.start < b.start || (a.start == b.start && a.note < b.note); });

    juce::Array<juce::var> array;
    array.ensureStorageAllocated ((int)notes.size());
    for (const auto& n : notes)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("note", n.note);
        object->setProperty ("start", n.start);
        object->setProperty ("duration", n.duration);
        object->setProperty ("velocity", n.velocity);
        array.add (juce::var (object));
    }
    return array;
}

// The 16 accent weights of a rhythm context, or none.
std::vector<double> contextSlots (const juce::var& rhythmContext)
{
    const auto* slots = rhythmContext["slots"].getArray();
    if (slots == nullptr || slots->size() != 16)
        return {};

    std::vector<double> weights;
    for (const auto& slot : *slots)
    {
        const auto w = slot.isInt() || slot.isInt64() || slot.isDouble() ? (double)slot : 1.0;
        weights.push_back (std::isfinite (w) ? juce::jlimit (0.0, 1.0, w) : 1.0);
    }
    return weights;
}

struct DrummerFeel
{
    double complexity, intensity, fills, swing, contextAmount;
    int phraseBars;
};

DrummerFeel drummerFeelOf (const juce::var& settings)
{
    auto number = [&] (const char* key, double fallback)
    { return juce::jlimit (0.0, 1.0, readJsonDouble (settings, key, fallback)); };

    return {number ("complexity", 0.45),    number ("intensity", 0.7),
            number ("fills", 0.2),          number ("swing", 0.0),
            number ("contextAmount", 0.55), juce::jlimit (1, 16, readJsonInt (settings, "phraseBars", 4))};
}
} // namespace

juce::var generateDrummerNotes (double spanBeats, int beatsPerBar, int beatUnit, const juce::var& settings,
                                const juce::var& rhythmContext)
{
    const auto span = usableSpan (spanBeats);
    const auto meter = meterOf (beatsPerBar, beatUnit);
    const auto feel = drummerFeelOf (settings);
    const auto slots = contextSlots (rhythmContext);

    const auto barLength = meter.barLength();
    const int hatDivisions = (meter.compound ? 3 : 2) * (feel.complexity > 0.6 ? 2 : 1);
    const auto hatStep = meter.pulse / hatDivisions;
    const auto duration = std::min (hatStep, 0.25);
    const auto baseVelocity = 40.0 + 87.0 * feel.intensity;
    const int fillPulses = feel.fills > 0.0 ? (int)std::ceil (feel.fills * meter.pulsesPerBar - 1e-9) : 0;

    std::vector<Note> notes;
    auto add = [&] (int pitch, double start, double velocity)
    {
        if (start >= 0.0 && start < span)
            notes.push_back ({pitch, start, duration, velocityFrom (velocity)});
    };

    // Hats follow the accents of the clips around the drummer, as far as contextAmount asks.
    auto contextWeight = [&] (double positionInBar)
    {
        if (slots.empty())
            return 1.0;
        const auto step = juce::jlimit (0, 15, (int)std::floor (positionInBar / barLength * 16.0));
        return (1.0 - feel.contextAmount) + feel.contextAmount * (0.5 + 0.5 * slots[(std::size_t)step]);
    };

    for (int bar = 0; bar * barLength < span; ++bar)
    {
        const auto barStart = bar * barLength;
        const bool fillBar = bar % feel.phraseBars == feel.phraseBars - 1 && fillPulses > 0;

        for (int p = 0; p < meter.pulsesPerBar; ++p)
        {
            const auto pulseStart = barStart + p * meter.pulse;
            const int beatParity = meter.pulsesPerBar == 1 ? bar % 2 : p % 2;

            if (fillBar && p >= meter.pulsesPerBar - fillPulses)
            {
                // A snare roll rising towards the next phrase.
                if (p == 0)
                    add (kickNote, pulseStart, baseVelocity);
                for (int k = 0; k < hatDivisions; ++k)
                    add (snareNote, pulseStart + k * hatStep, baseVelocity * (0.6 + 0.4 * (k + 1) / hatDivisions));
                continue;
            }

            if (beatParity == 0)
                add (kickNote, pulseStart, baseVelocity);
            else
                add (snareNote, pulseStart, baseVelocity * 0.95);

            if (beatParity == 1 && feel.complexity > 0.5)
                add (kickNote, pulseStart + meter.pulse / 2.0, baseVelocity * 0.8);

            for (int k = 0; k < hatDivisions; ++k)
            {
                const auto offbeat = k % 2 == 1;
                const auto start = pulseStart + k * hatStep + (offbeat ? feel.swing * hatStep * 0.5 : 0.0);
                const auto accent = k == 0 ? 1.0 : 0.7;
                add (closedHatNote, start, baseVelocity * 0.6 * accent * contextWeight (start - barStart));
            }
        }
    }
    return toJson (std::move (notes));
}

juce::var generateBassistNotes (double spanBeats, int beatsPerBar, int beatUnit, int scaleRoot, int scaleType,
                                const juce::var& settings, const std::vector<GeneratorScaleChange>& scaleChanges,
                                const std::vector<GeneratorChord>& chords, double clipStartBeat,
                                double contentStartOffset)
{
    juce::ignoreUnused (scaleType); // roots only: the scale's other degrees are not played

    const auto span = usableSpan (spanBeats);
    const auto meter = meterOf (beatsPerBar, beatUnit);
    const auto density = juce::jlimit (0.0, 1.0, readJsonDouble (settings, "rhythmDensity", 0.5));
    const auto reg = juce::jlimit (0.0, 1.0, readJsonDouble (settings, "register", 0.35));
    const auto noteLength = juce::jlimit (0.05, 1.0, readJsonDouble (settings, "noteLength", 0.55));
    const auto intensity = juce::jlimit (0.0, 1.0, readJsonDouble (settings, "intensity", 0.7));

    const auto barLength = meter.barLength();
    const auto step = density < 1.0 / 3.0 ? barLength : (density < 2.0 / 3.0 ? meter.meterBeat : meter.meterBeat / 2.0);
    const auto toTimeline =
        std::isfinite (clipStartBeat - contentStartOffset) ? clipStartBeat - contentStartOffset : 0.0;
    const int lowestNote = 28 + (int)std::lround (reg * 24.0);

    // Every grid step, and every place inside the span where the harmony changes.
    std::vector<double> positions;
    for (int k = 0; k * step < span; ++k)
        positions.push_back (k * step);

    auto addChange = [&] (double timelineBeat)
    {
        const auto position = timelineBeat - toTimeline;
        if (position > 0.0 && position < span)
            positions.push_back (position);
    };
    for (const auto& chord : chords)
    {
        addChange (chord.beat);
        addChange (chord.beat + chord.length);
    }
    for (const auto& change : scaleChanges)
        addChange (change.beat);

    std::sort (positions.begin(), positions.end());
    positions.erase (
        std::unique (positions.begin(), positions.end(), [] (double a, double b) { return std::abs (a - b) < 1e-3; }),
        positions.end());

    // The chord sounding at a beat (the latest one covering it), else the scale in force.
    auto pitchClassAt = [&] (double timelineBeat)
    {
        const GeneratorChord* sounding = nullptr;
        for (const auto& chord : chords)
            if (chord.beat <= timelineBeat + 1e-9 && timelineBeat + 1e-9 < chord.beat + chord.length &&
                (sounding == nullptr || chord.beat >= sounding->beat))
                sounding = &chord;

        if (sounding != nullptr)
            return wrapPitchClass (sounding->bass >= 0 ? sounding->bass : sounding->root);

        const GeneratorScaleChange* scale = nullptr;
        for (const auto& change : scaleChanges)
            if (change.beat <= timelineBeat + 1e-9 && (scale == nullptr || change.beat >= scale->beat))
                scale = &change;

        return wrapPitchClass (scale != nullptr ? scale->root : scaleRoot);
    };

    std::vector<Note> notes;
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        const auto start = positions[i];
        const auto end = i + 1 < positions.size() ? positions[i + 1] : span;
        const auto pitchClass = pitchClassAt (start + toTimeline);
        const auto pitch = lowestNote + wrapPitchClass (pitchClass - lowestNote);
        const auto onBar = std::abs (std::remainder (start, barLength)) < 1e-6;
        notes.push_back (
            {pitch, start, (end - start) * noteLength, velocityFrom (50.0 + 70.0 * intensity + (onBar ? 8.0 : 0.0))});
    }
    return toJson (std::move (notes));
}
} // namespace Virodad
