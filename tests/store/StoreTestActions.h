/*
 * Each builder fills in one action struct, gives it the undo head of its kind and returns it as an
 * Action, ready for dispatch or reduce.
 */
#pragma once

// Small builders of the actions the store tests dispatch, each with the head
// every real dispatch site gives its kind.

#include "store/Action.h"
#include "store/ActionKinds.h"

namespace VirodadStoreTest
{
using namespace VirodadStore;

// The head is chosen by the static type, so this must run before the struct is wrapped in an
// Action. It replaces undo info set earlier; tests that need other flags fill in undo themselves.
template <typename Kind> Kind withHead (Kind action)
{
    action.undo = makeActionUndoInfoFor<Kind>();
    return action;
}

inline Action trackVolume (int trackIndex, float volume)
{
    SetTrackVolumeAction a;
    a.trackIndex = trackIndex;
    a.volume = volume;
    return withHead (a);
}

inline Action trackPan (int trackIndex, float pan)
{
    SetTrackPanAction a;
    a.trackIndex = trackIndex;
    a.pan = pan;
    return withHead (a);
}

inline Action trackName (int trackIndex, const juce::String& name)
{
    SetTrackNameAction a;
    a.trackIndex = trackIndex;
    a.name = name;
    return withHead (a);
}

inline Action bpm (double value)
{
    SetBpmAction a;
    a.bpm = value;
    return withHead (a);
}

inline Action projectPath (const juce::String& path)
{
    SetProjectPathAction a;
    a.filePath = path;
    return withHead (a);
}

inline Action undoAction()
{
    return withHead (UndoAction{});
}

inline Action redoAction()
{
    return withHead (RedoAction{});
}
} // namespace VirodadStoreTest
