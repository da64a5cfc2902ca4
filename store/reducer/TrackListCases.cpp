#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
AppState reduceTrackList (const AppState& state, const Action&)
{
    return state;
}
} // namespace VirodadStore
