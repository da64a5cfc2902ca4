// A track lane's automation rows (share of the lane, colours, the divider,
// points added and moved through the lane's members, painted rows), its
// multi-clip drags and its file-drop hints, driven by synthetic mouse events;
// and the panel turning those members into intents.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/presenter/ArrangementFlags.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserDropController.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using Lane = TrackLaneComponent;
using Clip = Lane::ClipVM;
namespace Arr = Virodad::Arrangement;

// The helpers below take these as the buttons held during a gesture. The ctrl variant is what
// turns the group drag further down from a move into a copy.
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// Builds an event whose component and originator are both c, so the positions are local to c and
// need no window on screen. The press time equals the event time and the click count is 1, so it
// is always part of a single click. The dragged flag is passed straight on as JUCE's record of
// whether the mouse has moved since the press.
juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys mods,
                        bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1,
                             dragged);
}

// Press, drag through the steps, release.
void drag (Lane& l, std::vector<juce::Point<float>> path, juce::ModifierKeys mods = left)
{
    // The path needs at least one point, since front() on an empty vector is undefined. A path of
    // one point is a plain click: the loop below never runs and the release reports no drag.
    const auto down = path.front();
    l.mouseDown (event (l, down, down, mods, false));
    // Every step keeps the original press position, because a drag's distance is measured from
    // there and not from the previous step.
    for (size_t i = 1; i < path.size(); ++i)
        l.mouseDrag (event (l, path[i], down, mods, true));
    // The release happens at the last point, with the button flags removed but ctrl kept, as a
    // real mouse-up would report it.
    l.mouseUp (event (l, path.back(), down, mods.withoutMouseButtons(), path.size() > 1));
}

// Both ids are the same, so the clip is its own source and not an alias of another clip.
Clip makeClip (juce::int64 id, double start, double length, bool selected = false)
{
    Clip c;
    c.contentId = c.sourceContentId = id;
    c.startBeat = start;
    c.lengthBeats = length;
    c.selected = selected;
    return c;
}

// The final false marks a row of the track itself, which carries its curve in the row. 0.5 is the
// value the row falls back on, and the second field is left empty.
Lane::AutomationRow trackRow (const char* id, std::vector<AutomationPoint> points)
{
    return {id, {}, AutomationLane{id, std::move (points), true}, 0.5f, false};
}

// A clip row holds no curve of its own: the curves come from the clipAutomation of each clip,
// matched by this parameter id, as AutomationRig sets it up.
Lane::AutomationRow clipRow (const char* id) { return {id, {}, std::nullopt, 0.5f, true}; }

// The size setting is static and shared by every lane in the process, so a test that changes it
// has to put it back. The destructor does so even when an ASSERT leaves the test early. It
// restores medium, not whatever value was there before.
struct SizeGuard
{
    ~SizeGuard() { Lane::automationLaneSize = Virodad::AutomationLaneSize::medium; }
};

TEST (LaneAutomationRows, TheRowsShareOfTheLaneFollowsSizeKindAndFixedHeight)
{
    SizeGuard guard;
    // A fixed height of -1 means that none is set and the size setting decides. The other numbers
    // are pixels, and kind 3 is a bus.
    struct Case
    {
        const char* name;
        int height, rows, kind;
        Virodad::AutomationLaneSize size;
        int fixed, clipArea, rowHeight;
        bool divider;
    };
    using S = Virodad::AutomationLaneSize;
    // The clip area normally keeps at least 44 px, so a fixed 90 in a 100 px lane is cut to 56.
    // The 12 px row minimum outranks that: three rows in 60 px would get about 5 px each above a
    // 44 px clip area, so they take 36 and leave the clips 24. In that state, and for a bus, there
    // is no divider to grab.
    const Case cases[]{
        {"one small row halves 100 px", 100, 1, 0, S::small, -1, 50, 50, true},
        {"large keeps the clips 44 px", 100, 1, 0, S::large, -1, 44, 56, true},
        {"a bus is all automation", 100, 2, 3, S::medium, -1, 0, 50, false},
        {"a fixed 30 px area", 100, 1, 0, S::medium, 30, 70, 30, true},
        {"a fixed area never squeezes the clips below 44", 100, 1, 0, S::medium, 90, 44, 56, true},
        {"every row keeps 12 px", 60, 3, 0, S::medium, -1, 24, 12, false},
        {"no rows: all clips", 80, 0, 0, S::medium, -1, 80, 0, false},
    };
    for (const auto& c : cases)
    {
        Lane lane (0);
        lane.trackKind = c.kind;
        lane.setSize (400, c.height);
        // Set again for every case, because a static value would otherwise carry over from the
        // case before.
        Lane::automationLaneSize = c.size;
        std::vector<Lane::AutomationRow> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back (trackRow (i == 0 ? "volume" : "pan", {}));
        lane.setAutomationRows (rows);
        lane.setAutomationAreaHeight (c.fixed);
        EXPECT_EQ (lane.clipAreaHeight(), c.clipArea) << c.name;
        EXPECT_EQ (lane.automationRowHeight(), c.rowHeight) << c.name;
        // The probe sits exactly on the border between the clips and the rows. With no rows that
        // is the lane's lower edge, and for a bus its upper edge, and neither counts as a divider.
        EXPECT_EQ (lane.isOverAutomationDivider ({200.0f, (float) c.clipArea}), c.divider) << c.name;
    }

    // The divider's limits: down to 20 px a row (or H - 44), up to H - 44.
    Lane lane (0);
    lane.setSize (400, 160);
    lane.setAutomationRows ({trackRow ("volume", {}), trackRow ("pan", {})});
    // Two rows at 20 px each give the lower limit of 40, and 160 - 44 gives the upper limit of
    // 116.
    EXPECT_EQ (lane.clampAutomationAreaHeight (5), 40);
    EXPECT_EQ (lane.clampAutomationAreaHeight (500), 116);
    lane.setSize (400, 40);
    // 40 - 44 is negative, so the upper limit becomes 0 and wins over the 20 px a row.
    EXPECT_EQ (lane.clampAutomationAreaHeight (30), 0) << "too short for any divider";
}

