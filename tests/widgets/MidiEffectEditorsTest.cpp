/*
 * Checks the MIDI monitor panel and the velocity curve editor by calling their mouse handlers with
 * made-up events, and the monotone interpolation on its own. Positions are written as pixels
 * worked out from fixed component sizes, so a change of layout moves the expected notes and values
 * with it. The monitor's output is collected through its callbacks, while the drawing tests paint
 * into images and compare single pixels. Several tests destroy a panel during a held gesture, and
 * whatever the callbacks write to must outlive that panel.
 */
#include "widgets/MappedKnob.h"
#include "widgets/MidiMonitorMidiEffect.h"
#include "widgets/VelocityCurveEditor.h"

#include "Common/MonotoneCubic.h"
#include "theme/ImageAdjust.h"
#include "theme/ThemedDrawing.h"
#include "support/MouseEvents.h"

#include "widgets/NoteNaming.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::mouseEventOn;
const auto left = juce::ModifierKeys::leftButtonModifier;

TEST (MonotoneCubic, PassesThroughItsPointsAndStaysMonotone)
{
    // The second point is followed by a nearly flat stretch, 0.8 to 0.85, after a steep rise. That
    // is where a cubic without limited tangents tends to overshoot and fall again.
    const float xs[] = {0.0f, 0.2f, 0.5f, 1.0f}, ys[] = {0.0f, 0.8f, 0.85f, 1.0f};
    MonotoneCubic c;
    c.build (xs, ys, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (c (xs[i]), ys[i], 1e-5f);
    float last = 0.0f;
    for (int i = 0; i <= 100; ++i)
    {
        const float v = c ((float)i / 100.0f);
        EXPECT_GE (v, last - 1e-6f);
        last = v;
    }
    // One point has no slope to derive, so the tangent is 0 and the curve stays at that point's y
    // everywhere.
    MonotoneCubic one;
    one.build (xs, ys, 1);
    EXPECT_EQ (one.tangents[0], 0.0f);
    EXPECT_EQ (one (0.7f), 0.0f);
}

// A panel of fixed size whose callbacks are written down as short texts in the order they fire,
// such as "on 60/3" for note 60 on channel 3. The press and drag helpers send the left button; the
// release sends none.
struct Monitor
{
    // Before the panel: going, the panel releases a held note through its callback.
    std::vector<juce::String> sent;
    MidiMonitorMidiEffect panel;
    Monitor()
    {
        panel.setBounds (0, 0, 322, 98);
        panel.onPreviewNote = [this] (int n, bool on, int ch)
        { sent.push_back ((on ? "on " : "off ") + juce::String (n) + "/" + juce::String (ch)); };
        panel.onPitchBend = [this] (int ch, float v) { sent.push_back ("bend " + juce::String (ch) + " " + juce::String (v, 2)); };
        panel.onModWheel = [this] (int ch, float v) { sent.push_back ("mod " + juce::String (ch) + " " + juce::String (v, 2)); };
    }
    void down (juce::Point<int> p) { panel.mouseDown (mouseEventOn (panel, p.toFloat(), left)); }
    void drag (juce::Point<int> p) { panel.mouseDrag (mouseEventOn (panel, p.toFloat(), left)); }
    void up (juce::Point<int> p) { panel.mouseUp (mouseEventOn (panel, p.toFloat())); }
};

TEST (MidiMonitor, GeometryOfStripsAndRows)
{
    Monitor m;
    const auto areas = m.panel.getWheelStripBounds();
    // Content right of the 22 px sidebar from y 2 (26, 2, 292, 92) reduced by 4: strip (30, 6, 56, 84); band from y 66.
    EXPECT_EQ (areas.strip, juce::Rectangle<int> (30, 6, 56, 84));
    EXPECT_EQ (areas.modulation, juce::Rectangle<int> (34, 69, 23, 18));
    EXPECT_EQ (areas.pitchBend, juce::Rectangle<int> (59, 69, 23, 18));
    // The rows are 128 divided by the zoom, rounded to a whole number: 128 / 3 is 42.7 and gives
    // 43. A zoom below 1 cannot show more than the 128 notes there are.
    EXPECT_EQ (MidiMonitorMidiEffect::visibleNoteRows (3.0f), 43);
    EXPECT_EQ (MidiMonitorMidiEffect::visibleNoteRows (8.0f), 16);
    EXPECT_EQ (MidiMonitorMidiEffect::visibleNoteRows (1.0f), 128);
    EXPECT_EQ (MidiMonitorMidiEffect::visibleNoteRows (0.2f), 128);

    m.panel.setBounds (0, 0, 322, 35); // strip 41 px high: no strips
    const auto low = m.panel.getWheelStripBounds();
    EXPECT_TRUE (low.strip.isEmpty());
    EXPECT_TRUE (low.modulation.isEmpty());
    EXPECT_TRUE (low.pitchBend.isEmpty());
    // This point lies in the modulation strip's columns at the full height. With no strips laid
    // out, the press must not take hold of one, so the target stays 0.
    m.down ({42, 18});
    EXPECT_EQ (m.panel.getControllerTarget(), 0);
}

// The bar beside the keys: hidden while all 128 show; its top stands for the
// highest notes, and moving it scrolls the keys and reports the view.
TEST (MidiMonitor, TheKeyboardBarShowsTheVisibleKeysAndScrollsThem)
{
    Monitor m;
    m.panel.setVisible (true);
    const auto& bar = m.panel.keyboardScrollBar;
    // Called directly so that the bar is laid out for the current zoom before it is looked at.
    m.panel.resized();
    EXPECT_FALSE (bar.isVisible()) << "zoom 1: all keys";
    int published = 0;
    m.panel.onStateChanged = [&published] (const juce::var&) { ++published; };
    m.panel.setState (juce::JSON::parse (R"({"mode": 0, "keyboardZoom": 8.0, "keyboardFirstVisibleNote": 60})"));
    ASSERT_TRUE (bar.isVisible());
    // The bar counts from the highest note downwards, while the state names the lowest visible
    // note: with 16 rows from note 60 on, 128 - 16 - 60 = 52 notes lie above the view.
    EXPECT_EQ (bar.getCurrentRangeStart(), 128.0 - 16.0 - 60.0);
    EXPECT_EQ (bar.getCurrentRangeSize(), 16.0);
    // Strip x, strip width and a gap of 2 pixels.
    EXPECT_EQ (bar.getX(), 30 + 56 + 2);
    const auto keys = m.panel.getKeyboardBounds();
    EXPECT_LE (keys.getRight(), bar.getX()) << "beside the keys, not over them";

    m.panel.keyboardScrollBar.setCurrentRangeStart (0.0, juce::sendNotificationSync);
    EXPECT_EQ (m.panel.scrollNote, 112) << "the bar's top is the highest notes";
    // One report, for the scrolling. Restoring a state through setState must not count as a change
    // made by the user.
    EXPECT_EQ (published, 1);
    m.panel.viewBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (bar.isVisible()) << "no keys in the raw view";
}

// The table lists the sounding notes, lowest first, with their channel's
// controllers; a value at rest reads "-".
TEST (MidiMonitor, TheTableListsTheSoundingNotesWithTheirChannelsControllers)
{
    Monitor m;
    // Velocity and aftertouch are kept per note, the wheel values per channel counted from 0. Note
    // 64 sounds on channel 2 and so reads index 1.
    MidiMonitorMidiEffect::LiveState live;
    live.velocity[64] = 100.0f / 127.0f;
    live.channel[64] = 2;
    live.velocity[60] = 0.5f;
    live.aftertouch[60] = 0.25f;
    live.channel[60] = 0; // read as channel 1
    live.modWheel[1] = 0.5f;
    live.pitchBend[1] = -0.25f;
    // Marks the slide of channel 1 as in use although its value is 0, which is why the table shows
    // "0" there and not the "-" of a controller at rest.
    live.slideActive[0] = 1;
    m.panel.setLiveState (live);
    const auto rows = m.panel.activeNoteRows (10);
    ASSERT_EQ (rows.size(), 2u);
    auto texts = [] (const std::array<MidiMonitorMidiEffect::TableCell, 7>& row) {
        juce::StringArray out;
        for (const auto& cell : row)
            out.add (cell.text);
        return out.joinIntoString (" ");
    };
    using Virodad::NoteNaming::noteName;
    // The columns are note, velocity, aftertouch, modulation, pitch bend, slide and channel.
    // Levels are shown as 0..127: 0.5 x 127 rounds to 64 and 0.25 x 127 to 32. The bend keeps its
    // sign and two decimals.
    EXPECT_EQ (texts (rows[0]), noteName (60) + " 64 32 - - 0 1");
    EXPECT_EQ (texts (rows[1]), noteName (64) + " 100 - 64 -0.25 - 2");
    EXPECT_EQ (rows[1][3].colour, juce::Colour (0xff76c7ff));
    EXPECT_EQ (rows[0][3].colour, juce::Colour (0xff606068)) << "at rest";
    EXPECT_EQ (m.panel.activeNoteRows (1).size(), 1u) << "only the rows that fit";
}

// One gesture as a list of mouse steps, together with the exact messages it must cause, in order.
struct GestureCase
{
    const char* name;
    std::vector<std::pair<char, juce::Point<int>>> steps; // d down, m drag, u up
    std::vector<const char*> sent;
};

class MonitorGestures : public ::testing::TestWithParam<GestureCase>
{
};

TEST_P (MonitorGestures, SendWhatTheUserPlays)
{
    Monitor m;
    m.panel.zoom = 8.0f; // 16 rows over the keys' 48 px: 3 px a note
    m.panel.scrollNote = 60;
    // The box's ids are the channel numbers, and no note is sounding, so the gestures play on
    // channel 3.
    m.panel.channelBox.setSelectedId (3, juce::dontSendNotification);
    for (const auto& [kind, p] : GetParam().steps)
    {
        if (kind == 'd')
            m.down (p);
        else if (kind == 'm')
            m.drag (p);
        else
            m.up (p);
    }
    std::vector<juce::String> expected (GetParam().sent.begin(), GetParam().sent.end());
    EXPECT_EQ (m.sent, expected) << GetParam().name;
}

// Keys: y 57 lies in the bottom three pixels and is note 60, y 53 in the row above and is note 61;
// gliding releases the old note before it starts the new one. Strips: they span y 69 to 87, so y
// 78 is the middle and a bend of 0, and y 86 is 1/18 up, a modulation of 0.06. Dragging far beyond
// the strip stops at 1. The bend returns to 0 on release; the modulation sends nothing more.
INSTANTIATE_TEST_SUITE_P (
    Widgets, MonitorGestures,
    ::testing::Values (
        // Keys (34..82 x 10..58, 3 px a note): the bottom row is note 60.
        GestureCase{"press and release a key", {{'d', {52, 57}}, {'u', {52, 57}}}, {"on 60/3", "off 60/3"}},
        GestureCase{"glide to the next key",
                    {{'d', {52, 57}}, {'m', {52, 53}}, {'u', {52, 53}}},
                    {"on 60/3", "off 60/3", "on 61/3", "off 61/3"}},
        GestureCase{"bend far above springs back",
                    {{'d', {62, 78}}, {'m', {62, -222}}, {'u', {62, -222}}},
                    {"bend 3 0.00", "bend 3 1.00", "bend 3 0.00"}},
        GestureCase{"modulation keeps its value", {{'d', {42, 86}}, {'m', {42, 69}}, {'u', {42, 69}}},
                    {"mod 3 0.06", "mod 3 1.00"}},
        GestureCase{"outside keys and strips nothing", {{'d', {42, 8}}, {'u', {42, 8}}}, {}}));

TEST (MidiMonitor, AHeldNoteIsReleasedWhenThePanelCollapsesHidesOrGoes)
{
    for (int way = 0; way < 3; ++way)
    {
        // Declared before the panel, because in the third round the note-off arrives from the
        // panel's destructor.
        std::vector<juce::String> sent;
        auto panel = std::make_unique<MidiMonitorMidiEffect>();
        panel->setBounds (0, 0, 322, 98);
        panel->setVisible (true);
        panel->onPreviewNote = [&sent] (int n, bool on, int) { sent.push_back ((on ? "on " : "off ") + juce::String (n)); };
        panel->onPitchBend = [&sent] (int, float v) { sent.push_back ("bend " + juce::String (v, 1)); };
        panel->mouseDown (mouseEventOn (*panel, {52, 57}, left));
        if (way == 0)
            panel->setCollapsed (true);
        else if (way == 1)
            panel->setVisible (false);
        else
            panel.reset();
        // The press is 1 pixel above the keys' bottom edge at y 58, and 1 / 0.375 = 2.67 falls
        // into note 2. The same two messages are expected each time, so the note must be released
        // once, not left sounding and not released twice.
        EXPECT_EQ (sent, (std::vector<juce::String>{"on 2", "off 2"})) << way; // zoom 1: 0.375 px a note
        if (panel != nullptr)
        {
            EXPECT_FALSE (panel->isKeyboardHeld());
        }
    }
    // A bend held while the panel goes springs back.
    std::vector<juce::String> bends;
    auto panel = std::make_unique<MidiMonitorMidiEffect>();
    panel->setBounds (0, 0, 322, 98);
    panel->onPitchBend = [&bends] (int, float v) { bends.push_back (juce::String (v, 1)); };
    panel->mouseDown (mouseEventOn (*panel, {62, 69}, left));
    panel.reset();
    // The press at the top of the strip sends the first bend, and the destructor sends the second.
    ASSERT_EQ (bends.size(), 2u);
    EXPECT_EQ (bends.back(), "0.0");
}

TEST (MidiMonitor, WheelZoomKeepsTheNoteUnderThePointer)
{
    Monitor m;
    int published = 0;
    m.panel.onStateChanged = [&published] (const juce::var&) { ++published; };
    m.panel.zoom = 4.0f; // 32 rows
    m.panel.scrollNote = 40;
    const juce::Point<int> p (52, 38);
    // The note under the pointer is remembered, as it is what the zoom has to hold in place while
    // the number of rows changes from 32 to 30.
    const int before = m.panel.noteAtY (p);
    ASSERT_GE (before, 0) << "on the keys";
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    m.panel.mouseWheelMove (mouseEventOn (m.panel, p.toFloat()), wheel);
    // Half a unit of delta adds 0.25 to the zoom. The note may be off by one, since the first
    // visible note is a whole number.
    EXPECT_FLOAT_EQ (m.panel.zoom, 4.25f);
    EXPECT_NEAR (m.panel.noteAtY (p), before, 1);
    EXPECT_EQ (published, 1);
    // Too small a turn to change the view noticeably, so no second report may follow.
    wheel.deltaY = 0.00001f;
    m.panel.mouseWheelMove (mouseEventOn (m.panel, p.toFloat()), wheel);
    EXPECT_EQ (published, 1);

    m.panel.viewMode = 1;
    // 40 events are more than the panel can show, which leaves the log something to scroll. One
    // unit of delta moves three rows; turning back twice would lead to -3 and has to stop at 0.
    m.panel.appendRawEvents (std::vector<MidiMonitorEvent> (40));
    wheel.deltaY = -1.0f;
    m.panel.mouseWheelMove (mouseEventOn (m.panel, p.toFloat()), wheel);
    EXPECT_EQ (m.panel.listScroll, 3);
    wheel.deltaY = 1.0f;
    m.panel.mouseWheelMove (mouseEventOn (m.panel, p.toFloat()), wheel);
    m.panel.mouseWheelMove (mouseEventOn (m.panel, p.toFloat()), wheel);
    EXPECT_EQ (m.panel.listScroll, 0);
}

// A wheel the monitor does not use (sideways over the keys, over a log that
// fits) goes on to the component around it, so the rack still scrolls.
TEST (MidiMonitor, AWheelItDoesNotUseGoesOnToTheRack)
{
    // Stands in for the parent and counts the wheel events that reach it. The panel must be its
    // child, because JUCE passes an unused wheel event up to the parent component.
    struct Rack : juce::Component
    {
        int wheels = 0;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    } rack;
    Monitor m;
    rack.setBounds (0, 0, 400, 200);
    rack.addAndMakeVisible (m.panel);
    const juce::Point<int> p (52, 38);
    juce::MouseWheelDetails sideways{};
    sideways.deltaX = 1.0f;
    m.panel.mouseWheelMove (mouseEventOn (m.panel, p.toFloat()), sideways);
    EXPECT_EQ (rack.wheels, 1) << "sideways over the keys";
    EXPECT_FLOAT_EQ (m.panel.zoom, 1.0f);

    m.panel.viewMode = 1;
    m.panel.appendRawEvents (std::vector<MidiMonitorEvent> (2));
    juce::MouseWheelDetails down{};
    down.deltaY = -1.0f;
    m.panel.mouseWheelMove (mouseEventOn (m.panel, p.toFloat()), down);
    EXPECT_EQ (rack.wheels, 2) << "over a log that fits";
    EXPECT_EQ (m.panel.listScroll, 0);
    rack.removeChildComponent (&m.panel);
}

// The strips play on the highest sounding note's channel; a channel that reads 0 is channel 1.
TEST (MidiMonitor, TheStripsFollowTheHighestSoundingNotesChannel)
{
    Monitor m;
    m.panel.channelBox.setSelectedId (3, juce::dontSendNotification);
    // Three candidates compete: channel 3 from the box, channel 5 from note 40 and channel 0 from
    // note 70. The highest note wins over the other two, and its 0 is sent as channel 1.
    MidiMonitorMidiEffect::LiveState live;
    live.velocity[40] = 0.5f;
    live.channel[40] = 5;
    live.velocity[70] = 0.5f;
    live.channel[70] = 0;
    m.panel.setLiveState (live);
    m.down ({42, 86});
    m.up ({42, 86});
    ASSERT_FALSE (m.sent.empty());
    EXPECT_EQ (m.sent.front(), "mod 1 0.06");
}

// One edit of the curve with the complete set of points expected after it, so that a point which
// should have stayed put is checked as well.
struct CurveCase
{
    const char* name;
    int point;                    // the point pressed (-1: beside every handle)
    juce::Point<float> dragTo;    // in plot fractions (x right, y up)
    bool doubleClick;
    std::array<float, 4> x, y;    // expected afterwards
};

class VelocityCurveGestures : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P (VelocityCurveGestures, EditThePoints)
{
    VelocityCurveEditor editor;
    editor.setBounds (0, 0, 236, 130); // plot (22, 8, 200, 100)
    // The inner points start off the diagonal, so that the double click cases have something to
    // reset. Their x values keep the defaults of one and two thirds.
    editor.pointY = {0.0f, 0.6f, 0.7f, 1.0f};
    int changed = 0, committed = 0;
    editor.onCurveChanged = [&] { ++changed; };
    editor.onCurveCommitted = [&] { ++committed; };
    const auto& c = GetParam();
    const auto plot = editor.plotArea();
    // (200, 20) lies inside the plot and about 25 pixels from the nearest handle, the one at its
    // top right corner.
    const auto start = c.point >= 0 ? editor.pointPosition (c.point) : juce::Point<float> (200.0f, 20.0f);
    if (c.doubleClick)
        editor.mouseDoubleClick (mouseEventOn (editor, start, left, 2));
    else
    {
        editor.mouseDown (mouseEventOn (editor, start, left));
        // Fractions below 0 or above 1 give positions outside the plot, which is how the limits
        // are reached. The y axis is turned over, as 0 is at the plot's bottom.
        const juce::Point<float> to (plot.getX() + plot.getWidth() * c.dragTo.x,
                                     plot.getBottom() - plot.getHeight() * c.dragTo.y);
        editor.mouseDrag (mouseEventOn (editor, to, left));
        editor.mouseUp (mouseEventOn (editor, to));
    }
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (editor.pointX[i], c.x[i], 1e-4f) << c.name << " x" << i;
        EXPECT_NEAR (editor.pointY[i], c.y[i], 1e-4f) << c.name << " y" << i;
    }
    // One drag step or one double click is one change, and the gesture ends with one commit. The
    // press alone must report neither.
    EXPECT_EQ (changed, 1) << c.name;
    EXPECT_EQ (committed, 1) << c.name;
}

