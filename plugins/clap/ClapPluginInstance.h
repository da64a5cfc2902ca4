#pragma once

// A hosted CLAP plug-in behind JUCE's processor interface.
//
// Threads: creation, activation, deactivation, timers, on_main_thread and
// destroy run on the message thread (other threads hop there through
// runOnMessageThread and give up after 9,999 ms); start_processing, process
// and stop_processing run on the audio thread inside processLock, which the
// audio thread only try-locks. Host callbacks from the plug-in only set the
// atomic request flags and trigger the async update, whose main-thread work
// applies them.

#include "plugins/clap/ClapAbi.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "plugins/clap/ClapEventList.h"
#include "plugins/clap/ClapParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Virodad::Clap
{
class ClapPluginInstance;

// One per instance; its address is the host_data of its clap_host.
struct ClapHostContext
{
    ClapHostContext();

    clap_host_t host;
    std::atomic<ClapPluginInstance*> instance{nullptr};
    struct PendingTimer
    {
        clap_id id;
        uint32_t periodMs;
    };
    std::vector<PendingTimer> pendingTimers; // registered during init, before the instance exists
    clap_id nextTimerId = 1;
};

// The per-thread count of audio calls in progress (processBlock, a
// deactivating stop_processing, a reset off the message thread).
int& audioCallDepth() noexcept;

// Runs function on the message thread and waits for it; true when it ran.
// Gives up (false, and the function never runs) after 9,999 ms, or earlier
// when the calling juce::Thread is asked to stop, unless it has started.
bool runOnMessageThread (const std::function<void()>& function);

class ClapPluginInstance final : public juce::AudioPluginInstance, private juce::AsyncUpdater, private juce::Timer
{
public:
    ClapPluginInstance (std::shared_ptr<EntryLibrary> module, std::unique_ptr<ClapHostContext> context,
                        const clap_plugin_t* plugin, const juce::String& pluginId);
    ~ClapPluginInstance() override;

    //==============================================================================
    const juce::String getName() const override { return name; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return hasNoteInput; }
    bool producesMidi() const override { return hasNoteOutput; }
    bool isMidiEffect() const override { return midiEffect; }
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return name; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    //==============================================================================
    void requestActivation (bool activate, double sampleRate, int maxFrames);
    void flushParameters();

    // Makes the instance inert after a crash: no later call reaches plug-in code.
    // Lock-free, for the audio thread that caught the crash.
    void detachCrashedPlugin() noexcept;
    // Message thread: the detach, and its timer and queued host requests stop too.
    void shutDownAfterCrash();

    bool supportsX11Gui() const;

    std::function<void (int, int)> guiResizeHandler; // set by the editor
    std::function<void()> guiClosedHandler;          // set by the editor

    //==============================================================================
    const clap_plugin_t* getPlugin() const noexcept { return plugin.load(); }
    const clap_plugin_params_t* getParamsExtension() const noexcept { return params; }
    const clap_plugin_gui_t* getGuiExtension() const noexcept { return gui; }
    const std::vector<ClapParameter*>& getClapParameters() const noexcept { return parameters; }
    const juce::String& getPluginId() const noexcept { return pluginId; }
    bool isActive() const noexcept { return active.load(); }
    bool isSilenced() const noexcept { return stopRequested.load(); }

    // Set by parameter changes; see ClapParameter.
    void markFlushRequested();
    void markParamsChanged() noexcept { paramsChanged.store (true); }

private:
    friend struct ClapHostCallbacks;

    struct PortMapEntry
    {
        int channels;
        int firstChannel;
    };

    struct Timer
    {
        clap_id id;
        uint32_t periodMs;
        uint32_t remainingMs;
    };

    static BusesProperties busesOf (const clap_plugin_t* plugin);

    void handleAsyncUpdate() override;
    void timerCallback() override;

    void activatePlugin (double sampleRate, int maxFrames);
    void deactivatePlugin();
    void refreshLatency();
    void notifyHost();
    void buildParameters();
    void fillTransport();
    void translateMidiInput (const juce::MidiBuffer& midi, int numSamples) noexcept;
    void translateOutputEvents (juce::MidiBuffer& midi, int numSamples) noexcept;
    bool isOnMessageThread() const;

    std::shared_ptr<EntryLibrary> module;
    std::unique_ptr<ClapHostContext> context;
    std::atomic<const clap_plugin_t*> plugin;
    // The plug-in a crash detached: never destroyed, since its code may hold
    // broken state, but still held, so that leak checkers see it kept.
    std::atomic<const clap_plugin_t*> crashedPlugin {nullptr};
    juce::String pluginId, name, vendor, version, features;

    const clap_plugin_audio_ports_t* audioPorts = nullptr;
    const clap_plugin_note_ports_t* notePorts = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_tail_t* tail = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timerSupport = nullptr;

    bool hasNoteInput = false, hasNoteOutput = false, noteInputTakesMidi = false, noteOutputGivesMidi = false;
    bool midiEffect = false, instrument = false;

    std::vector<PortMapEntry> inputPortMap, outputPortMap;
    int totalInputChannels = 0, totalOutputChannels = 0;

    std::atomic<bool> active{false}, processing{false}, startRequested{false}, stopRequested{false};
    juce::CriticalSection processLock;

    std::atomic<bool> restartRequested{false}, callbackRequested{false}, latencyChanged{false}, stateDirty{false},
        paramsChanged{false}, flushRequested{false};

    std::atomic<int64_t> steadyTime{0};
    double lastActivatedRate = 0.0;
    int lastActivatedMaxFrames = 0;

    juce::CriticalSection requestLock;
    struct ActivationRequest
    {
        bool pending = false;
        bool activate = false;
        double sampleRate = 0.0;
        int maxFrames = 0;
    } pendingRequest;

    std::vector<ClapParameter*> parameters; // owned by the processor
    ClapParameter* bypassParameter = nullptr;

    // Processing storage, sized by prepareToPlay and used only inside processLock.
    juce::AudioBuffer<float> scratch;
    std::vector<float*> inputChannelPointers, outputChannelPointers;
    std::vector<clap_audio_buffer_t> audioInputs, audioOutputs;
    ClapEventList inputEvents, outputEvents;
    std::vector<uint8_t> sysexBytes;
    size_t sysexUsed = 0;
    clap_event_transport_t transport{};
    clap_process_t process{};
    int maxFrames = 0;

    std::vector<Timer> timers;
    clap_id nextTimerId = 1;
    juce::uint32 lastTimerTick = 0;

    JUCE_DECLARE_NON_COPYABLE (ClapPluginInstance) // no leak detector: crashed instances are kept for good
};

// Creates, initialises and activates the plug-in pluginId of the module (the
// first one when pluginId is empty). Null with error set on failure.
std::unique_ptr<ClapPluginInstance> createClapInstance (std::shared_ptr<EntryLibrary> module,
                                                        const juce::String& pluginId, double sampleRate,
                                                        int blockSize, juce::String& error);
} // namespace Virodad::Clap
