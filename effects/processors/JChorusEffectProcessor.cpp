/*
 * Runs one of two chorus kernels on each block, at an LFO rate worked out once per block from the
 * rate, sync switch, division and tempo. Mode 4 picks the CE-1 kernel; any other mode goes to the
 * classic kernel, which is given the mode number.
 */
#include "effects/processors/JChorusEffectProcessor.h"

#include "effects/dsp/ModulationShapes.h"

JChorusEffectProcessor::JChorusEffectProcessor()
{
    addModulatableParameter ("rate", state.rate.data(), 0.1f, 5.0f);
    addModulatableParameter ("depth", state.depth.data(), 0.0f, 1.0f);
    addModulatableParameter ("mix", state.mix.data(), 0.0f, 1.0f);
    addModulatableParameter ("width", state.width.data(), 0.0f, 1.0f);
}

void JChorusEffectProcessor::prepareToPlay (double sampleRate, int)
{
    classic.prepare (sampleRate);
    ce1.prepare (sampleRate);
}

void JChorusEffectProcessor::reset()
{
    classic.reset();
    ce1.reset();
}

double JChorusEffectProcessor::currentRateHz() const noexcept
{
    return ModulationShapes::lfoRateHz (state.rate, state.tempoSync, state.syncDivision, tempo);
}

void JChorusEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const auto rate = (float)currentRateHz();
    const bool wantCe1 = state.mode == 4;
    // Only the selected kernel is fed, so the one being switched to may still hold audio from its
    // last run. Clearing it on the change keeps that old tail out of the output.
    if (wantCe1 != ce1InUse)
    {
        if (wantCe1)
            ce1.reset();
        else
            classic.reset();
        ce1InUse = wantCe1;
    }
    if (wantCe1)
        ce1.process (buffer, rate, state.depth, state.mix, state.width);
    else
        classic.process (buffer, rate, state.depth, state.mix, state.width, state.mode);
}
