/*
 * Keeps a lock-free record of unloaded modules that can still be searched by address once the code
 * is gone. Recording looks up the module's span while it is mapped, draws a number from a shared
 * counter and fills the slot it selects. Searching copies the slots one by one and keeps the
 * newest whose span holds the address.
 */
#include "platform/UnloadedModules.h"

#include "platform/StackCapture.h"

#include <atomic>
#include <cstring>

namespace Virodad::Platform
{
namespace
{
constexpr int ringSize = 64;

// A slot is published by its sequence number, stored last; a reader in a
// signal handler copies a slot and keeps it only when the number did not move.
struct Slot
{
    std::atomic<std::uint64_t> sequence{0}; // 0: empty, odd: being written
    char path[512];
    std::uintptr_t start, end;
    std::uint32_t timeDateStamp;
};

Slot slots[ringSize];
std::atomic<std::uint64_t> unloads{0};
} // namespace

void recordModuleUnload (const void* addressInside) noexcept
{
    const auto span = findModuleFor ((std::uintptr_t) addressInside);
    if (!span.found)
        return;
    // Carries the address into the captureless callback and the end out of it. If no mapping
    // matches, end stays 0 and the recorded slot can match no address.
    struct End
    {
        std::uintptr_t address, end = 0;
    } end{(std::uintptr_t) addressInside};
    forEachMappedModule (
        [] (void* context, const MappedModule& module)
        {
            auto& e = *static_cast<End*> (context);
            if (e.address < module.start || e.address >= module.end)
                return true;
            e.end = module.end;
            return false;
        },
        &end);

    const auto n = unloads.fetch_add (1) + 1;
    // The 65th unload has n = 65, reuses slot 0 and moves its sequence from 2 through 129 to 130.
    auto& slot = slots[(n - 1) % ringSize];
    slot.sequence.store (2 * n - 1);
    std::memcpy (slot.path, span.path, sizeof (slot.path));
    slot.start = span.base;
    slot.end = end.end;
    slot.timeDateStamp = span.timeDateStamp;
    slot.sequence.store (2 * n);
}

UnloadedModule findUnloadedModule (std::uintptr_t address) noexcept
{
    UnloadedModule best;
    std::uint64_t bestSequence = 0;
    if (address == 0)
        return best;
    for (auto& slot : slots)
    {
        const auto before = slot.sequence.load();
        // Later unloads have higher even numbers, so the newest wins when several recorded spans
        // hold the address.
        if (before == 0 || (before & 1) != 0 || before <= bestSequence)
            continue;
        UnloadedModule copy;
        std::memcpy (copy.path, slot.path, sizeof (copy.path));
        copy.path[sizeof (copy.path) - 1] = 0;
        copy.start = slot.start;
        copy.end = slot.end;
        copy.timeDateStamp = slot.timeDateStamp;
        if (slot.sequence.load() != before || address < copy.start || address >= copy.end)
            continue;
        copy.found = true;
        best = copy;
        bestSequence = before;
    }
    return best;
}
} // namespace Virodad::Platform
