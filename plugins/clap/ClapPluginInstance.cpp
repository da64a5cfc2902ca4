/*
 * Runs one CLAP plug-in behind JUCE's AudioPluginInstance interface, from creation through
 * activation, timers and state to teardown. createClapInstance makes the host context, then the
 * plug-in, and hands both with the library to the instance, which reads ports, extensions and
 * parameters. Activation and destruction go through runOnMessageThread; an activation change that
 * cannot get there is parked for handleAsyncUpdate, which also serves the request flags. The
 * plugin pointer turns null after a crash or destruction, so methods load it once and test it
 * before use.
 */
#include "plugins/clap/ClapPluginInstance.h"

#include "plugins/clap/ClapPluginEditor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace Virodad::Clap
{
namespace
{
// What is leaked on purpose stays listed, reachable, so that leak checks tell
// it from a real leak; the list itself is never freed either.
void keepForGood (const void* p)
{
    static std::mutex lock;
    static auto* kept = new std::vector<const void*>();
    const std::lock_guard<std::mutex> guard (lock);
    kept->push_back (p);
}
} // namespace

// Counts the AudioCallScopes open on the current thread. Above zero, the thread counts as an audio
// thread for the plug-in call in progress, even if it is the message thread, as in
// deactivatePlugin. A counter rather than a flag lets scopes nest: the inner one goes from 2 back
// to 1 without ending the outer one.
int& audioCallDepth() noexcept
{
    thread_local int depth = 0;
    return depth;
}

namespace
{
struct AudioCallScope
{
    AudioCallScope() { ++audioCallDepth(); }
    ~AudioCallScope() { --audioCallDepth(); }
};

// Joins the features the same way as describeClapPlugin, so a scanned description and one from a
// live instance carry the same category. isInstrument is set in every case, also for a null
// descriptor.
juce::String featuresOf (const clap_plugin_descriptor_t* descriptor, bool& isInstrument)
{
    juce::StringArray list;
    isInstrument = false;
    if (descriptor != nullptr && descriptor->features != nullptr)
        for (auto* const* f = descriptor->features; *f != nullptr; ++f)
        {
            list.add (juce::String::fromUTF8 (*f));
            isInstrument = isInstrument || std::strcmp (*f, "instrument") == 0;
        }
    return list.joinIntoString ("|");
}

juce::String textOf (const char* text)
{
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}

// A port type of mono or stereo decides before the channel count does. Without one, 1 and 2
// channels still become mono and stereo, and 6 channels become six discrete ones with no speaker
// positions.
juce::AudioChannelSet layoutFor (const clap_audio_port_info_t& info)
{
    if (info.port_type != nullptr && std::strcmp (info.port_type, portMono) == 0)
        return juce::AudioChannelSet::mono();
    if (info.port_type != nullptr && std::strcmp (info.port_type, portStereo) == 0)
        return juce::AudioChannelSet::stereo();
    if (info.channel_count == 1)
        return juce::AudioChannelSet::mono();
    if (info.channel_count == 2)
        return juce::AudioChannelSet::stereo();
    return juce::AudioChannelSet::discreteChannels ((int)info.channel_count);
}

// Shared by the waiting thread and the posted message, so either may end last.
struct MainThreadHop
{
    // Both ways out of 0 are a compare-exchange, so either the message starts the call or the
    // waiter abandons it, never both.
    std::atomic<int> state{0}; // 0 posted, 1 running, 2 finished, 3 abandoned
    juce::WaitableEvent finished;
};
} // namespace

// Runs the function in place when already on the message thread or when there is no message
// manager; otherwise posts it and blocks. False means the function has not run and never will. Do
// not call this while holding a lock the message thread needs, as the posted call could then not
// get through.
bool runOnMessageThread (const std::function<void()>& function)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        function();
        return true;
    }

    auto hop = std::make_shared<MainThreadHop>();
    // The function outlives any call that runs: the waiter returns only after
    // a started call has finished, and an abandoned call never touches it.
    const auto* target = &function;
    juce::MessageManager::callAsync ([hop, target] {
        int expected = 0;
        if (!hop->state.compare_exchange_strong (expected, 1))
            return;
        // Signals from a destructor so that the waiter wakes even if the function throws. State 1
        // cannot be abandoned, so a missing signal would leave it waiting for good.
        struct Finish
        {
            MainThreadHop& h;
            ~Finish()
            {
                h.state.store (2);
                h.finished.signal();
            }
        } finish{*hop};
        (*target)();
    });

    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        if (hop->finished.wait (20))
            return true;
        // getCurrentThread is null on threads JUCE did not start; those can only give up by the
        // timeout.
        const bool stopAsked = juce::Thread::getCurrentThread() != nullptr && juce::Thread::currentThreadShouldExit();
        // The unsigned difference stays right when the millisecond counter wraps round.
        const bool timedOut = juce::Time::getMillisecondCounter() - start >= 10000;
        int expected = 0;
        // A running call is waited for without limit, since it uses the caller's function. If the
        // message starts between the load and the exchange, the exchange fails and the loop keeps
        // waiting.
        if (hop->state.load() != 1 && (stopAsked || timedOut) && hop->state.compare_exchange_strong (expected, 3))
            return false;
    }
}

