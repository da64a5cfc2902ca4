// Which tracks feed each bus row and when their clips play.

#include "arrangement/presenter/ArrangementPresenter.h"
#include "arrangement/presenter/TrackOutputTargets.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace Virodad
{
using namespace Arrangement;

// Works in two passes. The first resolves which bus rows each of the first n tracks reaches, and
// stores the feeder's name and clip ranges under those rows. The second adds to each bus the
// ranges of the buses that lead into it, then merges everything into busActivity. Track and row
// indices are used interchangeably, so the rows must stand in track order. Both result lists are
// appended to, so they must arrive empty.
void ArrangementPresenter::buildBusActivity (const VirodadStore::AppState& state, ArrangementViewModel& model, int n)
{
    std::unordered_map<int64_t, int> busRowById;
    for (int i = 0; i < (int) model.tracks.size(); ++i)
        if (const auto& row = model.tracks[(size_t) i]; row.valid && row.kind == 3 && row.trackId != 0)
            busRowById[row.trackId] = i;
    if (busRowById.empty())
        return;

    const int count = juce::jmin (n, (int) state.tracks.size());
    // Covers tracks past n as well, so a target resolves wherever it stands; emplace keeps the
    // first index when an id occurs twice.
    std::unordered_map<int64_t, int> indexById;
    for (int i = 0; i < (int) state.tracks.size(); ++i)
        indexById.emplace (state.tracks[(size_t) i].trackId, i);
    std::vector<std::vector<std::pair<double, double>>> direct (model.tracks.size());
    std::vector<std::vector<int>> busFeeds (model.tracks.size()); // bus F <- bus C edges
    bool busFeedsBus = false;

    for (int c = 0; c < count; ++c)
    {
        // The track's routing targets: its output buses and what its devices feed.
        std::vector<int> reached;
        OutputTargetCollector collector{indexById, c, reached};
        for (const auto& target : state.tracks[(size_t) c].resolvedOutputTargets())
            collector.add (target.targetTrackId);
        collectTrackOutputTargets (state.tracks[(size_t) c], collector);
        std::vector<int> targets;
        // A reached index counts tracks, so it may lie past the rows; targets that are not bus
        // rows are dropped here.
        for (int index : reached)
            if (index < (int) model.tracks.size())
                if (const auto& row = model.tracks[(size_t) index]; row.valid && row.kind == 3 && busRowById.count (row.trackId) != 0)
                    targets.push_back (index);

        for (int f : targets)
        {
            const auto& feeder = model.tracks[(size_t) c];
            if (feeder.valid)
                model.tracks[(size_t) f].busFeeders.push_back (feeder.name);
            if (feeder.valid && feeder.kind == 3 && busRowById.count (feeder.trackId) != 0)
            {
                busFeeds[(size_t) f].push_back (c);
                busFeedsBus = true;
            }
            if (c < (int) model.trackClips.size())
                for (const auto& clip : model.trackClips[(size_t) c].clips)
                    if (clip.lengthBeats > 0.0)
                        direct[(size_t) f].push_back ({clip.startBeat, clip.startBeat + clip.lengthBeats});
        }
    }

    for (const auto& [id, b] : busRowById)
    {
        // A copy, because the walk appends to it while direct must keep only each bus's own
        // feeders for the other walks.
        auto ranges = direct[(size_t) b];
        if (busFeedsBus)
        {
            // Each bus is visited once per walk, so cycles end.
            std::vector<char> visited (model.tracks.size(), 0);
            visited[(size_t) b] = 1;
            // Follows the edges upstream: with a track into bus A and A into bus B, B gets the
            // track's ranges through A.
            std::function<void (int)> walk = [&] (int bus)
            {
                for (int feeder : busFeeds[(size_t) bus])
                    if (! visited[(size_t) feeder])
                    {
                        visited[(size_t) feeder] = 1;
                        ranges.insert (ranges.end(), direct[(size_t) feeder].begin(), direct[(size_t) feeder].end());
                        walk (feeder);
                    }
            };
            walk (b);
        }
        // Ordering by start lets the merge compare with the last range only.
        std::sort (ranges.begin(), ranges.end());
        auto& merged = model.tracks[(size_t) b].busActivity;
        for (const auto& r : ranges)
        {
            // Touching ranges join too: 0-4, 4-8, 6-7 and 10-12 become 0-8 and 10-12. The maximum
            // keeps the contained 6-7 from shortening 0-8.
            if (! merged.empty() && r.first <= merged.back().second)
                merged.back().second = juce::jmax (merged.back().second, r.second);
            else
                merged.push_back (r);
        }
    }
}
} // namespace Virodad
