#pragma once

#include <atomic>

// Process-wide preference flags the shell sets from its settings; the
// presenter and the track headers read them on the message thread.
namespace Virodad
{
// "clipAutoCrossfade": overlapping clips get automatic fades after edits.
inline std::atomic<bool> clipAutoCrossfadeEnabled{true};
// "colorTrackHeaders": headers are tinted with their track colour.
inline std::atomic<bool> colourTrackHeaders{false};
} // namespace Virodad
