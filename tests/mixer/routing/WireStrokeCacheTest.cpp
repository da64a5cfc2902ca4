#include "mixer/routing/WireStrokeCache.h"

#include <gtest/gtest.h>

namespace
{
using Line = WireStrokeCache::Line;

float lengthOf (const Line& l)
{
    float total = 0.0f;
    for (size_t i = 1; i < l.size(); ++i)
        total += l[i - 1].getDistanceFrom (l[i]);
    return total;
}
} // namespace

TEST (WireStrokeCache, DashesFollowThePatternAcrossCorners)
{
    struct Case
    {
        const char* what;
        Line line;
        std::vector<float> pattern;
        std::vector<std::pair<float, float>> starts; // each piece's first point
        std::vector<float> lengths;
    };
    const std::vector<Case> cases{
        {"straight", {{0, 0}, {20, 0}}, {5, 4}, {{0, 0}, {9, 0}, {18, 0}}, {5, 5, 2}},
        {"a dash across a corner", {{0, 0}, {3, 0}, {3, 10}}, {5, 4}, {{0, 0}, {3, 6}}, {5, 4}},
        {"an off stretch across a corner", {{0, 0}, {6, 0}, {6, 10}}, {5, 4}, {{0, 0}, {6, 3}}, {5, 5}},
        {"no pattern", {{0, 0}, {4, 3}}, {}, {{0, 0}}, {5}},
        {"a point only", {{1, 1}}, {5, 4}, {}, {}},
    };
    for (const auto& c : cases)
    {
        const auto pieces = WireStrokeCache::dash (c.line, c.pattern);
        ASSERT_EQ (pieces.size(), c.lengths.size()) << c.what;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            EXPECT_NEAR (lengthOf (pieces[i]), c.lengths[i], 1.0e-4f) << c.what << " piece " << i;
            EXPECT_NEAR (pieces[i].front().x, c.starts[i].first, 1.0e-4f) << c.what << " piece " << i;
            EXPECT_NEAR (pieces[i].front().y, c.starts[i].second, 1.0e-4f) << c.what << " piece " << i;
        }
    }
}

TEST (WireStrokeCache, ALineIsKeptForItsPathAndAccuracy)
{
    WireStrokeCache cache;
    juce::Path wire;
    wire.startNewSubPath (0, 0);
    wire.cubicTo (100, 0, 100, 80, 200, 80);
    const auto first = cache.get (3, WireStrokeCache::Stroke::plain, wire, 1.0f);
    ASSERT_EQ (first->size(), 1u);
    EXPECT_NEAR (first->front().front().x, 0.0f, 1.0e-4f);
    EXPECT_NEAR (first->front().back().x, 200.0f, 1.0e-4f);
    EXPECT_EQ (cache.get (3, WireStrokeCache::Stroke::plain, wire, 1.0f), first);
    EXPECT_EQ (cache.getStrokesMade(), 1);
    // Finer at a closer zoom; the dashed stroke of the same edge is kept apart.
    const auto closer = cache.get (3, WireStrokeCache::Stroke::plain, wire, 2.0f);
    EXPECT_GT (closer->front().size(), first->front().size());
    EXPECT_GT (cache.get (3, WireStrokeCache::Stroke::dashed, wire, 2.0f, {5.0f, 4.0f})->size(), 10u);
    EXPECT_EQ (cache.getStrokesMade(), 3);
    EXPECT_EQ (cache.get (3, WireStrokeCache::Stroke::plain, wire, 2.0f), closer);
}
