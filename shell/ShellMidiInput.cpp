/*
 * Decides what an incoming MIDI message does to its track's channel values and whether it travels
 * on. The mapping finds the track's targets, asks the claimed-controller table whether a mapped
 * control owns the controller, then writes an atomic or reports a program change. The table packs
 * 16 channels of 128 controllers into 32 atomic words, so the input thread reads it without a
 * lock.
 */
#include "shell/ShellMidiInput.h"

namespace Virodad
{
int ClaimedControllerTable::bitIndex (int channel, int controller) noexcept
{
    // Clamping keeps the index within 0 to 2047, the size of the table. Channel 2, controller 7
    // gives 135: word 2, bit 7.
    return (juce::jlimit (1, 16, channel) - 1) * 128 + juce::jlimit (0, 127, controller);
}

void ClaimedControllerTable::replaceAll (const std::array<std::uint64_t, 32>& next) noexcept
{
    // Each word is replaced atomically, the table as a whole is not: a reader may meet new words
    // beside old ones.
    for (size_t i = 0; i < next.size(); ++i)
        bits[i].store (next[i], std::memory_order_release);
}

void ClaimedControllerTable::set (int channel, int controller, bool claimed) noexcept
{
    // The atomic or/and changes one bit and keeps a simultaneous change to another bit of the same
    // word.
    const int i = bitIndex (channel, controller);
    const auto mask = std::uint64_t (1) << (i % 64);
    if (claimed)
        bits[(size_t)(i / 64)].fetch_or (mask, std::memory_order_acq_rel);
    else
        bits[(size_t)(i / 64)].fetch_and (~mask, std::memory_order_acq_rel);
}

bool ClaimedControllerTable::isClaimed (int channel, int controller) const noexcept
{
    const int i = bitIndex (channel, controller);
    return ((bits[(size_t)(i / 64)].load (std::memory_order_acquire) >> (i % 64)) & 1u) != 0;
}

MidiRouteResult applyStandardChannelMapping (const juce::MidiMessage& message,
                                             const std::function<MidiChannelTargets (int)>& targetsOf,
                                             const ClaimedControllerTable& claimed,
                                             const std::function<void (int, int)>& programChange)
{
    const int channel = message.getChannel();
    // JUCE reports channel 0 for messages without one, such as SysEx; they pass on unconsumed.
    if (channel < 1 || channel > 16 || !targetsOf)
        return {};
    const auto targets = targetsOf (channel - 1);
    // Only volume is tested, so whoever supplies targets must set pan and expression along with
    // it.
    if (targets.volume == nullptr)
        return {};
    if (message.isController())
    {
        const int cc = message.getControllerNumber();
        const float v = (float)juce::jlimit (0, 127, message.getControllerValue());
        if (claimed.isClaimed (channel, cc))
            return {};
        switch (cc)
        {
        case 7:
            // Squaring gives finer steps at the quiet end: 64 becomes about 0.25.
            targets.volume->store ((v / 127.0f) * (v / 127.0f), std::memory_order_relaxed);
            return {true, false};
        case 10:
            // 64 is the exact centre and 127 gives 1; 0 would give about -1.016, hence the clamp.
            targets.pan->store (juce::jlimit (-1.0f, 1.0f, (v - 64.0f) / 63.0f), std::memory_order_relaxed);
            return {true, false};
        case 11:
            targets.expression->store (v / 127.0f, std::memory_order_relaxed);
            return {true, false};
        case 64:
        case 120:
        case 123:
            return {true, true};
        default:
            return {};
        }
    }
    if (message.isProgramChange() && programChange)
    {
        // Whether the track holds a built-in instrument is decided on the
        // message thread, where the instrument pointers live; the message
        // still reaches the engine for a hosted one.
        // A data byte is seven bits; a device that sends more is read as MIDI would.
        programChange (channel - 1, message.getProgramChangeNumber() & 0x7f);
        return {true, true};
    }
    return {};
}

bool passesDuringTutorial (const juce::MidiMessage& message) noexcept
{
    // The `true` counts a note-on with velocity 0 as a note-off, which many keyboards send on
    // release.
    return message.isNoteOff (true) || message.isAllNotesOff() || message.isAllSoundOff();
}
} // namespace Virodad