// The same parameter can have a track row and a clip row at once, so a row is identified by its id
// together with its kind. The lane ends up with three rows in the order they were shown: the
// track's mix, the clips' mix, then volume. The indices used below rely on that order.
TEST (LaneAutomationRows, ShowHideAndUpdateKeepTrackAndClipRowsApart)
{
    Lane lane (4);
    lane.setSize (400, 200);
    lane.showAutomationRow ("fx:1:mix", "Mix", AutomationLane{"fx:1:mix", {{1.0, 0.3f}}, true}, 2.0f);
    lane.showClipAutomationRow ("fx:1:mix", "Mix", 0.5f);
    // Volume is shown without a curve, so that the update below has an empty lane to fill in.
    lane.showAutomationRow ("volume", "", std::nullopt, 0.8f);
    EXPECT_EQ (lane.getAutomationRows().size(), 3u);
    EXPECT_EQ (lane.getAutomationRows()[0].defaultValue, 1.0f) << "clamped to 0..1";
    EXPECT_EQ (lane.trackRowParameterIds(), (std::set<juce::String>{"fx:1:mix", "volume"}));
    EXPECT_EQ (lane.clipRowParameterIds(), (std::set<juce::String>{"fx:1:mix"}));

    lane.updateAutomationRowLane ("volume", AutomationLane{"volume", {{0.0, 0.1f}}, true});
    // An ASSERT, not an EXPECT, guards the steps that follow: without the curve the update has not
    // reached the row at index 2.
    ASSERT_TRUE (lane.getAutomationRows()[2].lane.has_value());
    lane.removeAutomationRows ("fx:1:mix");
    EXPECT_FALSE (lane.hasAutomationRow ("fx:1:mix"));
    EXPECT_TRUE (lane.hasClipAutomationRow ("fx:1:mix")) << "only the track row goes";
    lane.removeClipAutomationRows ("fx:1:mix");
    ASSERT_EQ (lane.getAutomationRows().size(), 1u);
    EXPECT_EQ (lane.getAutomationRows()[0].parameterId, juce::String ("volume"));
}

// Checks the geometry that the curve editor works from. A track row spans the full lane width and
// its curve ends at the song end, while a clip row spans only the clip it was asked for. The lane
// key has to differ between rows and between clips, so that a gesture can tell which curve it
// belongs to.
TEST (LaneAutomationRows, TheAreasHandedToTheEditorPlaceTrackAndClipCurves)
{
    Lane lane (2);
    lane.setSize (600, 200);
    lane.pixelsPerBeat = 15.0;
    // At 15 px per beat the clip runs from 37.5 to 82.5 px, which the expected view gives as whole
    // pixels, 38 and 83.
    lane.setClips ({makeClip (7, 2.5, 3.0)}, 1);
    // 10.3 beats at 15 px come to 154.5, a position between two pixels. The curve's end must keep
    // that half pixel, unlike the view's integer edges.
    lane.setSongEndBeat (10.3);
    lane.setAutomationRows ({trackRow ("volume", {}), clipRow ("pan")});

    struct Case
    {
        const char* name;
        int row;
        juce::int64 clip;
        int left, right;
        float curveEnd;
        juce::uint64 key;
    };
    // The key carries the row number plus one in the bits from 48 up, and a clip row mixes the
    // clip id into the low bits: row 1 with clip 7 gives (2 << 48) ^ 7. Clip id 0 stands for the
    // track row. A curve end of -1 means there is no end to stop at.
    const Case cases[]{
        {"track row: the curve stops at the song end, to the fraction", 0, 0, 0, 600, 154.5f, 1ull << 48},
        {"clip row: the clip's span, no end", 1, 7, 38, 83, -1.0f, (2ull << 48) ^ 7ull},
    };
    for (const auto& c : cases)
    {
        const auto hit = lane.automationHitFor (c.row, c.clip);
        ASSERT_TRUE (hit.valid) << c.name;
        EXPECT_EQ (hit.view.originX, c.left) << c.name;
        EXPECT_EQ (hit.view.right, c.right) << c.name;
        EXPECT_FLOAT_EQ (hit.view.contentEndX, c.curveEnd) << c.name;
        EXPECT_EQ (hit.view.laneKey, c.key) << c.name;
    }
}

