/*
 * Collects characters in a pending buffer and hands each finished line, with any status or
 * progress parsed from it, to the callback. The buffer and the carriage return flag survive
 * between pieces, so a line or a "\r\n" may be split across two calls; finish has to follow the
 * last piece.
 */
#include "Common/ChildOutputLines.h"

#include "Common/PythonChildProcess.h"

#include <algorithm>

namespace Virodad
{
ChildOutputLines::ChildOutputLines (std::function<void (const Line&)> callback, int maxLength)
    : onLine (std::move (callback)), maxLineLength (std::max (1, maxLength))
{
}

void ChildOutputLines::addPiece (const juce::String& piece)
{
    for (auto p = piece.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\n')
        {
            // "\r\n" ended its line at the "\r" already.
            if (! lastWasCarriageReturn)
                emit();
            lastWasCarriageReturn = false;
            continue;
        }
        if (c == '\r')
        {
            emit();
            lastWasCarriageReturn = true;
            continue;
        }
        lastWasCarriageReturn = false;
        // Tested before adding, so a line of exactly the limit followed by its line ending comes
        // out once, without an extra empty line.
        if (pending.length() >= maxLineLength)
            emit();
        pending += juce::String::charToString (c);
    }
}

void ChildOutputLines::finish()
{
    if (pending.isNotEmpty())
        emit();
    lastWasCarriageReturn = false;
}

void ChildOutputLines::emit()
{
    Line line;
    line.text = pending;
    pending.clear();
    line.status = parseStatusLine (line.text);
    if (auto value = parseProgressLine (line.text))
        line.progress = std::clamp<int32_t> (*value, 0, 100);
    if (onLine)
        onLine (line);
}
} // namespace Virodad
