/*
 * Registers the effect's parameters and runs its kernel over each block, in one call or in
 * consecutive pieces. Speed and stereo width are the two parameters whose ramps split a block; the
 * rest are read from the state at each kernel call.
 */
#include "effects/processors/UniVibeEffectProcessor.h"

#include "Common/SyncDivision.h"
#include "effects/framework/ModulationSubBlocks.h"

UniVibeEffectProcessor::UniVibeEffectProcessor()
{
    // The handles of speed and width are kept because processBlock plans its pieces from them.
    speedRamp = addModulatableParameter ("speed", state.speed.data(), 0.5f, 8.0f);
    addModulatableParameter ("depth", state.depth.data(), 0.0f, 1.0f);
    addModulatableParameter ("intensity", state.intensity.data(), 0.0f, 1.0f);
    widthRamp = addModulatableParameter ("stereoWidth", state.stereoWidth.data(), 0.0f, 1.0f);
    addModulatableParameter ("volume", state.volume.data(), 0.0f, 1.0f);
    addModulatableParameter ("vintage", state.vintage.data(), 0.0f, 1.0f);
}

void UniVibeEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    // Synced, the tempo sets the speed (the knob's when there is no tempo) and
    // a speed modulation only cuts the block.
    const bool synced = state.tempoSync;
    const float knobSpeed = state.speed.load();
    const float syncedSpeed = tempo > 1.0e-6f ? (float)Virodad::tempoSyncRateHz (state.syncDivision, tempo) : knobSpeed;

    const auto plan = planSubBlocks ({speedRamp, widthRamp});
    if (plan.count <= 1)
    {
        kernel.process (buffer, 0, buffer.getNumSamples(), state.mode, synced ? syncedSpeed : knobSpeed, state.depth,
                        state.intensity, state.stereoWidth, state.volume, state.vintage, true);
        return;
    }

    const int n = buffer.getNumSamples();
    for (int j = 0; j < plan.count; ++j)
    {
        // Multiplying before dividing makes the pieces meet without gaps: 100 samples in 3 pieces
        // give 0-33, 33-66 and 66-100. With more pieces than samples some are empty and skipped.
        const int from = j * n / plan.count, to = (j + 1) * n / plan.count;
        if (to <= from)
            continue;
        // Tempo sync outranks modulation, which outranks the knob.
        const float speed = synced ? syncedSpeed : modulated (speedRamp) ? segmentMean (speedRamp, j) : knobSpeed;
        const float width = modulated (widthRamp) ? segmentMean (widthRamp, j) : state.stereoWidth.load();
        kernel.process (buffer, from, to - from, state.mode, speed, state.depth, state.intensity, width, state.volume,
                        state.vintage, true);
    }
}
