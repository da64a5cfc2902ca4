/*
 * Writes drum and bass notes for a clip from settings, bar by bar, without any randomness: equal
 * input gives equal notes. Both generators normalise the settings, build a Grid for the timing and
 * velocity rules, collect notes in a vector and pass it to toJson, which sorts them. Whether an
 * optional note is written depends on its threshold against the complexity setting. The drummer
 * can shift thresholds and loudness by the activity of other clips, while the bassist picks each
 * pitch from the chord and scale in force at that beat.
 */
#include "Common/PatternGenerators.h"

#include "Common/JsonReaders.h"
#include "Common/ProjectScales.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Virodad::Generators
{
namespace
{
// Longer clips are filled only this far, so a huge clip cannot exhaust memory.
constexpr double maxSpanBeats = 16384.0;

double usableSpan (double spanBeats)
{
    if (!std::isfinite (spanBeats) || spanBeats <= 0.0)
        return 0.0;
    return std::min (spanBeats, maxSpanBeats);
}

int wrapPitchClass (int value)
{
    // The remainder of a negative value is negative in C++, so 12 is added before the second one:
    // -1 gives 11.
    return ((value % 12) + 12) % 12;
}

// By start; starts within 1e-9 count as equal, lower note first.
void sortNotes (std::vector<GeneratedNote>& notes)
{
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const GeneratedNote& a, const GeneratedNote& b)
                      {
                          if (std::abs (a.start - b.start) < 1e-9)
                              return a.note < b.note;
                          return a.start < b.start;
                      });
}

juce::var toJson (std::vector<GeneratedNote> notes)
{
    sortNotes (notes);
    juce::Array<juce::var> array;
    array.ensureStorageAllocated ((int)notes.size());
    for (const auto& n : notes)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("note", n.note);
        object->setProperty ("velocity", n.velocity);
        object->setProperty ("start", n.start);
        // At least 1/32 beat. The shortest note the generators make is 0.08 beats, so this is a
        // floor for other values only.
        object->setProperty ("duration", std::max (n.duration, 0.03125));
        array.add (juce::var (object));
    }
    return array;
}

// What both generators share: bars, phrases, feel and swing offsets, velocity.
struct Grid
{
    double length = 0.0, barLen = 1.0, phraseLen = 4.0, feelOffset = 0.0, swingOffset = 0.0, intensity = 0.7;

    Grid (double lengthBeats, int numerator, int denominator, const juce::var& state)
        : length (lengthBeats)
    {
        // Bar length in quarter-note beats: 6/8 gives 4 / 8 * 6 = 3. The minimum of 1 also keeps
        // the bar loops moving and the divisions by barLen defined.
        barLen = std::max (1.0, 4.0 / std::max (denominator, 1) * numerator);
        phraseLen = juce::jlimit (1, 16, readJsonInt (state, "phraseBars", 4)) * barLen;
        // Offsets are in beats: feel moves every note by up to 0.03 either way, swing delays
        // off-beat notes by up to 0.12.
        feelOffset = readJsonDouble (state, "feel", 0.0) * 0.03;
        swingOffset = readJsonDouble (state, "swing", 0.0) * 0.12;
        intensity = readJsonDouble (state, "intensity", 0.7);
    }

    // Keeps a shifted start inside the clip: a note on beat 0 with negative feel stays at 0, and a
    // late one stays just below the end.
    double clampTime (double t) const { return juce::jlimit (0.0, std::max (length - 0.000001, 0.0), t); }

    int velocity (double factor) const
    {
        // Even an intensity of 0 leaves 0.35 of the factor. At 0.7 the scale is 0.805, so a factor
        // of 0.95 gives 0.76475 * 127, rounded to 97. The lower limit is 1 because MIDI reads a
        // note-on with velocity 0 as a note-off.
        const auto v = juce::jlimit (0.0, 1.0, (intensity * 0.65 + 0.35) * factor);
        return juce::jlimit (1, 127, (int)std::lround (v * 127.0));
    }

