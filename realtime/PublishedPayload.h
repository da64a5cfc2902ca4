#pragma once

#include "Common/RenderPathGuard.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The retire rule shared by every payload slot and the node bin: something
// replaced while the blocks-completed count was S may still be read by the
// block that was running then; it is safe to free once the count reaches
// S + 2, when that block and the next have both finished.
constexpr bool hasRetireExpired (uint64_t retiredAtBlock, uint64_t blocksCompleted) noexcept
{
    return blocksCompleted >= retiredAtBlock + 2;
}

// One publication slot for one kind of immutable payload.
//
// Hand-off: the message thread (or a project load's thread, under the lock
// its owner publishes with) swaps `current` and then stores the same object
// into `audioView` (release); the audio thread and the render workers only
// load `audioView` (acquire, `readForAudio`) and may use the object for the
// rest of the block in which they loaded it. They never touch `current` or
// `retired` and never free anything. `current` is guarded by a mutex, not
// held in an atomic shared pointer: libstdc++ 12's atomic shared pointer
// leaves its lock bit with a relaxed store after a load, which orders nothing.
// Retire rule: the replaced payload stays in `retired`, stamped with the
// blocks-completed count, and is freed on the message thread (by a later
// `publish` or `drainExpired`) once `hasRetireExpired` holds. Without a
// provider nothing can be dated, so only the 8 newest replaced payloads are
// kept.
template <typename T> class PublishedPayload
{
public:
    struct RetiredPayload
    {
        std::shared_ptr<const T> payload;
        uint64_t retiredAtBlock = 0;
    };

    static constexpr size_t undatedRetiredLimit = 8;

    // Message thread. `next` may be null: readers then see no payload.
    void publish (std::shared_ptr<const T> next, const std::function<uint64_t()>& blocksCompletedProvider)
    {
        Virodad::warnIfOnRenderPath ("PublishedPayload::publish");

        // All allocation happens here, so the swap and the append cannot fail half-way.
        retired.reserve (retired.size() + 1);

        const T* nextView = next.get();
        std::shared_ptr<const T> old;
        {
            const std::lock_guard<std::mutex> guard (currentMutex);
            old = std::exchange (current, std::move (next));
        }
        audioView.store (nextView, std::memory_order_release);

        const uint64_t now = blocksCompletedProvider ? blocksCompletedProvider() : 0;
        if (old != nullptr)
            retired.push_back ({std::move (old), now});

        if (blocksCompletedProvider)
            removeExpired (now);
        else if (retired.size() > undatedRetiredLimit)
            retired.erase (retired.begin(), retired.end() - (std::ptrdiff_t)undatedRetiredLimit);
    }

    // Message thread. Returns whether retired payloads remain.
    bool drainExpired (const std::function<uint64_t()>& blocksCompletedProvider)
    {
        Virodad::warnIfOnRenderPath ("PublishedPayload::drainExpired");

        if (retired.empty())
            return false;
        if (!blocksCompletedProvider)
            return true;

        removeExpired (blocksCompletedProvider());
        return !retired.empty();
    }

    // Audio thread and render workers: valid for the rest of the current block.
    const T* readForAudio() const noexcept { return audioView.load (std::memory_order_acquire); }

    // Message thread: a counted reference to the published payload. It takes
    // a lock, so never on the audio path.
    std::shared_ptr<const T> readForMessageThread() const
    {
        Virodad::warnIfOnRenderPath ("PublishedPayload::readForMessageThread");
        const std::lock_guard<std::mutex> guard (currentMutex);
        return current;
    }

    bool hasRetired() const noexcept { return !retired.empty(); }

    std::atomic<const T*> audioView{nullptr};
    std::vector<RetiredPayload> retired; // oldest first

private:
    mutable std::mutex currentMutex;
    std::shared_ptr<const T> current;

    void removeExpired (uint64_t now)
    {
        std::erase_if (retired, [now] (const RetiredPayload& r) { return hasRetireExpired (r.retiredAtBlock, now); });
    }
};
