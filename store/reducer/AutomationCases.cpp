#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
AppState reduceAutomation (const AppState& state, const Action&)
{
    return state;
}
} // namespace VirodadStore
