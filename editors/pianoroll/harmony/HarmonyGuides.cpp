/*
 * Works out the scale and chord in force at a beat and derives segments, labels, numerals, chord
 * fit and row highlights from them. harmonyContextAt is the centre: it takes the scale from
 * scaleAt, which falls back to projectScale, adds the timeline's chord and fills the pitch-class
 * lists that the fit, highlight and stacking functions read. buildHarmonySegments cuts a clip at
 * the timeline's events and asks for a context per piece; segmentAt then searches the result.
 * Scale and chord lists must be sorted by beat, because the lookups stop at the first later event.
 */
#include "editors/pianoroll/harmony/HarmonyGuides.h"

#include <algorithm>
#include <cmath>

namespace Virodad::Harmony
{
namespace
{
// In beats. Bounds closer together than this count as one, so rounding in beat sums can't leave
// sliver segments.
constexpr double sameTime = 1e-4;

bool contains (const std::vector<int>& values, int v)
{
    return std::find (values.begin(), values.end(), v) != values.end();
}

// Scale ids are not compared: two ids with the same root and the same pitch classes are equal
// here, and so are two contexts without a scale.
bool sameScalePart (const HarmonyContext& a, const HarmonyContext& b)
{
    if (a.hasScale != b.hasScale)
        return false;
    return !a.hasScale || (normalizePitchClass (a.scale.root) == normalizePitchClass (b.scale.root) &&
                           sortedPitchClassSet (a.scalePitchClasses) == sortedPitchClassSet (b.scalePitchClasses));
}

// Root and quality don't count, so C6 and Am7, both {0, 4, 7, 9}, are the same chord here.
bool sameChordPart (const HarmonyContext& a, const HarmonyContext& b)
{
    if (a.hasChord != b.hasChord)
        return false;
    return !a.hasChord || sortedPitchClassSet (a.chordPitchClasses) == sortedPitchClassSet (b.chordPitchClasses);
}

const Timeline& emptyTimeline()
{
    static const Timeline empty;
    return empty;
}
} // namespace

// Tries guideModeKey for 0 to 3, so both directions share one set of strings. The bound of 4 has
// to grow with GuideMode; a key that matches none gives the fallback.
GuideMode parseGuideMode (const juce::String& key, GuideMode fallback)
{
    for (int m = 0; m < 4; ++m)
        if (guideModeKey (m) == key)
            return (GuideMode)m;
    return fallback;
}

juce::String guideModeKey (int mode)
{
    switch (mode)
    {
        case 0: return "off";
        case 2: return "chords";
        case 3: return "both";
        // Covers 1 and also every value outside the enum.
        default: return "scale";
    }
}

juce::String guideModeDisplayName (int mode)
{
    switch (mode)
    {
        case 0: return "Off";
        case 2: return "Chords";
        case 3: return "Both";
        default: return "Scale";
    }
}

juce::String chordFitName (int fit)
{
    switch (fit)
    {
        case 1: return "in key";
        case 2: return "borrowed";
        case 3: return "out of key";
        // None and values outside the enum have no name.
        default: return {};
    }
}

// Matches scaleTypeIndex against the table's intervalSetIndex, not its row number. The root is
// clamped rather than wrapped: 14 becomes 11.
HarmonyScaleEvent projectScale (int keyRoot, int scaleTypeIndex)
{
    HarmonyScaleEvent scale{0.0, juce::jlimit (0, 11, keyRoot), "major"};
    for (const auto& row : scaleTypes())
    {
        if (row.intervalSetIndex == scaleTypeIndex)
        {
            scale.scaleId = row.id;
            return scale;
        }
    }
    // An unknown index takes the row of interval set 0; without such a row the id stays "major".
    for (const auto& row : scaleTypes())
    {
        if (row.intervalSetIndex == 0)
        {
            scale.scaleId = row.id;
            break;
        }
    }
    return scale;
}

// The last event at or before the beat wins, and of several on one beat the last in the list.
// Before the first event the project scale applies and is flagged as the default.
ActiveScale scaleAt (const Timeline& timeline, double beat, int keyRoot, int scaleTypeIndex)
{
    const HarmonyScaleEvent* found = nullptr;
    for (const auto& e : timeline.scaleEvents)
    {
        if (e.beat > beat)
            break;
        found = &e;
    }
    if (found != nullptr)
        return {*found, false};
    return {projectScale (keyRoot, scaleTypeIndex), true};
}

ActiveScale HarmonyView::scaleAt (double beat) const
{
    // The qualifier is needed because the member hides the free function of the same name. Without
    // a timeline the empty one leads to the project scale.
    return Harmony::scaleAt (timeline != nullptr ? *timeline : emptyTimeline(), beat, keyRoot, scaleTypeIndex);
}

const HarmonyChordEvent* HarmonyView::chordAt (double beat) const
{
    // Reads chordList, not the timeline's chords, so the two pointers can be set independently.
    return chordAtBeat (chords(), beat);
}

const std::vector<HarmonyChordEvent>& HarmonyView::chords() const
{
    // Static, so the returned reference stays valid when there is no list.
    static const std::vector<HarmonyChordEvent> none;
    return chordList != nullptr ? *chordList : none;
}

bool HarmonyContext::operator== (const HarmonyContext& other) const
{
    if (hasScale != other.hasScale || hasChord != other.hasChord || scaleFromProject != other.scaleFromProject)
        return false;
    // Stricter than sameScalePart: the same scale starting at another beat makes the contexts
    // differ.
    if (hasScale && (std::abs (scale.beat - other.scale.beat) >= sameTime || scale.root != other.scale.root ||
                     scale.scaleId != other.scale.scaleId))
        return false;
    return !hasChord || chordEventsEqual (chord, other.chord);
}

HarmonyContext harmonyContextAt (const Timeline& timeline, double beat, int keyRoot, int scaleTypeIndex, GuideMode mode)
{
    HarmonyContext context;
    // Off ignores the timeline's scale events; the chord lookup below runs in every mode.
    auto active = mode == GuideMode::Off ? ActiveScale{projectScale (keyRoot, scaleTypeIndex), true}
                                         : scaleAt (timeline, beat, keyRoot, scaleTypeIndex);
    context.hasScale = true;
    context.scale = active.scale;
    context.scaleFromProject = active.isProjectDefault;
    // Wraps into the octave: root 7 with interval 11 gives 18 % 12 = 6.
    for (auto interval : scaleIntervals (context.scale.scaleId))
        context.scalePitchClasses.push_back ((context.scale.root + interval) % 12);

    if (auto* chord = timeline.chordAt (beat))
    {
        context.hasChord = true;
        context.chord = *chord;
        context.chordPitchClasses = chordPitchClasses (*chord);
    }
    return context;
}

// Gives a form in which order and repeats don't matter, so sets compare with ==: {7, 0, 4, 0}
// becomes {0, 4, 7}.
std::vector<int> sortedPitchClassSet (const std::vector<int>& values)
{
    std::vector<int> set;
    for (auto v : values)
        if (!contains (set, normalizePitchClass (v)))
            set.push_back (normalizePitchClass (v));
    std::sort (set.begin(), set.end());
    return set;
}

bool sameGuideHarmony (const HarmonyContext& a, const HarmonyContext& b, GuideMode mode)
{
    if (mode == GuideMode::Chords)
        return sameChordPart (a, b);
    if (mode == GuideMode::Both)
        return sameScalePart (a, b) && sameChordPart (a, b);
    // Scale and Off both compare the scale alone.
    return sameScalePart (a, b);
}

// Segments come out in order, starting at 0. For a clip of 8 beats at beat 16 with no offset, a
// chord at 18 lasting 2 gives bounds 2 and 4, hence the pieces 0-2, 2-4 and 4-8.
std::vector<HarmonySegment> buildHarmonySegments (const Timeline& timeline, double clipLength, double clipStart,
                                                  double contentOffset, int keyRoot, int scaleTypeIndex,
                                                  GuideMode mode)
{
    std::vector<HarmonySegment> segments;
    if (clipLength <= 0.0)
        return segments;

    std::vector<double> bounds{0.0};
    // Bounds on or outside the clip's edges are dropped; 0 and clipLength are added separately.
    auto addBound = [&] (double local) {
        if (local > 0.0 && local < clipLength)
            bounds.push_back (local);
    };
    // Must stay the inverse of localToTimelineBeat, which maps each piece back below.
    auto toLocal = [&] (double beat) { return beat - clipStart + contentOffset; };
    if (mode != GuideMode::Off)
    {
        for (const auto& e : timeline.scaleEvents)
            addBound (toLocal (e.beat));
        for (const auto& c : timeline.chordEvents)
        {
            addBound (toLocal (c.beat));
            addBound (toLocal (c.beat + c.length));
        }
    }
    // Sorting first lets one pass drop near-duplicates, such as a chord's end and the next one's
    // start.
    std::sort (bounds.begin(), bounds.end());
    std::vector<double> kept;
    for (auto b : bounds)
        if (kept.empty() || b - kept.back() >= sameTime)
            kept.push_back (b);
    kept.push_back (clipLength);

    for (size_t i = 0; i + 1 < kept.size(); ++i)
    {
        auto from = kept[i], to = kept[i + 1];
        if (to - from <= sameTime)
            continue;
        // Samples the middle of the piece, where rounding at a bound can't pick the neighbouring
        // event.
        auto context = harmonyContextAt (timeline, localToTimelineBeat ((from + to) / 2.0, clipStart, contentOffset),
                                         keyRoot, scaleTypeIndex, mode);
        // Merges pieces that look alike in this mode. The first piece's context is kept, so in
        // Scale mode its chord need not hold for the whole segment.
        if (!segments.empty() && sameGuideHarmony (segments.back().context, context, mode))
            segments.back().end = to;
        else
            segments.push_back ({from, to, std::move (context)});
    }
    return segments;
}

const HarmonySegment* segmentAt (const std::vector<HarmonySegment>& segments, double localBeat)
{
    if (segments.empty())
        return nullptr;
    // Binary search for the first segment not yet over. A beat within sameTime of an end belongs
    // to the next segment: with an end at 4, 3.99995 already does.
    auto it = std::partition_point (segments.begin(), segments.end(),
                                    [localBeat] (const HarmonySegment& s) { return !(localBeat < s.end - sameTime); });
    return it == segments.end() ? &segments.back() : &*it;
}

std::vector<ChordLabel> chordLabelsInRange (const Timeline& timeline, double clipLength, double clipStart,
                                            double contentOffset, int keyRoot, int scaleTypeIndex, GuideMode mode)
{
    std::vector<ChordLabel> labels;
    if (mode == GuideMode::Off || clipLength <= 0.0)
        return labels;
    for (const auto& chord : timeline.chordEvents)
    {
        auto localEnd = chord.beat + chord.length - clipStart + contentOffset;
        auto localStart = chord.beat - clipStart + contentOffset;
        // A chord that only touches an edge of the clip gets no label.
        if (localEnd <= 0.0 || localStart >= clipLength)
            continue;
        // The numeral uses the scale at the chord's own start, even if that lies before the clip
        // or the key changes under the chord.
        auto context = harmonyContextAt (timeline, chord.beat, keyRoot, scaleTypeIndex, mode);
        labels.push_back ({std::max (localStart, 0.0), std::min (localEnd, clipLength), chordSymbol (chord, false),
                           context.hasScale ? romanNumeral (chord, context.scale) : juce::String()});
    }
    return labels;
}

juce::String romanNumeralInContext (int root, const juce::String& qualityId, const HarmonyContext& context)
{
    if (!context.hasScale || qualityId.isEmpty())
        return {};
    HarmonyChordEvent chord;
    chord.root = normalizePitchClass (root);
    chord.qualityId = qualityId;
    return romanNumeral (chord, context.scale);
}

// The root decides first. In C major, root 1 is OutOfKey whatever its intervals; root 0 with {0,
// 3, 7} is Borrowed because 3 is not in the scale.
ChordFit classifyChordFit (int root, const std::vector<int>& intervals, const HarmonyContext& context)
{
    if (!context.hasScale)
        return ChordFit::None;
    if (!contains (context.scalePitchClasses, normalizePitchClass (root)))
        return ChordFit::OutOfKey;
    for (auto interval : intervals)
        if (!contains (context.scalePitchClasses, normalizePitchClass (root + interval)))
            return ChordFit::Borrowed;
    return ChordFit::InKey;
}

// Chord tones take precedence over scale tones. Chords mode stops there, Both goes on to the
// scale, and Off is treated like Scale.
int guideRowHighlight (int pitch, const HarmonyContext& context, GuideMode mode)
{
    auto pc = normalizePitchClass (pitch);
    if (mode == GuideMode::Chords || mode == GuideMode::Both)
    {
        if (context.hasChord && contains (context.chordPitchClasses, pc))
            return 2;
        if (mode == GuideMode::Chords)
            return 0;
    }
    if (!context.hasScale)
        return 0;
    return contains (context.scalePitchClasses, pc) ? 1 : 0;
}

bool isKeyRootPitch (int pitch, const HarmonyContext& context)
{
    return context.hasScale && normalizePitchClass (pitch) == normalizePitchClass (context.scale.root);
}

int tonicOrDominant (int pitch, const HarmonyContext& context)
{
    if (!context.hasScale)
        return 0;
    auto degree = normalizePitchClass (pitch - context.scale.root);
    if (degree == 0)
        return 1;
    // The fifth counts only if the scale contains it; a scale without a perfect fifth has no
    // dominant here.
    if (degree == 7 && contains (context.scalePitchClasses, normalizePitchClass (pitch)))
        return 2;
    return 0;
}

// Replaces out, which then holds at least the 0 for the root, even if the root is outside the
// scale. In C major, root 0 and count 4: the tones above are 2, 4, 5, 7, 9, 11, and every second
// one is kept, giving {0, 4, 7, 11}.
void scaleStackIntervals (int root, const HarmonyContext& context, int count, std::vector<int>& out)
{
    out.assign (1, 0);
    if (!context.hasScale || context.scalePitchClasses.empty() || count <= 1)
        return;
    int counted = 0;
    // The limit of 36 semitones ends the search in sparse scales, so out may be shorter than
    // count.
    for (int i = 1; (int)out.size() < count && i <= 36; ++i)
    {
        if (!contains (context.scalePitchClasses, normalizePitchClass (root + i)))
            continue;
        if (++counted % 2 == 0)
            out.push_back (i);
    }
}
} // namespace Virodad::Harmony
