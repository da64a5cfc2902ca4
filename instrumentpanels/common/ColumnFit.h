#pragma once

#include <vector>

// Heights for a column of pieces (captions, gaps, displays, knob rows) laid
// top to bottom in a panel that may be shorter than the column wants, as a
// low rack slot is. Message thread; plain values in and out.
namespace Virodad::ColumnFit
{
struct Piece
{
    int wanted = 0; // the height drawn for when there is room
    int least = 0;  // never less than this
    int stage = 0;  // lower stages give way first (gaps, then displays, then rows)
};

// Each piece's height: the wanted ones when they fit; otherwise the shortfall
// is taken stage by stage, shared within a stage by how much each can give.
// When even the least heights do not fit, those are returned.
std::vector<int> fit (const std::vector<Piece>& pieces, int available);

// Convenience stages for the pieces above.
constexpr int gapStage = 0, displayStage = 1, rowStage = 2, fixedStage = 3;
} // namespace Virodad::ColumnFit
