#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Virodad
{
// A trivially copyable value kept as atomic words, for a seqlock's payload.
// A reader racing the writer copies words that may be torn, which its
// sequence check then discards, instead of racing on plain memory (undefined
// in C++, and what ThreadSanitizer reports). Words are stored with release and
// loaded with acquire, so a seqlock needs no fences around them: a reader that
// sees any word of a write also sees the odd count the writer stored before
// it, and its later count load cannot move ahead of its word loads.
template <typename T> class SeqlockCell
{
    static_assert (std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>);

public:
    SeqlockCell() noexcept { store (T{}); }

    void store (const T& value) noexcept
    {
        std::array<std::uint64_t, wordCount> raw{};
        std::memcpy (raw.data(), static_cast<const void*> (&value), sizeof (T));
        for (std::size_t i = 0; i < wordCount; ++i)
            words[i].store (raw[i], std::memory_order_release);
    }

    T load() const noexcept
    {
        std::array<std::uint64_t, wordCount> raw;
        for (std::size_t i = 0; i < wordCount; ++i)
            raw[i] = words[i].load (std::memory_order_acquire);
        T value;
        // Trivially copyable, so its bytes are its value.
        std::memcpy (static_cast<void*> (&value), raw.data(), sizeof (T));
        return value;
    }

private:
    static constexpr std::size_t wordCount = (sizeof (T) + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t);
    std::array<std::atomic<std::uint64_t>, wordCount> words{};
};
} // namespace Virodad
