/*
 * Folds a sequence of typed values into one 64-bit number: each overload reduces its value to
 * words for addWord, so the order of calls matters.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace Virodad
{
// A 64-bit change signature: every item is folded in as 64-bit words with a
// multiply-xorshift step, texts with their length first. Only equality of
// two signatures means anything.
class SignatureHasher
{
public:
    SignatureHasher& addWord (std::uint64_t v) noexcept
    {
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
        return *this;
    }
    SignatureHasher& add (const void* data, size_t size) noexcept
    {
        addWord (size);
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (; size >= 8; size -= 8, bytes += 8)
        {
            std::uint64_t w;
            std::memcpy (&w, bytes, 8);
            addWord (w);
        }
        if (size > 0)
        {
            // The last 1 to 7 bytes are padded with zeros; the length folded in first keeps "a"
            // apart from "a" followed by a zero byte.
            std::uint64_t w = 0;
            std::memcpy (&w, bytes, size);
            addWord (w);
        }
        return *this;
    }
    SignatureHasher& add (bool v) noexcept { return addWord (v ? 1u : 0u); }
    // Passing through 32 unsigned bits makes -1 the word 0xffffffff instead of 64 set bits.
    SignatureHasher& add (int v) noexcept { return addWord ((std::uint64_t)(std::uint32_t)v); }
    SignatureHasher& add (juce::int64 v) noexcept { return addWord ((std::uint64_t)v); }
    SignatureHasher& add (std::uint64_t v) noexcept { return addWord (v); }
    SignatureHasher& add (float v) noexcept
    {
        if (v == 0.0f)
            v = 0.0f; // -0 hashes as +0
        std::uint32_t bits;
        std::memcpy (&bits, &v, 4);
        return addWord (bits);
    }
    // Narrowed first, so doubles that differ only beyond float precision leave the signature
    // unchanged.
    SignatureHasher& add (double v) noexcept { return add ((float)v); }
    SignatureHasher& add (const juce::String& s) noexcept
    {
        return add (s.toRawUTF8(), s.getNumBytesAsUTF8());
    }
    // Hashes the one-line JSON text, so the order of an object's properties counts too.
    SignatureHasher& add (const juce::var& v) { return add (juce::JSON::toString (v, true)); }
    SignatureHasher& addCount (size_t n) noexcept { return addWord (n); }

    std::uint64_t get() const noexcept { return h; }

private:
    std::uint64_t h = 0x243f6a8885a308d3ull;
};
} // namespace Virodad
