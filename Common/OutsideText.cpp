/*
 * Turns bytes of doubtful encoding into a juce::String by copying the well-formed UTF-8 sequences
 * and replacing what is malformed. The file reader goes through the string overload, which calls
 * the byte overload only when the strict check fails, so text that passes costs a scan and no
 * rebuild.
 */
#include "Common/OutsideText.h"

#include "Common/StrictUtf8.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace Virodad
{
namespace
{
// Length of the well-formed sequence at p (1 to 4), or 0 when it is malformed.
std::size_t sequenceLength (const std::uint8_t* p, std::size_t left)
{
    const auto c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t extra = 0;
    std::uint32_t low = 0, value = 0;
    // Lead bytes c0 and c1 are left out, as they could only begin overlong forms; low is the
    // smallest value that needs this many bytes.
    if (c >= 0xc2 && c <= 0xdf) { extra = 1; low = 0x80; value = c & 0x1fu; }
    else if (c >= 0xe0 && c <= 0xef) { extra = 2; low = 0x800; value = c & 0x0fu; }
    else if (c >= 0xf0 && c <= 0xf4) { extra = 3; low = 0x10000; value = c & 0x07u; }
    else return 0;
    if (left <= extra)
        return 0;
    for (std::size_t k = 1; k <= extra; ++k)
    {
        if ((p[k] & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (p[k] & 0x3fu);
    }
    // e0 80 80 decodes to 0, below 0x800, so it is overlong; ed a0 80 gives d800, a surrogate.
    if (value < low || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    return extra + 1;
}
} // namespace

juce::String wellFormedText (const void* utf8, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*> (utf8);
    if (const auto* zero = std::memchr (p, 0, size))
        size = (std::size_t) (static_cast<const std::uint8_t*> (zero) - p);
    if (isStrictUtf8 (p, size))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (p), (int) size);
    std::string out;
    out.reserve (size + size / 2);
    for (std::size_t i = 0; i < size;)
    {
        if (const auto n = sequenceLength (p + i, size - i); n > 0)
        {
            out.append (reinterpret_cast<const char*> (p + i), n);
            i += n;
        }
        else
        {
            // Stepping one byte, not a whole sequence, keeps a good sequence that follows a bad
            // lead byte.
            out += "\xef\xbf\xbd";
            ++i;
        }
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::String wellFormedText (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto size = std::strlen (raw);
    return isStrictUtf8 (raw, size) ? text : wellFormedText (raw, size);
}

juce::String readTextFile (const juce::File& file)
{
    return wellFormedText (file.loadFileAsString());
}
} // namespace Virodad
