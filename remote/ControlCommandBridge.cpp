/*
 * Runs a control command on the message thread and hands its reply to the calling thread. Early
 * refusals come first; then the command runs directly, or is posted while the caller waits on a
 * context both sides own. A posted command runs inside a deferral whose sink delivers one reply at
 * most, either when the handler returns or later through a copy the handler took. Delivery stores
 * the result and signals the waiting thread.
 */
#include "remote/ControlCommandBridge.h"

#include "Common/AppLog.h"
#include "remote/ControlReplies.h"

#include <atomic>
#include <exception>

namespace Virodad
{
namespace
{
juce::var shuttingDown() { return makeControlError ("SHUTTING_DOWN", "Application is shutting down"); }

void logEnd (const char* road, const juce::String& method, double startMs)
{
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - startMs;
    const auto line = juce::String ("[WS CONTROL] dispatch ") + road + " end method='" + method
                      + "' elapsedMs=" + juce::String (elapsed, 1);
    // Slow commands show in the regular log; quick ones appear only in verbose logging.
    if (elapsed >= 100.0)
        AppLog::write (line);
    else
        AppLog::verbose (line);
}

// Puts the control-command mark back on every exit, exceptions included.
class ScopedControlMark
{
public:
    explicit ScopedControlMark (ControlCommandHost& hostToMark)
        : host (hostToMark), saved (hostToMark.isExecutingControlCommand())
    {
        host.setExecutingControlCommand (true);
    }
    // The earlier value is restored rather than false, so a command run inside another leaves the
    // outer one still marked. The host must outlive this object, which is why the posted road uses
    // a weak reference instead.
    ~ScopedControlMark() { host.setExecutingControlCommand (saved); }

    ScopedControlMark (const ScopedControlMark&) = delete;
    ScopedControlMark& operator= (const ScopedControlMark&) = delete;

private:
    ControlCommandHost& host;
    bool saved;
};
// The innermost deferral now running, which is how the static take() finds it. Deferrals must end
// in reverse order of their creation.
ControlReplyDeferral* runningDeferral = nullptr; // message thread
} // namespace

// Shared by the deferral and every copy of the taken reply; whichever answers first wins.
struct DeferredControlReply::Sink
{
    explicit Sink (std::function<void (const juce::var&)> d) : deliver (std::move (d)) {}
    // Runs when the last copy is gone. If nothing was sent, this wakes a client that would
    // otherwise wait until shut-down.
    ~Sink() { deliverOnce (makeControlError ("COMMAND_FAILED", "The command ended without an answer")); }
    void deliverOnce (const juce::var& reply)
    {
        // The exchange returns the old value, so of two threads answering together exactly one
        // sees false and delivers.
        if (sent.exchange (true))
            return;
        deliver (reply);
    }
    std::function<void (const juce::var&)> deliver;
    std::atomic<bool> sent {false};
};

void DeferredControlReply::send (const juce::var& reply) const
{
    // A void reply is ignored before it reaches the sink, so it does not use up the single send.
    if (sink != nullptr && ! reply.isVoid())
        sink->deliverOnce (reply);
}

ControlReplyDeferral::ControlReplyDeferral (std::function<void (const juce::var&)> deliver)
    : sink (std::make_shared<DeferredControlReply::Sink> (std::move (deliver))), outer (runningDeferral)
{
    runningDeferral = this;
}

ControlReplyDeferral::~ControlReplyDeferral() { runningDeferral = outer; }

DeferredControlReply ControlReplyDeferral::take()
{
    if (runningDeferral == nullptr)
        return {};
    // Tells finish() that a void result now means "the answer comes later".
    runningDeferral->taken = true;
    return DeferredControlReply (runningDeferral->sink);
}

void ControlReplyDeferral::finish (const juce::var& result)
{
    // Not taken: the result is sent even when void. Taken and void: nothing is sent yet. Taken
    // with a value: the value goes out now and a later send does nothing.
    if (! taken || ! result.isVoid())
        sink->deliverOnce (result);
    // Gives up the deferral's own share, so the handler's copies alone keep the sink alive; if
    // none is left, the sink's destructor answers.
    sink.reset();
}

void runPostedControlCommand (const juce::WeakReference<ControlCommandHost>& host, const juce::String& method,
                              const juce::var& params, const std::shared_ptr<ControlCommandSyncContext>& context)
{
    // Capturing the shared pointer by value keeps the context valid for a late answer, even after
    // the poster stopped waiting. The result is stored before the signal because the waiter reads
    // it as soon as it wakes.
    ControlReplyDeferral deferral ([context] (const juce::var& reply)
                                   {
                                       context->result = reply;
                                       context->done.signal();
                                   });
    juce::var result;
    try
    {
        // Checked again here because the host may have begun to shut down, or gone away, while the
        // message was queued.
        if (auto* shell = host.get(); shell != nullptr && ! shell->isShuttingDown())
        {
            const bool saved = shell->isExecutingControlCommand();
            shell->setExecutingControlCommand (true);
            // Put back only on a host that is still there: the command may have ended it.
            const auto restore = [&host, saved]
            {
                if (auto* still = host.get())
                    still->setExecutingControlCommand (saved);
            };
            try
            {
                result = shell->executeControlCommand (method, params);
            }
            catch (...)
            {
                restore();
                throw;
            }
            restore();
        }
        else if (shell != nullptr)
        {
            result = shuttingDown();
        }
        else
        {
            result = makeControlError ("SHUTTING_DOWN", "Main component no longer available");
        }
    }
    // A host that went away during the command gets no answer built for it: the reply stays void.
    catch (const std::exception& e)
    {
        if (host.get() != nullptr)
            result = makeControlError ("EXCEPTION", e.what());
    }
    catch (...)
    {
        if (host.get() != nullptr)
            result = makeControlError ("EXCEPTION", "Command handler threw an unknown exception");
    }
    // Placed after the try block so that normal returns, refusals and exceptions all pass through
    // it.
    deferral.finish (result);
}

juce::var executeControlCommandOnMessageThread (ControlCommandHost& host, const juce::String& method,
                                                const juce::var& params)
{
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    AppLog::verbose ("[WS CONTROL] dispatch begin method='" + method + "'");

    if (host.isShuttingDown())
        return shuttingDown();

    if (host.isAudioExportRunning() && ! isReadOnlyControlMethod (method))
    {
        AppLog::write ("[WS CONTROL] dispatch blocked by export method='" + method + "'");
        return replyExportInProgress();
    }

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return makeControlError ("NOT_READY", "Message manager is not available");

    // Posting from the message thread and then waiting would deadlock, as the waiting thread is
    // the one that must run the message.
    if (messageManager->isThisTheMessageThread())
    {
        juce::var result;
        {
            ScopedControlMark mark (host);
            result = host.executeControlCommand (method, params);
        }
        logEnd ("direct", method, startMs);
        return result;
    }

    auto context = std::make_shared<ControlCommandSyncContext>();
    auto weakHost = host.getWeakControlReference();
    // Method and parameters are copied into the message because the caller's references may be
    // gone by the time it runs.
    const auto posted = juce::MessageManager::callAsync ([weakHost, method, params, context]
                                                         { runPostedControlCommand (weakHost, method, params, context); });
    if (! posted)
        return makeControlError ("NOT_READY", "Message manager is not available");

    // With a taken reply this wait lasts until the deferred answer arrives, not just until the
    // handler returns.
    while (! context->done.wait (50))
        if (host.isShuttingDown())
            return shuttingDown();

    logEnd ("message-thread", method, startMs);
    return context->result;
}
} // namespace Virodad
