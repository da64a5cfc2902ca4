#pragma once

#include <cstddef>

// One line of a delay engine: size() samples at data(), owned by the
// ZeroLineBlock it was carved from.
struct ZeroLine
{
    float* samples = nullptr;
    std::size_t length = 0;

    std::size_t size() const noexcept { return length; }
    float* data() noexcept { return samples; }
    const float* data() const noexcept { return samples; }
    float& operator[] (std::size_t i) noexcept { return samples[i]; }
    float operator[] (std::size_t i) const noexcept { return samples[i]; }
    float* begin() noexcept { return samples; }
    float* end() noexcept { return samples + length; }
};

// Every line of one delay engine, carved one after another from a single
// mapping of fresh pages the system hands out zeroed: preparing costs one
// mapping instead of a pass of stores over each line. The pages are backed
// as backZeroPages backs them (with a headless load's batch open, on every
// core together with the others).
class ZeroLineBlock
{
public:
    ZeroLineBlock() = default;
    ~ZeroLineBlock();
    ZeroLineBlock (const ZeroLineBlock&) = delete;
    ZeroLineBlock& operator= (const ZeroLineBlock&) = delete;

    // lines[i] becomes lengths[i] zeros; the block's earlier lines are gone.
    // Throws std::bad_alloc when no memory is left (every line then empty).
    void carve (ZeroLine* lines, const std::size_t* lengths, std::size_t count);

private:
    void release() noexcept;

    void* pages = nullptr;
    std::size_t bytes = 0;
};