// Rows come in pairs that step away from the track's hue by 0.035 per pair, even rows downwards
// and odd rows upwards. Row 2 is in the second pair, so it turns by -0.07. A row for volume is
// exempt wherever it stands: row 4 would otherwise be turned as well.
TEST (LaneAutomationRows, NeighbouringRowsTurnTheHueOppositeWaysAndLaterOnesDarken)
{
    Lane lane (0);
    lane.trackColour = juce::Colour::fromHSV (0.5f, 0.8f, 0.9f, 1.0f);
    lane.setSize (400, 300);
    lane.setAutomationRows ({trackRow ("a", {}), trackRow ("b", {}), trackRow ("c", {}), trackRow ("d", {}),
                             trackRow ("volume", {})});
    // The track's hue is 0.5, so subtracting it leaves the signed turn of the row.
    const auto hue = [&] (int row) { return lane.automationRowColour (row).getHue() - 0.5f; };
    EXPECT_NEAR (hue (0), -0.035f, 2e-3f); // 8-bit colours
    EXPECT_NEAR (hue (1), 0.035f, 2e-3f);
    EXPECT_NEAR (hue (2), -0.07f, 2e-3f);
    EXPECT_NEAR (hue (3), 0.07f, 2e-3f);
    // Rows 0 and 2 turn the same way, so the comparison shows the darkening from one pair to the
    // next.
    EXPECT_LT (lane.automationRowColour (2).getBrightness(), lane.automationRowColour (0).getBrightness());
    EXPECT_EQ (lane.automationRowColour (4), lane.trackColour) << "volume keeps the track colour";
}

// A lane with a track row and a clip row, recording every automation member it calls.
struct AutomationRig
{
    // The track number 3 comes back in the recorded calls, which shows that the lane passes its
    // own index along.
    Lane lane{3};
    std::vector<juce::String> calls;

    // The callbacks capture this, so a rig must stay where it was built and must not be copied or
    // moved.
    AutomationRig()
    {
        lane.setSize (400, 160); // clips 0..43, rows of 58 px at 44 and 102
        // With 20 px per beat and no grid, a press at x lands on beat x / 20: x 200 is beat 10.
        lane.pixelsPerBeat = 20.0;
        lane.gridBeats = 0.0;
        // Clip 51 covers x 40 to 120 and clip 52 covers x 160 to 240, which leaves a gap of two
        // beats where a press belongs to no clip.
        auto first = makeClip (51, 2.0, 4.0), second = makeClip (52, 8.0, 4.0);
        // Only the first clip gets a curve. Its points are in beats from the clip's start, so clip
        // beats 0 and 2 lie at x 40 and 80.
        first.clipAutomation = std::make_shared<std::vector<AutomationLane>> (
            std::vector<AutomationLane>{{"fx:1:mix", {{0.0, 0.5f}, {2.0, 0.5f}}, true}});
        lane.setClips ({first, second}, 9);
        // The track row's points are in song beats, so they lie at x 40 and 120, both at value
        // 0.5.
        lane.setAutomationRows ({trackRow ("volume", {{2.0, 0.5f}, {6.0, 0.5f}}), clipRow ("fx:1:mix")});
        // Two decimals keep tiny floating-point differences out of the compared text. The
        // callbacks copy n, because it is a local that ends with the constructor.
        const auto n = [] (double v) { return juce::String (v, 2); };
        lane.onAutomationPointAdded = [this, n] (int t, const juce::String& id, double beat, float value)
        { calls.push_back ("add " + juce::String (t) + " " + id + " " + n (beat) + " " + n (value)); };
        // The value is left out of the record here, and in the clip callbacks below, so those
        // cases compare only the beat and the point's index.
        lane.onAutomationPointMoved = [this, n] (int t, const juce::String& id, int index, double beat, float)
        { calls.push_back ("move " + juce::String (t) + " " + id + " #" + juce::String (index) + " " + n (beat)); };
        lane.onAutomationPointDragFinished = [this, n] (int, const juce::String& id, int index, double beat)
        { calls.push_back ("finish " + id + " #" + juce::String (index) + " " + n (beat)); };
        lane.onClipAutomationPointAdded = [this, n] (int t, juce::int64 clip, const juce::String& id, double beat, float)
        { calls.push_back ("clipAdd " + juce::String (t) + " " + juce::String (clip) + " " + id + " " + n (beat)); };
        lane.onClipAutomationPointMoved = [this, n] (int, juce::int64 clip, const juce::String& id, int index, double beat, float)
        { calls.push_back ("clipMove " + juce::String (clip) + " " + id + " #" + juce::String (index) + " " + n (beat)); };
        lane.onAutomationAreaHeightChanged = [this] (int t) { calls.push_back ("height " + juce::String (t)); };
    }
    // Joins the calls in the order they arrived, so one string comparison checks the order, the
    // count and the arguments together. An empty string means that nothing was called.
    juce::String text() const { return juce::StringArray (calls.data(), (int) calls.size()).joinIntoString ("; "); }
};

