// Reaper project texts: the bytes read as a ".rpp" file's text and parsed
// into chunks. A parsed tree numbers the lines and children of every chunk
// 0, 1, 2 ... in file order, and a failure names its line.

#include "fuzz/FuzzInput.h"

#include "interchange/rpp/ReaperChunks.h"

namespace
{
void checkOrders (const Virodad::ReaperChunk& chunk, int depth)
{
    VirodadFuzz::check (depth <= Virodad::maxReaperChunkDepth, "nesting stays within the limit");
    std::vector<bool> seen (chunk.attributes.size() + chunk.children.size(), false);
    for (const auto& a : chunk.attributes)
        seen.at ((size_t) a.order) = true;
    for (const auto& c : chunk.children)
    {
        seen.at ((size_t) c.order) = true;
        checkOrders (c, depth + 1);
    }
    for (const bool s : seen)
        VirodadFuzz::check (s, "order numbers cover the chunk's lines and children");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto result = Virodad::parseReaperChunks (VirodadFuzz::textFromBytes (data, size));
    if (result.ok)
        checkOrders (result.root, 1);
    else
        VirodadFuzz::check (result.error.startsWith ("Line "), "a failure names its line");
    return 0;
}
