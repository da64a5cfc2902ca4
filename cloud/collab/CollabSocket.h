#pragma once

// The WebSocket under a collaboration or lobby connection. Its events come on
// the message thread; its worker thread is its own business.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace VirodadCollab
{
class CollabSocket
{
public:
    struct Events
    {
        std::function<void()> connected, disconnected;
        std::function<void (const juce::String&)> text;
    };

    virtual ~CollabSocket() = default;
    virtual void start() = 0;
    virtual void stop (int waitMs) = 0;
    virtual bool isRunning() const = 0;
    virtual void sendText (const juce::String& text) = 0;
};

// Makes the socket for an address (which carries the token: never log it unmasked).
using CollabSocketFactory =
    std::function<std::unique_ptr<CollabSocket> (const juce::String& address, int pingSeconds, CollabSocket::Events events)>;
} // namespace VirodadCollab
