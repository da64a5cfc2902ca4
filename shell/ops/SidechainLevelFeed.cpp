#include "shell/ops/SidechainLevelFeed.h"

#include "engine/HostAudioProcessor.h"
#include "widgets/MappedControlHelpers.h"

#include <algorithm>

namespace Virodad
{
void offerSidechainLevels (const HostAudioProcessor& engine, const VirodadStore::AppState& state)
{
    for (int at = 0; at < (int)state.tracks.size(); ++at)
    {
        const int slot = state.tracks[(size_t)at].index;
        if (slot < 0 || slot >= HostAudioProcessor::maxTracks)
            continue;
        // Pair 0 is measured before the track's chain, pair 1 after its fader.
        for (int pair = 0; pair < 2; ++pair)
        {
            const auto [left, right] = engine.meterBank.getTrackPeakPair (slot, pair);
            // Below this the track is silent: the control keeps its last value.
            if (const float level = std::max (left, right); level > 0.0001f)
                MappedControlHelpers::dispatchSidechainLevel (at, level, pair == 0);
        }
    }
}
} // namespace Virodad
