/*
 * Tracks one render from begin to finish, and lets restartFor cancel it while keeping its request
 * in pending.
 */
#include "shell/ops/SingerRenderState.h"

namespace Virodad
{
std::shared_ptr<std::atomic<bool>> SingerRenderState::begin (const Request& request)
{
    running = true;
    current = request;
    ++generation;
    cancel = std::make_shared<std::atomic<bool>> (false);
    return cancel;
}

void SingerRenderState::finish()
{
    running = false;
    current = {};
    // Drops only this reference; a worker holding the flag can still read it.
    cancel.reset();
}

bool SingerRenderState::restartFor (juce::int64 contentId)
{
    if (!running || contentId == 0 || current.contentId != contentId)
        return false;
    // The generation number taken at the start no longer matches from here on.
    ++generation;
    if (cancel != nullptr)
        cancel->store (true);
    pending = current;
    restartPending = true;
    return true;
}
} // namespace Virodad
