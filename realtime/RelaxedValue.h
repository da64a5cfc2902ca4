#pragma once

#include <atomic>

namespace Virodad
{
// A value one thread writes while another reads it, each access whole and
// relaxed: the reader sees the old or the new value, nobody waits, and nothing
// else is published with it. The value is a plain T reached through
// std::atomic_ref, so its address can also sit in a table of float pointers
// (effect parameters) whose writers use relaxedStore below.
template <typename T> class RelaxedValue
{
    static_assert (std::atomic_ref<T>::is_always_lock_free);

public:
    constexpr RelaxedValue() noexcept = default;
    constexpr RelaxedValue (T v) noexcept : value (v) {}
    RelaxedValue (const RelaxedValue& other) noexcept : value (other.load()) {}
    RelaxedValue& operator= (const RelaxedValue& other) noexcept
    {
        store (other.load());
        return *this;
    }
    RelaxedValue& operator= (T v) noexcept
    {
        store (v);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return std::atomic_ref<T> (const_cast<T&> (value)).load (std::memory_order_relaxed); }
    void store (T v) noexcept { std::atomic_ref<T> (value).store (v, std::memory_order_relaxed); }

    // The address for a parameter table; every access through it goes through
    // relaxedLoad / relaxedStore.
    T* data() noexcept { return &value; }

private:
    alignas (std::atomic_ref<T>::required_alignment) T value {};
};

template <typename T> inline T relaxedLoad (const T* p) noexcept
{
    return std::atomic_ref<T> (*const_cast<T*> (p)).load (std::memory_order_relaxed);
}

template <typename T> inline void relaxedStore (T* p, T v) noexcept
{
    std::atomic_ref<T> (*p).store (v, std::memory_order_relaxed);
}
} // namespace Virodad
