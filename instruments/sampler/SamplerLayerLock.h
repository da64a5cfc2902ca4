#pragma once

#include "instruments/sampler/SamplerEngine.h"

#include <atomic>
#include <thread>

// The message thread's side of the layer lock: spins (yielding) until free.
class SamplerEngine::LayerLock
{
public:
    explicit LayerLock (std::atomic<int>& l) noexcept : lock (l)
    {
        for (;;)
        {
            int expected = 0;
            if (lock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
                return;
            std::this_thread::yield();
        }
    }
    ~LayerLock() { lock.store (0, std::memory_order_release); }

private:
    std::atomic<int>& lock;
};