    bool lastBarOfPhrase (double barStart) const
    {
        // With four bars of 4 beats, the bar at 12 has 16 - 12 = 4 beats left and is the last; the
        // bar at 8 has 8 left and is not. The small tolerance absorbs rounding in fmod. Phrases
        // count from the start of the clip, and a phrase of one bar makes every bar the last.
        return phraseLen - std::fmod (barStart, phraseLen) <= barLen + 0.000001;
    }
};

// One drum hit of a bar pattern. The offset is in beats from the bar's start, and a negative one
// marks an unused slot that addHits skips. The hit is written when its threshold is at most the
// complexity, so 0 means always.
struct Hit
{
    double offset;
    int note;
    double factor, threshold;
};

constexpr std::array<std::array<Hit, 5>, 4> kickPatterns{{
    {{{0, 36, 0.95, 0}, {1, 38, 0.90, 0}, {2, 36, 0.88, 0}, {3, 38, 0.92, 0}, {-1, 0, 0, 0}}},
    {{{0, 36, 0.95, 0}, {1, 38, 0.90, 0}, {1.75, 36, 0.75, 0.4}, {3, 38, 0.92, 0}, {-1, 0, 0, 0}}},
    {{{0, 36, 0.92, 0}, {1, 38, 0.88, 0}, {2.5, 36, 0.78, 0.3}, {3, 38, 0.90, 0}, {-1, 0, 0, 0}}},
    {{{0, 36, 0.95, 0}, {1, 38, 0.88, 0}, {2, 36, 0.86, 0}, {2.75, 38, 0.55, 0.62}, {3, 38, 0.88, 0}}},
}};

constexpr std::array<std::array<Hit, 2>, 4> styleExtras{{
    {{{-1, 0, 0, 0}, {-1, 0, 0, 0}}},
    {{{1.5, 40, 0.65, 0.3}, {-1, 0, 0, 0}}},
    {{{0.75, 36, 0.70, 0.45}, {2.75, 38, 0.60, 0.5}}},
    {{{1.5, 36, 0.70, 0.45}, {-1, 0, 0, 0}}},
}};

constexpr std::array<std::array<Hit, 2>, 4> percussionPatterns{{
    {{{3.5, 47, 0.60, 0.62}, {-1, 0, 0, 0}}},
    {{{1.75, 43, 0.56, 0.5}, {3.5, 47, 0.62, 0.58}}},
    {{{0.5, 56, 0.45, 0.55}, {2.5, 56, 0.45, 0.55}}},
    {{{1.5, 50, 0.58, 0.6}, {3.5, 43, 0.62, 0.6}}},
}};

// The weights of the other clips' notes per sixteenth, when any is above 0.0001.
struct DrummerContext
{
    // Each slot is a sixteenth of the bar, whatever the bar's length: a quarter beat in 4/4, 3/16
    // of a beat in 3/4.
    std::array<double, 16> slots{};
    bool active = false;

    DrummerContext (const juce::var& state, const juce::var& context)
    {
        const auto* list = context.isObject() ? context["slots"].getArray() : nullptr;
        if (!readJsonBool (state, "contextEnabled", true) || list == nullptr)
            return;
        for (int i = 0; i < std::min (16, list->size()); ++i)
        {
            const auto& v = list->getReference (i);
            // Anything that is not a number or a bool weighs 0, as does a value that is not
            // finite. Missing slots keep their 0, and entries after the sixteenth are ignored.
            const double w = v.isInt() || v.isInt64() || v.isDouble() || v.isBool() ? (double)v : 0.0;
            slots[(size_t)i] = std::isfinite (w) ? juce::jlimit (0.0, 1.0, w) : 0.0;
            active = active || slots[(size_t)i] > 0.0001;
        }
    }
};

int patternIndex (const juce::var& state, const char* key)
{
    // Wraps into the four rows of the pattern tables, so the result can index them directly: 6
    // picks row 2, a negative number row 0.
    return std::max (readJsonInt (state, key, 0), 0) % 4;
}
} // namespace

