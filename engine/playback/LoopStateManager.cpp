#include "engine/playback/LoopStateManager.h"

void LoopStateManager::changed() const
{
    if (onChange)
        onChange();
}

int64_t LoopStateManager::stopPreview()
{
    if (active.load() != 0)
    {
        rangeStart.store (0.0);
        rangeEnd.store (-1.0);
    }
    source.store (0);
    kind.store (noPreview);
    active.store (0);
    const int64_t was = currentSource.exchange (0);
    state.store (stopped);
    changed();
    return was;
}

void LoopStateManager::markTrackPreview (double start, double end, int64_t sourceId)
{
    rangeStart.store (start);
    rangeEnd.store (end);
    source.store (sourceId);
    currentSource.store (sourceId);
    kind.store (trackPreview);
    active.store (1);
    state.store (trackPreviewPlaying);
    changed();
}

void LoopStateManager::setState (uint8_t newState, int64_t sourceId)
{
    currentSource.store (sourceId);
    state.store (newState);
    changed();
}

void LoopStateManager::setLoopRange (double start, double end)
{
    rangeStart.store (start);
    rangeEnd.store (end < 0.0 ? -1.0 : end);
    kind.store (noPreview);
    source.store (0);
    active.store (0);
    currentSource.store (0);
    state.store (stopped);
    changed();
}

void LoopStateManager::rescaleLoop (double start, double end, double ratio)
{
    (void)ratio;
    rangeStart.store (start);
    rangeEnd.store (end);
    if (onLoopChanged)
        onLoopChanged();
}
