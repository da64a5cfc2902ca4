#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Deferred freeing of engine nodes that are not payloads (a removed effect
// slot, a replaced processor) but that a render may still be using.
//
// Hand-off: the message thread removes the node from everything the audio
// thread can reach and then retires it here; the audio thread never sees the
// bin.
// Retire rule: each node is stamped with the blocks-completed count when it
// is retired and freed on the message thread by `drainExpired` once
// `hasRetireExpired` holds (see PublishedPayload.h). Without a provider the
// node is released at once.
class NodeRetireBin
{
public:
    struct Entry
    {
        std::shared_ptr<void> node;
        uint64_t retiredAtBlock = 0;
    };

    // Message thread.
    void retire (std::shared_ptr<void> node);

    // Message thread. Returns whether entries remain.
    bool drainExpired();

    bool isEmpty() const noexcept { return entries.empty(); }

    std::function<uint64_t()> blocksCompletedProvider;
    std::vector<Entry> entries; // oldest first
};
