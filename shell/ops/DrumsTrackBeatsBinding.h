#pragma once

// A drums track chosen as the current track shows its kit in the beats
// editor with its first pattern (in the project's order), or none.
// Message thread.

class Track;

namespace VirodadStore
{
struct TrackState;
class StateStoreSync;
} // namespace VirodadStore

namespace Virodad
{
class BeatsEditorStoreBinding;

// Nothing happens for a track that is not a drums track with a kit.
void bindDrumsTrackPattern (Track* track, const VirodadStore::TrackState& stored,
                            const VirodadStore::StateStoreSync& sync, BeatsEditorStoreBinding* binding);
} // namespace Virodad
