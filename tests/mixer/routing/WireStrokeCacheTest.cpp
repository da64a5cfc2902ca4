/*
 * Checks how wire paths become polylines, how those are cut into dashes, and how the cache shares
 * the results. The dash cases call the static cutter with hand-made lines, while the other tests
 * go through get. Sharing is judged by comparing the returned pointers and by the count of strokes
 * made, so a line that was rebuilt with equal points would still fail.
 */
#include "mixer/routing/WireStrokeCache.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Line = WireStrokeCache::Line;

float lengthOf (const Line& l)
{
    // Starting at the second point makes a line of one point, or none, measure 0.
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
    // In the first corner case the dash of 5 runs 3 across and 2 down, the gap of 4 ends at (3,
    // 6), and the remaining 4 make a short last dash. In the second, the gap starts at (5, 0),
    // spends 1 before the corner and 3 after it, so the next dash starts at (6, 3).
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
    // One plain stroke at each of the two scales and one dashed; the repeated request added none.
    EXPECT_EQ (cache.getStrokesMade(), 3);
    EXPECT_EQ (cache.get (3, WireStrokeCache::Stroke::plain, wire, 2.0f), closer);
}

// The bands of a paint ask for the same lines at about the same time: each gets the one line
// kept for its path (made once however many ask), and a changed path is made afresh.
TEST (WireStrokeCache, BandsAskingAtOnceShareOneLinePerPath)
{
    WireStrokeCache cache;
    auto wireTo = [] (float y) {
        juce::Path p;
        p.startNewSubPath (0, 0);
        p.cubicTo (100, 0, 100, y, 200, y);
        return p;
    };
    constexpr size_t edges = 300; // past one chunk of slots
    std::vector<juce::Path> paths;
    for (size_t k = 0; k < edges; ++k)
        paths.push_back (wireTo (10.0f + (float)k));
    // Sized in full before the threads start, so each thread writes its own row and no vector
    // grows under another.
    std::vector<std::vector<std::shared_ptr<const WireStrokeCache::Pieces>>> got (6, std::vector<std::shared_ptr<const WireStrokeCache::Pieces>> (edges));
    std::vector<std::thread> bands;
    for (size_t b = 0; b < got.size(); ++b)
        bands.emplace_back ([&, b] {
            for (size_t k = 0; k < edges; ++k)
                got[b][k] = cache.get (k, WireStrokeCache::Stroke::plain, paths[k], 1.0f);
        });
    // The joins must come before the comparisons, which read what the threads wrote.
    for (auto& t : bands)
        t.join();
    for (size_t k = 0; k < edges; ++k)
        for (size_t b = 1; b < got.size(); ++b)
            ASSERT_EQ (got[b][k], got[0][k]) << "edge " << k;
    EXPECT_EQ (cache.getStrokesMade(), (int)edges);
    // Edge 299 was drawn to y = 10 + 299.
    EXPECT_NEAR (got[0][299]->front().back().y, 309.0f, 1.0e-3f);
    const auto moved = cache.get (299, WireStrokeCache::Stroke::plain, wireTo (40.0f), 1.0f);
    EXPECT_NE (moved, got[0][299]);
    EXPECT_NEAR (moved->front().back().y, 40.0f, 1.0e-3f);
    cache.clear();
    // The old line is still held in got, so a fresh one can't reuse its address and the pointers
    // are bound to differ.
    EXPECT_NE (cache.get (0, WireStrokeCache::Stroke::plain, paths[0], 1.0f), got[0][0]);
}
