#pragma once

#include "effects/framework/StatefulMidiEffectProcessor.h"
#include "effects/processors/VelocityCurveMidiState.h"

#include <array>
#include <atomic>
#include <cstdint>

// "midi_velocity_curve": maps note-on velocities through the curve table and
// keeps the last 32 played velocities for the editor. Notes keep their
// numbers, so nothing can hang.
class VelocityCurveMidiProcessor : public StatefulMidiEffectProcessor<VelocityCurveMidiState>
{
public:
    VelocityCurveMidiProcessor();

    void prepareToPlay (double sampleRate) override;
    void processMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) override;
    void reset() override {}
    void applyPendingState() override;
    void updateFromState() override { pendingStateDirty.store (true); }

    const std::array<std::uint8_t, 128>& velocityTable() const noexcept { return table; }
    bool isIdentity() const noexcept { return identity; }

    // The last 32 note-on velocities, before the curve. Hand-off: the audio
    // thread stores an entry (relaxed), then the running count (release); the
    // editor reads the count (acquire), then the entries it has not seen. An
    // entry overwritten meanwhile only misplaces a dot. Retire rule: lives as
    // long as the processor.
    static constexpr int recentCapacity = 32;
    std::uint32_t getRecentCount() const noexcept { return recentCount.load (std::memory_order_acquire); }
    std::uint8_t getRecentVelocity (std::uint32_t index) const noexcept
    {
        return recentVelocities[index % (std::uint32_t) recentCapacity].load (std::memory_order_relaxed);
    }
    // The velocities played since `seen` (a count from an earlier call), oldest
    // first, at most the newest 32; `seen` becomes the current count.
    int takeRecentVelocities (std::uint32_t& seen, std::array<std::uint8_t, 32>& out) const noexcept;

private:
    void rebuild (const VelocityCurveMidiState& s) noexcept;
    void remember (int velocity) noexcept;

    std::array<std::atomic<std::uint8_t>, recentCapacity> recentVelocities{};
    std::atomic<std::uint32_t> recentCount{0};
    std::array<std::uint8_t, 128> table{};
    bool identity = true;
    juce::MidiBuffer output;
};

// "midi_monitor": passes MIDI untouched; it carries the monitor's view state.
class MidiMonitorMidiProcessor : public StatefulMidiEffectProcessor<MidiMonitorState>
{
public:
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer&, double, double, int) override {}
    void reset() override {}
};
