#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
AppState reduceClips (const AppState& state, const Action&)
{
    return state;
}
} // namespace VirodadStore
