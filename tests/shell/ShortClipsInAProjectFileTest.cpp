// Clips a hand-written project gives no length (or less than none), one of
// them at the timeline's very end, opened in the window: each is placed as
// a resize to the same start and length places a clip, never 0 beats long
// and never past the end. A short length above 0 (a split's part) reopens
// as it was written.

#include "shell/ProjectWindowFixture.h"
#include "store/TimelineLimits.h"

#include <gtest/gtest.h>

namespace
{
struct ShortClip
{
    juce::int64 id;
    double start, length;
};

// Start and length as the file gives them.
constexpr ShortClip shortClips[] = {
    {41, VirodadStore::maxTimelineBeats, 0.0}, // a clip of nothing at the end
    {42, 8.0, 0.0},
    {43, 3.0, -2.0},
    {44, 5.0, 0.1},
    {45, VirodadStore::maxTimelineBeats - 0.1, 0.05},
};

juce::String shortClipsProject()
{
    juce::String contents, ids;
    for (const auto& c : shortClips)
    {
        contents << (contents.isEmpty() ? "" : ", ") << R"({"id": )" << c.id
                 << R"(, "trackIndex": 0, "type": 0, "name": "Short", "startBeat": )" << juce::String (c.start, 6)
                 << R"(, "lengthBeats": )" << juce::String (c.length, 6) << "}";
        ids << (ids.isEmpty() ? "" : ", ") << c.id;
    }
    return R"({"version": 1, "global": {"bpm": 120.0}, "nextContentId": 80, "nextTrackId": 30,
      "tracks": [{"trackId": 27, "index": 0, "type": 0, "name": "Keys", "contentIds": [)"
           + ids + R"(, 70]}],
      "contents": [)"
           + contents + R"(, {"id": 70, "trackIndex": 0, "type": 0, "name": "Ruler", "startBeat": 0.0, "lengthBeats": 4.0}]})";
}

class ShortClipsInAProjectFile : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ShortClipsInAProjectFile, LoadAsAResizeToTheSameSpanPlacesThem)
{
    ASSERT_TRUE (openWindow (shortClipsProject()));
    const auto state = shell->getStore().getState(); // as loaded, before the resizes
    for (const auto& c : shortClips)
    {
        SCOPED_TRACE ("clip " + juce::String (c.id));
        const auto* loaded = state.findContent (c.id);
        ASSERT_NE (loaded, nullptr);
        EXPECT_LE (loaded->startBeat + loaded->lengthBeats, VirodadStore::maxTimelineBeats);
        if (c.length > 0.0)
        {
            EXPECT_DOUBLE_EQ (loaded->lengthBeats, c.length);
            EXPECT_DOUBLE_EQ (loaded->startBeat, c.start);
            continue;
        }

        // The same span given to the resize command, on the other clip.
        auto* params = new juce::DynamicObject();
        params->setProperty ("contentId", 70);
        params->setProperty ("startBeat", c.start);
        params->setProperty ("lengthBeats", c.length);
        const auto resized = shell->executeControlCommand ("content.resize", juce::var (params));
        ASSERT_TRUE (static_cast<bool> (resized["ok"])) << juce::JSON::toString (resized);
        const auto* reference = shell->getStore().getState().findContent (70);
        ASSERT_NE (reference, nullptr);

        EXPECT_DOUBLE_EQ (loaded->lengthBeats, reference->lengthBeats);
        EXPECT_DOUBLE_EQ (loaded->startBeat, reference->startBeat);
        EXPECT_GE (loaded->lengthBeats, 0.25);
    }
}
} // namespace
