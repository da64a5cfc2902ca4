// A running take drawn over its lane: the clip grows to the playhead with its
// held notes, in place of the lane's own copy of the clip, repainting only
// where it changed and never the lane's cached pictures.

#include "arrangement/tracklane/LaneTileCache.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using Clip = TrackLaneComponent::ClipVM;
using Virodad::Arrangement::MiniNotesVM;

juce::Image paintLane (TrackLaneComponent& lane)
{
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    juce::Graphics g (image);
    lane.paintEntireComponent (g, true);
    return image;
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue())});
}

// A take's clip as the lane last got it from the project: one beat long at
// beat 2, with the notes already finished.
Clip takeClip (std::vector<MiniNotesVM::Note> finished = {})
{
    Clip c;
    c.contentId = c.sourceContentId = 21;
    c.kind = TrackLaneComponent::notesKind;
    c.startBeat = 2.0;
    c.lengthBeats = 1.0;
    c.name = "Recording";
    c.recording = true;
    auto mini = std::make_shared<MiniNotesVM>();
    mini->notes = std::move (finished);
    if (! mini->notes.empty())
    {
        mini->lowestPitch = 127;
        mini->highestPitch = 0;
        for (const auto& n : mini->notes)
        {
            mini->lowestPitch = std::min (mini->lowestPitch, n.pitch);
            mini->highestPitch = std::max (mini->highestPitch, n.pitch);
        }
    }
    c.miniNotes = mini;
    c.eventCount = (uint32_t) (2 * mini->notes.size());
    return c;
}

Clip otherClip()
{
    Clip c;
    c.contentId = c.sourceContentId = 22;
    c.kind = TrackLaneComponent::notesKind;
    c.startBeat = 12.0;
    c.lengthBeats = 4.0;
    c.name = "Earlier";
    return c;
}

// The take at the playhead (timeline beats) with notes held since the given
// beats relative to the clip start.
Clip grownTo (Clip clip, double playheadBeat, std::vector<Clip::HeldNote> held)
{
    clip.appendHeldNotes (playheadBeat - clip.startBeat, held);
    return clip;
}

struct OverlayLane : public ::testing::Test
{
    LaneTileCache tiles; // outlives the lane, which leaves it on destruction
    TrackLaneComponent lane{1};

    void SetUp() override
    {
        ThemePalette::resetToDefaultsForTesting();
        lane.trackColour = juce::Colour (0xff3d9c6a);
        lane.pixelsPerBeat = 20.0;
        lane.setBounds (0, 0, 400, 70);
        lane.setSongEndBeat (18.0);
        lane.setClips ({takeClip(), otherClip()}, 1);
    }
};

// 20 px a beat, a 70 px lane: the body spans rows 3..66, the notes area
// starts 2 px inside it at row 7, and a lone held pitch sits at row 19 (the
// notes' top margin of 12), 2.5 px high.
TEST_F (OverlayLane, TheTakeGrowsToThePlayheadWithItsHeldNoteAndClearingLeavesTheLaneAsBefore)
{
    lane.setPlayheadBeat (6.0);
    const auto before = paintLane (lane);

    lane.setRecordingOverlay (grownTo (takeClip(), 6.0, {{0.5, 64}}));
    const auto grown = paintLane (lane);

    // The clip reaches the playhead (x 120): its body stands where the lane was empty.
    const auto laneBackground = before.getPixelAt (110, 45);
    EXPECT_GT (channelDistance (grown.getPixelAt (110, 45), laneBackground), 20) << "the overlay's body is missing";
    EXPECT_EQ (grown.getPixelAt (130, 45), before.getPixelAt (130, 45)) << "it runs past the playhead";

    // The held note runs from half a beat into the clip (x 52) to the playhead.
    const auto note = lane.contentColour();
    for (int x : {53, 80, 110, 116})
    {
        const auto body = grown.getPixelAt (x, 17);
        const auto expected = body.interpolatedWith (note, 0.78f);
        EXPECT_LE (channelDistance (grown.getPixelAt (x, 20), expected), 12) << "no held note at x " << x;
    }
    EXPECT_GT (channelDistance (grown.getPixelAt (48, 20), grown.getPixelAt (48, 17).interpolatedWith (note, 0.78f)), 12)
        << "the note starts before its note-on";

    // Nothing else moved: the other clip and the song's end look as before.
    for (int x = 240; x < 400; x += 7)
        EXPECT_EQ (grown.getPixelAt (x, 40), before.getPixelAt (x, 40)) << x;

    lane.setRecordingOverlay (std::nullopt);
    EXPECT_EQ (VirodadTest::differingPixels (paintLane (lane), before), 0) << "the cleared overlay left a trace";
}

