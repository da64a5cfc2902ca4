#include "shell/TestRequestLines.h"

namespace Virodad
{
void TestRequestLines::append (const char* data, int size)
{
    if (data != nullptr && size > 0)
        bytes.append (data, (std::size_t) size);
}

std::optional<juce::String> TestRequestLines::next()
{
    const auto end = bytes.find ('\n');
    if (end == std::string::npos)
        return std::nullopt;
    auto line = bytes.substr (0, end);
    bytes.erase (0, end + 1);
    if (const auto nul = line.find ('\0'); nul != std::string::npos)
        line.resize (nul);
    // Control characters read as blanks: an overlong UTF-8 form of '\n' must
    // not split a request after the split was made.
    auto text = juce::String::fromUTF8 (line.data(), (int) line.size());
    juce::String clean;
    clean.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        clean += c < 0x20 ? (juce::juce_wchar) ' ' : c;
    }
    return clean.trim();
}
} // namespace Virodad