//==============================================================================
std::unique_ptr<ClapPluginInstance> createClapInstance (std::shared_ptr<EntryLibrary> module,
                                                        const juce::String& pluginId, double sampleRate,
                                                        int blockSize, juce::String& error)
{
    if (module == nullptr)
    {
        error = "No CLAP library";
        return nullptr;
    }
    const auto* factory = module->getFactory();
    if (factory == nullptr || factory->create_plugin == nullptr)
    {
        error = "CLAP file exposes no plugin factory";
        return nullptr;
    }

    // An empty id asks for the first plug-in in the file.
    const auto* descriptor = pluginId.isNotEmpty() ? module->findDescriptor (pluginId) : module->getDescriptor (0);
    if (descriptor == nullptr || descriptor->id == nullptr)
    {
        error = pluginId.isNotEmpty() ? "No CLAP plugin with id " + pluginId : juce::String ("CLAP file contains no plugins");
        return nullptr;
    }

    // Must exist before create_plugin, which receives a pointer to its host struct. It lives on
    // the heap, so that address stays the same when ownership moves to the instance.
    auto context = std::make_unique<ClapHostContext>();
    const auto id = juce::String::fromUTF8 (descriptor->id);
    const auto* plugin = factory->create_plugin (factory, &context->host, descriptor->id);
    if (plugin == nullptr)
    {
        error = "CLAP create_plugin failed for " + id;
        return nullptr;
    }
    // A plug-in whose init fails still has to be destroyed. That happens here, while the context
    // and the library it depends on are both alive.
    if (plugin->init == nullptr || !plugin->init (plugin))
    {
        if (plugin->destroy != nullptr)
            plugin->destroy (plugin);
        error = "CLAP plugin init() failed for " + id;
        return nullptr;
    }

    // From here the instance owns library, context and plug-in. It is prepared at once, and a rate
    // or block size that is not positive becomes 44100 or 512.
    auto instance = std::make_unique<ClapPluginInstance> (std::move (module), std::move (context), plugin, id);
    instance->prepareToPlay (sampleRate > 0.0 ? sampleRate : 44100.0, blockSize > 0 ? blockSize : 512);
    return instance;
}

