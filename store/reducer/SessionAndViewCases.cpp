#include "store/Action.h"
#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
namespace
{
// The project now lives in this file and matches it.
AppState setProjectPath (const AppState& state, const SetProjectPathAction& action)
{
    auto next = state;
    next.filePath = action.filePath;
    next.isDirty = false;
    next.lastSavedTime = juce::Time::currentTimeMillis();
    return next;
}
} // namespace

AppState reduceSessionAndView (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<SetProjectPathAction> (&action))
        return setProjectPath (state, *a);
    return state;
}
} // namespace VirodadStore