constexpr float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
// An inner point keeps 0.05 away from its neighbours: dragged to -0.5 it stops at 0.05, and
// dragged to 0.9 it stops at 2/3 - 0.05. Heights are limited to 0..1, so 1.4 becomes 1. A double
// click on a handle puts that point's y back to its x, the diagonal; beside the handles it does so
// for all points.
INSTANTIATE_TEST_SUITE_P (
    Widgets, VelocityCurveGestures,
    ::testing::Values (
        CurveCase{"inner point stops right of point 0", 1, {-0.5f, 0.5f}, false, {0, 0.05f, twoThirds, 1}, {0, 0.5f, 0.7f, 1}},
        CurveCase{"inner point stops left of point 2", 1, {0.9f, 1.4f}, false, {0, twoThirds - 0.05f, twoThirds, 1}, {0, 1, 0.7f, 1}},
        CurveCase{"end points keep their x", 3, {0.5f, 0.4f}, false, {0, third, twoThirds, 1}, {0, 0.6f, 0.7f, 0.4f}},
        CurveCase{"double click on a handle", 2, {}, true, {0, third, twoThirds, 1}, {0, 0.6f, twoThirds, 1}},
        CurveCase{"double click beside the handles", -1, {}, true, {0, third, twoThirds, 1}, {0, third, twoThirds, 1}}));

