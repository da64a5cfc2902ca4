// The MIDI outputs of MidiController: opened from the settings, claimed by
// SysEx transfers, fed by the engine's MIDI as the message thread drains it.

#include "shell/MidiController.h"

#include "Common/MidiTrafficLog.h"

#include <algorithm>
#include <set>

namespace
{
// Puts a juce::MidiOutput behind the OutputDevice interface and owns it, so destroying this object
// closes the port.
struct JuceOutputDevice final : MidiController::OutputDevice
{
    explicit JuceOutputDevice (std::unique_ptr<juce::MidiOutput> d) : device (std::move (d)) {}
    void sendNow (const juce::MidiMessage& message) override { device->sendMessageNow (message); }
    std::unique_ptr<juce::MidiOutput> device;
};

// Every message sent to an output is in the traffic log the control API reads.
void sendAndLog (MidiController::ExclusiveOutputSession::State& entry, const juce::MidiMessage& message)
{
    // The caller holds entry.sendLock and has checked that the device is not null.
    entry.device->sendNow (message);
    Virodad::TestHostIo::midiTrafficLog().recordOutput (message, entry.name);
}

// Takes the device away once the send in progress has returned.
void closeEntry (MidiController::ExclusiveOutputSession::State& entry)
{
    // Declared outside the locked scope, so the port is closed after sendLock is released.
    std::unique_ptr<MidiController::OutputDevice> closing;
    {
        const std::lock_guard<std::mutex> hold (entry.sendLock);
        // The move leaves a null device in the shared record. Sessions and senders that still hold
        // the record test for that under sendLock.
        closing = std::move (entry.device);
    }
}
} // namespace

