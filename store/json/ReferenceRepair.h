#pragma once

#include "store/AppState.h"

namespace VirodadStore
{
// Makes the references of a state read from a document consistent, so that it
// passes validateStateInvariants once normalised; a sound state is left as it
// is. Each repair keeps as much of the document as it can:
// - the tracks keep their order in the list, and each track's index becomes
//   its position there (a stored index that disagrees is not followed);
// - a track without a usable id, or with the id of an earlier track, gets one
//   from nextTrackId (the lowest free id once that is exhausted), and
//   nextTrackId ends above every track id;
// - a clip keyed by 0 or less moves to an id from nextContentId, and the
//   lists, aliases and loop owner that named it follow; nextContentId ends
//   above every clip id;
// - a track's list drops clip ids that name no clip or repeat; a clip listed
//   by several tracks stays with its own track if that one lists it, else with
//   the first that does; a clip listed by none joins its own track's list, and
//   is dropped only when that track does not exist;
// - an alias whose source is missing, of another type, or part of a source
//   cycle becomes an ordinary clip; an alias that stores no notes, clip
//   automation or step pattern of its own shows its source's;
// - a route to its own track, to a missing track, or closing a cycle goes to
//   the master bus instead, as routes to removed tracks do.
void repairReferences (AppState& state);
} // namespace VirodadStore
