#pragma once

// Stands in for Windows virtual-key codes in key tables: each code as the
// JUCE key code the same key gives here (US layout for the punctuation keys).
// Letters and digits are their own upper-case characters.

namespace Virodad
{
inline int juceKeyCodeForVirtualKey (int virtualKey) noexcept
{
    switch (virtualKey)
    {
    case 186: return ';';
    case 187: return '=';
    case 188: return ',';
    case 189: return '-';
    case 190: return '.';
    case 191: return '/';
    case 192: return '`';
    case 219: return '[';
    case 220: return '\\';
    case 221: return ']';
    case 222: return '\'';
    default: return virtualKey;
    }
}
} // namespace Virodad
