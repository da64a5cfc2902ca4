#pragma once

#include "effects/framework/StatefulMidiEffectProcessor.h"
#include "effects/processors/VelocityCurveMidiState.h"

#include <array>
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

    // Read by the editor without a lock: a torn read only misplaces a dot.
    std::array<std::uint8_t, 32> recentVelocities{};
    int recentCount = 0;

private:
    void rebuild (const VelocityCurveMidiState& s) noexcept;
    void remember (int velocity) noexcept;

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
