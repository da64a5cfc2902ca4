#include "widgets/ChatMessageText.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Virodad::WhatsAppChat
{
namespace
{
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

juce::String normaliseBullet (const juce::String& line)
{
    return line.startsWith ("* ") ? "- " + line.substring (2) : line;
}

// Removes a heading prefix and gives the heading's plain font height (0: none).
float applyHeading (juce::String& line)
{
    static const std::pair<const char*, float> headings[] = {{"### ", 15.0f}, {"## ", 16.5f}, {"# ", 18.0f}};
    for (const auto& [prefix, height] : headings)
        if (line.startsWith (prefix))
        {
            line = line.substring ((int)std::strlen (prefix)).trimStart();
            return height;
        }
    return 0.0f;
}

void appendWithBoldSpans (juce::AttributedString& out, const juce::String& line, const juce::Font& plain,
                          const juce::Font& bold, juce::Colour colour)
{
    int from = 0;
    for (;;)
    {
        const int open = line.indexOf (from, "**");
        if (open < 0)
        {
            if (from < line.length())
                out.append (line.substring (from), plain, colour);
            return;
        }
        if (open > from)
            out.append (line.substring (from, open), plain, colour);
        const int close = line.indexOf (open + 2, "**");
        if (close < 0)
        {
            out.append (line.substring (open), plain, colour);
            return;
        }
        if (close > open + 2)
            out.append (line.substring (open + 2, close), bold, colour);
        from = close + 2;
    }
}
} // namespace

Attachment attachmentFromVar (const juce::var& v)
{
    Attachment a;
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
    a.beatsNumSteps = (int)juce::jlimit<juce::int64> (INT_MIN, INT_MAX, readInt64 (v["beatsNumSteps"]));
    a.beatsRows = v["beatsRows"];
    return a;
}

juce::String attachmentKindLabel (int kind)
{
    static const char* labels[] = {"MIDI", "BEAT", "WAV", "CLIP", "TRK", "INS", "FX", "LYR"};
    return kind >= 0 && kind < 8 ? labels[kind] : "?";
}

juce::Colour attachmentKindColour (int kind)
{
    static const juce::uint32 colours[] = {0xff44aaff, 0xff66cc66, 0xffcc8844, 0xffaa6644,
                                           0xff44cc88, 0xffcc44aa, 0xff44cccc, 0xffcccc44};
    return juce::Colour (kind >= 0 && kind < 8 ? colours[kind] : 0xff888888);
}

juce::TextLayout formatMessageText (const juce::String& text, float maxWidth, juce::Colour colour, float fontHeight)
{
    const juce::Font base (fontHeight), baseBold = base.boldened();
    juce::AttributedString out;
    out.setJustification (juce::Justification::topLeft);
    out.setWordWrap (juce::AttributedString::byWord);

    juce::StringArray lines;
    lines.addLines (text);
    if (lines.isEmpty())
        lines.add ({});
    for (int i = 0; i < lines.size(); ++i)
    {
        auto line = normaliseBullet (lines[i]);
        const float heading = applyHeading (line);
        const juce::Font plain = heading > 0.0f ? juce::Font (heading) : base;
        appendWithBoldSpans (out, line, plain, heading > 0.0f ? plain.boldened() : baseBold, colour);
        if (i + 1 < lines.size())
            out.append ("\n", base, colour);
    }
    juce::TextLayout layout;
    layout.createLayout (out, maxWidth);
    return layout;
}

} // namespace Virodad::WhatsAppChat
