/*
 * Turns a "pianoroll/..." text into a kind with its pitch, beat and length, or into a result whose
 * valid flag is false. Whole names are tried first, then the text is split at slashes and matched
 * by the number and wording of its parts. Number parsing is strict, so stray characters reject a
 * path instead of being skipped. Other fields may already be filled in when parsing fails, so
 * callers must look at valid first.
 */
#include "editors/pianoroll/PianoRollUiPath.h"

#include "Common/StrictUtf8.h"

#include <cmath>
#include <cstring>

namespace Virodad
{
namespace
{
// Compared with the whole remainder before any splitting, as some names contain a slash
// themselves. "grid" alone is thus a named control, while "grid/60/beat/1" is a point.
const char* const anchorNames[] = {"tool/pencil", "tool/multitool", "tool/knife", "tool/erase", "tool/mute", "cut",
                                   "copy", "paste", "chord", "snap", "quantize", "quantize/options", "stretch", "arp",
                                   "ghost", "harmony", "play", "zoomfit", "lane", "toolbar", "grid", "keys",
                                   "velocity"};

bool readInt (const juce::String& text, int& out)
{
    auto body = text.startsWithChar ('-') ? text.substring (1) : text;
    // Nine digits at most always fit an int, so the conversion cannot overflow. On failure out
    // keeps its value.
    if (body.isEmpty() || body.length() > 9 || !body.containsOnly ("0123456789"))
        return false;
    out = text.getIntValue();
    return true;
}

// Takes plain decimals with at most one point, so ".5" and "2." pass while "1e3" and "+1" fail.
bool readNumber (const juce::String& text, double& out)
{
    auto body = text.startsWithChar ('-') ? text.substring (1) : text;
    if (body.isEmpty() || body.length() > 32 || !body.containsOnly ("0123456789.") ||
        body.indexOfChar ('.') != body.lastIndexOfChar ('.') || body == ".")
        return false;
    out = text.getDoubleValue();
    return std::isfinite (out);
}
} // namespace

PianoRollUiPath parsePianoRollUiPath (const juce::String& path)
{
    PianoRollUiPath result;
    // Malformed text from outside makes JUCE's string code read past its end.
    if (!isStrictUtf8 (path.toRawUTF8(), std::strlen (path.toRawUTF8())) || !path.startsWith ("pianoroll/"))
        return result;
    // Skips the 10 characters of "pianoroll/".
    const auto rest = path.substring (10);
    for (auto* name : anchorNames)
    {
        if (rest == name)
        {
            result.valid = true;
            result.kind = PianoRollUiPath::anchor;
            result.name = rest;
            return result;
        }
    }

    auto parts = juce::StringArray::fromTokens (rest, "/", "");
    if (parts.size() == 2 && parts[0] == "key")
    {
        result.kind = PianoRollUiPath::key;
        // The kind is set even if the number is bad. The pitch is not held to a keyboard range:
        // "key/-5" counts as valid.
        result.valid = readInt (parts[1], result.pitch);
        return result;
    }
    // Everything below shares the form head/pitch/beat/number, and the size test stands first so
    // the later parts exist.
    if (parts.size() < 4 || parts[2] != "beat" || !readInt (parts[1], result.pitch) ||
        !readNumber (parts[3], result.beat))
        return result;

    const auto& head = parts[0];
    if (parts.size() == 4 && (head == "grid" || head == "velocity" || head == "note"))
    {
        result.kind = head == "grid" ? PianoRollUiPath::gridPoint
                      : head == "velocity" ? PianoRollUiPath::velocityBar
                                           : PianoRollUiPath::note;
        result.valid = true;
        return result;
    }
    // Grid points and velocity bars take no further parts; only a note may go on with a length or
    // an edge.
    if (head != "note")
        return result;
    if (parts.size() == 6 && parts[4] == "len")
    {
        double length = 0.0;
        // The length must be above zero: "note/60/beat/2.5/len/0.5" is accepted and "len/0" is
        // not. A note path without "len" keeps the default length of 1.
        if (readNumber (parts[5], length) && length > 0.0)
        {
            result.kind = PianoRollUiPath::note;
            result.length = length;
            result.valid = true;
        }
        return result;
    }
    if (parts.size() == 5 && (parts[4] == "body" || parts[4] == "left" || parts[4] == "right"))
    {
        result.kind = PianoRollUiPath::noteEdge;
        result.edgePart = parts[4] == "body" ? 0 : parts[4] == "left" ? 1 : 2;
        result.valid = true;
    }
    return result;
}
} // namespace Virodad
