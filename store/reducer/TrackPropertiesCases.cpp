#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
namespace
{
AppState setTrackName (const AppState& state, const SetTrackNameAction& action)
{
    return editTrack (state, action.trackIndex, [&] (TrackState& t) { t.name = action.name.substring (0, 256); });
}

AppState setTrackVolume (const AppState& state, const SetTrackVolumeAction& action)
{
    return editTrack (state, action.trackIndex,
                      [&] (TrackState& t) { t.volume = clampToRange (action.volume, 0.0f, 2.0f); });
}

AppState setTrackPan (const AppState& state, const SetTrackPanAction& action)
{
    return editTrack (state, action.trackIndex,
                      [&] (TrackState& t) { t.pan = clampToRange (action.pan, -1.0f, 1.0f); });
}
} // namespace

AppState reduceTrackProperties (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<SetTrackNameAction> (&action))
        return setTrackName (state, *a);
    if (const auto* a = std::get_if<SetTrackVolumeAction> (&action))
        return setTrackVolume (state, *a);
    if (const auto* a = std::get_if<SetTrackPanAction> (&action))
        return setTrackPan (state, *a);
    return state;
}
} // namespace VirodadStore
