/*
 * Walks the bytes one sequence at a time: the lead byte sets the length and the smallest value
 * allowed, then the continuation bytes are gathered and the result is checked.
 */
#include "Common/StrictUtf8.h"

#include <cstdint>

namespace Virodad
{
bool isStrictUtf8 (const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*> (data);
    std::size_t i = 0;
    while (i < size)
    {
        const auto c = p[i];
        if (c < 0x80)
        {
            if (c == 0)
                return false; // JUCE strings end at a zero byte
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t low = 0, value = 0;
        // Leads 0xc0 and 0xc1 could only begin overlong forms, and those above 0xf4 only values
        // past U+10FFFF.
        if (c >= 0xc2 && c <= 0xdf) { extra = 1; low = 0x80; value = c & 0x1fu; }
        else if (c >= 0xe0 && c <= 0xef) { extra = 2; low = 0x800; value = c & 0x0fu; }
        else if (c >= 0xf0 && c <= 0xf4) { extra = 3; low = 0x10000; value = c & 0x07u; }
        else return false;
        // Guards the reads below: a three-byte lead with two bytes left gives 2 <= 2 and fails.
        if (size - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = p[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3fu);
        }
        // E0 80 80 decodes to 0, below 0x800, so it is refused as overlong.
        if (value < low || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}
} // namespace Virodad