juce::var generateDrummerNotes (double lengthBeats, int numerator, int denominator, const juce::var& given,
                                const juce::var& context)
{
    // The negated comparison also rejects NaN, which would pass a plain lengthBeats <= 0.0 test.
    if (!given.isObject() || !(lengthBeats > 0.0) || !std::isfinite (lengthBeats))
        return {};
    const auto state = normaliseDrummerState (given);
    const Grid grid (usableSpan (lengthBeats), numerator, denominator, state);
    const DrummerContext ctx (state, context);
    const double complexity = readJsonDouble (state, "complexity", 0.45);
    const double contextAmount = readJsonDouble (state, "contextAmount", 0.55);
    const double fills = readJsonDouble (state, "fills", 0.2);
    const int style = patternIndex (state, "style");
    const int kickPattern = patternIndex (state, "kickPattern");
    const int hihatPattern = patternIndex (state, "hihatPattern");
    const int percussionPattern = patternIndex (state, "percussionPattern");
    constexpr double hitLength = 0.12;

    std::vector<GeneratedNote> notes;
    auto weightAt = [&] (double t)
    {
        if (!ctx.active)
            return 0.5;
        double inBar = std::fmod (t, grid.barLen);
        if (inBar < 0.0)
            inBar += grid.barLen;
        // In a bar of 4 beats, t = 5.5 lies 1.5 beats in, and 1.5 / 4 * 16 picks slot 6.
        return ctx.slots[(size_t)juce::jlimit (0, 15, (int)std::floor (inBar / grid.barLen * 16.0))];
    };
    // A threshold of 0 is never moved: those hits are always written.
    auto addDrumHit = [&] (double t, int note, double factor, double threshold)
    {
        const double w = weightAt (t);
        // Busy slots make optional hits easier to reach, quiet ones harder. With an amount of 0.55
        // and a weight of 1 the shift is 0.55 * 0.35 * -0.5 = -0.09625, so a threshold of 0.5
        // drops to 0.40375 and passes at a complexity of 0.45.
        if (ctx.active && threshold > 0.0)
            threshold = juce::jlimit (0.0, 1.0, contextAmount * 0.35 * (0.5 - w) + threshold);
        if (threshold > complexity || t >= grid.length)
            return;
        const double twice = std::round (2.0 * t);
        // Twice the time is an odd whole number exactly on an off-beat eighth: 1.5 gives 3, while
        // 1.25 gives 2.5 and is not swung.
        const bool offBeatEighth = std::abs (2.0 * t - twice) < 0.0001 && std::fmod (std::abs (twice), 2.0) == 1.0;
        const double time = grid.clampTime (t + grid.feelOffset + (offBeatEighth ? grid.swingOffset : 0.0));
        // The weight also scales loudness: with an amount of 0.55 the factor runs from 0.8075 at
        // weight 0 to 1.275 at weight 1. Without context it is 1.
        const double s = ctx.active ? (w * 0.85 + 0.65 - 1.0) * contextAmount + 1.0 : 1.0;
        notes.push_back ({time, note, grid.velocity (factor * s), hitLength});
    };
    auto addHits = [&] (double barStart, const auto& hits)
    {
        for (const auto& h : hits)
            if (h.offset >= 0.0)
                addDrumHit (barStart + h.offset, h.note, h.factor, h.threshold);
    };

    // Bar starts come from a multiplication, so rounding does not build up over a long clip. The
    // last bar may be cut short: addDrumHit drops the hits at or past the end.
    for (int bar = 0; bar * grid.barLen < grid.length; ++bar)
    {
        const double n = bar * grid.barLen;
        addHits (n, kickPatterns[(size_t)kickPattern]);
        addHits (n, styleExtras[(size_t)style]);

        const double step = hihatPattern == 2 ? 0.25 : hihatPattern == 3 ? 1.0 : 0.5;
        for (int k = 0; k * step < grid.barLen; ++k)
        {
            const double r = k * step;
            switch (hihatPattern)
            {
                case 0: addDrumHit (n + r, 42, 0.58, 0.0); break;
                // Note 46 falls on every second beat from the bar's start, 42 on the other
                // eighths.
                case 1: addDrumHit (n + r, std::fmod (r, 2.0) < 0.001 ? 46 : 42, 0.55, 0.0); break;
                // Sixteenths, with those between the eighths softer. The threshold of 0.25 can
                // silence the whole pattern at a low complexity.
                case 2: addDrumHit (n + r, 42, std::fmod (r, 0.5) < 0.001 ? 0.55 : 0.4, 0.25); break;
                default: addDrumHit (n + r, 44, 0.60, 0.0); break;
            }
        }
        // Fills in the sixteenths between the eighths, which pattern 2 already plays. The
        // threshold matters although complexity is tested here, because context can raise it above
        // the complexity in a quiet slot.
        if (complexity >= 0.72 && hihatPattern != 2 && grid.barLen > 0.25)
            for (int k = 0; 0.25 + k * 0.5 < grid.barLen; ++k)
                addDrumHit (n + 0.25 + k * 0.5, 42, 0.42, 0.72);

        addHits (n, percussionPatterns[(size_t)percussionPattern]);

        if (grid.lastBarOfPhrase (n) && fills > 0.05)
        {
            // A higher setting starts the fill earlier: at 1 it begins a whole beat before the
            // bar's end, so in 4/4 the four hits fall on 3, 3.25, 3.5 and 3.75.
            const double f = n + std::max (0.0, grid.barLen - (fills * 0.5 + 0.5));
            if (style == 2)
            {
                addDrumHit (f, 43, 0.74, 0.2);
                addDrumHit (f + 0.25, 38, 0.78, 0.2);
                addDrumHit (f + 0.5, 43, 0.82, 0.2);
            }
            else
            {
                addDrumHit (f, 47, 0.72, 0.2);
                addDrumHit (f + 0.25, 50, 0.75, 0.2);
                addDrumHit (f + 0.5, 43, 0.82, 0.2);
            }
            addDrumHit (f + 0.75, 38, 0.90, 0.2);
        }
    }
    return toJson (std::move (notes));
}

