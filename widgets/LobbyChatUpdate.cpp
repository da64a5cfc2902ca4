#include "widgets/LobbyChatUpdate.h"

namespace Virodad::WhatsAppChat
{
Message makeLobbyChatMessage (const LobbyChatFields& fields, const juce::String& ownUserId, bool isAdmin)
{
    Message message;
    message.authorName = fields.author;
    message.authorColour = fields.colour;
    message.text = fields.text;
    message.timestamp = fields.timestamp;
    message.own = fields.userId.isNotEmpty() && fields.userId == ownUserId;
    message.messageId = fields.serverId;
    message.canEdit = fields.serverId != 0 && (message.own || isAdmin);
    return message;
}

void addLobbyChatMessage (MessageList& list, juce::Viewport& view, Message message)
{
    // The confirmation keeps the entry as shown and where the user scrolled.
    if (message.own && message.messageId != 0 && list.confirmPendingMessage (message.text, message.messageId))
        return;
    list.addMessage (std::move (message));
    view.setViewPosition (0, juce::jmax (0, list.getHeight() - view.getHeight()));
}
} // namespace Virodad::WhatsAppChat
