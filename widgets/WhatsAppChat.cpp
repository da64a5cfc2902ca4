/*
 * Turns JSON values into attachments, message text into styled layouts, and a list of messages
 * into bubble rectangles. Messages live in one vector, with laidOut and textKeys parallel to it by
 * index. Each successful change to the messages ends in relayout, which recomputes all positions
 * but formats only text whose key changed. The public settings, such as contentWidth and
 * textColour, take effect at the next relayout, so call it after changing them.
 */
#include "widgets/WhatsAppChat.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Virodad::WhatsAppChat
{
namespace
{
int kindFromType (const juce::String& type)
{
    // The position plus one is the kind, so this order must match the label and colour tables:
    // "track" at index 3 gives 4, which is "TRK". Any other type, including a missing one, gives
    // 0.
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
    // Numbers become their digits, while objects, arrays and missing values become an empty
    // string.
    return v.isString() || v.isInt() || v.isInt64() || v.isDouble() || v.isBool() ? v.toString() : juce::String();
}

juce::String normaliseBullet (const juce::String& line)
{
    // The space is part of the test, so a line opening with "**bold**" is not taken for a bullet.
    return line.startsWith ("* ") ? "- " + line.substring (2) : line;
}

// Removes a heading prefix and gives the heading's plain font height (0: none).
float applyHeading (juce::String& line)
{
    // The space in each prefix keeps them apart: "## x" does not start with "# ", and "#x" or
    // "#### x" stays ordinary text. The heights are fixed and do not scale with the message's font
    // height.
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
    // from marks the first character not yet emitted. In "a **b** c" the stars are found at 2 and
    // 5, giving plain "a ", bold "b", then plain " c" from 7. An empty pair "****" emits nothing.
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
            // Without a closing pair the stars are shown as typed, along with the rest of the
            // line.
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
    // Copying a var that holds an object or array shares it rather than cloning it, so later
    // changes to the source's data show here too.
    a.notesData = v["notesData"];
    a.clipLengthBeats = readDouble (v["clipLengthBeats"]);
    a.beatsKitName = readText (v["beatsKitName"]);
    // Clamped before narrowing, so 5000000000 becomes INT_MAX instead of wrapping to an unrelated
    // number.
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
        // Breaks go between lines only, so the last line adds no empty one below it.
        if (i + 1 < lines.size())
            out.append ("\n", base, colour);
    }
    juce::TextLayout layout;
    layout.createLayout (out, maxWidth);
    return layout;
}

void MessageList::addMessage (Message message)
{
    messages.push_back (std::move (message));
    relayout();
}

bool MessageList::updateMessageText (juce::int64 id, const juce::String& text)
{
    // Every unconfirmed message has id 0, so a lookup by 0 would hit an arbitrary pending one.
    if (id == 0)
        return false;
    for (auto& m : messages)
        if (m.messageId == id)
        {
            m.text = text;
            relayout();
            return true;
        }
    return false;
}

bool MessageList::confirmPendingMessage (const juce::String& text, juce::int64 id)
{
    if (id == 0)
        return false;
    // Takes the oldest pending own message with exactly this text. If "ok" was sent twice, the
    // first confirmation settles the first and the next one the second.
    for (auto& m : messages)
        if (m.own && m.messageId == 0 && m.text == text)
        {
            m.messageId = id;
            m.delivered = true;
            relayout();
            return true;
        }
    return false;
}

bool MessageList::removeMessage (juce::int64 id)
{
    if (id == 0)
        return false;
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].messageId == id)
        {
            messages.erase (messages.begin() + (std::ptrdiff_t)i);
            if (i < laidOut.size())
            {
                // Erasing the same index keeps later messages beside their own keys. Otherwise
                // each would be compared with its neighbour's key and formatted again.
                laidOut.erase (laidOut.begin() + (std::ptrdiff_t)i);
                textKeys.erase (textKeys.begin() + (std::ptrdiff_t)i);
            }
            relayout();
            return true;
        }
    return false;
}