namespace
{
// The bassist's pitch choice and note writing over one clip.
struct BassLine
{
    // The references point at the caller's objects, which must outlive this one. Positions passed
    // to the methods are beats in the clip's content; adding toTimeline gives the beats in which
    // chords and scale changes are placed.
    const Grid& grid;
    const std::vector<GeneratorChord>& chords;
    const std::vector<GeneratorScaleChange>& scaleChanges;
    int keyRoot = 0;
    const std::vector<int>& keyIntervals;
    double toTimeline = 0.0; // clipStartBeat - contentStartOffset
    int baseNote = 36;
    double duration = 0.1, complexity = 0.45;
    std::vector<GeneratedNote> notes;

    // The nearest pitch at or below base + root + degree that belongs to the
    // chord in force (or fits the scale without rubbing a semitone against
    // it), else to the scale; 24..72.
    int chooseBassPitch (double p, int degree) const
    {
        const double t = p + toTimeline;
        int root = keyRoot;
        const std::vector<int>* intervals = &keyIntervals;
        const GeneratorScaleChange* scale = nullptr;
        // The latest change at or before t wins, and of two on the same beat the later entry. The
        // list need not be sorted for this; before the first change the key's own root and
        // intervals hold.
        for (const auto& change : scaleChanges)
            if (change.beat <= t && (scale == nullptr || change.beat >= scale->beat))
                scale = &change;
        if (scale != nullptr)
        {
            root = wrapPitchClass (scale->root);
            intervals = &scale->intervals;
        }
        const GeneratorChord* chord = nullptr;
        for (const auto& c : chords)
        {
            // Stopping here relies on chords being ordered by start beat. A chord covers its start
            // but not its end, and where two overlap the earlier entry wins.
            if (c.beat > t)
                break;
            if (t < c.beat + c.length)
            {
                chord = &c;
                break;
            }
        }
        std::array<bool, 12> candidate{};
        int target = 0;
        if (chord != nullptr)
        {
            for (const int pc : chord->pitchClasses)
                candidate[(size_t)wrapPitchClass (pc)] = true;
            for (const int interval : *intervals)
            {
                const int pc = wrapPitchClass (root + interval);
                // Over a chord of pitch classes 0, 4 and 7 in a major scale on 0, the scale notes
                // 5 and 11 are dropped, one semitone from 4 and 0, while 2 and 9 stay.
                const bool rubs = std::any_of (chord->pitchClasses.begin(), chord->pitchClasses.end(), [pc] (int c)
                                               {
                                                   const int d = wrapPitchClass (pc - c);
                                                   return d == 1 || d == 11;
                                               });
                candidate[(size_t)pc] = candidate[(size_t)pc] || !rubs;
            }
            target = baseNote + chord->root + degree;
        }
        else
        {
            for (const int interval : *intervals)
                candidate[(size_t)wrapPitchClass (root + interval)] = true;
            target = baseNote + root + degree;
        }
        int pitch = juce::jlimit (0, 127, target);
        // With base 36, that chord and degree 5 the target is 41, whose pitch class 5 is no
        // candidate, so the search stops at 40. When nothing qualifies the target itself is kept.
        for (int n = pitch; n >= 0; --n)
            if (candidate[(size_t)wrapPitchClass (n)])
            {
                pitch = n;
                break;
            }
        return juce::jlimit (24, 72, pitch);
    }

