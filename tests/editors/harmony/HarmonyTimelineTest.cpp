/*
 * Pins the rules that chord events and the harmony guides must keep. The timeline tests feed small
 * hand-made events through the normaliser, the lookup by beat, the id counter and the overlay,
 * which splits old chords around new ones and relies on the same tolerance and id rules. The guide
 * tests then build a context from scale changes, chords and a mode at one beat, and pass it on to
 * the fit, highlight, numeral and stacking functions. Segments and labels repeat that over a whole
 * clip, in beats counted from the clip's start.
 */
#include "editors/pianoroll/harmony/HarmonyGuides.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Virodad;
using namespace Virodad::Harmony;

namespace
{
// Filled by position, so a change in the order of the event's members has to be followed here. The
// last two values are the same for every chord made this way.
HarmonyChordEvent chordAt (juce::int64 id, double beat, double length, int root = 0, const char* quality = "maj")
{
    return {id, beat, length, root, quality, -1, 0};
}
} // namespace

TEST (HarmonyTimeline, NormalFormRules)
{
    // Starts 0.00005 beat apart count as the same position, and the second event replaces the
    // first, so root 5 survives.
    auto same = normalizeChordEvents ({chordAt (3, 1.0, 1.0, 0), chordAt (3, 1.00005, 1.0, 5)});
    ASSERT_EQ (same.size(), 1u);
    EXPECT_EQ (same[0].root, 5);
    EXPECT_EQ (same[0].id, 3);

    // Of two events with one id the first keeps it; the second moves to 8, the id after the
    // highest in use.
    auto twins = normalizeChordEvents ({chordAt (7, 0.0, 2.0), chordAt (7, 4.0, 2.0)});
    EXPECT_EQ (twins[0].id, 7);
    EXPECT_EQ (twins[1].id, 8);

    // Chord 1 covers 0 to 4 but chord 2 starts at 2, so chord 1 is cut to length 2. Overlaps are
    // settled by shortening the earlier chord.
    auto cut = normalizeChordEvents ({chordAt (1, 0.0, 4.0), chordAt (2, 2.0, 4.0), chordAt (3, 9.0, 0.00005)});
    ASSERT_EQ (cut.size(), 2u); // the tiny chord is gone
    EXPECT_DOUBLE_EQ (cut[0].length, 2.0);

    // A start before zero is moved, not clipped: clipping -2.0 to -0.5 would leave nothing, yet
    // the full length 1.5 remains. Root 14 wraps to 14 - 12 = 2.
    auto moved = normalizeChordEvents ({chordAt (4, -2.0, 1.5, 14)});
    ASSERT_EQ (moved.size(), 1u);
    EXPECT_DOUBLE_EQ (moved[0].beat, 0.0);
    EXPECT_DOUBLE_EQ (moved[0].length, 1.5);
    EXPECT_EQ (moved[0].root, 2);
}

TEST (HarmonyTimeline, ChordAtExcludesTheEnd)
{
    Timeline t;
    // The chords cover 0 to 2, 2 to 4 and 6 to 7. Beat 2.0 belongs to the chord that starts there,
    // and beat 4.0 falls in the gap.
    t.setEvents ({}, {chordAt (1, 0.0, 2.0), chordAt (2, 2.0, 2.0), chordAt (3, 6.0, 1.0)});
    ASSERT_NE (t.chordAt (2.0), nullptr);
    EXPECT_EQ (t.chordAt (2.0)->id, 2);
    EXPECT_EQ (t.chordAt (4.0), nullptr);
    EXPECT_EQ (t.chordAt (-1.0), nullptr);
    EXPECT_EQ (t.chordAt (6.5)->id, 3);
}

TEST (HarmonyTimeline, IdCounterOnlyRises)
{
    // The counter outlives a single test, so the checks are relative to its present value. Reading
    // it does not use up an id.
    auto before = nextChordEventId();
    EXPECT_EQ (nextChordEventId(), before);
    noteChordEventIds ({});
    EXPECT_EQ (nextChordEventId(), before);
    noteChordEventIds ({chordAt (before + 40, 0.0, 1.0)});
    EXPECT_EQ (nextChordEventId(), before + 41);
    // A lower id must not pull the counter back, or ids already noted would be handed out again.
    noteChordEventIds ({chordAt (1, 0.0, 1.0)});
    EXPECT_EQ (nextChordEventId(), before + 41);
}

// A project may store the largest id there is: the counters stay there instead of
// overflowing, and the normaliser gives the repeats the lowest free ids.
TEST (HarmonyTimeline, IdsAtTheTopOfTheRangeDoNotOverflow)
{
    constexpr auto top = std::numeric_limits<juce::int64>::max();
    EXPECT_EQ (chordIdAfter (top), top);
    EXPECT_EQ (chordIdAfter (top - 1), top);
    EXPECT_EQ (chordIdAfter (7), 8);

    // The tail of the split chord and the new chord both draw top, because the counter cannot move
    // on. With the old chord that makes three equal ids: the first in beat order keeps top, the
    // others become 1 and 2.
    juce::int64 next = top;
    auto result = overlayChordEvents ({chordAt (top, 0.0, 8.0)}, {chordAt (0, 2.0, 2.0, 7)}, {}, next);
    ASSERT_EQ (result.size(), 3u);
    EXPECT_EQ (result[0].id, top);
    EXPECT_EQ (result[1].id, 1);
    EXPECT_EQ (result[2].id, 2);
    EXPECT_EQ (next, top);
}

