#include "effects/processors/VelocityCurveMidiProcessor.h"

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
    recentVelocities[(size_t)(recentCount % 32)] = (std::uint8_t)velocity;
    ++recentCount;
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
            m = juce::MidiMessage::noteOn (m.getChannel(), m.getNoteNumber(), table[(size_t)v]);
        }
        output.addEvent (m, meta.samplePosition);
    }
    midi.swapWith (output);
}
