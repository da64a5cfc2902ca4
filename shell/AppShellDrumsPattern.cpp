// The pattern helper that the beats editor's labelled edits and generated
// patterns share: the drum engine's state and the clip's pattern as one
// undo step. Message thread.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "store/actions/ClipDataActions.h"

// One undo step under `label`: the drum engine's state (when the track is
// known and the state is an object), then the clip's pattern.
void AppShell::applyDrumsPatternInTransaction (VirodadStore::StateStore& store, const juce::String& label, int trackIndex,
                                               const juce::var& engineState, juce::int64 contentId, int numSteps,
                                               const juce::var& grid, const juce::var& velocity, const juce::var& pan)
{
    const VirodadStore::StateStore::ScopedTransaction transaction (store, label);
    if (trackIndex >= 0 && engineState.isObject())
    {
        VirodadStore::SetBeatsEngineStateAction state;
        state.trackIndex = trackIndex;
        state.newState = engineState;
        state.undo = VirodadStore::makeActionUndoInfo ("Update drums engine", true, true);
        store.dispatch (state);
    }
    VirodadStore::SetBeatsPatternAction pattern;
    pattern.contentId = contentId;
    pattern.gridData = grid;
    pattern.velocityData = velocity;
    pattern.panData = pan;
    pattern.numSteps = numSteps;
    pattern.undo = VirodadStore::makeActionUndoInfo ("Set drums pattern", true, false);
    store.dispatch (pattern);
}
