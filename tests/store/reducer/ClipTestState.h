#pragma once

// A small project of clips for the clip case tests.

#include "store/AppState.h"
#include "store/Reducer.h"
#include "store/StoreTestActions.h"

#include <juce_core/juce_core.h>

namespace VirodadStoreTest
{
using namespace VirodadStore;

// Instrument, audio and drum track, clean, next clip id 100.
inline AppState threeTrackProject()
{
    auto state = makeDefaultAppState (3);
    state.tracks[1].type = TrackState::Type::Audio;
    state.tracks[2].type = TrackState::Type::Drums;
    state.nextContentId = 100;
    state.isDirty = false;
    return state;
}

// Stores a clip and lists it on its track.
inline ContentState& addClip (AppState& state, juce::int64 id, int trackIndex, double start, double length,
                              ContentState::Type type = ContentState::Type::Notes, juce::int64 source = 0)
{
    ContentState clip;
    clip.id = id;
    clip.sourceContentId = source;
    clip.trackIndex = trackIndex;
    clip.type = type;
    clip.name = "Clip " + juce::String (id);
    clip.startBeat = start;
    clip.lengthBeats = length;
    state.tracks[(std::size_t)trackIndex].contentIds.push_back (id);
    return state.contents[id] = clip;
}

inline juce::var json (const char* text)
{
    return juce::JSON::parse (juce::String (text));
}

inline const juce::Array<juce::var>& notesOf (const AppState& state, juce::int64 id)
{
    static const juce::Array<juce::var> none;
    const auto* clip = state.findContent (id);
    const auto* notes = clip != nullptr ? clip->notesData.getArray() : nullptr;
    return notes != nullptr ? *notes : none;
}

// Dispatch-like: the record with its catalogue head, through the root reducer.
template <typename Kind> AppState apply (const AppState& state, Kind action)
{
    return reduce (state, withHead (action));
}
} // namespace VirodadStoreTest
