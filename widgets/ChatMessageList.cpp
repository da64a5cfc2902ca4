/*
 * Holds the chat messages and turns them into bubble geometry that paint draws. Each change to the
 * messages ends in relayout, which rebuilds all bubble positions and the component's size but
 * reuses text layouts whose key still matches. Paint reads only the laid-out copies, so a change
 * to the messages or to the public layout fields shows after the next relayout. The laid-out
 * bubbles and text keys run parallel to the messages, index by index.
 */
#include "widgets/ChatMessageList.h"

#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

namespace Virodad::WhatsAppChat
{
void MessageList::addMessage (Message message)
{
    messages.push_back (std::move (message));
    // The bubble before the new one can change too: if both belong to one run, the gap below it
    // shrinks from 10 to 4.
    relayout();
}

// Only tests call it: no chat yet edits a message in place.
bool MessageList::updateMessageText (juce::int64 id, const juce::String& text)
{
    // Id 0 marks every unconfirmed message, so searching for it would hit whichever pending one
    // comes first.
    if (id == 0)
        return false;
    for (auto& m : messages)
        if (m.serverId == id)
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
    for (auto& m : messages)
        if (m.isOwn && m.serverId == 0 && m.text == text)
        {
            m.serverId = id;
            m.delivered = true;
            m.canEdit = true;
            // Copies the new id and flags into the laid-out message; the text is unchanged, so its
            // layout is reused.
            relayout();
            return true;
        }
    return false;
}

// Only tests call it: no chat yet takes a message back.
bool MessageList::removeMessage (juce::int64 id)
{
    if (id == 0)
        return false;
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].serverId == id)
        {
            messages.erase (messages.begin() + (std::ptrdiff_t)i);
            // Both caches lose the same index, so later bubbles stay paired with their own keys.
            // Otherwise each would be compared with its neighbour's key and laid out again.
            if (i < laidOut.size())
            {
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
    // With the caches emptied, every text layout is made anew, even for a message that was in the
    // old list.
    laidOut.clear();
    textKeys.clear();
    relayout();
}

void MessageList::relayout()
{
    // New entries get a default key of width -1, which no real key equals (the width is at least
    // 60 - 16 = 44), so their text is always laid out.
    laidOut.resize (messages.size());
    textKeys.resize (messages.size());
    const float avatarIndent = showAvatars ? avatarSize + 8.0f : 0.0f;
    const float width = (float)contentWidth;
    // With a content width of 320 and the fraction 0.75, bubbles are at most 240 wide and their
    // text 224.
    const float wideLimit = juce::jmax (width * bubbleWidthFraction, 90.0f);
    float y = 6.0f;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const auto& m = messages[i];
        // A run is a series of neighbours with the same author and side: the name goes over its
        // first bubble, the avatar flag to its last.
        const bool continues =
            i > 0 && messages[i - 1].author == m.author && messages[i - 1].isOwn == m.isOwn;
        const bool endsRun = i + 1 == messages.size() || messages[i + 1].author != m.author ||
                             messages[i + 1].isOwn != m.isOwn;
        auto& lo = laidOut[i];
        lo.message = m;
        lo.showAuthorName = !m.isOwn && !continues;
        lo.showAvatar = showAvatars && !m.isOwn && endsRun;
        lo.nameHeight = lo.showAuthorName ? 15.0f : 0.0f;

        float x = m.isOwn ? 8.0f : avatarIndent + 8.0f;
        const float limit = juce::jmax (juce::jmin (width - x - 8.0f, wideLimit), 60.0f);
        // Colour and font height are baked into the layout, so they belong to the key as much as
        // text and width.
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
        const float bubbleWidth = juce::jmin (juce::jmax (minimum, tw + 16.0f), limit);
        const float contentHeight = th + lo.nameHeight + 24.0f;
        // Two attachments: rows of 50 start 6 and 60 below the content and end at 110; the block
        // is 126 high, leaving 16 under them.
        const float attachmentBlock = m.attachments.empty() ? 0.0f : (float)m.attachments.size() * 54.0f + 18.0f;
        // Own bubbles sit at the right, so their x must wait for the final bubble width.
        if (m.isOwn)
            x = width - 8.0f - bubbleWidth;
        lo.bubble = {x, y, bubbleWidth, contentHeight + attachmentBlock};
        lo.attachmentRows.clear();
        for (size_t a = 0; a < m.attachments.size(); ++a)
            lo.attachmentRows.push_back ({x + 8.0f, y + contentHeight + 6.0f + 54.0f * (float)a, bubbleWidth - 16.0f,
                                          50.0f});
        y += lo.bubble.getHeight() + (endsRun ? 10.0f : 4.0f);
    }
    setSize (juce::jmax (contentWidth, 1), messages.empty() ? 10 : juce::jmax ((int)(y + 4.0f), 1));
    // An unchanged size triggers no repaint by itself, though the bubbles may differ.
    repaint();
}

void MessageList::paint (juce::Graphics& g)
{
    const auto& theme = ThemePalette::instance();
    const auto clip = g.getClipBounds().toFloat();
    for (const auto& lo : laidOut)
    {
        if (!lo.bubble.intersects (clip))
            continue;
        const auto& m = lo.message;
        g.setColour (m.isOwn ? theme.accent.primary.withAlpha (0.22f) : theme.rack.bottom);
        g.fillRoundedRectangle (lo.bubble, 8.0f);
        auto inner = lo.bubble.reduced (8.0f, 6.0f);
        if (lo.showAuthorName)
        {
            // The sender's "#44aaff" becomes "ff44aaff", an opaque ARGB value.
            g.setColour (juce::Colour::fromString ("ff" + m.colour.trimCharactersAtStart ("#")));
            g.setFont (Virodad::makeUiFont ({}, 12.0f, juce::Font::bold));
            g.drawText (m.author, inner.removeFromTop (lo.nameHeight), juce::Justification::centredLeft, true);
        }
        lo.text.draw (g, inner.removeFromTop (lo.text.getHeight() + 2.0f).withTrimmedTop (2.0f));
        if (m.timestamp > 0)
        {
            // Seconds or milliseconds since 1970, whichever the sender used.
            const auto ms = m.timestamp > 100000000000LL ? m.timestamp : m.timestamp * 1000;
            g.setColour (theme.text.muted);
            g.setFont (Virodad::makeUiFont ({}, 10.0f));
            g.drawText (juce::Time (ms).formatted ("%H:%M"), inner.removeFromBottom (12.0f), juce::Justification::centredRight, false);
        }
    }
}
} // namespace Virodad::WhatsAppChat