// Runs while the base class is being constructed, before any member exists, so it asks for the
// audio ports extension itself. Without that extension the instance has no buses.
juce::AudioProcessor::BusesProperties ClapPluginInstance::busesOf (const clap_plugin_t* plugin)
{
    BusesProperties buses;
    const auto* ports = plugin->get_extension != nullptr
                          ? static_cast<const clap_plugin_audio_ports_t*> (plugin->get_extension (plugin, extAudioPorts))
                          : nullptr;
    if (ports != nullptr && ports->count != nullptr && ports->get != nullptr)
        for (const bool isInput : {true, false})
        {
            const auto count = ports->count (plugin, isInput);
            for (uint32_t i = 0; i < count; ++i)
            {
                clap_audio_port_info_t info;
                // Zeroed first so that fields the plug-in leaves alone have defined values. The
                // last byte of the name is set to 0 below for a name that fills the whole array.
                std::memset (&info, 0, sizeof (info));
                if (!ports->get (plugin, i, isInput, &info) || info.channel_count == 0)
                    continue;
                info.name[sizeof (info.name) - 1] = 0;
                auto busName = juce::String::fromUTF8 (info.name);
                // Port numbers start at 1 for the user: an unnamed input port at index 1 becomes
                // "Input 2".
                if (busName.isEmpty())
                    busName = (isInput ? "Input " : "Output ") + juce::String (i + 1);
                buses.addBus (isInput, busName, layoutFor (info), true);
            }
        }

    return buses;
}

//==============================================================================
ClapPluginInstance::ClapPluginInstance (std::shared_ptr<EntryLibrary> moduleToUse,
                                        std::unique_ptr<ClapHostContext> contextToUse, const clap_plugin_t* p,
                                        const juce::String& id)
    : juce::AudioPluginInstance (busesOf (p)), module (std::move (moduleToUse)), context (std::move (contextToUse)),
      plugin (p), pluginId (id)
{
    // Gives the context an instance to pass host callbacks to. Timers registered earlier, during
    // create_plugin or init, wait in pendingTimers and are taken over below.
    context->instance.store (this);

    const auto* descriptor = p->desc;
    name = descriptor != nullptr ? textOf (descriptor->name) : juce::String();
    if (name.isEmpty())
        name = pluginId;
    vendor = descriptor != nullptr ? textOf (descriptor->vendor) : juce::String();
    version = descriptor != nullptr ? textOf (descriptor->version) : juce::String();
    features = featuresOf (descriptor, instrument);

    // An extension the plug-in lacks comes back null, so users of these pointers test the struct
    // and the function in it.
    auto extension = [p] (const char* extId) -> const void* {
        return p->get_extension != nullptr ? p->get_extension (p, extId) : nullptr;
    };
    audioPorts = static_cast<const clap_plugin_audio_ports_t*> (extension (extAudioPorts));
    notePorts = static_cast<const clap_plugin_note_ports_t*> (extension (extNotePorts));
    params = static_cast<const clap_plugin_params_t*> (extension (extParams));
    state = static_cast<const clap_plugin_state_t*> (extension (extState));
    latency = static_cast<const clap_plugin_latency_t*> (extension (extLatency));
    tail = static_cast<const clap_plugin_tail_t*> (extension (extTail));
    gui = static_cast<const clap_plugin_gui_t*> (extension (extGui));
    timerSupport = static_cast<const clap_plugin_timer_support_t*> (extension (extTimerSupport));

    if (notePorts != nullptr && notePorts->count != nullptr && notePorts->get != nullptr)
        for (const bool isInput : {true, false})
        {
            const auto count = notePorts->count (p, isInput);
            for (uint32_t i = 0; i < count; ++i)
            {
                clap_note_port_info_t info;
                std::memset (&info, 0, sizeof (info));
                if (!notePorts->get (p, i, isInput, &info))
                    continue;
                // The MIDI flags add up over the ports: one port that speaks MIDI is enough for
                // its direction.
                const bool midi = (info.supported_dialects & noteDialectMidi) != 0;
                if (isInput)
                {
                    hasNoteInput = true;
                    noteInputTakesMidi = noteInputTakesMidi || midi;
                }
                else
                {
                    hasNoteOutput = true;
                    noteOutputGivesMidi = noteOutputGivesMidi || midi;
                }
            }
        }

    // Records for each bus its channel count and its first channel in the process buffer. A stereo
    // input followed by a mono one gives {2, 0} and {1, 2}, with a total of 3.
    for (const bool isInput : {true, false})
    {
        auto& map = isInput ? inputPortMap : outputPortMap;
        auto& total = isInput ? totalInputChannels : totalOutputChannels;
        for (int bus = 0; bus < getBusCount (isInput); ++bus)
        {
            const int channels = getChannelCountOfBus (isInput, bus);
            map.push_back ({channels, getChannelIndexInProcessBlockBuffer (isInput, bus, 0)});
            total += channels;
        }
    }
    // No audio output but some note port makes this a MIDI effect.
    midiEffect = totalOutputChannels == 0 && (hasNoteInput || hasNoteOutput);

    buildParameters();

    // Early timers keep the ids the plug-in was already given. nextTimerId moves past the highest
    // of them, so a later timer cannot get an id in use; a pending id of 3 raises it to at least
    // 4.
    for (const auto& pending : context->pendingTimers)
    {
        timers.push_back ({pending.id, pending.periodMs, pending.periodMs});
        nextTimerId = std::max (nextTimerId, pending.id + 1);
    }
    context->pendingTimers.clear();

    if (timerSupport != nullptr && timerSupport->on_timer != nullptr)
        startTimer (16);
}

