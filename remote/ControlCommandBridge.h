#pragma once

// The one road from a control-server thread to the message thread: the
// command is posted as a message and the calling thread waits for its reply.
// The reply and the completion event live in a context shared by the poster
// and the message, so either may finish last: a poster that stopped waiting
// (shut-down) leaves the message writing into a context it still co-owns.
#include "remote/ControlCommandHost.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Virodad
{
struct ControlCommandSyncContext
{
    juce::var result;                   // written by the message before done is signalled
    juce::WaitableEvent done {false};   // automatic reset, created unsignalled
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