TEST (HarmonyTimeline, OverlaySplitsAndTrims)
{
    juce::int64 next = 10;
    // The old chord covers 0 to 8 and the new one 2 to 4. The head, 0 to 2, keeps id 5; the tail,
    // 4 to 8, draws 10 before the new chord draws 11, which leaves the counter at 12.
    auto result = overlayChordEvents ({chordAt (5, 0.0, 8.0)}, {chordAt (0, 2.0, 2.0, 7)}, {}, next);
    ASSERT_EQ (result.size(), 3u);
    EXPECT_EQ (result[0].id, 5);
    EXPECT_DOUBLE_EQ (result[0].length, 2.0);
    EXPECT_EQ (result[1].id, 11);
    EXPECT_EQ (result[1].root, 7);
    EXPECT_EQ (result[2].id, 10);
    EXPECT_DOUBLE_EQ (result[2].beat, 4.0);
    EXPECT_DOUBLE_EQ (result[2].length, 4.0);
    EXPECT_EQ (next, 12);

    // An extra range covering a chord exactly deletes it; one shorter than the tolerance is ignored.
    next = 1;
    auto cleared = overlayChordEvents ({chordAt (3, 2.0, 2.0), chordAt (4, 6.0, 1.0)}, {},
                                       {{2.00001, 3.99999}, {6.2, 6.20005}}, next);
    ASSERT_EQ (cleared.size(), 1u);
    EXPECT_EQ (cleared[0].id, 4);
    // No new chord needed an id, yet the counter still ends above the highest id it was given, 4.
    EXPECT_EQ (next, 5);

    // Two adjacent new chords over one old one leave no sliver of it.
    next = 20;
    auto replaced = overlayChordEvents ({chordAt (9, 0.0, 4.0)}, {chordAt (0, 0.0, 2.0, 2), chordAt (0, 2.0, 2.0, 4)},
                                        {}, next);
    ASSERT_EQ (replaced.size(), 2u);
    EXPECT_EQ (replaced[0].root, 2);
    EXPECT_EQ (replaced[1].root, 4);
}

TEST (HarmonyGuides, ScaleLookupAndContext)
{
    // An out-of-range project root is clamped, not wrapped: 15 gives 11, where wrapping would give
    // 3. An unknown scale index falls back to major.
    EXPECT_EQ (projectScale (15, 99).root, 11);
    EXPECT_EQ (projectScale (15, 99).scaleId, "major");
    EXPECT_EQ (projectScale (-3, 8).root, 0);
    EXPECT_EQ (projectScale (-3, 8).scaleId, "phrygian");

    Timeline t;
    // C major holds as the project default until beat 4, where A minor takes over, and a D minor
    // seventh sounds from 4 to 8.
    t.setEvents ({{4.0, 9, "minor"}}, {chordAt (1, 4.0, 4.0, 2, "min7")});
    EXPECT_TRUE (scaleAt (t, 3.9, 0, 0).isProjectDefault);
    EXPECT_FALSE (scaleAt (t, 4.0, 0, 0).isProjectDefault);
    EXPECT_EQ (scaleAt (t, 4.0, 0, 0).scale.root, 9);

    // Off ignores the scale change at beat 4 and reports the project scale at beat 5, but the
    // chord is still found.
    auto off = harmonyContextAt (t, 5.0, 0, 0, GuideMode::Off);
    EXPECT_TRUE (off.scaleFromProject);
    EXPECT_EQ (off.scale.scaleId, "major");
    EXPECT_TRUE (off.hasChord);

    auto scaleCtx = harmonyContextAt (t, 1.0, 0, 0, GuideMode::Scale);
    // Against C major, D F A C lies wholly inside; D F# A C has one foreign tone on a root from
    // the scale; Eb G Bb has two foreign tones, its root among them.
    EXPECT_EQ (classifyChordFit (2, chordIntervals ("min7"), scaleCtx), ChordFit::InKey);
    EXPECT_EQ (classifyChordFit (2, chordIntervals ("7"), scaleCtx), ChordFit::Borrowed);
    EXPECT_EQ (classifyChordFit (3, chordIntervals ("maj"), scaleCtx), ChordFit::OutOfKey);
    EXPECT_EQ (chordFitName (0), "");
    EXPECT_EQ (chordFitName (7), "");
    EXPECT_EQ (chordFitName (2), "borrowed");

    EXPECT_EQ (guideRowHighlight (62, scaleCtx, GuideMode::Chords), 0); // no chord there
    EXPECT_EQ (guideRowHighlight (62, scaleCtx, GuideMode::Scale), 1);
    auto chordCtx = harmonyContextAt (t, 5.0, 0, 0, GuideMode::Both);
    // At beat 5 the scale is A minor and the chord D F A C. F (65) is a chord tone and gets 2; E
    // (64) is only in the scale, so it gets 1, or 0 when the mode shows chords alone.
    EXPECT_EQ (guideRowHighlight (65, chordCtx, GuideMode::Both), 2);
    EXPECT_EQ (guideRowHighlight (64, chordCtx, GuideMode::Both), 1);
    EXPECT_EQ (guideRowHighlight (64, chordCtx, GuideMode::Chords), 0);
    // Both tests work on the pitch class: 69 and 57 are each an A, the tonic, and 64 is an E, its
    // fifth.
    EXPECT_EQ (tonicOrDominant (69, chordCtx), 1);
    EXPECT_EQ (tonicOrDominant (64, chordCtx), 2);
    EXPECT_TRUE (isKeyRootPitch (57, chordCtx));
    EXPECT_EQ (romanNumeralInContext (2, "min7", scaleCtx), "ii7");
    EXPECT_EQ (romanNumeralInContext (2, "", scaleCtx), "");

    std::vector<int> stack;
    scaleStackIntervals (0, scaleCtx, 5, stack);
    // The stack climbs the scale in thirds, so the intervals depend on the root: C gives 4 then 7,
    // D gives 3 then 7.
    EXPECT_EQ (stack, (std::vector<int>{0, 4, 7, 11, 14}));
    scaleStackIntervals (2, scaleCtx, 3, stack);
    EXPECT_EQ (stack, (std::vector<int>{0, 3, 7}));
    scaleStackIntervals (2, scaleCtx, 1, stack);
    EXPECT_EQ (stack, (std::vector<int>{0}));
    // In C major the thirds run 0, 4, 7, 11, 14, 17, 21, 24, 28, 31, 35; the next would be 38, so
    // eleven remain of the twenty asked for.
    scaleStackIntervals (0, scaleCtx, 20, stack);
    EXPECT_EQ (stack.size(), 11u); // stops at 36 semitones
}