// Inner points closer than the two margins allow: the left bound wins, so a point never passes its left neighbour.
TEST (VelocityCurveEditor, CrossingBoundsKeepThePointRightOfItsLeftNeighbour)
{
    VelocityCurveEditor editor;
    editor.setBounds (0, 0, 236, 130);
    // The left neighbour asks for at least 0 + 0.05 and the right one for at most 0.06 - 0.05 =
    // 0.01, so no position satisfies both. The expected result is 0.05, however far to the right
    // the drag goes.
    editor.pointX = {0.0f, 0.02f, 0.06f, 1.0f};
    editor.pointY = {0.0f, 0.6f, 0.7f, 1.0f};
    const auto plot = editor.plotArea();
    editor.mouseDown (mouseEventOn (editor, editor.pointPosition (1), left));
    ASSERT_EQ (editor.getDraggedPoint(), 1);
    editor.mouseDrag (mouseEventOn (editor, {plot.getX() + plot.getWidth() * 0.9f, plot.getCentreY()}, left));
    EXPECT_NEAR (editor.pointX[1], 0.05f, 1e-5f);
}

TEST (VelocityCurveEditor, DisabledIgnoresTheMouseAndADiagonalCurveHasNoFill)
{
    VelocityCurveEditor editor;
    editor.setBounds (0, 0, 236, 130);
    editor.disabled = true;
    // A press exactly on a handle, which would pick up point 1 if the editor were enabled; -1
    // means that no point is held.
    editor.mouseDown (mouseEventOn (editor, editor.pointPosition (1), left));
    EXPECT_EQ (editor.getDraggedPoint(), -1);
    editor.disabled = false;

    juce::Image image (juce::Image::ARGB, 236, 130, true);
    {
        juce::Graphics g (image);
        editor.paint (g);
    }
    // Above the diagonal, away from grid lines, handles and the dashed line: the panel only.
    juce::Image panelOnly (juce::Image::ARGB, 236, 130, true);
    {
        juce::Graphics g (panelOnly);
        Virodad::fillThemedPanel (g, editor.getLocalBounds().toFloat().reduced (1.0f), 4.0f, 1.0f, 1.0f, 1.0f, false);
    }
    // The pixel is 0.19 across and 0.68 up the plot, well above the diagonal that the default
    // points form.
    EXPECT_EQ (image.getPixelAt (60, 40).getARGB(), panelOnly.getPixelAt (60, 40).getARGB());
}

