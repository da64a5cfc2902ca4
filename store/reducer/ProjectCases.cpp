#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/SessionAndViewCaseList.h"
#include "store/reducer/TrackLimits.h"

namespace VirodadStore
{
AppState reduceNewProject (const AppState&, const NewProjectAction& action)
{
    // Bounded like every other way of adding tracks.
    auto fresh = makeDefaultAppState (clampToRange (action.numTracks, 0, maxTrackCount));
    fresh.project.isLoopingEnabled = true;
    fresh.project.loopStartBeat = 0.0;
    fresh.project.loopEndBeat = -1.0;
    return fresh;
}

AppState reduceSetProjectMetadata (const AppState& state, const SetProjectMetadataAction& action)
{
    auto next = state;
    next.projectTitle = action.projectTitle.substring (0, 256);
    next.comment = action.comment.substring (0, 1024);
    next.author = action.author.substring (0, 256);
    next.genre = action.genre.substring (0, 128);
    next.isDirty = true;
    return next;
}

AppState reduceSetProjectPath (const AppState& state, const SetProjectPathAction& action)
{
    // The project now lives in this file and matches it.
    auto next = state;
    next.filePath = action.filePath;
    next.isDirty = false;
    next.lastSavedTime = juce::Time::currentTimeMillis();
    return next;
}

AppState reducePluginRescanComplete (const AppState& state, const PluginRescanCompleteAction&)
{
    // A scan changes what is installed, not the project: the dirty flag stays.
    auto next = state;
    next.project.lastPluginScanTime = juce::Time::currentTimeMillis();
    return next;
}
} // namespace VirodadStore
