#include "editors/pianoroll/harmony/ChordDetection.h"

#include <gtest/gtest.h>

using namespace Virodad;
using namespace Virodad::Harmony;

namespace
{
DetectionClip clipOf (double start, double length, std::vector<DetectionNote> notes, double offset = 0.0,
                      double loop = 0.0)
{
    return {start, length, offset, loop, std::move (notes)};
}

std::vector<DetectionNote> triad (double start, double length, int root)
{
    return {{start, length, root}, {start, length, root + 4}, {start, length, root + 7}};
}
} // namespace

TEST (ChordDetection, WorkedExampleAndJoins)
{
    const ChordDetectionSettings settings;
    auto profile = buildPitchClassProfile (triad (0.0, 1.0, 60), 0.0, 1.0);
    int root = -1, bass = -2;
    juce::String quality;
    double confidence = 0.0;
    ASSERT_TRUE (profile.detectChord (settings, root, quality, confidence, &bass));
    EXPECT_EQ (root, 0);
    EXPECT_EQ (quality, "maj");
    EXPECT_DOUBLE_EQ (confidence, 1.0);
    EXPECT_EQ (bass, -1);

    auto result = detectChords ({clipOf (0.0, 3.0, triad (0.0, 3.0, 60))}, settings);
    ASSERT_EQ (result.chords.size(), 1u);
    EXPECT_DOUBLE_EQ (result.chords[0].length, 3.0);
    EXPECT_TRUE (result.hadNotes);
}

TEST (ChordDetection, BassBonusDecidesAndSlashBass)
{
    const ChordDetectionSettings settings;
    std::vector<DetectionNote> sixth{{0, 1, 60}, {0, 1, 64}, {0, 1, 67}, {0, 1, 69}};
    auto result = detectChords ({clipOf (0.0, 1.0, sixth)}, settings);
    ASSERT_EQ (result.chords.size(), 1u);
    EXPECT_EQ (result.chords[0].root, 0);
    EXPECT_EQ (result.chords[0].qualityId, "6");

    // C major over a sounding E in the bass.
    std::vector<DetectionNote> inverted{{0, 1, 52}, {0, 1, 60}, {0, 1, 67}};
    result = detectChords ({clipOf (0.0, 1.0, inverted)}, settings);
    ASSERT_EQ (result.chords.size(), 1u);
    EXPECT_EQ (result.chords[0].root, 0);
    EXPECT_EQ (result.chords[0].bass, 4);
}

TEST (ChordDetection, ClipsLoopsOffsetsAndGaps)
{
    const ChordDetectionSettings settings;
    EXPECT_FALSE (detectChords ({}, settings).hadNotes);
    EXPECT_FALSE (detectChords ({clipOf (0.0, 4.0, {})}, settings).hadNotes);

    // A note before the content offset is ignored even though it sounds into the clip.
    auto early = detectChords ({clipOf (0.0, 2.0, triad (-1.0, 3.0, 60), 0.0)}, settings);
    EXPECT_TRUE (early.chords.empty());
    EXPECT_FALSE (early.hadNotes);

    // Windows align to the beat grid: a clip at 5.5 is read from beat 5 on, clipped to the clip.
    auto shifted = detectChords ({clipOf (5.5, 2.0, triad (0.0, 2.0, 62))}, settings);
    ASSERT_FALSE (shifted.chords.empty());
    EXPECT_DOUBLE_EQ (shifted.chords[0].start, 5.5);
    EXPECT_EQ (shifted.chords[0].root, 2);

    // A loop of one beat unrolls four times; a loop below 1/16 beat reads once.
    auto looped = detectChords ({clipOf (0.0, 4.0, triad (0.0, 1.0, 60), 0.0, 1.0)}, settings);
    ASSERT_EQ (looped.chords.size(), 1u);
    EXPECT_DOUBLE_EQ (looped.chords[0].length, 4.0);
    auto tinyLoop = detectChords ({clipOf (0.0, 4.0, triad (0.0, 1.0, 60), 0.0, 0.05)}, settings);
    ASSERT_EQ (tinyLoop.chords.size(), 1u);
    EXPECT_DOUBLE_EQ (tinyLoop.chords[0].length, 1.0);

    // A chord across the gap between two clips comes back in two pieces.
    auto gap = detectChords ({clipOf (0.0, 0.5, triad (0.0, 0.5, 60)), clipOf (0.6, 0.4, triad (0.0, 0.4, 60))},
                             ChordDetectionSettings{1.0, 0.3, 0.2, 0.0001, 0.05, 0.2});
    ASSERT_EQ (gap.chords.size(), 2u);
    EXPECT_DOUBLE_EQ (gap.chords[1].start, 0.6);
    EXPECT_EQ (gap.clipRanges.size(), 2u);
}

TEST (ChordDetection, KeyFitBreaksTies)
{
    PitchClassProfile profile;
    profile.keyRoot = 0;
    for (auto pc : {0, 2, 4, 5, 7, 9, 11})
        profile.keyMask |= 1 << pc;
    EXPECT_EQ (profile.keyFitScore (0, {0, 4, 7}), 7);
    EXPECT_EQ (profile.keyFitScore (2, {0, 3, 7}), 3);
    EXPECT_EQ (profile.keyFitScore (1, {0, 4, 7}), 0);

    Timeline timeline;
    timeline.setEvents ({{0.0, 9, "minor"}}, {});
    HarmonyView view{&timeline, nullptr, 0, 0};
    std::vector<DetectionNote> notes{{0, 1, 60}, {0, 1, 64}, {0, 1, 67}, {0, 1, 69}};
    // No bass bonus: C "6" and A "min7" tie; the A minor key fits A better.
    ChordDetectionSettings settings{1.0, 0.5, 0.0, 0.0001, 0.05, 0.2};
    auto withKey = detectChords ({clipOf (0.0, 1.0, notes)}, settings, &view);
    ASSERT_EQ (withKey.chords.size(), 1u);
    EXPECT_EQ (withKey.chords[0].root, 9);
    EXPECT_EQ (withKey.chords[0].qualityId, "min7");
    auto withoutKey = detectChords ({clipOf (0.0, 1.0, notes)}, settings);
    EXPECT_EQ (withoutKey.chords[0].root, 0);
}
