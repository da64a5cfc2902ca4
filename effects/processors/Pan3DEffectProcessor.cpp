/*
 * Moves the two input channels as two sources along a motion path and renders them in place
 * through the binaural panner. processBlock turns the rate into a phase, the phase into two
 * positions, and hands these to the panner before it renders. Settings arrive through atomics; the
 * applied copies of speed and strength are also the targets of modulation, so applyPendingState
 * overwrites them just when a new state has come in. prepareToPlay and reset place the sources at
 * the stored positions until the first block moves them.
 */
#include "effects/processors/Pan3DEffectProcessor.h"

#include "Common/SyncDivision.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

Pan3DEffectProcessor::Pan3DEffectProcessor()
{
    addModulatableParameter ("speed", &appliedSpeed, 0.01f, 10.0f, 0);
    addModulatableParameter ("strength", &appliedStrength, 0.0f, 1.0f, 0);
}

void Pan3DEffectProcessor::setState (const juce::var& v)
{
    const auto s = Pan3DState::fromVar (v);
    pending.enabled.store (s.enabled, relaxed);
    pending.preset.store (s.preset, relaxed);
    pending.speed.store (s.speed, relaxed);
    pending.lx.store (s.lx, relaxed);
    pending.ly.store (s.ly, relaxed);
    pending.lz.store (s.lz, relaxed);
    pending.rx.store (s.rx, relaxed);
    pending.ry.store (s.ry, relaxed);
    pending.rz.store (s.rz, relaxed);
    pending.monoInput.store (s.monoInput, relaxed);
    pending.strength.store (s.strength, relaxed);
    pending.tempoSync.store (s.tempoSync, relaxed);
    pending.syncDivision.store (s.syncDivision, relaxed);
    // Raised last and with release order: the acquire exchange in applyPendingState that sees the
    // flag also sees the stores above it.
    pendingStateDirty.store (true, std::memory_order_release);
}

// Reads the pending fields and not the applied copies, so a saved state holds the values that were
// set, without modulation.
Pan3DState Pan3DEffectProcessor::pendingState() const noexcept
{
    Pan3DState s;
    s.enabled = pending.enabled.load (relaxed);
    s.preset = pending.preset.load (relaxed);
    s.speed = pending.speed.load (relaxed);
    s.lx = pending.lx.load (relaxed);
    s.ly = pending.ly.load (relaxed);
    s.lz = pending.lz.load (relaxed);
    s.rx = pending.rx.load (relaxed);
    s.ry = pending.ry.load (relaxed);
    s.rz = pending.rz.load (relaxed);
    s.monoInput = pending.monoInput.load (relaxed);
    s.strength = pending.strength.load (relaxed);
    s.tempoSync = pending.tempoSync.load (relaxed);
    s.syncDivision = pending.syncDivision.load (relaxed);
    s.limit();
    return s;
}

juce::var Pan3DEffectProcessor::getState() const
{
    return pendingState().toVar();
}

void Pan3DEffectProcessor::applyPendingState()
{
    // The flag is cleared before the loads, so a state set meanwhile raises it again and is taken
    // at the next call.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    appliedSpeed = juce::jlimit (0.01f, 10.0f, pending.speed.load (relaxed));
    appliedStrength = juce::jlimit (0.0f, 1.0f, pending.strength.load (relaxed));
    appliedTempoSync = pending.tempoSync.load (relaxed);
    appliedDivision = pending.syncDivision.load (relaxed);
}

void Pan3DEffectProcessor::setStaticPositions() noexcept
{
    panner.setLeftPosition (pending.lx.load (relaxed), pending.ly.load (relaxed), pending.lz.load (relaxed));
    panner.setRightPosition (pending.rx.load (relaxed), pending.ry.load (relaxed), pending.rz.load (relaxed));
}

void Pan3DEffectProcessor::prepareToPlay (double rate, int block)
{
    sampleRate = rate;
    blockSize = std::max (1, block);
    panner.prepare (rate, blockSize);
    // Loading is tried here and not in processBlock; after a failure the next prepareToPlay tries
    // again.
    if (!panner.getDataSet().isLoaded())
    {
        if (panner.ensureLoaded())
            panner.prepare (rate, blockSize); // resample to the rate and size the sources for the new set
        else
            juce::Logger::writeToLog ("[Pan3D] HRTF dataset unavailable; Pan3D will bypass.");
    }
    // Must come before setMix, which uses appliedStrength.
    applyPendingState();
    panner.setMonoInput (pending.monoInput.load (relaxed));
    panner.setMix (juce::jlimit (0.0f, 1.0f, appliedStrength));
    setStaticPositions();
}

void Pan3DEffectProcessor::reset()
{
    if (sampleRate > 0.0)
        panner.prepare (sampleRate, blockSize);
    panner.setMonoInput (pending.monoInput.load (relaxed));
    applyPendingState();
    panner.setMix (juce::jlimit (0.0f, 1.0f, appliedStrength));
    setStaticPositions();
    phase = 0.0;
}

void Pan3DEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    if (n == 0 || buffer.getNumChannels() < 2)
        return;
    // Sync needs a positive tempo; without one the free speed applies.
    const double rate =
        appliedTempoSync && tempo > 1.0e-6f ? Virodad::tempoSyncRateHz (appliedDivision, tempo) : (double)appliedSpeed;
    const int preset = juce::jlimit (0, 8, pending.preset.load (relaxed));
    // Radians, advanced once per block, so the positions are set once per block too. At 0.1 cycles
    // per second, 480 samples at 48000 Hz add about 0.0063.
    phase += rate * juce::MathConstants<double>::twoPi * n / sampleRate;
    // "Drift" repeats only after 16 cycles.
    const double wrap = preset == 8 ? 32.0 * juce::MathConstants<double>::pi : juce::MathConstants<double>::twoPi;
    // fmod keeps the remainder, so the motion runs on without a jump. It also covers a change away
    // from preset 8: a phase of 20 becomes about 1.15.
    if (phase > wrap)
        phase = std::fmod (phase, wrap);
    // Of the stored coordinates only lz and rz shape the path; the x and y values act in
    // setStaticPositions alone.
    const auto p = Virodad::pan3dMotionPositions (preset, (float)phase, pending.lz.load (relaxed), pending.rz.load (relaxed));
    panner.setLeftPosition (p.lx, p.ly, p.lz);
    panner.setRightPosition (p.rx, p.ry, p.rz);
    panner.setMonoInput (pending.monoInput.load (relaxed));
    panner.setMix (juce::jlimit (0.0f, 1.0f, appliedStrength));
    buffer.setNotClear();
    panner.process (buffer.getReadPointer (0), buffer.getReadPointer (1), buffer.getWritePointer (0),
                    buffer.getWritePointer (1), n);
}
