#pragma once

// One WebSocket connection's side of the JSON control protocol: its sign-in
// state, topic subscriptions and monitor-stream mark, and the handling of
// each message into the reply that goes back. Owned and used only by the
// connection's own thread; what it needs of the server comes through Hooks.
#include "Common/JsonTextReader.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <set>

namespace Virodad
{
class ControlSession
{
public:
    struct Hooks
    {
        virtual ~Hooks() = default;
        virtual bool isAuthRequired() = 0;
        // Constant-time comparison with the current password.
        virtual bool passwordMatches (const juce::String& candidate) = 0;
        // Constant-time comparison with the token of the helper programs this
        // program starts (controller scripts); asked only for a connection
        // from this computer.
        virtual bool localClientTokenMatches (const juce::String&) { return false; }
        virtual int getPort() const = 0;
        // Runs a command the server does not answer itself; an empty result
        // means no handler is installed.
        virtual bool hasCommandHandler() = 0;
        virtual juce::var runCommand (const juce::String& method, const juce::var& params) = 0;
        // False when the monitor stream is not wired; else its format. A
        // connection that already has the stream is not counted again.
        virtual bool startMonitorStream (bool alreadySubscribed, juce::var& format) = 0;
        virtual void stopMonitorStream() = 0;
        virtual void log (const juce::String& line) = 0;
    };

    struct Outcome
    {
        juce::var reply;
        bool authFailed = false; // the caller throttles and counts
        // Set for a request whose handling is timed in the log ("audio.importClip"):
        // the caller logs the time to the sent reply from startedMs.
        juce::String timedMethod;
        double startedMs = 0.0;
        // High-resolution ticks spent handling a parsed message, for the load
        // statistics; negative when nothing is counted (invalid JSON).
        juce::String loadMethod;
        juce::int64 loadTicks = -1;
    };

    // The reply to one message payload (text or binary frame).
    Outcome handlePayload (const void* data, std::size_t size, Hooks& hooks);
    Outcome handleMessage (const juce::var& message, Hooks& hooks);

    bool isAuthenticated() const { return authenticated; }
    // Set by the connection's owner before the first message: the peer is a
    // loopback address, so the local client token may sign it in.
    void setFromLoopback (bool loopback) noexcept { fromLoopback = loopback; }
    const std::set<juce::String>& getSubscriptions() const { return subscriptions; }
    bool isMonitorStreamSubscribed() const { return monitorStreamSubscribed; }
    // Ends the monitor stream of a closing connection.
    void leave (Hooks& hooks);

    static juce::var sendResult (const juce::String& id, const juce::var& data);
    static juce::var sendError (const juce::String& id, const juce::String& code, const juce::String& message);
    static juce::var makeEvent (const juce::String& topic, const juce::var& value);
    static juce::StringArray normaliseTopics (const juce::var& topics);

private:
    bool authenticated = false;
    bool fromLoopback = false;
    // The whole set is replaced: a subscribe names every topic the client wants.
    void setSubscriptions (const juce::StringArray& topics);

    bool monitorStreamSubscribed = false;
    std::set<juce::String> subscriptions;
    // The property names of this connection's messages, read on its thread only.
    JsonNameCache messageNames;
};

// Equal only when both byte strings are equal; the time taken depends on
// their lengths only.
bool constantTimeEquals (const juce::String& a, const juce::String& b);
} // namespace Virodad
