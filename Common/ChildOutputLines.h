#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace Virodad
{
// Assembles the pieces a child process writes into lines ("\n", "\r\n" or a
// lone "\r", which progress bars use to redraw) and reads the progress
// protocol from them. A line longer than the limit is cut there, so a child
// that never ends a line cannot grow it without bound.
class ChildOutputLines
{
public:
    struct Line
    {
        juce::String text;
        std::optional<juce::String> status;
        std::optional<int32_t> progress; // clamped to 0..100
    };

    explicit ChildOutputLines (std::function<void (const Line&)> onLine, int maxLineLength = 64 * 1024);

    void addPiece (const juce::String& piece);
    // The last line when it had no line ending.
    void finish();

private:
    void emit();

    std::function<void (const Line&)> onLine;
    int maxLineLength;
    juce::String pending;
    bool lastWasCarriageReturn = false;
};
} // namespace Virodad
