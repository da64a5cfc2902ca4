#pragma once

#include "interchange/sysex/SysExFile.h"

#include <functional>

// The sending loop of a SysEx transfer. It runs on the transfer job's thread
// and reaches the MIDI output, the cancel flag, the progress display and the
// clock only through the callbacks, so it reads nothing else.
namespace Virodad
{
struct SysExSendResult
{
    juce::int32 sent = 0;
    bool cancelled = false;
    bool failed = false;
};

// The pause after each message but the last is cut into slices of at most
// 10 ms, so that a cancel takes effect at once even with a long delay.
// Each callback may be empty; without send every message fails.
SysExSendResult sendSysExMessagesPaced (const SysExFile& file, juce::int32 delayMs,
                                        const std::function<bool (const juce::MidiMessage&)>& send,
                                        const std::function<bool()>& shouldStop,
                                        const std::function<void (int sent, int total)>& progress,
                                        const std::function<void (int milliseconds)>& sleep);
} // namespace Virodad
