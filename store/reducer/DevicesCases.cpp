#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
AppState reduceDevices (const AppState& state, const Action&)
{
    return state;
}
} // namespace VirodadStore
