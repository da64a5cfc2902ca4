#pragma once

#include <atomic>

// Process-wide preference flags the shell sets from its settings; the
// presenter, the track headers and the lanes read them on the message thread.
namespace Virodad
{
// "clipAutoCrossfade": overlapping clips get automatic fades after edits.
inline std::atomic<bool> clipAutoCrossfadeEnabled{true};
// "colorTrackHeaders": headers are tinted with their track colour.
inline std::atomic<bool> colourTrackHeaders{false};
// "clipEdgeSnap": clip edges snap to the other clips' edges while dragged.
inline std::atomic<bool> clipEdgeSnapEnabled{true};
// "clipLoopOnEdgeDrag": a right edge dragged past a clip's content loops it.
inline std::atomic<bool> clipLoopOnEdgeDragEnabled{true};
} // namespace Virodad
