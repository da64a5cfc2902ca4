#pragma once

#include "app/settings/SettingsValues.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <vector>

// The shell's MIDI devices: opens the configured, enabled inputs and outputs
// that the system offers, delivers what the inputs send with the device's
// name and sends to the outputs (their rules below). The computer keyboard's
// notes are TypingPianoKeys' (shell/ops), not this hub's.
// Hand-off: each open input has its own callback object that holds the
// input's name and port under `inputLock` (a kept input whose port changes
// gets the new one there); the MIDI input threads take that lock only to
// copy them. `onMessageFromDevice` and `onMessage` are set before the first
// input opens and not changed while inputs are open. The input list is
// edited on the message thread under `inputLock`; a removed input is stopped
// and deleted, its callback object after it, before the reconcile returns, so
// no MIDI thread refers to either afterwards.
class MidiController final
{
public:
    // An open input device; stop() returns once no callback is running.
    struct InputDevice
    {
        virtual ~InputDevice() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    MidiController();
    ~MidiController();

    // MIDI input threads: never waits.
    std::function<void (const juce::MidiMessage&, const juce::String& deviceName, int port)> onMessageFromDevice;
    std::function<void (const juce::MidiMessage&)> onMessage;
    // The ports a reconcile could not open, one a line (message thread).
    std::function<void (const juce::String& text)> onOpenFailed;

    // Message thread. The system's devices now; tests may replace them.
    std::function<juce::Array<juce::MidiDeviceInfo>()> availableInputs = []
    { return juce::MidiInput::getAvailableDevices(); };
    // Opens a device that delivers to the callback; null when it cannot open.
    std::function<std::unique_ptr<InputDevice> (const juce::String& identifier, juce::MidiInputCallback& callback)>
        openDevice;

    // Brings the open inputs in line with the configured list: the first
    // enabled entry for each identifier that the system offers is opened
    // (or kept open), every other open input is closed.
    void openMidiInputs (const std::vector<Virodad::ConfiguredMidiPort>& configured);
    void closeAllInputs();
    // Copies of the open inputs' entries (without their devices).
    std::vector<Virodad::ConfiguredMidiPort> snapshotMidiInputEntries() const;
    // How many inputs were opened since construction (reopens included).
    int getOpenCount() const noexcept { return openCount; }

    // MIDI outputs (MidiControllerOutputs.cpp). Bytes are sent from the
    // message thread (the engine's MIDI, which leaves the audio thread
    // through the engine's lock-free ring and is drained there) or from a
    // transfer job's thread, never from the audio thread. Hand-off: the list
    // is edited (message thread) and searched under `outputLock`; an entry
    // is shared with the claims on it, so it outlives a removal while a
    // transfer still sends. Each entry's `sending` flag (0 free, 1 claimed)
    // switches by compare-and-swap only; bytes go to its device under its
    // `sendLock`, and a closing device is taken away under the same lock, so
    // it is retired once the send in progress (one message) has returned.
    struct OutputDevice
    {
        virtual ~OutputDevice() = default;
        virtual void sendNow (const juce::MidiMessage& message) = 0;
    };
    // The one transfer that may use an output; the claim ends with it.
    class ExclusiveOutputSession
    {
    public:
        // One listed output, shared by the list and the claims on it.
        struct State
        {
            juce::String identifier, name, driver;
            int port = 1;
            bool enabled = true;
            bool missing = false;                 // under outputLock
            std::unique_ptr<OutputDevice> device; // null while the device is not open
            std::mutex sendLock;
            std::atomic<int> sending{0};
        };

        explicit ExclusiveOutputSession (std::shared_ptr<State> claimed) : entry (std::move (claimed)) {}
        ~ExclusiveOutputSession();
        // Any thread but the audio thread: false when the device is not open.
        bool sendNow (const juce::MidiMessage& message);

    private:
        std::shared_ptr<State> entry;
    };
    // Message thread. The system's output devices now, and how one opens
    // (null when it cannot); tests may replace both.
    std::function<juce::Array<juce::MidiDeviceInfo>()> availableOutputs = []
    { return juce::MidiOutput::getAvailableDevices(); };
    static std::unique_ptr<OutputDevice> openSystemOutput (const juce::String& identifier);
    std::function<std::unique_ptr<OutputDevice> (const juce::String& identifier)> openOutputDevice = openSystemOutput;
    // Message thread. Brings the outputs in line with the configured list:
    // the first enabled entry for each identifier that the system offers is
    // listed and opened (an open one stays open, its claim too); every other
    // output is closed and dropped. One that fails to open is left out of
    // the list (the next reconcile tries it again) and reported through
    // onOpenFailed.
    void openMidiOutputs (const std::vector<Virodad::ConfiguredMidiPort>& configured);
    void clearOutputs();
    // Message thread. An enabled output (a closed one has no device).
    void addOutput (const juce::String& identifier, const juce::String& name, std::unique_ptr<OutputDevice> device);
    // Copies of the listed outputs' entries (without their devices).
    std::vector<Virodad::ConfiguredMidiPort> snapshotMidiOutputEntries() const;
    // The first open output of that identifier, claimed; empty when it is
    // already claimed, not open or unknown.
    std::shared_ptr<ExclusiveOutputSession> acquireExclusiveOutput (const juce::String& identifier);
    // Message thread: every message of the buffer, in order, to the open
    // output whose identifier (else display name) is the given text; false
    // when there is none or a message was left unsent. It never waits: the
    // list and each message's entry lock are only tried, so a message meets
    // a transfer's message in flight is dropped. A transfer's claim alone
    // does not stop it: messages go whole, one at a time.
    bool sendToOutput (const juce::String& identifierOrName, const juce::MidiBuffer& buffer);
    // The engine's MIDI without a device name: every message to every open
    // output, with the same tries (a busy list or output drops the send).
    // Nothing is logged here: the caller logs the buffer once.
    void sendToOpenOutputs (const juce::MidiBuffer& buffer);
    // How many outputs were opened since construction.
    int getOutputOpenCount() const noexcept { return outputOpenCount; }

    // Message thread, when the system's MIDI device list changed
    // (MidiControllerMissing.cpp): every listed input and output whose
    // device the system no longer offers is marked missing. A mark stays
    // for the entry's life; a reopened device is a new, unmarked entry.
    void refreshMissingDevices();
    bool isInputMissing (const juce::String& identifier) const;
    bool isOutputMissing (const juce::String& identifier) const;
    // Whether some listed input or output is not marked (so could still go).
    bool hasUnmarkedDevices() const;

private:
    class InputCallback;
    struct MidiInputEntry
    {
        juce::String identifier, name, driver;
        int port = 1;
        bool enabled = true;
        bool missing = false; // under inputLock
        std::unique_ptr<InputCallback> callback; // outlives the device
        std::unique_ptr<InputDevice> device;
        ~MidiInputEntry();
        MidiInputEntry();
        MidiInputEntry (MidiInputEntry&&) noexcept;
        MidiInputEntry& operator= (MidiInputEntry&&) noexcept;
    };

    void deliver (const juce::MidiMessage& message, const juce::String& name, int port);
    static void stopAll (std::vector<MidiInputEntry>& entries);

    mutable juce::SpinLock outputLock;
    std::vector<std::shared_ptr<ExclusiveOutputSession::State>> outputs;
    mutable juce::SpinLock inputLock;
    std::vector<MidiInputEntry> inputs;
    int openCount = 0, outputOpenCount = 0;
};