// The timer and the pending update are stopped first, so that neither starts new work on an
// instance being taken apart.
ClapPluginInstance::~ClapPluginInstance()
{
    stopTimer();
    cancelPendingUpdate();
    // From here on no host callback reaches this instance, also not those the
    // plug-in makes while it is deactivated and destroyed.
    context->instance.store (nullptr);

    // Null here means detachCrashedPlugin took the pointer out; such a plug-in gets no more calls,
    // not even destroy.
    if (plugin.load() != nullptr)
    {
        // Deactivation has to come before destroy. Capturing this is sound because
        // runOnMessageThread does not return while the call is running.
        const bool reached = runOnMessageThread ([this] {
            deactivatePlugin();
            if (auto* p = plugin.load(); p != nullptr && p->destroy != nullptr)
                p->destroy (p);
            plugin.store (nullptr);
        });

        // The context is freed only after destroy has returned, because the plug-in holds a
        // pointer to the host inside it.
        if (reached)
            context.reset();
        else
        {
            juce::Logger::writeToLog ("[CLAP] " + name
                                      + ": destroyed off the message thread with no way to reach it - leaking the "
                                        "plugin instead of calling it from the wrong thread");
            keepForGood (context.release()); // the plug-in keeps a valid host
            // This extra shared_ptr is never deleted, so its reference outlasts the module member
            // and the library's count cannot reach zero.
            keepForGood (new std::shared_ptr<EntryLibrary> (module)); // the binary stays loaded for good
            keepForGood (plugin.exchange (nullptr));
        }
    }
    else
    {
        context.reset();
    }
}

// Wraps each parameter in a ClapParameter. An index whose get_info fails is skipped, so the list
// can be shorter than the plug-in's own count.
void ClapPluginInstance::buildParameters()
{
    auto* p = plugin.load();
    if (params == nullptr || params->count == nullptr || params->get_info == nullptr || p == nullptr)
        return;
    const auto count = params->count (p);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t info;
        std::memset (&info, 0, sizeof (info));
        if (!params->get_info (p, i, &info))
            continue;
        auto parameter = std::make_unique<ClapParameter> (*this, info.id, i);
        parameter->refreshInfo();
        parameter->refreshValue();
        // addHostedParameter takes ownership, so the raw pointer is fetched before the move. It
        // stays valid because the processor keeps the parameter as long as it lives.
        auto* raw = parameter.get();
        addHostedParameter (std::move (parameter));
        parameters.push_back (raw);
        // The first parameter marked as bypass wins; later ones are ordinary parameters.
        if (bypassParameter == nullptr && raw->isBypass())
            bypassParameter = raw;
    }
}

// False when there is no message manager, unlike runOnMessageThread, which then runs the function
// in place.
bool ClapPluginInstance::isOnMessageThread() const
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

