#pragma once

#include <memory>

namespace Virodad
{
// Owns a slot that has left its chain until the retire bin frees it. A
// hand-over that fails part-way marks it leaked: whoever drops the last
// reference then lets the slot go without deleting it, because a render may
// still be reading it.
template <typename Slot> struct RetiredSlot
{
    RetiredSlot() = default;
    RetiredSlot (const RetiredSlot&) = delete;
    RetiredSlot& operator= (const RetiredSlot&) = delete;

    ~RetiredSlot()
    {
        if (leaked)
            (void)slot.release();
    }

    std::unique_ptr<Slot> slot;
    bool leaked = false;
};

// Moves a slot into a new shared owner and hands that to `retire` (message
// thread). The caller's pointer is null afterwards. Whatever fails on the way
// (out of memory, a throwing sink) leaks the slot rather than free it in place.
template <typename Slot, typename Retire> void retireOwnedSlot (std::unique_ptr<Slot>& slot, Retire&& retire)
{
    if (slot == nullptr)
        return;

    std::shared_ptr<RetiredSlot<Slot>> owner;
    try
    {
        owner = std::make_shared<RetiredSlot<Slot>>();
    }
    catch (...)
    {
        (void)slot.release();
        return;
    }

    owner->slot = std::move (slot);
    auto* raw = owner.get();

    try
    {
        retire (std::shared_ptr<void> (owner));
    }
    catch (...)
    {
        raw->leaked = true;
    }
}
} // namespace Virodad
