/*
 * Keeps a set of open MIDI inputs in step with a configured list and passes their messages to the
 * owner's handlers. A reconcile sorts the current inputs into kept and removed, stops the removed
 * ones, opens what is new, publishes the finished list and only then starts the new devices. The
 * input threads share just the callback's name and port with it, guarded by inputLock. Devices are
 * opened, started and stopped outside that lock, because stop() waits for a running callback that
 * may itself be waiting for it.
 */
#include "shell/MidiController.h"

#include <set>

class MidiController::InputCallback final : public juce::MidiInputCallback
{
public:
    InputCallback (MidiController& o, juce::String n, int p) : owner (o), name (std::move (n)), port (p) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        // A reconcile may give a kept input a new name or port; it holds the
        // lock only while it edits the list.
        juce::String deviceName;
        int devicePort = 1;
        {
            const juce::SpinLock::ScopedLockType sl (owner.inputLock);
            deviceName = name;
            devicePort = port;
        }
        // Called with the lock released: the spin lock is not re-entrant, so a handler that asked
        // for the input list would otherwise hang.
        owner.deliver (message, deviceName, devicePort);
    }

    MidiController& owner;
    juce::String name; // under owner.inputLock
    int port;          // under owner.inputLock
};

namespace
{
struct JuceInputDevice final : MidiController::InputDevice
{
    explicit JuceInputDevice (std::unique_ptr<juce::MidiInput> d) : device (std::move (d)) {}
    void start() override { device->start(); }
    void stop() override { device->stop(); }
    std::unique_ptr<juce::MidiInput> device;
};
} // namespace

// These members are defined here because destroying the callback pointer needs the complete
// InputCallback type, which the header only declares.
MidiController::MidiInputEntry::MidiInputEntry() = default;
MidiController::MidiInputEntry::MidiInputEntry (MidiInputEntry&&) noexcept = default;
// Members are assigned in declaration order, callback before device, so the target must hold no
// open device. The fresh record and the moved-from slots in openMidiInputs meet this.
MidiController::MidiInputEntry& MidiController::MidiInputEntry::operator= (MidiInputEntry&&) noexcept = default;
MidiController::MidiInputEntry::~MidiInputEntry()
{
    device.reset(); // before the callback it delivers to
}

MidiController::MidiController()
{
    openDevice = [] (const juce::String& id, juce::MidiInputCallback& callback) -> std::unique_ptr<InputDevice>
    {
        // JUCE returns the device opened but not yet delivering; start() begins that.
        if (auto device = juce::MidiInput::openDevice (id, &callback))
            return std::make_unique<JuceInputDevice> (std::move (device));
        return nullptr;
    };
}

MidiController::~MidiController()
{
    // Inputs are closed while the handlers and the lock their callbacks use still exist.
    closeAllInputs();
    clearOutputs();
}

void MidiController::deliver (const juce::MidiMessage& message, const juce::String& name, int port)
{
    if (onMessageFromDevice)
        onMessageFromDevice (message, name, port);
    if (onMessage)
        onMessage (message);
}

void MidiController::stopAll (std::vector<MidiInputEntry>& entries)
{
    for (auto& entry : entries)
        if (entry.device != nullptr)
            entry.device->stop();
    entries.clear();
}