// The overlay is the clip, not a second copy over it: the lane looks as one
// whose own clip list held the grown take, through the pictures or without.
TEST_F (OverlayLane, TheOverlayTakesThePlaceOfTheLanesOwnClip)
{
    const auto grown = grownTo (takeClip ({{0.0f, 0.5f, 60}, {0.75f, 0.25f, 67}}), 7.5, {{1.5, 62}});
    TrackLaneComponent reference{1};
    reference.trackColour = lane.trackColour;
    reference.pixelsPerBeat = lane.pixelsPerBeat;
    reference.setBounds (lane.getBounds());
    reference.setSongEndBeat (18.0);
    reference.setClips ({grown, otherClip()}, 2);

    lane.setRecordingOverlay (grown);
    EXPECT_EQ (VirodadTest::differingPixels (paintLane (lane), paintLane (reference)), 0) << "painted directly";
    lane.tileCache = &tiles;
    lane.repaint();
    EXPECT_EQ (VirodadTest::differingPixels (paintLane (lane), paintLane (reference)), 0) << "through the tiles";

    // Selected in the lane: the overlay is drawn selected too.
    lane.selectAllClips();
    reference.selectAllClips();
    EXPECT_EQ (VirodadTest::differingPixels (paintLane (lane), paintLane (reference)), 0) << "selected";
}

// The clock hands the lane a model every tick of a take: only a visible change
// repaints, only its clip area, and never a cached picture of the lane.
TEST_F (OverlayLane, OnlyAVisibleChangeRepaintsAndOnlyTheOverlaysArea)
{
    lane.tileCache = &tiles;
    lane.setRecordingOverlay (grownTo (takeClip(), 4.0, {}));
    EXPECT_EQ (lane.getRecordingOverlayRepaintCount(), 1);
    // The lane's own one-beat clip (x 40..60) gives way to the overlay (x 40..80).
    EXPECT_EQ (lane.getRecordingOverlayRepaintArea(), juce::Rectangle<int> (39, 0, 42, 70));
    paintLane (lane);
    const auto drawn = tiles.tilesDrawn();

    lane.setRecordingOverlay (grownTo (takeClip(), 4.0, {}));
    EXPECT_EQ (lane.getRecordingOverlayRepaintCount(), 1) << "an unchanged overlay repainted";

    struct Step
    {
        const char* what;
        Clip overlay;
        juce::Rectangle<int> area;
    };
    const Step steps[]{
        {"the playhead moved on", grownTo (takeClip(), 5.0, {}), {39, 0, 62, 70}},
        {"a key went down", grownTo (takeClip(), 5.0, {{2.5, 64}}), {39, 0, 62, 70}},
        {"it is held on", grownTo (takeClip(), 5.5, {{2.5, 64}}), {39, 0, 72, 70}},
    };
    int repaints = 1;
    for (const auto& step : steps)
    {
        lane.setRecordingOverlay (step.overlay);
        EXPECT_EQ (lane.getRecordingOverlayRepaintCount(), ++repaints) << step.what;
        EXPECT_EQ (lane.getRecordingOverlayRepaintArea(), step.area) << step.what;
        paintLane (lane);
        EXPECT_EQ (tiles.tilesDrawn(), drawn) << step.what << ": a tile was redrawn";
    }

    lane.setRecordingOverlay (std::nullopt);
    EXPECT_EQ (lane.getRecordingOverlayRepaintArea(), juce::Rectangle<int> (39, 0, 72, 70));
    lane.setRecordingOverlay (std::nullopt);
    EXPECT_EQ (lane.getRecordingOverlayRepaintCount(), repaints + 1) << "clearing twice repainted twice";
}

TEST (LaneRecordingOverlay, TakeWithFinishedAndHeldNotesGolden)
{
    ThemePalette::resetToDefaultsForTesting();
    TrackLaneComponent lane (2);
    lane.trackColour = juce::Colour (0xffc7683d);
    lane.pixelsPerBeat = 20.0;
    lane.setBounds (0, 0, 360, 70);
    lane.setSongEndBeat (16.0);
    auto earlier = otherClip();
    earlier.startBeat = 0.5;
    earlier.lengthBeats = 4.0;
    auto take = takeClip ({{0.0f, 0.5f, 60}, {0.5f, 0.5f, 64}, {1.0f, 1.5f, 67}});
    take.startBeat = 6.0;
    take.lengthBeats = 3.0;
    lane.setClips ({earlier, take}, 1);
    lane.setPlayheadBeat (13.5);
    lane.setRecordingOverlay (grownTo (take, 13.5, {{3.0, 62}, {5.0, 55}}));
    EXPECT_TRUE (VirodadTest::matchesGolden (
        paintLane (lane),
        juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden/laneRecordingOverlay.png")));
}
} // namespace
