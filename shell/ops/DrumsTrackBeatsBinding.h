#pragma once

// A drums track chosen as the current track shows its kit in the beats
// editor with its first pattern (in the project's order), or none; another
// track takes away a pattern shown only for its track's sake (one that is
// not the active clip). Message thread.

#include <juce_core/juce_core.h>

class Track;

namespace VirodadStore
{
struct TrackState;
class StateStoreSync;
} // namespace VirodadStore

namespace Virodad
{
class BeatsEditorStoreBinding;

void bindDrumsTrackPattern (Track* track, const VirodadStore::TrackState& stored,
                            const VirodadStore::StateStoreSync& sync, BeatsEditorStoreBinding* binding,
                            juce::int64 activeContentId);
} // namespace Virodad