// Example: with A and B open and a list of B on port 2 and C, A is stopped, B keeps its device and
// gets port 2, and C is opened and started.
void MidiController::openMidiInputs (const std::vector<Virodad::ConfiguredMidiPort>& configured)
{
    // Without a lookup function nothing counts as offered, so the reconcile closes all inputs.
    const auto offered = availableInputs ? availableInputs() : juce::Array<juce::MidiDeviceInfo>();
    const auto findOffered = [&offered] (const juce::String& id) -> const juce::MidiDeviceInfo*
    {
        for (const auto& info : offered)
            if (info.identifier == id)
                return &info;
        return nullptr;
    };

    // The wanted inputs, in configured order, with the name and port they deliver.
    struct Wanted
    {
        // Points into the caller's list, so it is valid only during this call.
        const Virodad::ConfiguredMidiPort* entry;
        juce::String name;
        int port;
    };
    std::vector<Wanted> wanted;
    std::set<juce::String> seen;
    for (const auto& entry : configured)
    {
        // The insert comes last, so a disabled entry does not use up its identifier: A disabled
        // followed by A enabled on port 3 opens A on port 3.
        if (!entry.enabled || entry.id.isEmpty() || !seen.insert (entry.id).second)
            continue;
        // A device the system offers without a name is still opened, under the configured name.
        const auto* device = findOffered (entry.id);
        if (device == nullptr)
            continue;
        // Ports start at 1; a configured 0 or negative port becomes 1.
        wanted.push_back ({&entry, device->name.isNotEmpty() ? device->name : entry.name, std::max (1, entry.port)});
    }

    // Keep the open inputs that are still wanted; a new name or port is
    // taken over below. One the system dropped is reopened even when it is
    // back under its identifier: its old handle died with the device.
    std::vector<MidiInputEntry> kept, removed;
    {
        const juce::SpinLock::ScopedLockType sl (inputLock);
        // Moving an entry leaves its callback object at the same address, so a kept device goes on
        // delivering throughout.
        for (auto& open : inputs)
        {
            const bool stays = std::any_of (wanted.begin(), wanted.end(),
                                            [&open] (const Wanted& w)
                                            {
                                                return !open.missing && w.entry->id == open.identifier;
                                            });
            (stays ? kept : removed).push_back (std::move (open));
        }
        inputs.clear();
    }
    // Done before the opening below, so a returned device's old handle is closed before its
    // identifier is opened again.
    stopAll (removed);

    std::vector<MidiInputEntry> next;
    std::vector<InputDevice*> toStart;
    juce::StringArray failed;
    for (const auto& w : wanted)
    {
        auto it = std::find_if (kept.begin(), kept.end(),
                                [&w] (const MidiInputEntry& r) { return r.identifier == w.entry->id; });
        MidiInputEntry record;
        if (it != kept.end())
        {
            record = std::move (*it);
            kept.erase (it);
            record.name = w.name;
            record.port = w.port;
        }
        else
        {
            record.identifier = w.entry->id;
            record.name = w.name;
            record.port = w.port;
            record.callback = std::make_unique<InputCallback> (*this, w.name, w.port);
            record.device = openDevice ? openDevice (w.entry->id, *record.callback) : nullptr;
            if (record.device == nullptr)
            {
                failed.add (w.entry->name.isNotEmpty() ? w.entry->name : w.entry->id);
                // The record and its callback are dropped, so the next reconcile tries this input
                // again.
                continue;
            }
            ++openCount;
            toStart.push_back (record.device.get());
        }
        record.enabled = true;
        record.driver = w.entry->driver;
        next.push_back (std::move (record));
    }
    {
        const juce::SpinLock::ScopedLockType sl (inputLock);
        inputs = std::move (next);
        for (auto& record : inputs)
        {
            // Kept inputs may be delivering at this moment, hence the writes under the lock; until
            // here they report their old name and port.
            record.callback->name = record.name;
            record.callback->port = record.port;
        }
    }
    // The pointers survived the move into the list, since only their owners moved.
    for (auto* device : toStart)
        device->start();

    // Reported last, with the list settled and the lock free, so the handler may query the inputs.
    if (!failed.isEmpty() && onOpenFailed)
        onOpenFailed ("Failed to open MIDI input(s):\n" + failed.joinIntoString ("\n"));
}

void MidiController::closeAllInputs()
{
    std::vector<MidiInputEntry> removed;
    {
        const juce::SpinLock::ScopedLockType sl (inputLock);
        // Only the list changes hands under the lock; the waiting stops follow after it.
        removed = std::move (inputs);
        inputs.clear();
    }
    stopAll (removed);
}

std::vector<Virodad::ConfiguredMidiPort> MidiController::snapshotMidiInputEntries() const
{
    std::vector<Virodad::ConfiguredMidiPort> list;
    const juce::SpinLock::ScopedLockType sl (inputLock);
    for (const auto& entry : inputs)
        list.push_back ({entry.identifier, entry.name, entry.enabled, entry.port, entry.driver});
    return list;
}
