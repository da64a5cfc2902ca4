#include "arrangement/presenter/TrackOutputTargets.h"

#include "engine/Track.h"

#include <algorithm>

namespace Virodad::Arrangement
{
std::vector<int64_t> collectTrackOutputTargets (const VirodadStore::TrackState& track, const Track* engineTrack)
{
    std::vector<int64_t> out;
    auto add = [&out] (int64_t id)
    {
        if (id > 0 && std::find (out.begin(), out.end(), id) == out.end())
            out.push_back (id);
    };
    for (const auto& target : track.resolvedOutputTargets())
        add (target.targetTrackId);
    for (const auto& auxTargets : track.instrumentAuxOutputTargets)
        for (auto id : auxTargets)
            add (id);
    juce::ignoreUnused (engineTrack);
    return out;
}
} // namespace Virodad::Arrangement