// The flag is set from whichever thread calls. The timer is started only for an inactive plug-in
// and only from the message thread; timerCallback then does the flush.
void ClapPluginInstance::markFlushRequested()
{
    flushRequested.store (true);
    if (!active.load() && isOnMessageThread() && !isTimerRunning())
        startTimer (16);
}

//==============================================================================
void ClapPluginInstance::releaseResources()
{
    requestActivation (false, 0.0, 0);
}

// Applies the change on the message thread and waits for it. If that fails, the change is parked
// and the audio side is asked to stop in the meantime. Rate and frames matter only when
// activating.
void ClapPluginInstance::requestActivation (bool activate, double sampleRate, int frames)
{
    {
        const juce::ScopedLock sl (requestLock);
        // Drops an older parked request, which handleAsyncUpdate would otherwise apply after this
        // newer one, for instance activating again after a release.
        pendingRequest = {};
    }

    const bool reached = runOnMessageThread ([this, activate, sampleRate, frames] {
        if (activate)
        {
            activatePlugin (sampleRate, frames);
            // Asked after activation, because refreshLatency reports 0 for an inactive plug-in.
            refreshLatency();
        }
        else
        {
            deactivatePlugin();
        }
    });

    if (!reached)
    {
        juce::Logger::writeToLog ("[CLAP] " + name + ": could not reach the message thread to "
                                  + (activate ? "activate" : "deactivate")
                                  + " the plugin - it stays silent until the change is applied there");
        stopRequested.store (true);
        {
            const juce::ScopedLock sl (requestLock);
            pendingRequest = {true, activate, sampleRate, frames};
        }
        triggerAsyncUpdate();
    }
}

// Keeps a running activation when the rate is the same and the blocks are no larger. Active at
// 48000 with 512 frames, a call for 256 changes nothing, while 1024 frames or a rate of 44100
// activates anew.
void ClapPluginInstance::activatePlugin (double sampleRate, int frames)
{
    auto* p = plugin.load();
    if (p == nullptr || p->activate == nullptr)
        return;

    const bool keep = active.load() && sampleRate == lastActivatedRate && frames <= lastActivatedMaxFrames;
    if (!keep)
    {
        // CLAP allows activate only on a deactivated plug-in. For an inactive one this call
        // returns at once.
        deactivatePlugin();
        // Blocks may have from 1 to frames samples; the upper limit is raised to 1 if frames is
        // lower.
        if (p->activate (p, sampleRate, 1, (uint32_t)std::max (frames, 1)))
        {
            lastActivatedRate = sampleRate;
            lastActivatedMaxFrames = frames;
            // Set before active, so that a thread which sees the plug-in active finds the start
            // request already there.
            startRequested.store (true);
            active.store (true);
            // While active the timer also announces parameter values the audio thread took from the plug-in.
            if (!isTimerRunning())
                startTimer (16);
        }
        else
        {
            juce::Logger::writeToLog ("[CLAP] activate() failed for " + name);
        }
    }
    // Cleared also when the activation was kept; otherwise a stop left by a requestActivation that
    // did not get through would go on silencing the plug-in.
    stopRequested.store (false);
}

// Asks the audio thread to stop, waits a while for it, then finishes the job here under
// processLock. Does nothing when the plug-in is gone or already inactive.
void ClapPluginInstance::deactivatePlugin()
{
    auto* p = plugin.load();
    if (p == nullptr || !active.load())
        return;

    if (processing.load())
    {
        stopRequested.store (true);
        // Up to 200 sleeps of 1 ms, so about 0.2 s or a little more. The limit matters when no
        // audio callback is running any more to answer the request.
        for (int waited = 0; waited < 200 && processing.load(); ++waited)
            juce::Thread::sleep (1);
    }

    // Held through both stop and deactivate, so code that takes processLock cannot run between or
    // during them.
    const juce::ScopedLock sl (processLock);
    // The exchange tells whether the stop is still to be done, so it is not done twice.
    // stop_processing belongs to the audio thread in CLAP, hence the scope that marks this thread
    // as one for the call.
    if (processing.exchange (false) && p->stop_processing != nullptr)
    {
        const AudioCallScope audioCall;
        p->stop_processing (p);
    }
    if (p->deactivate != nullptr)
        p->deactivate (p);
    active.store (false);
    startRequested.store (false);
}

