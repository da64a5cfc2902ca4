#include "remote/ControlCommandBridge.h"

#include "Common/AppLog.h"
#include "remote/ControlReplies.h"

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
    ~ScopedControlMark() { host.setExecutingControlCommand (saved); }

    ScopedControlMark (const ScopedControlMark&) = delete;
    ScopedControlMark& operator= (const ScopedControlMark&) = delete;

private:
    ControlCommandHost& host;
    bool saved;
};
} // namespace

void runPostedControlCommand (const juce::WeakReference<ControlCommandHost>& host, const juce::String& method,
                              const juce::var& params, const std::shared_ptr<ControlCommandSyncContext>& context)
{
    try
    {
        if (auto* shell = host.get(); shell != nullptr && ! shell->isShuttingDown())
        {
            ScopedControlMark mark (*shell);
            context->result = shell->executeControlCommand (method, params);
        }
        else if (shell != nullptr)
        {
            context->result = shuttingDown();
        }
        else
        {
            context->result = makeControlError ("SHUTTING_DOWN", "Main component no longer available");
        }
    }
    catch (const std::exception& e)
    {
        if (host.get() != nullptr)
            context->result = makeControlError ("EXCEPTION", e.what());
    }
    catch (...)
    {
        if (host.get() != nullptr)
            context->result = makeControlError ("EXCEPTION", "Command handler threw an unknown exception");
    }
    context->done.signal();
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
    const auto posted = juce::MessageManager::callAsync ([weakHost, method, params, context]
                                                         { runPostedControlCommand (weakHost, method, params, context); });
    if (! posted)
        return makeControlError ("NOT_READY", "Message manager is not available");

    while (! context->done.wait (50))
        if (host.isShuttingDown())
            return shuttingDown();

    logEnd ("message-thread", method, startMs);
    return context->result;
}
} // namespace Virodad
