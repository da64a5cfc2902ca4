/*
 * Hands tempo, beat, play state and MIDI to each slot's modulator bank before advancing it, so the
 * block is processed with its own inputs.
 */
#include "engine/ChainModulators.h"

void runChainModulators (const EffectChainPayload& chain, double tempo, double beat, bool playing,
                         const juce::MidiBuffer* midi, int numSamples) noexcept
{
    for (auto* slot : chain)
    {
        if (slot == nullptr)
            continue;

        auto& bank = slot->modulators;
        bank.tempo = (float)tempo;
        bank.beat = beat;
        bank.playing = playing;
        if (midi != nullptr)
            bank.scanMidi (*midi);
        bank.processBlock (numSamples);
    }
}
