#pragma once

// The arrangement's two collaboration overlay lists, built from the session:
// the others' pointers and playheads from their last presence, and the locks
// placed on the rows and clips they name. Pure functions; message thread.

#include "arrangement/view/CollabOverlays.h"
#include "cloud/collab/CollabSession.h"

#include <map>

namespace Virodad
{
// Only while the session is active; a peer shows when its presence carries a
// "cursor" object or a "playhead".
std::vector<Arrangement::RemoteCursor> remoteCursorsFrom (const VirodadCollab::CollabSession* session,
                                                          const std::map<juce::String, juce::var>& presence);

// Only while live with at least one peer; "content/" locks of clips the state
// does not hold and scopes other than clips and tracks draw nothing.
std::vector<Arrangement::LockOverlay> lockOverlaysFrom (const VirodadCollab::CollabSession* session,
                                                        const VirodadStore::AppState& state);
} // namespace Virodad
