/*
 * Checks which velocity bars can be skipped because later ones cover them, and that a crowded lane
 * paints identically whole and in strips. The first test feeds spans to the search directly. The
 * second renders a real lane through paintOf, which turns one area of a component into an image,
 * and compares pixels.
 */
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/HiddenVelocityBars.h"

#include "editors/NoteFixtures.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
TEST (HiddenVelocityBars, ABarIsHiddenOnlyWhereLaterOpaqueBarsAreAsTallInEveryShowingColumn)
{
    struct Case
    {
        const char* name;
        // Order matters: a bar can be hidden only by those after it in the list. A span holds left
        // column, width and height, then an opaque flag that is true when left out.
        std::vector<VelocityBarSpan> bars;
        // The showing columns run from first up to but not including end, so 50 to 50 shows
        // nothing.
        int first, end;
        std::vector<bool> hidden;
    };
    // Equal height is enough to cover. The span {8, 6, 30} fills columns 8 to 13 and the later one
    // 10 to 13: showing from 10 the first is hidden, but from 9 its column 9 is still seen.
    const Case cases[] = {
        {"a later bar as tall over the same columns", {{10, 4, 30}, {10, 4, 30}}, 0, 100, {true, false}},
        {"a later bar one pixel lower", {{10, 4, 30}, {10, 4, 29}}, 0, 100, {false, false}},
        {"a later bar one column short", {{10, 4, 30}, {11, 3, 40}}, 0, 100, {false, false}},
        {"two later bars covering it together", {{10, 4, 30}, {10, 2, 31}, {12, 2, 30}}, 0, 100, {true, false, false}},
        {"an earlier tall bar hides nothing", {{10, 4, 50}, {10, 4, 20}}, 0, 100, {false, false}},
        {"a later translucent bar", {{10, 4, 30}, {10, 4, 40, false}}, 0, 100, {false, false}},
        {"behind a translucent bar an opaque one",
         {{10, 4, 30}, {10, 4, 40}, {10, 4, 50, false}},
         0,
         100,
         {true, false, false}},
        {"covered only where it shows", {{8, 6, 30}, {10, 4, 30}}, 10, 100, {true, false}},
        {"showing columns left of the cover", {{8, 6, 30}, {10, 4, 30}}, 9, 100, {false, false}},
        {"wholly outside the showing columns", {{0, 4, 30}, {200, 4, 30}, {50, 4, 30}}, 10, 100, {true, true, false}},
        {"no height", {{10, 4, 0}, {20, 4, 10}}, 0, 100, {true, false}},
        {"no showing columns", {{10, 4, 30}}, 50, 50, {true}},
        {"no bars", {}, 0, 100, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (findHiddenVelocityBars (c.bars, c.first, c.end), c.hidden) << c.name;
}

juce::Image paintOf (juce::Component& c, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    // The origin has to move before the clip is set, since the area is given in the component's
    // coordinates. Its top left corner then lands on pixel 0,0 of the image.
    g.setOrigin (-area.getPosition());
    g.reduceClipRegion (area);
    c.paintEntireComponent (g, false);
    return image;
}

// A long clip fitted to the window stacks dozens of bars in each column, with
// selected ones and the hovered one among them: the lane
// painted whole and painted in strips of any width (as partial repaints clip
// it) gives the same pixels, for an opaque and a translucent lane colour.
TEST (VelocityLaneBars, ACrowdedLanePaintsTheSamePixelsWholeOrInStrips)
{
    PianoRollContainer container;
    container.setSize (1300, 700);
    PianoRollNoteList notes;
    // A fixed seed keeps the crowd the same from run to run.
    juce::Random random (41);
    for (int i = 0; i < 6000; ++i)
    {
        const double start = i * 512.0 / 6000.0;
        notes.push_back (VirodadTest::note (36 + random.nextInt (48), start, start + 0.25 + random.nextInt (4) * 0.25,
                                            1 + random.nextInt (127)));
    }
    container.replaceNotes (notes);
    container.fitHorizontal();
    auto& lane = container.getLane();
    // With a lane of no width the loops below would compare nothing and still pass.
    ASSERT_GT (lane.getWidth(), 600);
    lane.setSelection ({17, 18, 2500, 5999});
    lane.setHoveredNote (3001);

    for (const auto colour : {juce::Colour (0xff3a7bd5), juce::Colour (0x803a7bd5)})
    {
        lane.setLaneColour (colour);
        const auto whole = paintOf (lane, lane.getLocalBounds());
        for (const int strip : {1, 7, 64, 333})
            for (int x = 0; x < lane.getWidth(); x += strip)
            {
                // The last strip is cut to what remains: a lane 1000 wide in strips of 333 ends
                // with one of a single column at 999.
                const juce::Rectangle<int> area (x, 0, std::min (strip, lane.getWidth() - x), lane.getHeight());
                const auto part = paintOf (lane, area);
                for (int px = 0; px < area.getWidth(); ++px)
                    for (int y = 0; y < area.getHeight(); ++y)
                        ASSERT_EQ (part.getPixelAt (px, y).getARGB(), whole.getPixelAt (x + px, y).getARGB())
                            << colour.toString() << " strip " << strip << " at " << x + px << "," << y;
            }
    }
}
} // namespace
