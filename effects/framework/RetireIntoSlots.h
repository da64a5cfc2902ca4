#pragma once

// Parks an object the audio thread has stopped using in the first empty slot
// of a retire array; the message thread empties the slots and so frees what
// they hold. The candidate is empty afterwards only when a slot took it: with
// every slot full the caller keeps it (and the object it replaces stays in
// use) until a slot is free, so nothing is ever freed on the audio thread.
//
// The slots are std::atomic<std::shared_ptr>: libstdc++ guards each with a
// spin bit inside the pointer word (no system call, no allocation).

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

namespace Virodad
{
template <typename T, std::size_t N>
bool retireIntoSlots (std::array<std::atomic<std::shared_ptr<T>>, N>& slots, std::shared_ptr<T>& candidate) noexcept
{
    static_assert (N == 16 || N == 32, "retire arrays have 16 or 32 slots");
    if (candidate == nullptr)
        return true;
    for (auto& slot : slots)
    {
        std::shared_ptr<T> empty;
        if (slot.load() == nullptr && slot.compare_exchange_strong (empty, candidate))
        {
            candidate.reset(); // the slot holds a reference now, so this frees nothing
            return true;
        }
    }
    return false;
}
} // namespace Virodad
