/*
 * Marks listed MIDI inputs and outputs whose identifiers the system no longer offers, and answers
 * questions about those marks. A refresh takes inputLock and then outputLock, never both at once.
 * Marks are only set here, not cleared, so a device that comes back stays marked while its entry
 * lives.
 */
#include "Common/EditorRoutines.h"
#include "shell/MidiController.h"

void MidiController::refreshMissingDevices()
{
    // The system is asked before either lock is taken: only the walks hold them.
    const auto ins = Virodad::midiDeviceIdentifiers (availableInputs ? availableInputs() : juce::Array<juce::MidiDeviceInfo>());
    // An unset source stands for a system that offers no devices.
    const auto outs = Virodad::midiDeviceIdentifiers (availableOutputs ? availableOutputs() : juce::Array<juce::MidiDeviceInfo>());
    {
        const juce::SpinLock::ScopedLockType hold (inputLock);
        for (auto& entry : inputs)
            if (!ins.contains (entry.identifier))
                entry.missing = true;
    }
    const juce::SpinLock::ScopedLockType hold (outputLock);
    for (auto& entry : outputs)
        if (!outs.contains (entry->identifier))
            entry->missing = true;
}

bool MidiController::isInputMissing (const juce::String& identifier) const
{
    const juce::SpinLock::ScopedLockType hold (inputLock);
    for (const auto& entry : inputs)
        if (entry.identifier == identifier)
            return entry.missing;
    // An identifier that is not listed counts as not missing.
    return false;
}

bool MidiController::isOutputMissing (const juce::String& identifier) const
{
    const juce::SpinLock::ScopedLockType hold (outputLock);
    for (const auto& entry : outputs)
        if (entry->identifier == identifier)
            return entry->missing;
    return false;
}

bool MidiController::hasUnmarkedDevices() const
{
    {
        // The inner scope releases inputLock before outputLock is taken, as in
        // refreshMissingDevices.
        const juce::SpinLock::ScopedLockType hold (inputLock);
        for (const auto& entry : inputs)
            if (!entry.missing)
                return true;
    }
    const juce::SpinLock::ScopedLockType hold (outputLock);
    for (const auto& entry : outputs)
        if (!entry->missing)
            return true;
    return false;
}
