#pragma once

#include "shell/StateSyncShell.h"

#include <functional>
#include <vector>

namespace Virodad
{
// The UI steps after a state change (message thread): the UI applier, the
// running sample preview, then the content-editor presenter, whose time is
// stored as the reconcile time. The shell runs them at once on the message
// thread; from elsewhere it posts them with postDeferredUiApply.
void applyStateToUiSteps (StateSyncShell& shell, const VirodadStore::AppState& state);

// Posts the UI steps for a copy of `state` to the message thread. They are
// dropped when the shell is gone or has reseeded the store by then.
void postDeferredUiApply (StateSyncShell& shell, const VirodadStore::AppState& state);

// The repository's content-removal callback: lets go of an engine clip that
// the sync is about to delete. On the message thread it runs at once; from
// another thread the UI work is posted, addressing the clip by its id (its
// address is only compared, never read, once the sync has deleted it).
std::function<void (TrackContent*)> makeContentRemovedCallback (StateSyncShell& shell);
void handleRemovedContent (StateSyncShell& shell, TrackContent* content);

// Posts the automatic mutes and unmutes; they are dispatched later unless
// the shell is gone or shutting down by then.
void postAutoMuteRequests (StateSyncShell& shell, std::vector<AutoMuteRequest> requests);

// Dispatches each request as an ordinary undoable action, in order, each
// complete before the next is built. Requests whose item cannot be found
// any more, or of an unknown kind, are skipped.
void dispatchAutoMuteRequests (VirodadStore::StateStore& store, const std::vector<AutoMuteRequest>& requests);
} // namespace Virodad
