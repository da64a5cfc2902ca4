#pragma once

// A real store with a few tracks and a clock the test moves, and one kind of
// undoable step to fill its history.

#include "store/StateStore.h"
#include "store/actions/TrackActions.h"

namespace VirodadTest
{
struct ClockedStore
{
    VirodadStore::StateStore store;
    juce::int64 nowMs = 1000000;

    explicit ClockedStore (int tracks = 4)
    {
        store.setClock ([this] { return nowMs; });
        store.replaceState (VirodadStore::makeDefaultAppState (tracks), true);
    }

    // One undo entry at the current time (names never merge).
    void rename (int track, const juce::String& name, juce::int64 atMs)
    {
        nowMs = atMs;
        VirodadStore::SetTrackNameAction a;
        a.trackIndex = track;
        a.name = name;
        a.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
        store.dispatch (a);
    }
};
} // namespace VirodadTest
