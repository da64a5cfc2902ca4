#pragma once

// One lobby chat message arriving in the lobby panel's chat: the user's own
// message coming back with its server id confirms the entry already shown,
// anything else is appended and the chat scrolls to it. Message thread.
#include "widgets/WhatsAppChat.h"

namespace Virodad::WhatsAppChat
{
struct LobbyChatFields
{
    juce::String author, colour, text, userId;
    juce::int64 timestamp = 0, serverId = 0;
};

// ownUserId and isAdmin come from the lobby's welcome.
Message makeLobbyChatMessage (const LobbyChatFields& fields, const juce::String& ownUserId, bool isAdmin);

void addLobbyChatMessage (MessageList& list, juce::Viewport& view, Message message);
} // namespace Virodad::WhatsAppChat