TEST (HarmonyGuides, SegmentsAndLabels)
{
    Timeline empty;
    auto one = buildHarmonySegments (empty, 8.0, 0.0, 0.0, 0, 0, GuideMode::Both);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_DOUBLE_EQ (one[0].end, 8.0);

    Timeline t;
    // Two adjacent chords with the same tones join in Chords mode; a chord ending just after the clip start adds nothing.
    t.setEvents ({}, {chordAt (1, 0.0, 2.00005, 5), chordAt (2, 4.0, 2.0, 0, "maj"), chordAt (3, 6.0, 2.0, 0, "maj"),
                      chordAt (4, 8.0, 4.0, 9, "min")});
    // The clip starts at beat 2 and lasts 8, so chords 2 and 3 at beats 4 to 8 become one segment
    // from 2 to 6, after an empty one from 0 to 2. Chord 4 fills the rest, cut at 8.
    auto segs = buildHarmonySegments (t, 8.0, 2.0, 0.0, 0, 0, GuideMode::Chords);
    ASSERT_EQ (segs.size(), 3u);
    EXPECT_DOUBLE_EQ (segs[0].start, 0.0);
    EXPECT_DOUBLE_EQ (segs[0].end, 2.0);
    EXPECT_FALSE (segs[0].context.hasChord);
    EXPECT_DOUBLE_EQ (segs[1].end, 6.0);
    // A position past the end gets the last segment; null comes back only for an empty list.
    EXPECT_EQ (segmentAt (segs, 100.0), &segs.back());
    EXPECT_EQ (segmentAt (segs, 2.5), &segs[1]);
    EXPECT_EQ (segmentAt ({}, 1.0), nullptr);

    auto labels = chordLabelsInRange (t, 8.0, 2.0, 0.0, 0, 0, GuideMode::Scale);
    // Unlike segments, labels stay one per chord: the two equal C chords are not joined, and the F
    // that reaches just 0.00005 beat into the clip is still listed, starting at 0.
    ASSERT_EQ (labels.size(), 4u);
    EXPECT_EQ (labels[0].symbol, "F");
    EXPECT_EQ (labels[0].numeral, "IV");
    EXPECT_DOUBLE_EQ (labels[0].start, 0.0);
    EXPECT_EQ (labels[3].symbol, "Am");
    EXPECT_DOUBLE_EQ (labels[3].end, 8.0);
    EXPECT_TRUE (chordLabelsInRange (t, 8.0, 2.0, 0.0, 0, 0, GuideMode::Off).empty());
}

TEST (HarmonyGuides, ModeKeys)
{
    // Keys are matched with their case, and an unknown one yields the caller's fallback. An
    // out-of-range number is named like the scale mode.
    EXPECT_EQ (parseGuideMode ("chords", GuideMode::Scale), GuideMode::Chords);
    EXPECT_EQ (parseGuideMode ("Chords", GuideMode::Scale), GuideMode::Scale);
    EXPECT_EQ (guideModeKey (9), "scale");
    EXPECT_EQ (guideModeDisplayName (3), "Both");
}
