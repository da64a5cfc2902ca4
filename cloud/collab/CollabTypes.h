#pragma once

#include <juce_core/juce_core.h>

namespace VirodadCollab
{
enum class ConnectionState
{
    disconnected = 0,
    connecting = 1,
    live = 2,
    reconnecting = 3
};

inline const char* collabConnectionStateName (ConnectionState s)
{
    switch (s)
    {
        case ConnectionState::connecting: return "connecting";
        case ConnectionState::live: return "live";
        case ConnectionState::reconnecting: return "reconnecting";
        case ConnectionState::disconnected: break;
    }
    return "disconnected";
}

// One collaborator as the server describes it.
struct Peer
{
    juce::String connId, userId, email, color;
};

// One edit lock as the server describes it; expiresAt is passed on unread.
struct Lock
{
    juce::String scope, ownerConn, ownerUser, color, mode;
    juce::int64 expiresAt = 0;
};
} // namespace VirodadCollab
