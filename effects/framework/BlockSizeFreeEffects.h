#pragma once

#include <juce_core/juce_core.h>

class InternalEffectProcessor;

namespace Virodad
{
// The block an offline render may use instead of the live one when nothing
// in the song depends on the block size: fewer blocks mean fewer hand-offs
// between the render threads (a sixth of the render's processor time in
// 2048-sample blocks on eight cores).
constexpr int largeOfflineBlock = 16384;

// Whether a built-in effect's output, in any state, is the same in any block
// size (to float rounding): no block-rate parameter steps, envelopes or
// analysis frames that follow the block.
bool isBlockSizeFreeEffect (const juce::String& typeId) noexcept;
// The same for an effect in its present state: the Aero reverb with its
// shimmer halo in use follows the block.
bool isBlockSizeFreeEffect (const juce::String& typeId, const InternalEffectProcessor* processor) noexcept;
} // namespace Virodad
