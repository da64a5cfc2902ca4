#pragma once

// The one road from a control-server thread to the message thread: the
// command is posted as a message and the calling thread waits for its reply.
// The reply and the completion event live in a context shared by the poster
// and the message, so either may finish last: a poster that stopped waiting
// (shut-down) leaves the message writing into a context it still co-owns.
#include "remote/ControlCommandHost.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Virodad
{
struct ControlCommandSyncContext
{
    juce::var result;                   // written by the message before done is signalled
    juce::WaitableEvent done {false};   // automatic reset, created unsignalled
};

// The reply of a posted command that answers when work the message thread
// finishes later has ended (a project load), so the message thread runs on
// meanwhile. Sent once; copies share it; when the last copy goes unsent the
// waiting client hears that the command ended without an answer.
class DeferredControlReply
{
public:
    DeferredControlReply() = default;
    explicit operator bool() const noexcept { return sink != nullptr; }
    // Later sends, and sends of an empty reply, do nothing.
    void send (const juce::var& reply) const;

    struct Sink;

private:
    friend class ControlReplyDeferral;
    explicit DeferredControlReply (std::shared_ptr<Sink> s) : sink (std::move (s)) {}
    std::shared_ptr<Sink> sink;
};

// Set by the bridge around a posted command. A handler that takes the reply
// returns an undefined var and sends its answer later; any other value it
// returns is the answer at once. Message thread only.
class ControlReplyDeferral
{
public:
    explicit ControlReplyDeferral (std::function<void (const juce::var&)> deliver);
    ~ControlReplyDeferral();
    ControlReplyDeferral (const ControlReplyDeferral&) = delete;
    ControlReplyDeferral& operator= (const ControlReplyDeferral&) = delete;

    // The running posted command's reply; empty for a command run directly
    // on the message thread, which must answer at once.
    static DeferredControlReply take();
    // The command returned `result`: sent now unless the reply was taken and
    // the result is undefined.
    void finish (const juce::var& result);

private:
    std::shared_ptr<DeferredControlReply::Sink> sink;
    ControlReplyDeferral* outer = nullptr;
    bool taken = false;
};

// Callable from any thread; never throws. Refuses while the host shuts down
// and, for changing methods, while an audio export runs; on the message
// thread it runs the command at once, elsewhere it posts it and waits in
// 50 ms slices, giving up only when the host begins to shut down.
juce::var executeControlCommandOnMessageThread (ControlCommandHost& host, const juce::String& method,
                                                const juce::var& params);

// The posted message's body (message thread): runs the command when the host
// is still there and not shutting down, turns escaping exceptions into
// "EXCEPTION" replies, and always signals the context last.
void runPostedControlCommand (const juce::WeakReference<ControlCommandHost>& host, const juce::String& method,
                              const juce::var& params, const std::shared_ptr<ControlCommandSyncContext>& context);
} // namespace Virodad
