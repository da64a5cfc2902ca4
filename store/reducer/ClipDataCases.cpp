#include "store/reducer/ClipDataCases.h"

namespace VirodadStore
{
AppState reduceClipData (const AppState& state, const Action&)
{
    return state;
}
} // namespace VirodadStore
