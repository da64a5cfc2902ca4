/*
 * Keeps one gain in two forms; -100 dB or less becomes exactly 0.
 */
#include "engine/HostAudioProcessor.h"

#include <cmath>

void HostAudioProcessor::setPreEffectGainDb (float db) noexcept
{
    preEffectGainDb.store (db);
    preEffectGainLinear.store (db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f));
}
