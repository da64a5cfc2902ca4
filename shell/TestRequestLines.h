#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace Virodad
{
// The request lines of one test client, from its bytes as they arrive in any
// pieces: a line ends at '\n', is cut at a NUL, decoded as UTF-8 only when
// whole (a character split between two reads stays one character), its
// control characters made blanks, and trimmed.
class TestRequestLines
{
public:
    // An unfinished line longer than this drops the client.
    static constexpr std::size_t maxPendingBytes = 4096;

    void append (const char* data, int size);
    std::optional<juce::String> next();
    bool overflowed() const noexcept { return bytes.size() > maxPendingBytes && bytes.find ('\n') == std::string::npos; }

private:
    std::string bytes;
};
} // namespace Virodad
