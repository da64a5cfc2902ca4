// A test client's bytes in any pieces: the lines are the same whether they
// come at once or split anywhere (a UTF-8 character across two reads too),
// each line is trimmed and holds no line break, and what stays pending is
// dropped only past its limit.

#include "fuzz/FuzzInput.h"

#include "shell/TestRequestLines.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<juce::String> linesOf (const std::uint8_t* data, std::size_t size, std::size_t piece, bool& overflowed)
{
    Virodad::TestRequestLines reader;
    std::vector<juce::String> lines;
    overflowed = false;
    for (std::size_t at = 0; at < size; at += piece)
    {
        reader.append (reinterpret_cast<const char*> (data + at), (int) std::min (piece, size - at));
        while (auto line = reader.next())
            lines.push_back (*line);
        overflowed = overflowed || reader.overflowed();
    }
    return lines;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the size of the reads, the rest is the client's.
    const std::size_t piece = 1 + data[0] % 17;
    bool whole = false, split = false;
    const auto once = linesOf (data + 1, size - 1, size, whole);
    const auto pieces = linesOf (data + 1, size - 1, piece, split);
    VirodadFuzz::check (once == pieces, "the lines depend on how the bytes were split");
    for (const auto& line : once)
    {
        VirodadFuzz::check (! line.containsChar ('\n'), "a line holds a line break");
        VirodadFuzz::check (line == line.trim(), "a line is not trimmed");
    }
    // Dropped only for a run of more than the limit without a line end.
    std::size_t run = 0, longest = 0;
    for (std::size_t i = 1; i < size; ++i)
    {
        run = data[i] == '\n' ? 0 : run + 1;
        longest = std::max (longest, run);
    }
    VirodadFuzz::check (whole == (run > Virodad::TestRequestLines::maxPendingBytes), "read at once, the tail decides");
    VirodadFuzz::check (! split || longest > Virodad::TestRequestLines::maxPendingBytes, "a short line dropped the client");
    return 0;
}