// Each case plays one path on a new rig and compares all the calls it caused. In the clip row,
// which starts at y 102, value 0.5 sits at y 130.
TEST (LaneAutomationRows, PressesAndDragsEditPointsThroughTheLanesMembers)
{
    // The track row's value band: y = 44 + (1 - v) * 56; value 0.5 sits at y 72.
    struct Case
    {
        const char* name;
        std::vector<juce::Point<float>> path;
        const char* expected;
    };
    // A clip press turns its song beat into a clip beat: x 100 is beat 5, less the clip's start at
    // 2, which gives 3. In the last case the press at x 80 takes point #1. The pointer then ends
    // over clip 52 at beat 9, yet the move still goes to clip 51 as beat 7, past its length of 4.
    // The release repeats the last move, and only the track row adds a finish call after it.
    const Case cases[]{
        {"a click on an empty spot adds a point", {{200, 72}}, "add 3 volume 10.00 0.50"},
        {"a point dragged moves on every step, and once more where the release leaves it", {{40, 72}, {60, 72}, {80, 72}},
         "move 3 volume #0 3.00; move 3 volume #0 4.00; move 3 volume #0 4.00; finish volume #0 4.00"},
        {"a click in a clip's curve adds to that clip, in clip beats", {{100, 130}}, "clipAdd 3 51 fx:1:mix 3.00"},
        {"a press between the clips does nothing", {{140, 130}}, ""},
        {"a drag begun in one clip stays on it", {{80, 131}, {100, 131}, {180, 131}},
         "clipMove 51 fx:1:mix #1 3.00; clipMove 51 fx:1:mix #1 7.00; clipMove 51 fx:1:mix #1 7.00"},
    };
    for (const auto& c : cases)
    {
        AutomationRig rig;
        drag (rig.lane, c.path);
        EXPECT_EQ (rig.text(), juce::String (c.expected)) << c.name;
    }
}

// The area starts at 116 px with its divider at y 44. Pulling up by 20 px would make it 136, which
// the upper limit holds at 116. Pulling down by 106 px would leave 10, which the lower limit
// raises to 40. Each gesture reports the height once, although the first one has two drag steps.
TEST (LaneAutomationRows, TheDividerResizesTheAreaAndTellsThePanelOnce)
{
    AutomationRig rig;
    ASSERT_TRUE (rig.lane.isOverAutomationDivider ({300.0f, 44.0f}));
    drag (rig.lane, {{300, 44}, {300, 34}, {300, 24}});
    EXPECT_EQ (rig.lane.automationAreaHeight, 116) << "up to H - 44";
    EXPECT_EQ (rig.lane.clipAreaHeight(), 44) << "the clips keep 44 px";
    EXPECT_EQ (rig.text(), juce::String ("height 3"));
    // Forgets the first drag's call, so that the second comparison counts only its own. The
    // divider is still at y 44, because the first drag ran into the limit, and so the next press
    // finds it there.
    rig.calls.clear();
    drag (rig.lane, {{300, 44}, {300, 150}});
    EXPECT_EQ (rig.lane.automationAreaHeight, 40) << "down to 20 px a row";
    EXPECT_EQ (rig.text(), juce::String ("height 3"));
}

// Renders the lane off screen. The image is cleared first, so pixels that the lane leaves
// unpainted read as black and not as leftover memory.
juce::Image paint (Lane& lane)
{
    juce::Image image (juce::Image::RGB, lane.getWidth(), lane.getHeight(), true);
    juce::Graphics g (image);
    lane.paintEntireComponent (g, true);
    return image;
}

