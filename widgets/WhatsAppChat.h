#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Chat bubbles: the attachment record messages carry, its JSON reading, the
// kinds' short labels and colours, and the message list that lays messages
// out as bubbles with bullets, headings and bold spans. Message thread.
namespace Virodad::WhatsAppChat
{
struct Attachment
{
    int kind = 0; // 0 MIDI clip, 1 beats clip, 2 sample clip, 3 clip, 4 track, 5 instrument, 6 effect, 7 lyrics
    juce::String label, detail;
    juce::int64 contentId = 0, trackId = 0;
    juce::String effectUid, lyricsText, filePath;
    juce::var notesData;
    double clipLengthBeats = 0.0;
    juce::String beatsKitName;
    int beatsNumSteps = 0;
    juce::var beatsRows;
};

// A value that is not an object gives the default attachment.
Attachment attachmentFromVar (const juce::var& v);
juce::String attachmentKindLabel (int kind);
juce::Colour attachmentKindColour (int kind);

struct Message
{
    juce::String authorName, authorColour, text;
    juce::int64 timestamp = 0; // 0 or less: none
    bool own = false;
    std::vector<Attachment> attachments;
    juce::int64 messageId = 0; // 0: not yet confirmed
    bool delivered = false;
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

// The light rich text of a message: "- " and "* " bullets, "#", "##" and
// "###" headings, "**bold**" spans; laid out for the width.
juce::TextLayout formatMessageText (const juce::String& text, float maxWidth, juce::Colour colour, float fontHeight);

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
    bool updateMessageText (juce::int64 id, const juce::String& text);
    bool confirmPendingMessage (const juce::String& text, juce::int64 id);
    bool removeMessage (juce::int64 id);
    void setMessages (std::vector<Message> messages);
    void relayout();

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
