// The clap_host and the host extensions offered to every CLAP plug-in.

#include "plugins/clap/ClapPluginInstance.h"

#include <cstring>

namespace Virodad::Clap
{
namespace
{
// The callbacks receive just the clap_host_t; host_data, set by the ClapHostContext constructor,
// leads back to our side.
ClapHostContext* contextOf (const clap_host_t* host) noexcept
{
    return host != nullptr ? static_cast<ClapHostContext*> (host->host_data) : nullptr;
}

// Null until an instance has been stored in the context. A plug-in may call the host before that,
// so the callbacks here test the result first.
ClapPluginInstance* instanceOf (const clap_host_t* host) noexcept
{
    auto* context = contextOf (host);
    return context != nullptr ? context->instance.load() : nullptr;
}

const char* severityLabel (clap_log_severity severity)
{
    switch (severity)
    {
        case logWarning: return "WARN";
        case logError: return "ERROR";
        case logFatal: return "FATAL";
        case logHostMisbehaving: return "HOST-MISBEHAVING";
        case logPluginMisbehaving: return "PLUGIN-MISBEHAVING";
        default: return "INFO";
    }
}
} // namespace

struct ClapHostCallbacks
{
    // With an instance attached, null messages and debug lines are dropped. Without one the line
    // is written whatever its severity, and a null message becomes empty text.
    static void log (const clap_host_t* host, clap_log_severity severity, const char* message)
    {
        if (auto* instance = instanceOf (host))
        {
            if (message == nullptr || severity == logDebug)
                return;
            juce::Logger::writeToLog (juce::String ("[CLAP][") + severityLabel (severity) + "] " + instance->name + ": "
                                      + juce::String::fromUTF8 (message));
            return;
        }
        juce::Logger::writeToLog ("[CLAP] " + (message != nullptr ? juce::String::fromUTF8 (message) : juce::String()));
    }

    static bool isMainThread (const clap_host_t*)
    {
        // Asking must not create a message manager as a side effect. While none exists, the answer
        // is false.
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager != nullptr && manager->isThisTheMessageThread();
    }

    // Answers from a call depth, not from a thread id: whoever calls into the plug-in for audio
    // has to raise that depth first, or the plug-in is told it is on the wrong thread.
    static bool isAudioThread (const clap_host_t*) { return audioCallDepth() > 0; }

    static void paramsRescan (const clap_host_t* host, clap_param_rescan_flags flags)
    {
        auto* instance = instanceOf (host);
        if (instance == nullptr)
            return;
        // The "all" flag implies both refreshes. Flags outside these sets refresh nothing, yet
        // still reach the notification below.
        const bool info = (flags & (paramRescanInfo | paramRescanAll)) != 0;
        const bool values = (flags & (paramRescanValues | paramRescanAll)) != 0;
        for (auto* parameter : instance->parameters)
        {
            // Info comes before value, so the new range and default are in place when the value is
            // read. The loop updates existing parameter objects and neither adds nor removes one.
            if (info)
                parameter->refreshInfo();
            if (values)
                parameter->refreshValue();
        }
        // The flag is stored before the update is triggered, so the handler that wakes up finds it
        // set. The other callbacks that trigger an update keep the same order.
        instance->paramsChanged.store (true);
        instance->triggerAsyncUpdate();
    }

    static void paramsClear (const clap_host_t*, clap_id, clap_param_clear_flags) {}

    // Nothing is flushed inside this call. It sets the same mark as ClapParameter::setValue, so
    // both kinds of request end in the same later flush.
    static void paramsRequestFlush (const clap_host_t* host)
    {
        if (auto* instance = instanceOf (host))
            instance->markFlushRequested();
    }

    // Several calls before the update runs collapse into one flag.
    static void latencyChanged (const clap_host_t* host)
    {
        if (auto* instance = instanceOf (host))
        {
            instance->latencyChanged.store (true);
            instance->triggerAsyncUpdate();
        }
    }

    static void markDirty (const clap_host_t* host)
    {
        if (auto* instance = instanceOf (host))
        {
            instance->stateDirty.store (true);
            instance->triggerAsyncUpdate();
        }
    }

    static void resizeHintsChanged (const clap_host_t*) {}

    // True means the request was passed on, not that the size has changed: the editor's handler
    // posts the work to the message thread. With no editor open the handler is empty and the
    // plug-in gets false.
    static bool requestResize (const clap_host_t* host, uint32_t width, uint32_t height)
    {
        auto* instance = instanceOf (host);
        if (instance == nullptr || !instance->guiResizeHandler)
            return false;
        instance->guiResizeHandler ((int)width, (int)height);
        return true;
    }

    // Fills both the show and the hide slot of the GUI table, so either request is declined.
    static bool requestShowOrHide (const clap_host_t*) { return false; }

    static void guiClosed (const clap_host_t* host, bool)
    {
        if (auto* instance = instanceOf (host))
            if (instance->guiClosedHandler)
                instance->guiClosedHandler();
    }

