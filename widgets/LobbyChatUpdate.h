#pragma once

// A lobby chat event as the lobby panel's chat shows it: the sender's fields
// and whether the local user sent it or may edit it. Message thread.
#include "widgets/ChatMessageList.h"

namespace Virodad
{
struct LobbyChatFields
{
    juce::String author, colour, text, userId;
    juce::int64 timestamp = 0, serverId = 0;
};

// ownUserId and isAdmin come from the lobby's welcome.
WhatsAppChat::Message makeLobbyChatMessage (const LobbyChatFields& fields, const juce::String& ownUserId, bool isAdmin);
} // namespace Virodad