    void addBassNote (double p, int degree, double factor)
    {
        if (p >= grid.length)
            return;
        const double inBeat = p - std::floor (p);
        double swing = 0.0;
        // Half-beat positions get the full swing and quarter positions half of it: at a swing of
        // 1, 0.12 and 0.06 beats.
        if (std::abs (inBeat - 0.5) <= 0.0001)
            swing = grid.swingOffset;
        else if (std::abs (inBeat - 0.25) <= 0.0001 || std::abs (inBeat - 0.75) <= 0.0001)
            swing = grid.swingOffset * 0.5;
        // The pitch is chosen at the unshifted position, so feel and swing cannot move a note into
        // a neighbouring chord.
        notes.push_back ({grid.clampTime (p + grid.feelOffset + swing), chooseBassPitch (p, degree),
                          grid.velocity (factor), duration});
    }

    void addChordChangeNote (double p, int degree, double factor, double threshold)
    {
        if (threshold > complexity || p >= grid.length)
            return;
        addBassNote (p, degree, factor);
    }
};
} // namespace

juce::var generateBassistNotes (double lengthBeats, int numerator, int denominator, int keyRoot, int scaleType,
                                const juce::var& given, const std::vector<GeneratorChord>& chords,
                                const std::vector<GeneratorScaleChange>& scaleChanges, double clipStartBeat,
                                double contentStartOffset)
{
    if (!given.isObject() || !(lengthBeats > 0.0) || !std::isfinite (lengthBeats))
        return {};
    const auto state = normaliseBassistState (given);
    const Grid grid (usableSpan (lengthBeats), numerator, denominator, state);
    const double complexity = readJsonDouble (state, "complexity", 0.45);
    const double density = readJsonDouble (state, "rhythmDensity", 0.5);
    const double noteLength = readJsonDouble (state, "noteLength", 0.55);
    const double fills = readJsonDouble (state, "fills", 0.2);
    const int pattern = patternIndex (state, "pattern");

    // Density counts for more than complexity in the choice of step. The defaults give 0.5 * 0.65
    // + 0.45 * 0.35 = 0.4825, hence half-beat steps.
    const double d = std::min (density * 0.65 + complexity * 0.35, 1.0);
    const double step = d >= 0.78 ? 0.25 : d >= 0.38 ? 0.5 : 1.0;
    const double toTimeline = std::isfinite (clipStartBeat - contentStartOffset) ? clipStartBeat - contentStartOffset : 0.0;
    // Values are matched to BassLine's members by position, so the order here must follow the
    // declaration.
    BassLine line{grid, chords, scaleChanges, juce::jlimit (0, 11, keyRoot), Virodad::scaleIntervals (scaleType), toTimeline};
    line.baseNote = readJsonDouble (state, "register", 0.35) >= 0.5 ? 48 : 36;
    // Note length follows the step: a setting of 0.55 on half-beat steps gives 0.631 * 0.5 =
    // 0.3155 beats.
    line.duration = juce::jlimit (0.08, 1.4, (noteLength * 0.82 + 0.18) * step);
    line.complexity = complexity;

    // Semitones above the root, one pair per pattern; chooseBassPitch may lower the result to a
    // fitting pitch.
    constexpr std::array<std::pair<int, int>, 4> degrees{{{7, 2}, {5, 9}, {10, 3}, {2, 7}}}; // on, off the beat
    for (int bar = 0; bar * grid.barLen < grid.length; ++bar)
    {
        const double n = bar * grid.barLen;
        line.addBassNote (n, 0, 0.92);
        // Starts at 1 because the bar's first note, the root, is already written.
        for (int k = 1; k * step < grid.barLen && n + k * step < grid.length; ++k)
        {
            const double m = k * step;
            const bool onBeat = m - std::floor (m) < 0.0001;
            // Notes on the beat always pass. Others get easier as density rises: at 0.5 the
            // threshold is 0.425, just within the default complexity of 0.45.
            const double threshold = onBeat ? 0.0 : (1.0 - density) * 0.45 + 0.2;
            if (threshold <= complexity)
                line.addBassNote (n + m, onBeat ? degrees[(size_t)pattern].first : degrees[(size_t)pattern].second,
                                  onBeat ? 0.80 : 0.66);
        }
        // Whole-beat steps have no off-beat notes of their own, so up to two are added. A density
        // of 0.4 with a complexity of 0.3 gives d = 0.365 and gets both.
        if (step >= 1.0 && density >= 0.35)
        {
            if (complexity >= 0.1)
                line.addBassNote (n + 0.5, 7, 0.64);
            if (complexity >= 0.25)
                line.addBassNote (n + 2.5, 9, 0.60);
        }
        if (grid.lastBarOfPhrase (n) && fills > 0.05)
        {
            const double p = n + std::max (grid.barLen - 0.5, 0.0);
            if (complexity >= 0.25)
                line.addBassNote (p, 10, 0.75);
            if (complexity >= 0.3)
                line.addBassNote (p + 0.25, 7, 0.80);
        }
    }
    // A chord that changes inside a bar gets its root there.
    for (const auto& chord : chords)
    {
        // Back from timeline to content beats, the reverse of what chooseBassPitch does.
        const double c = chord.beat - toTimeline;
        const double inBar = std::fmod (c, grid.barLen);
        // Changes on a bar line are skipped, since the bar loop has put a root there. The second
        // comparison catches a remainder that rounding left just under a full bar.
        if (c > 0.000001 && c < grid.length && !(inBar < 0.0001) && !(std::abs (inBar - grid.barLen) <= 0.0001))
            line.addChordChangeNote (c, 0, 0.88, 0.0);
    }

    auto notes = std::move (line.notes);
    sortNotes (notes);
    // std::unique compares neighbours only, so the sort must come first. Of two notes with the
    // same start and pitch the first is kept, and as the sort is stable that is the one added
    // earlier.
    if (!chords.empty())
        notes.erase (std::unique (notes.begin(), notes.end(),
                                  [] (const GeneratedNote& kept, const GeneratedNote& next)
                                  { return std::abs (kept.start - next.start) < 1e-9 && kept.note == next.note; }),
                     notes.end());
    return toJson (std::move (notes));
}
} // namespace Virodad::Generators
