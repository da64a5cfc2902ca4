#include "Common/XmlTextGuard.h"

#include <cstring>

namespace Virodad
{
namespace
{
bool startsWith (const char* p, const char* end, const char* prefix)
{
    const auto n = std::strlen (prefix);
    return (size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
}

// Just past the first `closing` at or after p; null when there is none.
const char* pastClosing (const char* p, const char* end, const char* closing)
{
    const auto n = std::strlen (closing);
    for (; (size_t) (end - p) >= n; ++p)
        if (std::memcmp (p, closing, n) == 0)
            return p + n;
    return nullptr;
}

bool isXmlSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Past the white space, comments and processing instructions the parser skips
// together; null when one of them is not closed (the parser stops there).
const char* pastSkippable (const char* p, const char* end)
{
    for (;;)
    {
        while (p < end && isXmlSpace (*p))
            ++p;
        if (startsWith (p, end, "<!--"))
            p = pastClosing (p + 4, end, "-->");
        else if (startsWith (p, end, "<?"))
            p = pastClosing (p + 2, end, "?>");
        else
            return p;
        if (p == nullptr)
            return nullptr;
    }
}
} // namespace

bool xmlParserCanFinish (const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    const auto* const end = p + text.getNumBytesAsUTF8();
    while (p < end)
    {
        if (startsWith (p, end, "<!--"))
            p = pastClosing (p + 4, end, "-->");
        else if (startsWith (p, end, "<![CDATA["))
            p = pastClosing (p + 9, end, "]]>");
        else if (startsWith (p, end, "<!DOCTYPE"))
            return false;
        else if (startsWith (p, end, "<?"))
        {
            p = pastClosing (p + 2, end, "?>");
            if (p == nullptr)
                return true; // unclosed: the parser reports it
            const auto* next = pastSkippable (p, end);
            if (next != nullptr && next < end && *next != '<')
                return false;
        }
        else
            ++p;
        if (p == nullptr)
            return true;
    }
    return true;
}
} // namespace Virodad