TEST (LaneAutomationRows, PaintedRowsShowTheTrackCurveAndEachClipsCurveWithLabels)
{
    // The pixel tests below depend on the theme's colours, so the palette goes back to its
    // defaults in case another test changed it.
    ThemePalette::resetToDefaultsForTesting();
    AutomationRig rig;
    rig.lane.trackColour = juce::Colour (0xff2696ce);
    const auto image = paint (rig.lane);
    // Searches one pixel column between two heights for a pixel that is both bright and strongly
    // coloured. White text fails the saturation limit and dark surfaces fail the brightness limit,
    // so what remains is the curve.
    const auto curveIn = [&] (int x, int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f && image.getPixelAt (x, y).getSaturation() > 0.3f)
                return true;
        return false;
    };
    // Column 100 lies between the track points at x 40 and 120, and the searched band surrounds y
    // 72, where value 0.5 is drawn.
    EXPECT_TRUE (curveIn (100, 60, 85)) << "the track row's line at value 0.5";
    // Column 60 is halfway between the clip's points at x 40 and 80, and y 130 is value 0.5 in the
    // clip row.
    EXPECT_TRUE (curveIn (60, 118, 142)) << "the first clip's curve";
    EXPECT_FALSE (curveIn (140, 118, 142)) << "no curve between the clips";
    // The label "(clip)" row and the volume label sit at the left, in white.
    int white = 0;
    // Counts near-white pixels at the left of the second row only, y 102 to 157, so it is the clip
    // row's label that must supply them. The saturation limit keeps the coloured curve out of the
    // count.
    for (int x = 4; x < 60; ++x)
        for (int y = 102; y < 158; ++y)
            white += image.getPixelAt (x, y).getBrightness() > 0.9f && image.getPixelAt (x, y).getSaturation() < 0.1f;
    EXPECT_GT (white, 10);

    // Rows of 12 px or less draw no label.
    Lane small (0);
    small.setSize (400, 68);
    small.setAutomationRows ({trackRow ("volume", {}), trackRow ("pan", {})});
    // The label check means something only at exactly this height: 68 - 44 leaves 24 px for two
    // rows. If the layout rules change, the test stops here instead of passing for the wrong
    // reason.
    ASSERT_EQ (small.automationRowHeight(), 12);
    const auto shot = paint (small);
    int labelPixels = 0;
    for (int x = 4; x < 40; ++x)
        for (int y = 44; y < 68; ++y)
            labelPixels += shot.getPixelAt (x, y).getBrightness() > 0.95f;
    EXPECT_EQ (labelPixels, 0);
}