// The plot's grid is every 16 velocities, the multiples of 32 (and 127) the
// brighter ones, labelled under and left of the plot with "OUT" and "IN" in
// its corners; the area under the curve is filled down to the plot's bottom.
TEST (VelocityCurveEditor, TheGridIsLabelledAndTheFillLiesUnderTheCurve)
{
    VelocityCurveEditor editor;
    editor.setBounds (0, 0, 236, 130);
    editor.pointY = {0.0f, 0.6f, 0.9f, 1.0f}; // a curve bent above the diagonal
    // Paints either the whole editor or just its background panel, at the same size, so that the
    // checks below can tell the editor's own drawing from what lies behind it.
    const auto draw = [&editor] (bool curve)
    {
        juce::Image image (juce::Image::ARGB, 236, 130, true);
        juce::Graphics g (image);
        if (curve)
            editor.paint (g);
        else
            Virodad::fillThemedPanel (g, editor.getLocalBounds().toFloat().reduced (1.0f), 4.0f, 1.0f, 1.0f, 1.0f, false);
        return image;
    };
    const auto image = draw (true), panel = draw (false);
    const auto plot = editor.plotArea();
    // Turns velocities given as fractions of the plot into a pixel, cutting off the decimals; the
    // output axis runs upwards.
    const auto at = [&plot] (float in, float out)
    {
        return juce::Point<int> ((int) (plot.getX() + plot.getWidth() * in), (int) (plot.getBottom() - plot.getHeight() * out));
    };

    // Grid lines: velocity 32 (bright) and 48 (dark), away from the curve and the fill.
    const auto line32 = at (32.0f / 127.0f, 0.97f), line48 = at (48.0f / 127.0f, 0.97f);
    EXPECT_EQ (image.getPixelAt (line32.x, line32.y + 1).getARGB(), 0xff252528u);
    EXPECT_EQ (image.getPixelAt (line48.x, line48.y + 1).getARGB(), juce::Colour (0xff252528).darker (0.45f).getARGB());

    // Under the curve and below the diagonal: filled; between the diagonal and the curve too.
    const auto below = at (0.8f, 0.2f), between = at (0.3f, 0.45f);
    EXPECT_NE (image.getPixelAt (below.x, below.y), panel.getPixelAt (below.x, below.y)) << "under the curve";
    EXPECT_NE (image.getPixelAt (between.x, between.y), panel.getPixelAt (between.x, between.y)) << "under the bent part";

    // Text where the labels go: "OUT" at the plot's top left, "127" left of its top, "64" under it.
    const auto inked = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > panel.getPixelAt (x, y).getBrightness() + 0.12f)
                    return true;
        return false;
    };
    EXPECT_TRUE (inked (juce::Rectangle<int> ((int) plot.getX() + 3, (int) plot.getY() + 3, 12, 8))) << "OUT";
    EXPECT_TRUE (inked (juce::Rectangle<int> (3, (int) plot.getY() - 6, 18, 10))) << "127";
    EXPECT_TRUE (inked (juce::Rectangle<int> (at (0.5f, 0.0f).x - 6, (int) plot.getBottom() + 2, 12, 9))) << "64";
}

} // namespace


