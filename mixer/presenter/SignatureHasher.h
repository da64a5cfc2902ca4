#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace Virodad
{
// A 64-bit change signature: each item is FNV-1a hashed and folded in with
// the golden-ratio combine. Only equality of two signatures means anything.
class SignatureHasher
{
public:
    SignatureHasher& add (const void* data, size_t size) noexcept
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 0x100000001b3ull;
        return combine (h);
    }
    SignatureHasher& add (bool v) noexcept
    {
        const unsigned char b = v ? 1 : 0;
        return add (&b, 1);
    }
    SignatureHasher& add (int v) noexcept { return add (&v, sizeof v); }
    SignatureHasher& add (juce::int64 v) noexcept { return add (&v, sizeof v); }
    SignatureHasher& add (std::uint64_t v) noexcept { return add (&v, sizeof v); }
    SignatureHasher& add (float v) noexcept
    {
        if (v == 0.0f)
            v = 0.0f; // -0 hashes as +0
        return add (&v, sizeof v);
    }
    SignatureHasher& add (double v) noexcept { return add ((float)v); }
    SignatureHasher& add (const juce::String& s) noexcept
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (auto p = s.getCharPointer(); !p.isEmpty();)
        {
            const auto c = (std::uint32_t)p.getAndAdvance();
            h = (h ^ c) * 0x100000001b3ull;
        }
        return combine (h);
    }
    SignatureHasher& add (const juce::var& v) { return add (juce::JSON::toString (v, true)); }
    SignatureHasher& addCount (size_t n) noexcept { return add ((int)n); }

    std::uint64_t get() const noexcept { return seed; }

private:
    SignatureHasher& combine (std::uint64_t value) noexcept
    {
        seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        return *this;
    }

    std::uint64_t seed = 0;
};
} // namespace Virodad
