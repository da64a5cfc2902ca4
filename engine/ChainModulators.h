#pragma once

#include "engine/EffectSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Render thread: advances the modulator bank of every slot of a chain by one
// block, in chain order: tempo, beat and playing stored, the block's MIDI
// scanned (none when midi is null), then the block processed.
void runChainModulators (const EffectChainPayload& chain, double tempo, double beat, bool playing,
                         const juce::MidiBuffer* midi, int numSamples) noexcept;
