/*
 * Rewrites note-on velocities through a 128-entry table and records each incoming velocity in a
 * ring that the editor polls. The table is rebuilt from the curve nodes on construction, on
 * prepare and when a block finds the dirty flag set. A table that changes nothing lets a block
 * pass without being copied.
 */
#include "effects/processors/VelocityCurveMidiProcessor.h"

#include <algorithm>

VelocityCurveMidiProcessor::VelocityCurveMidiProcessor()
{
    rebuild (state);
}

void VelocityCurveMidiProcessor::prepareToPlay (double)
{
    output.ensureSize (2048);
    rebuild (state);
}

void VelocityCurveMidiProcessor::applyPendingState()
{
    // The exchange clears the flag before the state is fetched, so an update arriving during the
    // rebuild sets it again and is handled by the next call.
    if (pendingStateDirty.exchange (false))
        rebuild (acquireLatestState());
}

void VelocityCurveMidiProcessor::rebuild (const VelocityCurveMidiState& s) noexcept
{
    table = buildVelocityCurveTable (s.nodeX, s.nodeY);
    identity = true;
    for (int v = 0; v < 128; ++v)
        identity = identity && table[(size_t)v] == v;
}

void VelocityCurveMidiProcessor::remember (int velocity) noexcept
{
    const auto count = recentCount.load (std::memory_order_relaxed);
    // The slot is filled before the count is released; the other order could show the editor a
    // count whose entry is not yet written.
    recentVelocities[count % (std::uint32_t) recentCapacity].store ((std::uint8_t) velocity, std::memory_order_relaxed);
    recentCount.store (count + 1, std::memory_order_release);
}

void VelocityCurveMidiProcessor::processMidi (juce::MidiBuffer& midi, double, double, int)
{
    applyPendingState();
    if (identity)
    {
        for (const auto meta : midi)
            if (meta.getMessage().isNoteOn())
                remember (meta.getMessage().getVelocity());
        return;
    }

    output.clear();
    for (const auto meta : midi)
    {
        auto m = meta.getMessage();
        if (m.isNoteOn())
        {
            const int v = m.getVelocity();
            remember (v);
            // The table's uint8 entry selects the raw 1..127 overload of noteOn; a float would be
            // taken as a 0..1 velocity.
            m = juce::MidiMessage::noteOn (m.getChannel(), m.getNoteNumber(), table[(size_t)v]);
        }
        output.addEvent (m, meta.samplePosition);
    }
    midi.swapWith (output);
}

int VelocityCurveMidiProcessor::takeRecentVelocities (std::uint32_t& seen, std::array<std::uint8_t, 32>& out) const noexcept
{
    const auto count = getRecentCount();
    // Unsigned subtraction stays right when the count wraps. With seen 10 and count 50, 40 are
    // new, so the newest 32 are read, indices 18 to 49.
    const auto fresh = std::min<std::uint32_t> (count - seen, (std::uint32_t) recentCapacity);
    for (std::uint32_t i = 0; i < fresh; ++i)
        out[i] = getRecentVelocity (count - fresh + i);
    seen = count;
    return (int) fresh;
}