namespace
{
TEST (MidiMonitor, AMutedSlotShowsItsKeysGreyedOut)
{
    MidiMonitorMidiEffect panel;
    panel.setBounds (0, 0, 322, 98);
    // The level is set directly, without a note event. With 16 rows from note 60 on, that key is
    // the bottom row, y 55 to 58, and the pixel read at y 56 lies in it.
    panel.noteLevels[60] = 1.0f;
    panel.zoom = 8.0f;
    panel.scrollNote = 60;
    auto keyAt = [&panel]
    {
        juce::Image image (juce::Image::ARGB, 322, 98, true);
        juce::Graphics g (image);
        panel.paint (g);
        return image.getPixelAt (panel.getKeyboardBounds().reduced (4).getRight() - 3, 56);
    };
    // Both pixels come from the same panel and place, first lit and then muted, so the mute is the
    // one difference between them.
    const auto lit = keyAt();
    Virodad::setSlotMuted (panel, true);
    const auto muted = keyAt();
    // Proves first that the lit key has a real colour. With a grey one, the saturation check that
    // follows would hold without any change by the mute.
    EXPECT_GT (lit.getSaturation(), 0.5f);
    EXPECT_NEAR (muted.getSaturation(), lit.getSaturation() * 0.16f, 0.03f);
    EXPECT_NEAR (muted.getBrightness(), lit.getBrightness() * 0.9f, 0.03f);
}
} // namespace
