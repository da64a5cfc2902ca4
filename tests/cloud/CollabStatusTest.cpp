/*
 * Checks the pure functions that turn collaboration state into what the user sees: colours, a
 * status line, a badge number, remote cursors and lock overlays. Each test builds its input in
 * memory and compares results directly, so no connection is involved. The last test feeds peers
 * and presence through one function, then locks and a session state through another.
 */
#include "cloud/CollabTestStates.h"
#include "cloud/collab/CollabStatus.h"

#include <gtest/gtest.h>

using namespace VirodadCollab;

TEST (CollabStatus, ColourRules)
{
    EXPECT_EQ (Virodad::parseCollabColour ("#10a0ff").getARGB(), 0xff10a0ffu);
    // The leading # is optional, and six digits yield a fully opaque colour. Three-digit shorthand
    // is not expanded but falls back to grey.
    EXPECT_EQ (Virodad::parseCollabColour ("10a0ff").getARGB(), 0xff10a0ffu);
    EXPECT_EQ (Virodad::parseCollabColour ("#fff"), juce::Colours::grey);
    EXPECT_EQ (Virodad::parseCollabColour (""), juce::Colours::grey);
    const auto accent = juce::Colour (0xff3a7bd5);
    const auto a = Virodad::identityColour ("alice", accent), b = Virodad::identityColour ("bob", accent);
    EXPECT_EQ (a, Virodad::identityColour ("alice", accent));
    EXPECT_NE (a, b);
    // Hue is circular, so the difference is wrapped into -0.5 to 0.5 before comparing. Hues 0.98
    // and 0.02 give 0.96 + 1.5 = 2.46, then 0.46 - 0.5 = -0.04. Adding 1.5 rather than 0.5 keeps
    // the fmod argument positive.
    EXPECT_NEAR (std::fmod (a.getHue() - accent.getHue() + 1.5f, 1.0f) - 0.5f, 0.0f, 15.0f / 360.0f + 1e-3f);
    EXPECT_GE (a.getSaturation(), 0.27f);
    EXPECT_LE (a.getBrightness(), 0.62f);
}

TEST (CollabStatus, StatusLineAndBadge)
{
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar)0x2026);
    EXPECT_EQ (collabStatusLine (ConnectionState::connecting, true, 0), "Cloud: connecting" + ellipsis);
    EXPECT_EQ (collabStatusLine (ConnectionState::live, true, 0), juce::String::fromUTF8 ("Cloud: live \xc2\xb7 1 user"));
    // The count covers the other users only, so 2 reads as 3 users and 0 as the singular "1 user".
    EXPECT_EQ (collabStatusLine (ConnectionState::live, true, 2), juce::String::fromUTF8 ("Cloud: live \xc2\xb7 3 users"));
    // When disconnected, the flag alone chooses between reconnecting and offline; the peer count
    // is not shown.
    EXPECT_EQ (collabStatusLine (ConnectionState::disconnected, true, 2), "Cloud: reconnecting" + ellipsis);
    EXPECT_EQ (collabStatusLine (ConnectionState::disconnected, false, 2), "Cloud: offline");
    EXPECT_EQ (cloudBadgeState (false, true, ConnectionState::live, false), 0);
    EXPECT_EQ (cloudBadgeState (true, true, ConnectionState::live, false), 1);
    EXPECT_EQ (cloudBadgeState (true, true, ConnectionState::live, true), 2);
    EXPECT_EQ (cloudBadgeState (true, true, ConnectionState::connecting, false), 3);
}

TEST (CollabStatus, CursorsAndLockOverlays)
{
    std::vector<Peer> peers{{"c2", "u2", "ann@example.org", "#ff0000"}, {"c3", "u3", "", "bad"}, {"c4", "u4", "", ""}};
    std::map<juce::String, juce::var> presence;
    juce::var withCursor (new juce::DynamicObject()), withPlayhead (new juce::DynamicObject()), empty (new juce::DynamicObject());
    juce::var cursor (new juce::DynamicObject());
    cursor.getDynamicObject()->setProperty ("beat", 3.5);
    cursor.getDynamicObject()->setProperty ("track", 2);
    withCursor.getDynamicObject()->setProperty ("cursor", cursor);
    withPlayhead.getDynamicObject()->setProperty ("playhead", 8.0);
    presence["c2"] = withCursor;
    presence["c3"] = withPlayhead;
    presence["c4"] = empty;
    const auto cursors = remoteCursors (peers, presence);
    // c4 has a presence entry but neither cursor nor playhead, so it is dropped. ASSERT stops the
    // test before the indexing below could run past the end.
    ASSERT_EQ (cursors.size(), 2u);
    EXPECT_EQ (cursors[0].displayName, "ann");
    EXPECT_EQ (cursors[0].cursorTrack, 2);
    EXPECT_EQ (cursors[1].displayName, "u3");
    EXPECT_TRUE (cursors[1].hasPlayhead);
    EXPECT_EQ (cursors[1].colour, juce::Colours::grey);

    const auto state = VirodadTest::makeCollabState (2, 2, 1);
    const std::vector<Lock> locks{{"content/3", "c1", "u1", "#00ff00", "soft", 0}, {"content/999", "c2", "u2", "", "soft", 0},
                                  {"track/1", "c2", "u2", "#0000ff", "hard", 0}, {"global", "c2", "u2", "", "hard", 0}};
    const auto overlays = lockOverlays (locks, "c1", state);
    // Only content/3 and track/1 yield overlays, in lock order; content/999 and global produce
    // none.
    ASSERT_EQ (overlays.size(), 2u);
    EXPECT_TRUE (overlays[0].mine);
    EXPECT_TRUE (overlays[0].isClip);
    EXPECT_EQ (overlays[0].trackIndex, 1);
    EXPECT_DOUBLE_EQ (overlays[0].clipStartBeat, 0.0);
    EXPECT_FALSE (overlays[1].isClip);
    EXPECT_EQ (overlays[1].trackIndex, 1);
}
