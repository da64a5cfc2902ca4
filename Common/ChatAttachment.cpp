/*
 * Turns a collaborator's JSON into attachment records without rejecting any of it: each field goes
 * through a reader that accepts several JSON types and falls back to 0 or empty text for the rest.
 * A list is read element by element with the same function.
 */
#include "Common/ChatAttachment.h"

#include <climits>
#include <cmath>

namespace Virodad::WhatsAppChat
{
namespace
{
// The kind is the table position plus one, so "track" at index 3 gives 4, and reordering the table
// would change the numbers. Unknown types give 0.
int kindFromType (const juce::String& type)
{
    static const char* types[] = {"beats_clip", "sample_clip", "clip", "track", "instrument", "effect", "lyrics"};
    for (int i = 0; i < 7; ++i)
        if (type == types[i])
            return i + 1;
    return 0;
}

juce::int64 readInt64 (const juce::var& v)
{
    if (v.isInt() || v.isInt64() || v.isBool())
        return (juce::int64)v;
    if (v.isDouble())
    {
        // The bound lies just under the int64 limit of about 9.22e18, which keeps the cast
        // defined.
        const double d = (double)v;
        // Out-of-range or non-finite numbers read as 0 rather than overflowing.
        return std::isfinite (d) && std::abs (d) < 9.0e18 ? (juce::int64)d : 0;
    }
    if (v.isString())
        return v.toString().getLargeIntValue();
    return 0;
}

double readDouble (const juce::var& v)
{
    const double d = v.isString() ? v.toString().getDoubleValue() : (v.isVoid() || v.isObject() ? 0.0 : (double)v);
    return std::isfinite (d) ? d : 0.0;
}

juce::String readText (const juce::var& v)
{
    return v.isString() || v.isInt() || v.isInt64() || v.isDouble() || v.isBool() ? v.toString() : juce::String();
}
} // namespace

Attachment attachmentFromVar (const juce::var& v)
{
    Attachment a;
    // An array also passes isObject, so the second test is needed to turn it away.
    if (!v.isObject() || v.getDynamicObject() == nullptr)
        return a;
    a.kind = kindFromType (readText (v["type"]));
    a.label = readText (v["label"]);
    a.detail = readText (v["detail"]);
    a.contentId = readInt64 (v["contentId"]);
    a.trackId = readInt64 (v["trackId"]);
    a.effectUid = readText (v["effectUid"]);
    a.lyricsText = readText (v["lyricsText"]);
    a.filePath = readText (v["filePath"]);
    a.notesData = v["notesData"];
    a.clipLengthBeats = readDouble (v["clipLengthBeats"]);
    a.beatsKitName = readText (v["beatsKitName"]);
    // Clamped before narrowing: 5000000000 becomes 2147483647 instead of wrapping.
    a.beatsNumSteps = (int)juce::jlimit<juce::int64> (INT_MIN, INT_MAX, readInt64 (v["beatsNumSteps"]));
    a.beatsRows = v["beatsRows"];
    return a;
}

std::vector<Attachment> attachmentsFromVar (const juce::var& array)
{
    std::vector<Attachment> out;
    if (const auto* items = array.getArray())
    {
        out.reserve ((size_t)items->size());
        for (const auto& item : *items)
            out.push_back (attachmentFromVar (item));
    }
    return out;
}
} // namespace Virodad::WhatsAppChat
