/*
 * Copies a lobby event's fields into a chat message and derives its ownership and edit flags.
 */
#include "widgets/LobbyChatUpdate.h"

namespace Virodad
{
WhatsAppChat::Message makeLobbyChatMessage (const LobbyChatFields& fields, const juce::String& ownUserId, bool isAdmin)
{
    WhatsAppChat::Message message;
    message.author = fields.author;
    message.colour = fields.colour;
    message.text = fields.text;
    message.timestamp = fields.timestamp;
    // An empty sender id is not own, even when ownUserId is empty too.
    message.isOwn = fields.userId.isNotEmpty() && fields.userId == ownUserId;
    message.serverId = fields.serverId;
    // Without a server id not even an admin may edit.
    message.canEdit = fields.serverId != 0 && (message.isOwn || isAdmin);
    return message;
}
} // namespace Virodad
