#pragma once

// One entry per group of action kinds; the root reducer picks the group by the
// variant index and the group picks the case. Each returns the new state, or
// the state unchanged for an alternative it does not handle.

#include "store/ActionFwd.h"
#include "store/AppState.h"
#include "store/Reducer.h"

namespace VirodadStore
{
AppState reduceProjectSettings (const AppState& state, const Action& action);      // 0-19
AppState reduceTrackList (const AppState& state, const Action& action);            // 20-23, 59, 62
AppState reduceTrackProperties (const AppState& state, const Action& action);      // 24-58, 60, 61
AppState reduceDevices (const AppState& state, const Action& action);              // 63-91
AppState reduceMidiAndMasterEffects (const AppState& state, const Action& action); // 92-114
AppState reduceAutomation (const AppState& state, const Action& action);           // 115-128
AppState reduceClips (const AppState& state, const Action& action);                // 129-172
AppState reduceSessionAndView (const AppState& state, const Action& action);       // 173-200

// The reducer's clamp: below lo gives lo, anything else is limited to hi.
template <typename T> T clampToRange (T value, T lo, T hi)
{
    return value < lo ? lo : (hi < value ? hi : value);
}
inline bool isValidTrackIndex (const AppState& state, int trackIndex)
{
    return trackIndex >= 0 && trackIndex < (int)state.tracks.size();
}

// Single-track cases: copy the addressed track, let the edit change the copy and
// put it back (marking the state dirty); an invalid index leaves the state as it was.
template <typename Edit> AppState editTrack (const AppState& state, int trackIndex, Edit edit)
{
    if (!isValidTrackIndex (state, trackIndex))
        return state;

    auto track = state.tracks[(std::size_t)trackIndex];
    edit (track);
    return withTrack (state, trackIndex, std::move (track));
}
} // namespace VirodadStore
