/*
 * Feeds the phaser kernel one block at a time with the current settings and an LFO rate worked out
 * from them and the tempo.
 */
#include "effects/processors/PhaserEffectProcessor.h"

#include "effects/dsp/ModulationShapes.h"

PhaserEffectProcessor::PhaserEffectProcessor()
{
    // Modulation writes straight into the state record, so getState's source and the live values
    // are the same fields.
    addModulatableParameter ("rate", state.rate.data(), 0.05f, 10.0f);
    addModulatableParameter ("depth", state.depth.data(), 0.0f, 1.0f);
    addModulatableParameter ("feedback", state.feedback.data(), -1.0f, 1.0f);
    addModulatableParameter ("stereoWidth", state.stereoWidth.data(), 0.0f, 1.0f);
}

void PhaserEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const auto rate = (float)ModulationShapes::lfoRateHz (state.rate, state.tempoSync, state.syncDivision, tempo);
    kernel.process (buffer, state.mode, rate, state.depth, state.feedback, state.stages, state.stereoWidth);
}