// A picture of a track row whose curve ends at a song end between two pixels,
// written for review when /tmp/shots/A8 exists.
TEST (LaneAutomationRows, ATrackRowsCurveStopsAtTheSongEndInThePicture)
{
    ThemePalette::resetToDefaultsForTesting();
    Lane lane (0);
    lane.setSize (400, 160);
    lane.pixelsPerBeat = 15.0;
    lane.trackColour = juce::Colour (0xff2696ce);
    lane.setSongEndBeat (10.3);
    lane.setAutomationRows ({trackRow ("volume", {{1.0, 0.2f}, {6.0, 0.9f}})});
    const auto image = paint (lane);
    EXPECT_EQ (image.getWidth(), 400);
    // The picture is meant for the eye, so nothing is written unless the folder already exists.
    // The test itself compares only the image width.
    const juce::File folder ("/tmp/shots/A8");
    if (folder.isDirectory())
    {
        const auto file = folder.getChildFile ("lane_track_row_song_end.png");
        // FileOutputStream appends to a file that already exists, so an old picture has to be
        // removed before the new one is written.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// ---- multi-clip drags

struct DragRig
{
    Lane lane{1};
    std::vector<juce::String> calls;
    bool editable = true;

    // Edge snapping is a global flag which the constructor turns off, so it is turned on again
    // here for the tests that follow.
    ~DragRig() { Virodad::clipEdgeSnapEnabled = true; }
    // Sets up two selected clips on lane 1, at x 40 to 80 and x 120 to 160, with a one-beat grid
    // of 20 px. A press at x 50 therefore lands on clip 11.
    DragRig()
    {
        lane.setSize (1000, 60);
        lane.pixelsPerBeat = 20.0;
        lane.gridBeats = 1.0;
        // With edge snapping on, a nearby clip edge could pull the drag away from the grid, and
        // the expected beats would no longer follow from the pointer alone.
        Virodad::clipEdgeSnapEnabled = false;
        lane.setClips ({makeClip (11, 2.0, 2.0, true), makeClip (12, 6.0, 2.0, true)}, 3);
        // The selection spans this lane and the next one down.
        lane.getSelectedDragItems = []
        {
            return std::vector<Lane::SelectedDragItem>{{1, 2.0, 11, 0, 2.0, false}, {1, 6.0, 12, 0, 2.0, false},
                                                       {2, 4.0, 31, 0, 1.0, true}};
        };
        // Makes a recorder that puts a fixed word in front of the call, since both move members
        // take the same arguments. The inner lambda copies the word, because it outlives this
        // call.
        const auto clipCall = [this] (const char* what)
        {
            return [this, what] (int t, juce::int64 id, int target, double beat)
            { calls.push_back (juce::String (what) + " " + juce::String (t) + ":" + juce::String (id) + ">" + juce::String (target) + "@" + juce::String (beat)); };
        };
        lane.onMoveSelectionClip = clipCall ("move");
        // Recorded under a different word so that a group drag which falls back to the single-clip
        // member shows up in the text at once.
        lane.onMoveClip = clipCall ("single");
        lane.onCopySelectionClip = [this] (int t, juce::int64 id, int target, double beat, bool alias)
        { calls.push_back ("copy " + juce::String (t) + ":" + juce::String (id) + ">" + juce::String (target) + "@" + juce::String (beat) + (alias ? " alias" : "")); };
        lane.onMoveClipsBegin = [this] { calls.push_back ("[move"); };
        lane.onMoveClipsEnd = [this] { calls.push_back ("move]"); };
        lane.onCopyClipsBegin = [this] { calls.push_back ("[copy"); };
        lane.onCopyClipsEnd = [this] { calls.push_back ("copy]"); };
        lane.onMultiDragStarted = [this] (const std::vector<Lane::SelectedDragItem>& items)
        { calls.push_back ("started " + juce::String ((int) items.size())); };
        lane.onMultiDragMoved = [this] (double d) { calls.push_back ("moved " + juce::String (d)); };
        lane.onMultiDragEnded = [this] { calls.push_back ("ended"); };
        lane.onClipPressed = [this] (int, juce::int64 id) { calls.push_back ("pressed " + juce::String (id)); };
        // With editable off, only clip 11 is refused. It is looked up by the key "content/" plus
        // its id, so the other clips stay free to edit.
        lane.canEditCollabItem = [this] (const juce::String& key) { return editable || key != "content/11"; };
        // Maps a height in this lane's coordinates to a track, with rows of 60 px: y 20 is track 1
        // and y 80 is track 2. Dividing as a double and taking the floor sends a y above the lane
        // to the track above, where integer division would round towards zero.
        lane.trackIndexAtY = [] (int y) { return 1 + (int) std::floor (y / 60.0); };
    }
    juce::String text() const { return juce::StringArray (calls.data(), (int) calls.size()).joinIntoString ("; "); }
};

// A press on a selected clip drags the whole selection. While the mouse moves, the lane reports
// only the distance in beats. On release it sends one call per item between a begin and an end
// call, and then reports the end of the drag.
TEST (LaneDrags, ASelectionSpanningLanesMovesAsOneBracketedGroup)
{
    struct Case
    {
        const char* name;
        std::vector<juce::Point<float>> path;
        juce::ModifierKeys mods;
        bool editable;
        const char* expected;
    };
    // The distance is the pointer's travel over 20 px: from 50 to 90 is 2 beats. Dragging to x
    // -200 would be -12.5 beats, but the earliest clip starts at 2, so the whole group stops at -2
    // and keeps its spacing. Moving down a row shifts every item by one track, so clip 31 goes
    // from 2 to 3. The refused clip records its press and starts no drag.
    const Case cases[]{
        {"two beats right", {{50, 20}, {70, 20}, {90, 20}}, left, true,
         "started 3; moved 1; moved 2; [move; move 1:11>1@4; move 1:12>1@8; move 2:31>2@6; move]; ended"},
        {"one row down takes every item along", {{50, 20}, {50, 80}}, left, true,
         "started 3; moved 0; [move; move 1:11>2@2; move 1:12>2@6; move 2:31>3@4; move]; ended"},
        {"ctrl+drag clones the group", {{50, 20}, {110, 20}}, ctrlLeft, true,
         "started 3; moved 3; [copy; copy 1:11>1@5; copy 1:12>1@9; copy 2:31>2@7; copy]; ended"},
        {"the group never passes beat 0", {{50, 20}, {-200, 20}}, left, true,
         "started 3; moved -2; [move; move 1:11>1@0; move 1:12>1@4; move 2:31>2@2; move]; ended"},
        {"a clip a collaborator holds is selected but not dragged", {{50, 20}, {90, 20}}, left, false, "pressed 11"},
    };
    for (const auto& c : cases)
    {
        DragRig rig;
        rig.editable = c.editable;
        drag (rig.lane, c.path, c.mods);
        EXPECT_EQ (rig.text(), juce::String (c.expected)) << c.name;
    }
}

// ---- files from the operating system

TEST (LaneFileDrops, KindsFitsAndHintsFollowTheFileAndTheTrack)
{
    struct Kind
    {
        const char* path;
        int kind;
    };
    // Only the last extension of the file name counts, in either letter case. A dot in a folder
    // name is ignored, behind a slash or a backslash alike, so "/a.wav/readme" has no kind.
    for (const auto& k : std::initializer_list<Kind>{{"/a/KICK.WAV", 1}, {"/a/take.wav.bak", 0}, {"/a/b.midi", 2},
                                                     {"/a/notes.kelvclip", 3}, {"/a.wav/readme", 0}, {"C:\\x.y\\song", 0},
                                                     {"loop.aif", 1}})
        EXPECT_EQ ((int) Virodad::classifyDroppedFile (k.path), k.kind) << k.path;

    // Track kinds are 0 instrument, 1 audio, 2 drums and 3 bus. A fit of 0 takes the file where it
    // is dropped and 2 refuses it. Fit 1 lies between them: audio over an instrument track lands
    // on an audio track instead.
    struct Hint
    {
        int file, track, fit;
        const char* text;
    };
    for (const auto& h : std::initializer_list<Hint>{{1, 1, 0, "Drop sample here"},
                                                     {1, 0, 1, "Audio lands on an Audio track"},
                                                     {2, 1, 2, "MIDI needs an Instrument track"},
                                                     {3, 2, 0, "Drop clip here"},
                                                     {3, 0, 0, "Drop notes clip here"},
                                                     {3, 1, 2, "Clips need an Instrument or Drums track"},
                                                     {2, 3, 2, "Buses hold automation only"}})
    {
        EXPECT_EQ (Virodad::dropVerdictForTrack ((Virodad::DropFileKind) h.file, h.track), h.fit) << h.text;
        EXPECT_EQ (Virodad::dropHintForTrack ((Virodad::DropFileKind) h.file, h.track), juce::String (h.text));
    }
    // The temporary directory is used because it really exists on the disk, so it can be
    // recognised as a folder. Together with an audio file it counts as mixed, which gives the
    // neutral "tracks". Unknown files alone give no hint.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    EXPECT_EQ (Virodad::dropHintForEmptyArea ({"/a/1.wav", "/a/2.wav"}), juce::String ("Drop to create Audio tracks"));
    EXPECT_EQ (Virodad::dropHintForEmptyArea ({"/a/1.mid"}), juce::String ("Drop to create Instrument track"));
    EXPECT_EQ (Virodad::dropHintForEmptyArea ({"/a/1.wav", "/a/2.mid"}), juce::String ("Drop to create tracks"));
    EXPECT_EQ (Virodad::dropHintForEmptyArea ({folder, "/a/2.wav"}), juce::String ("Drop to create tracks"));
    EXPECT_EQ (Virodad::dropHintForEmptyArea ({"/a/readme.txt"}), juce::String());
}

// A MIDI file on an audio track is refused while it hovers and again when it is dropped, and no
// callback runs. Later drops on the same lane still go through, so a refusal leaves nothing
// blocked.
TEST (LaneFileDrops, ARefusedDropFlashesItsReasonAndCallsNothing)
{
    Lane lane (0);
    lane.trackKind = 1; // audio
    lane.setSize (800, 60);
    std::vector<juce::String> calls;
    lane.onMidiFileDropped = [&] (int, const juce::File& f, double b) { calls.push_back ("midi " + f.getFileName() + " " + juce::String (b)); };
    lane.onAudioFileDropped = [&] (int, const juce::File& f, double b) { calls.push_back ("audio " + f.getFileName() + " " + juce::String (b)); };
    lane.onFilesDropped = [&] (const juce::StringArray& p, double b) { calls.push_back ("several " + juce::String (p.size()) + " " + juce::String (b)); };

    lane.fileDragEnter ({"/a/notes.mid"}, 100, 20);
    EXPECT_EQ (lane.getFileDragMode(), 2);
    lane.filesDropped ({"/a/notes.mid"}, 100, 20);
    EXPECT_TRUE (lane.isDropFlashActive());
    EXPECT_TRUE (calls.empty());
    // An untouched lane of the same kind and size serves as the comparison. The pixel at x 700 is
    // far from the drop at x 100, so a difference there means that the flash covers the full
    // width.
    Lane plain (0);
    plain.trackKind = 1;
    plain.setSize (800, 60);
    EXPECT_NE (paint (lane).getPixelAt (700, 30), paint (plain).getPixelAt (700, 30)) << "the flash covers the lane";

    // x 131 is beat 6.55 at 20 px per beat. A single file is placed on a quarter beat, 6.5, while
    // several files pass the beat on unrounded, with the complete list and the unknown file still
    // in it.
    lane.filesDropped ({"/a/kick.wav"}, 131, 20);
    lane.filesDropped ({"/a/kick.wav", "/a/snare.wav", "/a/readme.txt"}, 131, 20);
    EXPECT_EQ (juce::StringArray (calls.data(), (int) calls.size()).joinIntoString ("; "),
               "audio kick.wav 6.5; several 3 6.55");
}

// ---- the panel's side of the lane's members

struct PanelRig
{
    TracksArrangementPanel panel;
    std::vector<Arr::ArrangementIntent> sent;

    // Builds three tracks with the selected clips on tracks 0 and 2 and none on track 1, so a
    // group move has to cross a lane that holds nothing. Rows come before clips, since the clips
    // are addressed by row index.
    PanelRig()
    {
        panel.setBounds (0, 0, 1200, 500);
        std::vector<TracksArrangementPanel::TrackRow> rows (3);
        for (int i = 0; i < 3; ++i)
            rows[(size_t) i].trackId = 801 + i;
        panel.setTrackRows (rows);
        panel.setTrackClips (0, {makeClip (11, 2.0, 2.0, true), makeClip (12, 6.0, 2.0, true)}, 1);
        panel.setTrackClips (2, {makeClip (31, 4.0, 1.0, true)}, 2);
        // Connected last, so intents sent during the setup are not recorded.
        panel.onIntent = [this] (const Arr::ArrangementIntent& i) { sent.push_back (i); };
    }
    // Picks the recorded intents of one type out of the variant list, as copies and in the order
    // they were sent. The copies stay valid when sent is cleared.
    template <typename T>
    std::vector<T> all() const
    {
        std::vector<T> out;
        for (const auto& i : sent)
            if (const auto* x = std::get_if<T> (&i))
                out.push_back (*x);
        return out;
    }
};

// The panel turns the lane's begin and end calls into one labelled batch around the three moves.
// Clip 31 sits on another lane and still travels the same 2 beats, from 4 to 6.
TEST (LanePanelWiring, AGroupMoveIsOneUndoGroupOfMovesAndEveryLaneKnowsADragRuns)
{
    PanelRig rig;
    auto& lane = *rig.panel.getLane (0);
    lane.mouseDown (event (lane, {50, 20}, {50, 20}, left, false));
    lane.mouseDrag (event (lane, {90, 20}, {50, 20}, left, true));
    // Drops whatever the press and the drag sent, so the counts and the first and last positions
    // below describe the release alone.
    rig.sent.clear();
    lane.mouseUp (event (lane, {90, 20}, {50, 20}, {}, true));
    const auto begins = rig.all<Arr::BeginBatchIntent>();
    ASSERT_EQ (begins.size(), 1u);
    EXPECT_EQ (begins[0].label, juce::String ("Move clips"));
    EXPECT_EQ (rig.all<Arr::EndBatchIntent>().size(), 1u);
    const auto moves = rig.all<Arr::MoveClipIntent>();
    ASSERT_EQ (moves.size(), 3u);
    EXPECT_EQ (moves[2].trackIndex, 2);
    EXPECT_EQ (moves[2].contentId, 31);
    EXPECT_DOUBLE_EQ (moves[2].beat, 6.0);
    EXPECT_TRUE (std::holds_alternative<Arr::BeginBatchIntent> (rig.sent.front()));
    EXPECT_TRUE (std::holds_alternative<Arr::EndBatchIntent> (rig.sent.back()));
}

TEST (LanePanelWiring, AutomationEditsOnALaneBecomeTheirIntents)
{
    PanelRig rig;
    auto& lane = *rig.panel.getLane (1);
    // The lane is made taller than the panel laid it out, so that y 100 falls inside the volume
    // row, which starts at y 44.
    lane.setSize (1000, 160);
    lane.setAutomationRows ({trackRow ("volume", {})});
    rig.sent.clear();
    lane.mouseDown (event (lane, {200, 100}, {200, 100}, left, false));
    lane.mouseUp (event (lane, {200, 100}, {200, 100}, {}, false));
    const auto added = rig.all<Arr::AddAutomationPointIntent>();
    ASSERT_EQ (added.size(), 1u);
    EXPECT_EQ (added[0].trackIndex, 1);
    EXPECT_EQ (added[0].parameterId, juce::String ("volume"));
    EXPECT_NEAR (added[0].beatPosition, 10.0, 1e-9);

    // Hiding asks for a toggle only where the target is shown as a track row.
    lane.showClipAutomationRow ("pan", "Pan", 0.5f);
    // Calls the member that the panel installed on the lane, as the lane's menu would, to test the
    // panel's side without opening a menu.
    lane.onAutomationLaneHidden (1, "pan");
    EXPECT_TRUE (rig.all<Arr::ToggleAutomationLaneIntent>().empty()) << "a clip row only";
    lane.onAutomationLaneHidden (1, "volume");
    ASSERT_EQ (rig.all<Arr::ToggleAutomationLaneIntent>().size(), 1u);

    // The panel holds no clip 77. It passes the id on in the intent as it was given, without
    // looking the clip up first.
    lane.onClipAutomationPointAdded (1, 77, "fx:1:mix", 2.0, 0.25f);
    const auto clipAdded = rig.all<Arr::SetClipAutomationPointIntent>();
    ASSERT_EQ (clipAdded.size(), 1u);
    EXPECT_EQ (clipAdded[0].contentId, 77);
}
} // namespace

#include "arrangement/presenter/ArrangementClipVM.h"

namespace
{
// Runs both values of the flag through makeClipVM and leaves the clip's other fields, apart from
// its id, at their defaults, so the result can follow only from the flag.
TEST (ClipViewModel, OnlyAClipWithAHandSetLengthOffersToFitItsContent)
{
    for (const bool manual : {true, false})
    {
        TrackContent clip;
        clip.uniqueId = 5;
        clip.lengthIsManual = manual;
        EXPECT_EQ (Virodad::Arrangement::makeClipVM (clip).canFitToContent, manual);
    }
}
} // namespace
