#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
AppState reduceMidiAndMasterEffects (const AppState& state, const Action&)
{
    return state;
}
} // namespace VirodadStore