// Off the message thread it only leaves a flag and lets handleAsyncUpdate call it again there.
// CLAP defines latency only for an active plug-in, so 0 is reported otherwise.
void ClapPluginInstance::refreshLatency()
{
    if (auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        manager != nullptr && !manager->isThisTheMessageThread())
    {
        latencyChanged.store (true);
        triggerAsyncUpdate();
        return;
    }
    auto* p = plugin.load();
    const bool ask = latency != nullptr && latency->get != nullptr && p != nullptr && active.load();
    setLatencySamples (ask ? (int)latency->get (p) : 0);
}

void ClapPluginInstance::notifyHost()
{
    updateHostDisplay (ChangeDetails().withLatencyChanged (true).withParameterInfoChanged (true).withProgramChanged (true));
}

// Serves what other threads and host callbacks left behind. Several triggers can merge into one
// call, so every flag is looked at each time, and each is cleared as it is read. The parked
// activation comes first, so later steps see the plug-in in its new state.
void ClapPluginInstance::handleAsyncUpdate()
{
    auto* p = plugin.load();
    if (p == nullptr)
        return;

    // Moved out under the lock and applied after it is released, so requestActivation on another
    // thread is not held up while the plug-in activates.
    ActivationRequest request;
    {
        const juce::ScopedLock sl (requestLock);
        request = std::exchange (pendingRequest, {});
    }
    if (request.pending)
    {
        if (request.activate)
        {
            activatePlugin (request.sampleRate, request.maxFrames);
            refreshLatency();
            notifyHost();
        }
        else
        {
            deactivatePlugin();
        }
    }

    // Cleared before the call: a new request the plug-in makes from inside on_main_thread sets the
    // flag again and is not lost.
    if (callbackRequested.exchange (false) && p->on_main_thread != nullptr)
        p->on_main_thread (p);

    if (stateDirty.exchange (false))
        notifyHost();

    if (latencyChanged.exchange (false))
    {
        refreshLatency();
        notifyHost();
    }

    if (restartRequested.exchange (false))
    {
        // Takes the rate and block size JUCE holds now, or those of the last activation when JUCE
        // has none yet.
        const double rate = getSampleRate() > 0.0 ? getSampleRate() : lastActivatedRate;
        const int frames = getBlockSize() > 0 ? getBlockSize() : lastActivatedMaxFrames;
        // Needed although activatePlugin can deactivate too: with an unchanged rate and size it
        // would keep the activation and nothing would restart.
        deactivatePlugin();
        activatePlugin (rate, frames);
        refreshLatency();
        notifyHost();
    }

    // timerCallback takes the same flag. The exchange lets just one of the two announce a given
    // change.
    if (paramsChanged.exchange (false))
        notifyPluginParameterChanges (*this);
}

