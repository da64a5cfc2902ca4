#include "shell/ops/CollabOverlayLists.h"

#include "cloud/collab/CollabStatus.h"
#include "shell/ops/CloudProjectWorkflow.h"

namespace Virodad
{
std::vector<Arrangement::RemoteCursor> remoteCursorsFrom (const VirodadCollab::CollabSession* session,
                                                          const std::map<juce::String, juce::var>& presence)
{
    std::vector<Arrangement::RemoteCursor> list;
    if (session == nullptr || !session->isActive())
        return list;
    for (const auto& [connId, peer] : session->getPeers())
    {
        const auto found = presence.find (peer.connId);
        if (found == presence.end())
            continue;
        const auto& data = found->second;
        Arrangement::RemoteCursor entry;
        entry.displayName = CloudProjectWorkflow::peerDisplayName (peer);
        entry.colour = VirodadCollab::parseCollabColour (peer.color);
        if (const auto cursor = data.getProperty ("cursor", {}); cursor.isObject())
        {
            entry.hasCursor = true;
            entry.cursorBeat = (double) cursor.getProperty ("beat", 0.0);
            entry.cursorTrack = (int) cursor.getProperty ("track", -1);
        }
        if (data.hasProperty ("playhead"))
        {
            entry.hasPlayhead = true;
            entry.playheadBeat = (double) data.getProperty ("playhead", 0.0);
        }
        if (entry.hasCursor || entry.hasPlayhead)
            list.push_back (std::move (entry));
    }
    return list;
}

std::vector<Arrangement::LockOverlay> lockOverlaysFrom (const VirodadCollab::CollabSession* session,
                                                        const VirodadStore::AppState& state)
{
    std::vector<Arrangement::LockOverlay> list;
    if (session == nullptr || session->getClient().getState() != VirodadCollab::ConnectionState::live
        || session->getPeers().empty())
        return list;
    const auto& own = session->getConnId();
    for (const auto& [scope, lock] : session->getLocks())
    {
        Arrangement::LockOverlay entry;
        entry.colour = VirodadCollab::parseCollabColour (lock.color);
        entry.mine = lock.ownerConn == own;
        if (lock.scope.startsWith ("content/"))
        {
            const auto id = lock.scope.substring (8).getLargeIntValue();
            const auto* clip = state.findContent (id);
            if (clip == nullptr)
                continue;
            entry.isClip = true;
            entry.clipId = id;
            entry.trackIndex = clip->trackIndex;
            entry.clipStartBeat = clip->startBeat;
            entry.clipLengthBeats = clip->lengthBeats;
        }
        else if (lock.scope.startsWith ("track/"))
            entry.trackIndex = lock.scope.substring (6).getIntValue();
        else
            continue;
        list.push_back (entry);
    }
    return list;
}
} // namespace Virodad
