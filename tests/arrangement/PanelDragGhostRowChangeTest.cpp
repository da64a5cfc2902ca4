// A clip dragged over another row shows its ghost there; when rows are removed
// or moved while the drag is held, the ghost stays over the same track.

#include "arrangement/view/TracksArrangementPanel.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
using Clip = TrackLaneComponent::ClipVM;

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

juce::MouseEvent pointer (juce::Component& c, juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys mods,
                          bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1,
                             dragged);
}

// Three instrument rows (ids 701..703) at 20 px per beat; one clip on the
// first row from beat 2 to beat 6.
struct DragGhostPanel : public ::testing::Test
{
    TracksArrangementPanel panel;

    DragGhostPanel()
    {
        panel.setBounds (0, 0, 1200, 500);
        std::vector<TracksArrangementPanel::TrackRow> rows (3);
        for (int i = 0; i < 3; ++i)
        {
            rows[(size_t) i].trackId = 701 + i;
            rows[(size_t) i].name = "Track " + juce::String (i + 1);
            rows[(size_t) i].colour = juce::Colours::steelblue;
        }
        panel.setTrackRows (rows);
        Clip c;
        c.contentId = c.sourceContentId = 11;
        c.kind = TrackLaneComponent::notesKind;
        c.startBeat = 2.0;
        c.lengthBeats = 4.0;
        c.name = "Clip 11";
        panel.setTrackClips (0, {c}, 1);
        panel.onIntent = [] (const Virodad::Arrangement::ArrangementIntent&) {};
    }

    TrackLaneComponent& lane (int i) { return *panel.getLane (i); }

    // The clip pressed on the first row and held over row `target`, not released.
    void holdClipOverRow (int target)
    {
        auto& source = lane (0);
        const juce::Point<float> down (60.0f, 20.0f);
        const auto over = down.translated (0.0f, (float) (lane (target).getY() - source.getY()));
        source.mouseDown (pointer (source, down, down, left, false));
        source.mouseDrag (pointer (source, over, down, left, true));
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::RGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
        return image;
    }

    // Whether the row shows something at beat 4.5 that it does not show at
    // beat 40.5: the ghost of the held clip covers beats 2..6.
    bool rowShowsGhost (const juce::Image& image, int row)
    {
        auto& l = lane (row);
        const auto origin = l.getScreenBounds().getPosition() - panel.getScreenBounds().getPosition();
        const int y = origin.y + 20;
        const auto a = image.getPixelAt (origin.x + 90, y), b = image.getPixelAt (origin.x + 810, y);
        const int difference = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                               + std::abs (a.getBlue() - b.getBlue());
        return difference > 30;
    }
};

TEST_F (DragGhostPanel, TheGhostStaysOverItsTrackWhenARowAboveItIsRemoved)
{
    holdClipOverRow (2);
    ASSERT_TRUE (rowShowsGhost (paint(), 2)) << "held over the third row";

    panel.removeTrackRow (1, true);
    ASSERT_EQ (panel.getTrackCount(), 2);
    EXPECT_TRUE (rowShowsGhost (paint(), 1)) << "the third track is now the second row";
}

TEST_F (DragGhostPanel, TheGhostGoesAwayWhenItsRowIsRemoved)
{
    holdClipOverRow (2);
    panel.removeTrackRow (2, true);
    const auto image = paint();
    EXPECT_FALSE (rowShowsGhost (image, 1)) << "the row that took the removed one's place";
}

TEST_F (DragGhostPanel, TheGhostFollowsItsTrackWhenRowsAreMoved)
{
    holdClipOverRow (2);
    panel.moveTrackRow (2, 0);
    const auto image = paint();
    EXPECT_TRUE (rowShowsGhost (image, 0)) << "the third track moved to the top";
    EXPECT_FALSE (rowShowsGhost (image, 2)) << "the second track, now at the bottom";
}
} // namespace