void MessageList::setMessages (std::vector<Message> newMessages)
{
    messages = std::move (newMessages);
    laidOut.clear();
    textKeys.clear();
    relayout();
}

void MessageList::relayout()
{
    laidOut.resize (messages.size());
    textKeys.resize (messages.size());
    const float avatarIndent = showAvatars ? avatarSize + 8.0f : 0.0f;
    const float width = (float)contentWidth;
    const float wideLimit = juce::jmax (width * bubbleWidthFraction, 90.0f);
    float y = 6.0f;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const auto& m = messages[i];
        // A run is consecutive messages with the same author and side. Its first bubble carries
        // the name and its last the avatar, so adding or removing a message can change its
        // neighbours as well.
        const bool continues =
            i > 0 && messages[i - 1].authorName == m.authorName && messages[i - 1].own == m.own;
        const bool endsRun = i + 1 == messages.size() || messages[i + 1].authorName != m.authorName ||
                             messages[i + 1].own != m.own;
        auto& lo = laidOut[i];
        lo.message = m;
        lo.showAuthorName = !m.own && !continues;
        lo.showAvatar = showAvatars && !m.own && endsRun;
        lo.nameHeight = lo.showAuthorName ? 15.0f : 0.0f;

        float x = m.own ? 8.0f : avatarIndent + 8.0f;
        const float limit = juce::jmax (juce::jmin (width - x - 8.0f, wideLimit), 60.0f);
        // The colour is part of the key because the layout has it baked in. The width is at least
        // 60 - 16 = 44, so a fresh key with width -1 never matches and new entries are always
        // formatted.
        const TextKey key{m.text, limit - 16.0f, fontHeight, textColour};
        if (!(textKeys[i] == key))
        {
            lo.text = formatMessageText (m.text, key.width, textColour, fontHeight);
            textKeys[i] = key;
            ++textLayoutCount;
        }
        const float tw = lo.text.getWidth(), th = lo.text.getHeight();
        const float minimum = !m.attachments.empty() ? juce::jmin (limit, 240.0f)
                                                     : juce::jmax (m.timestamp > 0 ? 76.0f : 0.0f, 46.0f);
        // The limit is applied last and beats the minimum. With a timestamp, text 30 px wide wants
        // 46, is raised to 76, and shrinks to 60 if that is the limit.
        const float bubbleWidth = juce::jmin (juce::jmax (minimum, tw + 16.0f), limit);
        const float contentHeight = th + lo.nameHeight + 24.0f;
        const float attachmentBlock = m.attachments.empty() ? 0.0f : (float)m.attachments.size() * 54.0f + 18.0f;
        // Own bubbles sit at the right edge, which can only be worked out once the bubble width is
        // known.
        if (m.own)
            x = width - 8.0f - bubbleWidth;
        lo.bubble = {x, y, bubbleWidth, contentHeight + attachmentBlock};
        lo.attachmentRows.clear();
        // Rows are 50 px high at a pitch of 54, starting 6 px below the content. Two rows end at 6
        // + 54 + 50 = 110 of the block's 2 * 54 + 18 = 126, leaving 16 px below, as for any number
        // of rows.
        for (size_t a = 0; a < m.attachments.size(); ++a)
            lo.attachmentRows.push_back ({x + 8.0f, y + contentHeight + 6.0f + 54.0f * (float)a, bubbleWidth - 16.0f,
                                          50.0f});
        y += lo.bubble.getHeight() + (endsRun ? 10.0f : 4.0f);
    }
    setSize (juce::jmax (contentWidth, 1), messages.empty() ? 10 : juce::jmax ((int)(y + 4.0f), 1));
    // Needed even after setSize, since changed text or colours can leave the size as it was.
    repaint();
}
} // namespace Virodad::WhatsAppChat
