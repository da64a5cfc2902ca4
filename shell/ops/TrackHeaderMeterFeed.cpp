/*
 * Passes one engine status reading on to the arrangement's track headers. A call that gets past
 * the frame divider resolves each row to a track in the state and that track to its engine slot,
 * then reads the per-track arrays by slot. The master header, fetched as row -1, is fed last from
 * the master readings.
 */
#include "shell/ops/TrackHeaderMeterFeed.h"

#include "arrangement/view/TracksArrangementPanel.h"
#include "engine/HostAudioProcessor.h"
#include "widgets/UiFrameClock.h"

#include <algorithm>

namespace Virodad
{
void TrackHeaderMeterFeed::tick (TracksArrangementPanel& panel, const EngineStatusView::Status& status,
                                 const HostAudioProcessor&, const VirodadStore::AppState& state)
{
    // The count goes up before the test, so with a divider of 3 the third call does the work; the
    // max keeps a divider of 0 out of the modulo.
    if (++frames % std::max (1, animationDivider.load (std::memory_order_relaxed)) != 0)
        return;
    frames = 0;
    const int rows = std::min (panel.getTrackCount(), EngineStatusView::maxRows);
    for (int row = 0; row < rows; ++row)
    {
        auto* header = panel.getHeader (row);
        int at = state.findTrackIndex (panel.getRows().trackIdAt (row));
        // A row whose id the state does not know falls back to the track at the same position.
        if (at < 0 && row < (int) state.tracks.size())
            at = row;
        if (header == nullptr || at < 0)
            continue;
        // The row's engine slot, which need not be its place in the list.
        const int slot = state.tracks[(size_t) at].index;
        // The slot indexes the status arrays below, so a row with a slot out of range is skipped
        // and its header keeps its last values.
        if (slot < 0 || slot >= EngineStatusView::maxRows)
            continue;
        // Not playing, or nothing automated (-1 / -2): no marker.
        const bool live = status.playing && slot < status.rowCount;
        header->setLiveVolume (live ? status.automatedVolume[(size_t) slot] : -1.0f);
        header->setLivePan (live ? status.automatedPan[(size_t) slot] : -2.0f);
        const auto peak = status.trackPeak[(size_t) slot];
        const auto rms = status.trackRmsSlow[(size_t) slot];
        const auto vu = status.trackRmsFast[(size_t) slot];
        header->updateMeter (peak.first, peak.second, rms.first, rms.second, vu.first, vu.second);
    }
    if (auto* master = panel.getHeader (-1))
    {
        const auto peak = status.masterPeak;
        const auto rms = status.masterRmsSlow;
        const auto vu = status.masterRmsFast;
        master->updateMeter (peak.first, peak.second, rms.first, rms.second, vu.first, vu.second);
    }
}
} // namespace Virodad