    // Timers live in one of two places: on the instance once it is attached, or in the context's
    // pending list while the plug-in is still being created. unregisterTimer makes the same
    // choice.
    static bool registerTimer (const clap_host_t* host, uint32_t periodMs, clap_id* timerId)
    {
        auto* context = contextOf (host);
        if (timerId == nullptr || context == nullptr)
            return false;
        // A period of 0 is raised to 1 ms.
        periodMs = std::max<uint32_t> (periodMs, 1);
        if (auto* instance = context->instance.load())
        {
            *timerId = instance->nextTimerId++;
            instance->timers.push_back ({*timerId, periodMs, periodMs});
            // One 16 ms JUCE timer serves the whole list. It is left alone when already running,
            // because starting it again would restart its current interval.
            if (!instance->isTimerRunning())
                instance->startTimer (16);
            return true;
        }
        *timerId = context->nextTimerId++;
        // The plug-in already holds this id and may pass it to unregisterTimer, so the entry keeps
        // it beside its period.
        context->pendingTimers.push_back ({*timerId, periodMs});
        return true;
    }

    static bool unregisterTimer (const clap_host_t* host, clap_id timerId)
    {
        auto* context = contextOf (host);
        if (context == nullptr)
            return false;
        if (auto* instance = context->instance.load())
        {
            auto& list = instance->timers;
            const auto before = list.size();
            list.erase (std::remove_if (list.begin(), list.end(), [timerId] (auto& t) { return t.id == timerId; }),
                        list.end());
            // The tick also serves flush requests and an active plug-in, so an empty timer list
            // alone is no reason to stop it.
            if (list.empty() && !instance->flushRequested.load() && !instance->active.load())
                instance->stopTimer();
            // An unknown id removes nothing, the sizes match and the plug-in gets false.
            return list.size() != before;
        }
        auto& list = context->pendingTimers;
        const auto before = list.size();
        list.erase (std::remove_if (list.begin(), list.end(), [timerId] (auto& t) { return t.id == timerId; }),
                    list.end());
        return list.size() != before;
    }

    static uint32_t supportedDialects (const clap_host_t*) { return noteDialectClap | noteDialectMidi; }

    // Only records the wish. The restart is left to the asynchronous update, so the plug-in is not
    // restarted from inside its own call.
    static void requestRestart (const clap_host_t* host)
    {
        if (auto* instance = instanceOf (host))
        {
            instance->restartRequested.store (true);
            instance->triggerAsyncUpdate();
        }
    }

    // A change of note or audio ports is treated as a full restart request, whatever the flags
    // say.
    static void portsRescan (const clap_host_t* host, uint32_t) { requestRestart (host); }
    static bool isRescanFlagSupported (const clap_host_t*, uint32_t) { return false; }

    static void requestProcess (const clap_host_t* host)
    {
        // Ignored when the plug-in is inactive or already processing. Unlike the neighbouring
        // requests this triggers no update; the flag waits until it is polled.
        if (auto* instance = instanceOf (host))
            if (instance->active.load() && !instance->processing.load())
                instance->startRequested.store (true);
    }

    static void requestCallback (const clap_host_t* host)
    {
        if (auto* instance = instanceOf (host))
        {
            instance->callbackRequested.store (true);
            instance->triggerAsyncUpdate();
        }
    }

    // The tables are static because a plug-in may keep the returned pointer. All instances share
    // them, so per-instance state has to come from the host argument. Initialisers are positional:
    // their order must match the members of each CLAP struct.
    static const void* getExtension (const clap_host_t*, const char* id)
    {
        static const clap_host_log_t hostLog{log};
        static const clap_host_thread_check_t threadCheck{isMainThread, isAudioThread};
        static const clap_host_params_t hostParams{paramsRescan, paramsClear, paramsRequestFlush};
        static const clap_host_latency_t hostLatency{latencyChanged};
        static const clap_host_state_t hostState{markDirty};
        static const clap_host_gui_t hostGui{resizeHintsChanged, requestResize, requestShowOrHide, requestShowOrHide,
                                             guiClosed};
        static const clap_host_timer_support_t hostTimers{registerTimer, unregisterTimer};
        static const clap_host_note_ports_t hostNotePorts{supportedDialects, portsRescan};
        static const clap_host_audio_ports_t hostAudioPorts{isRescanFlagSupported, portsRescan};

        if (id == nullptr)
            return nullptr;
        const struct
        {
            const char* id;
            const void* extension;
        } table[] = {{extLog, &hostLog},
                     {extThreadCheck, &threadCheck},
                     {extParams, &hostParams},
                     {extLatency, &hostLatency},
                     {extState, &hostState},
                     {extGui, &hostGui},
                     {extTimerSupport, &hostTimers},
                     {extNotePorts, &hostNotePorts},
                     {extAudioPorts, &hostAudioPorts}};
        // Ids are compared by content, since the plug-in passes its own copy of the string. An
        // unlisted id yields null, which tells the plug-in that the extension is not offered.
        for (const auto& row : table)
            if (std::strcmp (row.id, id) == 0)
                return row.extension;
        return nullptr;
    }
};

// host_data holds this object's address, so the context must neither move nor be destroyed while a
// plug-in still uses the host pointer.
ClapHostContext::ClapHostContext()
{
    std::memset (&host, 0, sizeof (host));
    host.clap_version = {versionMajor, versionMinor, versionRevision};
    host.host_data = this;
    host.name = "Virodad";
    host.vendor = "Virodad";
    host.url = "https://virodad.example";
    host.version = "1.0";
    host.get_extension = ClapHostCallbacks::getExtension;
    host.request_restart = ClapHostCallbacks::requestRestart;
    host.request_process = ClapHostCallbacks::requestProcess;
    host.request_callback = ClapHostCallbacks::requestCallback;
}
} // namespace Virodad::Clap
