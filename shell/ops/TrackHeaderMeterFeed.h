#pragma once

// The arrangement's track headers fed from the engine on the shell's
// playheads clock task: each row's meter pairs and, while playing, its
// automated volume and pan; the master header's meter. Divided frames only
// (the clock's global divisor). Message thread; the engine values are the
// meter bank's published readings and the cached status.

#include "engine/notices/EngineNotices.h"
#include "store/AppState.h"

class HostAudioProcessor;
class TracksArrangementPanel;

namespace Virodad
{
class TrackHeaderMeterFeed
{
public:
    // One run of the task; does the work on every divisor-th run.
    void tick (TracksArrangementPanel& panel, const EngineStatusView::Status& status, const HostAudioProcessor& engine,
               const VirodadStore::AppState& state);

private:
    int frames = 0;
};
} // namespace Virodad