std::unique_ptr<MidiController::OutputDevice> MidiController::openSystemOutput (const juce::String& identifier)
{
    if (auto device = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputDevice> (std::move (device));
    return nullptr;
}

// A claim lasts as long as its session. Resetting the flag lets acquireExclusiveOutput hand the
// same output out again.
MidiController::ExclusiveOutputSession::~ExclusiveOutputSession()
{
    if (entry != nullptr)
        entry->sending.store (0);
}

bool MidiController::ExclusiveOutputSession::sendNow (const juce::MidiMessage& message)
{
    if (entry == nullptr)
        return false;
    const std::lock_guard<std::mutex> hold (entry->sendLock);
    // The output was closed while this session still held its record, so the transfer learns from
    // the false that nothing was sent.
    if (entry->device == nullptr)
        return false;
    sendAndLog (*entry, message);
    return true;
}

// Reconciles the open outputs with the configured ones: wanted ports that are still open are kept,
// new ones are opened, the new list is published, and only then are the leftovers closed. Ports
// are opened and closed without outputLock, which is held just for copying the list.
void MidiController::openMidiOutputs (const std::vector<Virodad::ConfiguredMidiPort>& configured)
{
    const auto offered = availableOutputs ? availableOutputs() : juce::Array<juce::MidiDeviceInfo>();
    std::vector<std::shared_ptr<ExclusiveOutputSession::State>> current, reusable;
    {
        // An output the system dropped is not reused: its handle died with the device.
        const juce::SpinLock::ScopedLockType hold (outputLock);
        // The full list, missing outputs included, is needed at the end to find the entries that
        // must be closed.
        current = outputs;
        for (const auto& e : outputs)
            if (!e->missing)
                reusable.push_back (e);
    }

    std::vector<std::shared_ptr<ExclusiveOutputSession::State>> next;
    std::set<juce::String> taken;
    juce::StringArray failed;
    for (const auto& wanted : configured)
    {
        // The first enabled entry for an identifier wins. The insert comes last in the test, so a
        // disabled entry does not use up its identifier: a disabled A followed by an enabled A
        // still opens A.
        if (!wanted.enabled || wanted.id.isEmpty() || !taken.insert (wanted.id).second)
            continue;
        const auto* device = std::find_if (offered.begin(), offered.end(),
                                           [&] (const auto& d) { return d.identifier == wanted.id; });
        // A port the system does not offer is skipped without being reported as a failure. If it
        // was open, it is absent from the new list and gets closed below.
        if (device == offered.end())
            continue;
        auto kept = std::find_if (reusable.begin(), reusable.end(), [&] (const auto& e) { return e->identifier == wanted.id; });
        // Reusing the record itself, not a copy, keeps a running transfer's session and its claim
        // valid across the reconcile.
        auto entry = kept != reusable.end() ? *kept : std::make_shared<ExclusiveOutputSession::State>();
        bool open = false;
        {
            // A transfer sending through a kept output reads its name: the record changes between sends.
            const std::lock_guard<std::mutex> hold (entry->sendLock);
            entry->identifier = wanted.id;
            entry->name = device->name.isNotEmpty() ? device->name : wanted.name;
            entry->port = std::max (1, wanted.port);
            entry->enabled = true;
            entry->driver = wanted.driver;
            open = entry->device != nullptr;
        }
        if (!open)
        {
            // Called without sendLock or outputLock, so a slow open holds up no sender.
            auto opened = openOutputDevice ? openOutputDevice (wanted.id) : nullptr;
            if (opened == nullptr)
            {
                // Left out of the list, so the next reconcile tries it again; named as configured.
                failed.add (wanted.name.isNotEmpty() ? wanted.name : wanted.id);
                continue;
            }
            ++outputOpenCount;
            const std::lock_guard<std::mutex> hold (entry->sendLock);
            entry->device = std::move (opened);
        }
        next.push_back (std::move (entry));
    }
    {
        // The old entries are also held by the copy in current, so replacing the list does not
        // close their ports under the spin lock.
        const juce::SpinLock::ScopedLockType hold (outputLock);
        outputs = next;
    }
    // Entries are compared by pointer, not by identifier. A missing output that was opened again
    // has a new record under the same identifier, and its old record is closed here.
    for (auto& e : current)
        if (std::find (next.begin(), next.end(), e) == next.end())
            closeEntry (*e);

    // Reported last, when the new list is in place and the old ports are closed, so the callback
    // sees the finished state.
    if (!failed.isEmpty() && onOpenFailed)
        onOpenFailed ("Failed to open MIDI output(s):\n" + failed.joinIntoString ("\n"));
}

void MidiController::clearOutputs()
{
    std::vector<std::shared_ptr<ExclusiveOutputSession::State>> removed;
    {
        const juce::SpinLock::ScopedLockType hold (outputLock);
        // The swap empties the list at once. closeEntry can wait for a send in progress, and that
        // wait must not happen under the spin lock.
        removed.swap (outputs);
    }
    for (auto& e : removed)
        closeEntry (*e);
}

void MidiController::addOutput (const juce::String& identifier, const juce::String& name, std::unique_ptr<OutputDevice> device)
{
    // The record is filled before it is listed, so no reader of the list sees it half made.
    auto entry = std::make_shared<ExclusiveOutputSession::State>();
    entry->identifier = identifier;
    entry->name = name;
    entry->device = std::move (device);
    const juce::SpinLock::ScopedLockType hold (outputLock);
    outputs.push_back (std::move (entry));
}

std::vector<Virodad::ConfiguredMidiPort> MidiController::snapshotMidiOutputEntries() const
{
    std::vector<Virodad::ConfiguredMidiPort> list;
    const juce::SpinLock::ScopedLockType hold (outputLock);
    for (const auto& e : outputs)
        list.push_back ({e->identifier, e->name, e->enabled, e->port, e->driver});
    return list;
}

// Gives out at most one session per output at a time. The result is null when the identifier is
// not listed, its device is closed, or another session holds the claim.
std::shared_ptr<MidiController::ExclusiveOutputSession> MidiController::acquireExclusiveOutput (const juce::String& identifier)
{
    const juce::SpinLock::ScopedLockType hold (outputLock);
    for (const auto& e : outputs)
    {
        if (e->identifier != identifier || e->device == nullptr)
            continue;
        int expected = 0;
        // Testing and setting the flag is one atomic step: of two callers that both find 0, one
        // gets the session and the other gets null.
        if (!e->sending.compare_exchange_strong (expected, 1))
            return {};
        const std::lock_guard<std::mutex> creating (e->sendLock);
        return std::make_shared<ExclusiveOutputSession> (e);
    }
    return {};
}

bool MidiController::sendToOutput (const juce::String& identifierOrName, const juce::MidiBuffer& buffer)
{
    // The message thread never waits here: a list being edited, or an output
    // busy with a transfer's message, lets these messages go unsent.
    std::shared_ptr<ExclusiveOutputSession::State> target;
    {
        const juce::SpinLock::ScopedTryLockType hold (outputLock);
        if (!hold.isLocked())
            return false;
        const auto byIdentifier = std::find_if (outputs.begin(), outputs.end(),
                                                [&] (const auto& e) { return e->identifier == identifierOrName; });
        const auto byName = std::find_if (outputs.begin(), outputs.end(),
                                          [&] (const auto& e) { return e->name == identifierOrName; });
        // An identifier match wins over a name match, even when the entry with the matching name
        // stands earlier in the list.
        target = byIdentifier != outputs.end() ? *byIdentifier : byName != outputs.end() ? *byName : nullptr;
    }
    if (target == nullptr)
        return false;
    // An empty buffer for a listed output therefore counts as sent.
    bool allSent = true;
    for (const auto metadata : buffer)
    {
        // The lock is tried afresh for each message, so a busy moment costs only that message. If
        // the second of three finds the output busy, the first and third still go out and the
        // result is false.
        const std::unique_lock<std::mutex> hold (target->sendLock, std::try_to_lock);
        if (!hold.owns_lock())
        {
            allSent = false;
            continue;
        }
        // The output was closed after the lookup, so the remaining messages have nowhere to go.
        if (target->device == nullptr)
            return false;
        // The caller has put the engine's messages in the traffic already.
        target->device->sendNow (metadata.getMessage());
    }
    return allSent;
}

void MidiController::sendToOpenOutputs (const juce::MidiBuffer& buffer)
{
    std::vector<std::shared_ptr<ExclusiveOutputSession::State>> targets;
    {
        const juce::SpinLock::ScopedTryLockType hold (outputLock);
        if (!hold.isLocked())
            return;
        // The copied pointers keep the records alive once the lock is gone, even if the list is
        // replaced during the sends.
        targets = outputs;
    }
    for (const auto metadata : buffer)
        for (const auto& target : targets)
        {
            // Messages form the outer loop, so each one is offered to all outputs before the next.
            // A busy or closed output misses it without holding up the others.
            const std::unique_lock<std::mutex> hold (target->sendLock, std::try_to_lock);
            if (hold.owns_lock() && target->device != nullptr)
                target->device->sendNow (metadata.getMessage());
        }
}
