#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
// Clears each buffer through its own clear(), so each is left marked silent
// for the later work that skips a silent buffer. With threads > 1 the buffers
// are shared among that many threads: tens of megabytes touched for the first
// time fault in side by side instead of one page after another.
// Hand-off: each helper clears whole buffers of the list only, one at a time,
// and every helper is joined before this returns; the caller keeps the
// buffers and the list alive and lets nothing else touch them meanwhile.
void clearBuffersSideBySide (juce::AudioBuffer<float>* const* buffers, int count, int threads) noexcept;

// Threads the engine's preparation clears its buffers on: every core of a
// process that only renders offline (one more than its render workers), else
// the preparing thread alone.
int silentClearThreads (int offlineRenderWorkers) noexcept;
} // namespace Virodad
