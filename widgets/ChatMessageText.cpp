#include "widgets/ChatMessageText.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Virodad::WhatsAppChat
{
namespace
{
// A collaborator's text may hold control characters: tabs become blanks, the
// rest (line breaks aside) are dropped rather than drawn as boxes.
juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto c : text)
    {
        if (c == '\t')
            out << ' ';
        else if (c == '\n' || c == '\r' || !(c < 0x20 || c == 0x7f))
            out << juce::String::charToString (c);
    }
    return out;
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

// A word wider than the bubble (a pasted link) would run out of it, since the
// layout breaks lines only between words: such a word gets a blank wherever
// it reaches the width, and the line breaks there. `carried` is the width of
// the word still open from the text before (a word may span a bold run).
juce::String breakLongWords (const juce::String& text, const juce::Font& font, float maxWidth, float& carried)
{
    const float limit = juce::jmax (1.0f, maxWidth - 2.0f); // room for kerning the sum of glyphs leaves out
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    for (auto c : text)
    {
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            carried = 0.0f;
            out << juce::String::charToString (c);
            continue;
        }
        const float w = font.getStringWidthFloat (juce::String::charToString (c));
        if (carried > 0.0f && carried + w > limit)
        {
            out << ' ';
            carried = 0.0f;
        }
        out << juce::String::charToString (c);
        carried += w;
    }
    return out;
}

struct Appender
{
    juce::AttributedString& out;
    juce::Colour colour;
    float maxWidth;
    float carried = 0.0f;
    void operator() (const juce::String& text, const juce::Font& font)
    {
        out.append (breakLongWords (text, font, maxWidth, carried), font, colour);
    }
};

void appendWithBoldSpans (Appender& append, const juce::String& line, const juce::Font& plain,
                          const juce::Font& bold)
{
    int from = 0;
    for (;;)
    {
        const int open = line.indexOf (from, "**");
        if (open < 0)
        {
            if (from < line.length())
                append (line.substring (from), plain);
            return;
        }
        if (open > from)
            append (line.substring (from, open), plain);
        const int close = line.indexOf (open + 2, "**");
        if (close < 0)
        {
            append (line.substring (open), plain);
            return;
        }
        if (close > open + 2)
            append (line.substring (open + 2, close), bold);
        from = close + 2;
    }
}
} // namespace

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
    juce::StringArray lines;
    lines.addLines (withoutControlCharacters (text));
    if (lines.isEmpty())
        lines.add ({});

    // Long words are cut where their glyphs add up to the width; glyphs set
    // together can come out a little wider, so an overlong result is cut
    // again a little shorter (only pathological text gets here twice).
    juce::TextLayout layout;
    for (float cutWidth = maxWidth;; cutWidth *= 0.85f)
    {
        juce::AttributedString out;
        out.setJustification (juce::Justification::topLeft);
        out.setWordWrap (juce::AttributedString::byWord);
        for (int i = 0; i < lines.size(); ++i)
        {
            auto line = normaliseBullet (lines[i]);
            const float heading = applyHeading (line);
            const juce::Font plain = heading > 0.0f ? juce::Font (heading) : base;
            Appender append{out, colour, cutWidth};
            appendWithBoldSpans (append, line, plain, heading > 0.0f ? plain.boldened() : baseBold);
            if (i + 1 < lines.size())
                out.append ("\n", base, colour);
        }
        layout.createLayout (out, maxWidth);
        if (layout.getWidth() <= maxWidth + 0.5f || cutWidth < maxWidth * 0.3f)
            return layout;
    }
}

} // namespace Virodad::WhatsAppChat