// One JUCE timer drives all the plug-in's timers, flushes parameters while inactive and announces
// parameter changes. It stops itself once none of these needs it.
void ClapPluginInstance::timerCallback()
{
    auto* p = plugin.load();
    if (p == nullptr)
    {
        stopTimer(); // detached after a crash
        return;
    }

    const auto now = juce::Time::getMillisecondCounter();
    // The first tick counts as 16 ms. Later gaps are capped at 1000 ms, so a long pause of the
    // timer does not count in full.
    const juce::uint32 elapsed = lastTimerTick == 0 ? 16u : std::min<juce::uint32> (now - lastTimerTick, 1000u);
    lastTimerTick = now;

    if (timerSupport != nullptr && timerSupport->on_timer != nullptr)
    {
        // on_timer may add or remove timers, which would break a loop over the list itself. The
        // copy supplies the ids, and each is looked up again in the live list.
        const auto copy = timers;
        for (const auto& copied : copy)
        {
            auto live = std::find_if (timers.begin(), timers.end(), [&] (auto& t) { return t.id == copied.id; });
            if (live == timers.end())
                continue; // unregistered during this tick
            // With a 50 ms period and 16 ms ticks, the remainder goes 50, 34, 18, 2 and the timer
            // fires on the fourth tick. What overshoots is not carried into the next period.
            if (elapsed < live->remainingMs)
            {
                live->remainingMs -= elapsed;
                continue;
            }
            // Rearmed before the call, because on_timer may unregister this timer and leave the
            // iterator invalid.
            live->remainingMs = live->periodMs;
            timerSupport->on_timer (p, copied.id);
        }
    }

    // On the main thread CLAP permits a parameter flush only while the plug-in is inactive.
    if (flushRequested.load() && !active.load())
        flushParameters();

    if (paramsChanged.exchange (false))
        notifyPluginParameterChanges (*this);

    // markFlushRequested and activatePlugin start the timer again when there is new work.
    if (timers.empty() && !flushRequested.load() && !active.load())
        stopTimer();
}

void ClapPluginInstance::reset()
{
    auto* p = plugin.load();
    if (p != nullptr && active.load() && p->reset != nullptr)
    {
        if (isOnMessageThread())
        {
            p->reset (p);
        }
        else
        {
            const AudioCallScope audioCall;
            p->reset (p);
        }
    }
    steadyTime.store (0);
}

// May run more than once: a second call finds plugin already null and leaves the pointer saved in
// crashedPlugin as it is.
void ClapPluginInstance::detachCrashedPlugin() noexcept
{
    // The audio thread runs this at a crash: atomics only. The timer sees the plug-in
    // gone and stops itself on the message thread.
    if (auto* detached = plugin.exchange (nullptr))
        crashedPlugin.store (detached);
    active.store (false);
    cancelPendingUpdate();
}

// Adds what the audio thread must not do at a crash: stopping the timer, and taking requestLock to
// drop a parked activation.
void ClapPluginInstance::shutDownAfterCrash()
{
    detachCrashedPlugin();
    stopTimer();
    const juce::ScopedLock sl (requestLock);
    pendingRequest = {};
}

double ClapPluginInstance::getTailLengthSeconds() const
{
    auto* p = plugin.load();
    if (tail == nullptr || tail->get == nullptr || p == nullptr)
        return 0.0;
    const auto frames = tail->get (p);
    // CLAP treats a tail of this many frames or more as endless. Below that, 96000 frames at 48000
    // Hz give 2 seconds, and an unset rate gives 0.
    if (frames >= 0x7FFFFFFFu)
        return std::numeric_limits<double>::infinity();
    const double rate = getSampleRate();
    return rate > 0.0 ? frames / rate : 0.0;
}

//==============================================================================
void ClapPluginInstance::getStateInformation (juce::MemoryBlock& destData)
{
    // Emptied first, so that a missing extension or a failed save leaves an empty block and not
    // old data.
    destData.reset();
    auto* p = plugin.load();
    if (state == nullptr || state->save == nullptr || p == nullptr)
        return;

    juce::MemoryOutputStream written;
    clap_ostream_t stream;
    stream.ctx = &written;
    // A lambda without captures converts to the C function pointer CLAP expects, so the output
    // stream travels through ctx. The result is the number of bytes taken, or -1 for an error.
    stream.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
        auto* out = static_cast<juce::MemoryOutputStream*> (s->ctx);
        if (size == 0)
            return 0;
        if (buffer == nullptr || size > (uint64_t)std::numeric_limits<int32_t>::max())
            return -1;
        return out->write (buffer, (size_t)size) ? (int64_t)size : -1;
    };

    // The data was gathered in a separate stream, so a save that fails halfway hands none of it to
    // the caller.
    if (state->save (p, &stream))
        destData.replaceAll (written.getData(), written.getDataSize());
    else
        juce::Logger::writeToLog ("[CLAP] state save failed for " + name);
}

void ClapPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    auto* p = plugin.load();
    if (state == nullptr || state->load == nullptr || p == nullptr || data == nullptr || sizeInBytes <= 0)
        return;

    // Reads straight from the caller's data without a copy, so it is valid only during the load
    // call below.
    struct Reader
    {
        const uint8_t* bytes;
        uint64_t size;
        uint64_t position;
    } reader{static_cast<const uint8_t*> (data), (uint64_t)sizeInBytes, 0};

    clap_istream_t stream;
    stream.ctx = &reader;
    stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
        auto* r = static_cast<Reader*> (s->ctx);
        // Never reads past the end. With 100 bytes and reads of 64, the plug-in gets 64, then 36,
        // then 0, which marks the end of the stream.
        const auto n = std::min (size, r->size - r->position);
        if (n > 0 && buffer != nullptr)
            std::memcpy (buffer, r->bytes + r->position, (size_t)n);
        r->position += n;
        return (int64_t)n;
    };

    if (!state->load (p, &stream))
    {
        juce::Logger::writeToLog ("[CLAP] state load failed for " + name);
        return;
    }
    // The load changed values inside the plug-in without passing through the JUCE parameters, so
    // each one is read again before the host is told.
    for (auto* parameter : parameters)
        parameter->refreshValue();
    refreshLatency();
    notifyHost();
}

// Accepts only the layout found at construction: the same number of buses, each with its channel
// count. Speaker positions are not compared, and a disabled bus is refused because its size is 0.
bool ClapPluginInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() != (int)inputPortMap.size() || layouts.outputBuses.size() != (int)outputPortMap.size())
        return false;
    for (size_t i = 0; i < inputPortMap.size(); ++i)
        if (layouts.inputBuses[(int)i].size() != inputPortMap[i].channels)
            return false;
    for (size_t i = 0; i < outputPortMap.size(); ++i)
        if (layouts.outputBuses[(int)i].size() != outputPortMap[i].channels)
            return false;
    return true;
}

void ClapPluginInstance::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = name;
    d.descriptiveName = name;
    d.pluginFormatName = "CLAP";
    d.category = features;
    d.manufacturerName = vendor;
    d.version = version;
    d.fileOrIdentifier = module != nullptr ? module->getPath().getFullPathName() : juce::String();
    d.lastFileModTime = module != nullptr ? module->getPath().getLastModificationTime() : juce::Time();
    d.lastInfoUpdateTime = juce::Time::getCurrentTime();
    // Computed from the same id as in describeClapPlugin, so a description taken from a live
    // instance leads back to this plug-in in a file with several.
    d.uniqueId = d.deprecatedUid = clapPluginUid (pluginId);
    d.isInstrument = instrument;
    d.numInputChannels = totalInputChannels;
    d.numOutputChannels = totalOutputChannels;
    d.hasSharedContainer = module != nullptr && module->getPluginCount() > 1;
    d.hasARAExtension = false;
}

// Asks for an embedded window first, then for a floating one; either is enough to offer an editor.
bool ClapPluginInstance::supportsX11Gui() const
{
    auto* p = plugin.load();
    return gui != nullptr && gui->is_api_supported != nullptr && p != nullptr
        && (gui->is_api_supported (p, windowApiX11, false) || gui->is_api_supported (p, windowApiX11, true));
}

bool ClapPluginInstance::hasEditor() const
{
    return supportsX11Gui();
}

// The caller owns the returned editor. Null means the plug-in has no X11 GUI, in step with
// hasEditor.
juce::AudioProcessorEditor* ClapPluginInstance::createEditor()
{
    return supportsX11Gui() ? new ClapPluginEditor (*this) : nullptr;
}
} // namespace Virodad::Clap
