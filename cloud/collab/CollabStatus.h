#pragma once

// What the shell shows of a running collaboration, as values: the status
// line, the cloud badge state, the collaborators' pointers and the lock
// overlays, and the two colour rules for people.

#include "Common/CollabOverlayValues.h"
#include "cloud/collab/CollabTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace VirodadStore
{
struct AppState;
}

namespace Virodad
{
// "#rrggbb" or "rrggbb" with full alpha; anything else grey.
juce::Colour parseCollabColour (const juce::String& text);
// A colour of its own for an id, near the theme's accent hue.
juce::Colour identityColour (const juce::String& text, juce::Colour accent);
} // namespace Virodad

namespace VirodadCollab
{
juce::String collabStatusLine (ConnectionState state, bool sessionActive, int peerCount);
// 0 not a cloud project, 1 live and settled, 2 live with unsynced work, 3 not connected.
int cloudBadgeState (bool isCloudProject, bool sessionActive, ConnectionState state, bool unsyncedWork);

using RemoteCursor = Virodad::RemoteCursor;
std::vector<RemoteCursor> remoteCursors (const std::vector<Peer>& peers, const std::map<juce::String, juce::var>& presenceByConn);

using LockOverlay = Virodad::LockOverlay;
std::vector<LockOverlay> lockOverlays (const std::vector<Lock>& locks, const juce::String& ownConnId, const VirodadStore::AppState& state);
} // namespace VirodadCollab
