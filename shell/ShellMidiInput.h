#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace Virodad
{
// Which (channel, controller) pairs a mapped control takes, readable from the
// MIDI input thread. The message thread rebuilds it from the mapped controls'
// links; a read between two rebuilds sees the old or the new bit, never a torn one.
class ClaimedControllerTable
{
public:
    // Message thread.
    void replaceAll (const std::array<std::uint64_t, 32>& next) noexcept;
    void set (int channel, int controller, bool claimed) noexcept;
    // Any thread; channel 1..16, controller 0..127.
    bool isClaimed (int channel, int controller) const noexcept;
    static int bitIndex (int channel, int controller) noexcept;

private:
    std::array<std::atomic<std::uint64_t>, 32> bits{};
};

// The values of an engine track that the channel mapping sets; null when
// the track does not exist.
struct MidiChannelTargets
{
    std::atomic<float>* volume = nullptr;
    std::atomic<float>* pan = nullptr;
    std::atomic<float>* expression = nullptr;
};

struct MidiRouteResult
{
    bool consumed = false;
    bool passOn = true;
};

// The standard channel mapping: MIDI channel n addresses engine track n - 1.
// Controllers 7, 10 and 11 set the track's channel volume ((v/127) squared),
// pan ((v-64)/63) and expression (v/127), unless a mapped control takes them;
// 64, 120 and 123 are consumed and passed on; a program change goes to
// `programChange` (track, program). MIDI input thread.
MidiRouteResult applyStandardChannelMapping (const juce::MidiMessage& message,
                                             const std::function<MidiChannelTargets (int track)>& targets,
                                             const ClaimedControllerTable& claimed,
                                             const std::function<void (int track, int program)>& programChange);

// While a tutorial runs, incoming MIDI is dropped, except what ends notes:
// a key held when it started must still be released.
bool passesDuringTutorial (const juce::MidiMessage& message) noexcept;
} // namespace Virodad
