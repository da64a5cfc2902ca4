#pragma once

namespace Virodad
{
// While one lives, the heap grows in steps of many megabytes instead of once
// or twice per large block: for thousands of buffers allocated in one go,
// where each would otherwise extend the heap by a system call of its own.
// The default step is back when it ends. Only where `enabled`; a no-op off
// glibc.
class LargeHeapSteps
{
public:
    explicit LargeHeapSteps (bool enabled) noexcept;
    ~LargeHeapSteps();

    LargeHeapSteps (const LargeHeapSteps&) = delete;
    LargeHeapSteps& operator= (const LargeHeapSteps&) = delete;

private:
    [[maybe_unused]] bool enabled = false; // read only where the C library is glibc
};
} // namespace Virodad
