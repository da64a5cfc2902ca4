/*
 * Copies the session's keyed peers and locks into plain lists and leaves the overlay building to
 * the VirodadCollab helpers. A missing session gives an empty list in both functions.
 */
#include "shell/ops/CollabOverlayLists.h"

#include "cloud/collab/CollabStatus.h"

namespace Virodad
{
std::vector<Arrangement::RemoteCursor> remoteCursorsFrom (const VirodadCollab::CollabSession* session,
                                                          const std::map<juce::String, juce::var>& presence)
{
    if (session == nullptr || !session->isActive())
        return {};
    std::vector<VirodadCollab::Peer> peers;
    for (const auto& [connId, peer] : session->getPeers())
        peers.push_back (peer);
    return VirodadCollab::remoteCursors (peers, presence);
}

std::vector<Arrangement::LockOverlay> lockOverlaysFrom (const VirodadCollab::CollabSession* session,
                                                        const VirodadStore::AppState& state)
{
    // Stricter than the cursors' check: the client must be in the live state, and without peers
    // the list is empty even if the session holds locks.
    if (session == nullptr || session->getClient().getState() != VirodadCollab::ConnectionState::live
        || session->getPeers().empty())
        return {};
    std::vector<VirodadCollab::Lock> locks;
    for (const auto& [scope, lock] : session->getLocks())
        locks.push_back (lock);
    return VirodadCollab::lockOverlays (locks, session->getConnId(), state);
}
} // namespace Virodad
