#pragma once

#include "instruments/analogdrums/DrumVoice.h"

#include <memory>

// The drum machine's model catalogue: per category its ordered models with
// their display names and loudness compensation, and the voice factory.
namespace AnalogDrums
{
int modelCount (int category) noexcept;
const char* modelName (int category, int model) noexcept;
float modelGain (int category, int model) noexcept;
// The voice class of the catalogue row (index 0 of the category for an index
// outside 1..count-1; a KickVoice for an unknown category).
std::unique_ptr<DrumVoice> makeVoice (int category, int model);
// makeVoice with the row's model gain set.
std::unique_ptr<DrumVoice> createVoice (int category, int model);
} // namespace AnalogDrums
