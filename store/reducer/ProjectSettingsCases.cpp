#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/ReducerCases.h"

namespace VirodadStore
{
namespace
{
AppState setBpm (const AppState& state, const SetBpmAction& action)
{
    auto project = state.project;
    project.bpm = clampToRange (action.bpm, 1.0, 999.0);
    if (!project.tempoPoints.empty())
        project.tempoPoints.front().bpm = project.bpm;
    return withProject (state, std::move (project));
}

AppState setMasterVolume (const AppState& state, const SetMasterVolumeAction& action)
{
    auto project = state.project;
    project.masterVolume = clampToRange (action.volume, 0.0f, 1.5f);
    return withProject (state, std::move (project));
}

AppState setMasterPan (const AppState& state, const SetMasterPanAction& action)
{
    auto project = state.project;
    project.masterPan = clampToRange (action.pan, -1.0f, 1.0f);
    return withProject (state, std::move (project));
}
} // namespace

AppState reduceProjectSettings (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<SetBpmAction> (&action))
        return setBpm (state, *a);
    if (const auto* a = std::get_if<SetMasterVolumeAction> (&action))
        return setMasterVolume (state, *a);
    if (const auto* a = std::get_if<SetMasterPanAction> (&action))
        return setMasterPan (state, *a);
    return state;
}
} // namespace VirodadStore
