/*
 * Turns collaboration state into what the shell shows: colours, a status line, a badge number,
 * remote cursors and lock overlays. The functions keep no state and change none of their inputs,
 * so a caller passes in current values and calls again when those change. Cursors and overlays
 * both take their colour from the text the peer or lock carries, through the same parser, and
 * leave out entries that have nothing to draw.
 */
#include "cloud/collab/CollabStatus.h"

#include "store/AppState.h"

#include "Common/JsonReaders.h"

namespace Virodad
{
juce::Colour parseCollabColour (const juce::String& text)
{
    const auto hex = text.startsWithChar ('#') ? text.substring (1) : text;
    if (hex.length() != 6)
        return juce::Colours::grey;
    // The digits carry no alpha, so it is forced to opaque: "#3366cc" becomes 0xff3366cc.
    return juce::Colour ((juce::uint32)hex.getHexValue32() | 0xff000000u);
}

// Hashes the text with FNV-1a, one step per character rather than per byte, so the same text and
// accent give the same colour on each run.
juce::Colour identityColour (const juce::String& text, juce::Colour accent)
{
    juce::uint32 h = 0x811c9dc5u;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        h = (h ^ (juce::uint32)p.getAndAdvance()) * 16777619u;
    // Shifts the accent's hue by -15 to +14 degrees. An accent hue of 0.02 with h % 30 == 0 gives
    // about -0.022, which wraps to 0.978.
    auto hue = accent.getHue() + ((float)(h % 30) - 15.0f) / 360.0f;
    if (hue < 0.0f)
        hue += 1.0f;
    else if (hue >= 1.0f)
        hue -= 1.0f;
    // Higher hash bits vary saturation (0.28 to 0.51) and brightness (0.42 to 0.61) separately
    // from the hue.
    const float saturation = (float)((h >> 8) % 24) / 100.0f + 0.28f;
    const float brightness = (float)((h >> 16) % 20) / 100.0f + 0.42f;
    return juce::Colour::fromHSV (hue, saturation, brightness, 1.0f);
}
} // namespace Virodad

namespace VirodadCollab
{

juce::String collabStatusLine (ConnectionState state, bool sessionActive, int peerCount)
{
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar)0x2026);
    // The count passed in leaves out the local user, so 0 peers reads "1 user".
    const int n = peerCount + 1;
    switch (state)
    {
        case ConnectionState::connecting: return "Cloud: connecting" + ellipsis;
        case ConnectionState::live:
            return "Cloud: live " + juce::String::charToString ((juce::juce_wchar)0x00b7) + " " + juce::String (n) + (n == 1 ? " user" : " users");
        case ConnectionState::reconnecting: return "Cloud: reconnecting" + ellipsis;
        case ConnectionState::disconnected: break;
    }
    // An active session that is disconnected still reads as reconnecting; "offline" is kept for no
    // session.
    return sessionActive ? "Cloud: reconnecting" + ellipsis : juce::String ("Cloud: offline");
}

// Gives 0 for a local project, 1 for live, 2 for live with unsynced work and 3 for a cloud project
// that is not live, whatever its unsynced work.
int cloudBadgeState (bool isCloudProject, bool sessionActive, ConnectionState state, bool unsyncedWork)
{
    if (!isCloudProject)
        return 0;
    if (sessionActive && state == ConnectionState::live)
        return unsyncedWork ? 2 : 1;
    return 3;
}

std::vector<RemoteCursor> remoteCursors (const std::vector<Peer>& peers, const std::map<juce::String, juce::var>& presenceByConn)
{
    std::vector<RemoteCursor> cursors;
    for (const auto& peer : peers)
    {
        const auto found = presenceByConn.find (peer.connId);
        if (found == presenceByConn.end())
            continue;
        RemoteCursor c;
        // An email without "@" is kept whole.
        c.displayName = peer.email.isNotEmpty() ? peer.email.upToFirstOccurrenceOf ("@", false, false) : peer.userId;
        c.colour = Virodad::parseCollabColour (peer.color);
        const auto& data = found->second;
        if (const auto cursor = data.getProperty ("cursor", {}); cursor.isObject())
        {
            c.hasCursor = true;
            c.cursorBeat = Virodad::readJsonDouble (cursor, "beat", 0.0);
            c.cursorTrack = Virodad::readJsonInt (cursor, "track", -1);
        }
        // Tests for presence, not value, so a playhead at beat 0 still counts.
        if (data.hasProperty ("playhead"))
        {
            c.hasPlayhead = true;
            c.playheadBeat = Virodad::readJsonDouble (data, "playhead", 0.0);
        }
        if (c.hasCursor || c.hasPlayhead)
            cursors.push_back (c);
    }
    return cursors;
}

std::vector<LockOverlay> lockOverlays (const std::vector<Lock>& locks, const juce::String& ownConnId, const VirodadStore::AppState& state)
{
    std::vector<LockOverlay> overlays;
    for (const auto& lock : locks)
    {
        LockOverlay o;
        o.colour = Virodad::parseCollabColour (lock.color);
        o.mine = lock.ownerConn == ownConnId;
        if (lock.scope.startsWith ("content/"))
        {
            // Skips the 8 characters of "content/": "content/42" gives clip 42.
            o.clipId = lock.scope.substring (8).getLargeIntValue();
            const auto clip = state.contents.find (o.clipId);
            // A lock can name a clip this state does not hold; without a position there is nothing
            // to draw.
            if (clip == state.contents.end())
                continue;
            o.isClip = true;
            o.trackIndex = clip->second.trackIndex;
            o.clipStartBeat = clip->second.startBeat;
            o.clipLengthBeats = clip->second.lengthBeats;
        }
        else if (lock.scope.startsWith ("track/"))
            o.trackIndex = lock.scope.substring (6).getIntValue();
        else
            continue;
        overlays.push_back (o);
    }
    return overlays;
}
} // namespace VirodadCollab
