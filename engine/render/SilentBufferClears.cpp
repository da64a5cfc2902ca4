#include "engine/render/SilentBufferClears.h"

#include "Common/SpreadOverThreads.h"
#include "effects/dsp/ZeroPageAllocator.h"

#include <algorithm>

namespace Virodad
{
namespace
{
// Below this many a helper's start costs more than the pages it would take.
constexpr int fewestBuffersShared = 16;
} // namespace

void clearBuffersSideBySide (juce::AudioBuffer<float>* const* buffers, int count, int threads) noexcept
{
    if (count <= 0)
        return;
    if (threads < 2 || count < fewestBuffersShared)
    {
        for (int i = 0; i < count; ++i)
            buffers[i]->clear();
        return;
    }
    spreadOverThreads ((std::size_t)count, threads, [buffers] (std::size_t i) { buffers[i]->clear(); });
}

int silentClearThreads (int offlineRenderWorkers) noexcept
{
    return pagesBackedWhenPrepared() ? 1 : std::max (1, offlineRenderWorkers + 1);
}
} // namespace Virodad
