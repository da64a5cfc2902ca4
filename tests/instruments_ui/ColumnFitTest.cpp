#include "instrumentpanels/common/ColumnFit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
namespace Fit = Virodad::ColumnFit;

// A caption, a gap, a display and a knob row, as a panel's column holds them.
const std::vector<Fit::Piece> column {{11, 11, Fit::fixedStage}, {6, 2, Fit::gapStage}, {50, 20, Fit::displayStage},
                                      {40, 30, Fit::rowStage}};
} // namespace

TEST (ColumnFit, ShortfallIsTakenFromGapsThenDisplaysThenRows)
{
    struct Case
    {
        int available;
        std::vector<int> expected;
    };
    const Case cases[] {
        {200, {11, 6, 50, 40}}, // room to spare: everything as drawn
        {107, {11, 6, 50, 40}}, // exactly enough
        {105, {11, 4, 50, 40}}, // the gap first
        {90, {11, 2, 37, 40}},  // then the display
        {70, {11, 2, 20, 37}},  // then the row
        {40, {11, 2, 20, 30}},  // never below the least heights
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.available);
        const auto h = Fit::fit (column, c.available);
        EXPECT_EQ (h, c.expected);
    }
}

TEST (ColumnFit, AStageSharesItsCutByWhatEachPieceCanGive)
{
    // Two displays: one can give 30, the other 10; a cut of 20 takes 15 and 5.
    const auto h = Fit::fit ({{50, 20, Fit::displayStage}, {30, 20, Fit::displayStage}}, 60);
    EXPECT_EQ (h, (std::vector<int> {35, 25}));
    // An odd cut leaves no pixel over: the total is what is available.
    const auto odd = Fit::fit ({{41, 34, Fit::rowStage}, {41, 34, Fit::rowStage}, {41, 34, Fit::rowStage}}, 112);
    EXPECT_EQ (std::accumulate (odd.begin(), odd.end(), 0), 112);
}
