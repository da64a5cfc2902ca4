#pragma once

#include "widgets/ChatMessageText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The chat message list: lays messages out as bubbles, keeping the text
// layouts of bubbles whose text and width did not change. Message thread.
namespace Virodad::WhatsAppChat
{
struct Message
{
    juce::String author, colour, text;
    juce::int64 timestamp = 0; // 0 or less: none
    bool isOwn = false;        // sent by the local user
    std::vector<Attachment> attachments;
    juce::int64 serverId = 0; // 0: not yet confirmed by the server
    bool delivered = false;
    bool canEdit = false; // confirmed, and the user's own or the user administers the lobby
};

struct LaidOutMessage
{
    Message message;
    juce::Rectangle<float> bubble;
    juce::TextLayout text;
    std::vector<juce::Rectangle<float>> attachmentRows;
    bool showAuthorName = false, showAvatar = false;
    float nameHeight = 0.0f;
};

class MessageList : public juce::Component
{
public:
    int contentWidth = 320;
    juce::Colour textColour{0xffe0e0e0};
    float fontHeight = 14.0f;
    float bubbleWidthFraction = 0.75f;
    bool showAvatars = false;
    float avatarSize = 28.0f;

    void addMessage (Message message);
    // Only tests call it and removeMessage: no chat flow edits or deletes a shown message yet.
    bool updateMessageText (juce::int64 id, const juce::String& text);
    // The first own message without an id and with exactly this text takes
    // the id (and may be edited); false when none does or the id is 0.
    bool confirmPendingMessage (const juce::String& text, juce::int64 id);
    bool removeMessage (juce::int64 id);
    void setMessages (std::vector<Message> messages);
    void relayout();
    // The bubbles as laid out: the author over others' runs, the text, the time below it.
    void paint (juce::Graphics& g) override;

    const std::vector<Message>& getMessages() const noexcept { return messages; }
    const std::vector<LaidOutMessage>& getLaidOut() const noexcept { return laidOut; }
    // Text layouts made so far; unchanged bubbles reuse theirs.
    int getTextLayoutCount() const noexcept { return textLayoutCount; }

private:
    // What a bubble's text layout was made from; parallel to laidOut, so a
    // relayout remakes only the layouts whose inputs changed.
    struct TextKey
    {
        juce::String text;
        float width = -1.0f, fontHeight = 0.0f;
        juce::Colour colour;
        bool operator== (const TextKey&) const = default;
    };

    std::vector<Message> messages;
    std::vector<LaidOutMessage> laidOut;
    std::vector<TextKey> textKeys;
    int textLayoutCount = 0;
};
} // namespace Virodad::WhatsAppChat
