/*
 * Adds up the padded lengths, takes that many zeroed bytes in one allocation and deals them out as
 * consecutive lines. The old block is released and the lines are emptied before anything can fail.
 */
#include "effects/dsp/ZeroLines.h"

#include "effects/dsp/ZeroPageAllocator.h"

#include <new>

namespace
{
// Each line starts on a cache line of its own, the next one right after it.
constexpr std::size_t lineAlignment = 64 / sizeof (float);

std::size_t alignedLength (std::size_t length) noexcept
{
    // Rounds up to whole groups of 16 floats: 17 samples take 32, and 0 take none.
    return (length + lineAlignment - 1) / lineAlignment * lineAlignment;
}
} // namespace

ZeroLineBlock::~ZeroLineBlock()
{
    release();
}

void ZeroLineBlock::release() noexcept
{
    if (pages != nullptr)
        freeZeroPages (pages, bytes);
    pages = nullptr;
    bytes = 0;
}

void ZeroLineBlock::carve (ZeroLine* lines, const std::size_t* lengths, std::size_t count)
{
    release();
    for (std::size_t i = 0; i < count; ++i)
        lines[i] = ZeroLine{};

    std::size_t samples = 0;
    for (std::size_t i = 0; i < count; ++i)
        samples += alignedLength (lengths[i]);
    if (samples == 0)
        return;
    bytes = samples * sizeof (float);
    pages = allocateZeroPages (bytes);
    if (pages == nullptr)
    {
        bytes = 0;
        throw std::bad_alloc();
    }
    backZeroPages (pages, bytes);

    auto* next = static_cast<float*> (pages);
    for (std::size_t i = 0; i < count; ++i)
    {
        // The line keeps the length asked for; the padding only moves next on.
        lines[i] = ZeroLine{next, lengths[i]};
        next += alignedLength (lengths[i]);
    }
}
