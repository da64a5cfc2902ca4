/*
 * Drives a MIDI monitor panel without a window and checks its log, wheel strips, keyboard and
 * stored view state. Raw events go in through appendRawEvents and fill the log, while setLiveState
 * supplies the levels that the notes view draws; the two inputs are independent. A fixture puts
 * the panel in its log view and records published states, so a test can tell a user's change from
 * a restored one. Results are read back from the panel's members, the clipboard, or pixels of an
 * image the panel was painted into. Octave naming and the theme palette are shared by all tests,
 * so those that depend on them set them first.
 */
#include "widgets/MidiMonitorMidiEffect.h"

#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteNaming.h"

#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::mouseEventOn;
using E = MidiMonitorEvent;

// Builds one event from positional arguments. Which fields carry the content depends on the type:
// most use the two data bytes, pitch bend reads its number from value, and SysEx its byte count
// from size, so a bend is written with two zeros before the value.
E event (uint8_t type, uint8_t channel, uint8_t d1, uint8_t d2 = 0, int value = 0, int size = 0)
{
    E e;
    e.type = type;
    e.channel = channel;
    e.data1 = d1;
    e.data2 = d2;
    e.value = value;
    e.size = size;
    return e;
}

// A panel of 202 px: ten log rows under its controls.
struct RawMonitor
{
    MidiMonitorMidiEffect panel;
    std::vector<juce::var> published;
    // The order matters here. The state callback is attached before the view is switched, so
    // selecting id 2 leaves exactly one entry in published, and the tests count on from that one.
    // The synchronous notification runs the box's handler inside the call, with no message loop
    // needed. The callback captures this, so a RawMonitor must stay where it was built.
    RawMonitor()
    {
        Virodad::NoteNaming::setOctaveNumbering ("C4");
        panel.setBounds (0, 0, 402, 202);
        panel.onStateChanged = [this] (const juce::var& s) { published.push_back (s); };
        panel.viewBox.setSelectedId (2, juce::sendNotificationSync);
    }
    // A press and release in the middle of a child control.
    static void click (juce::Component& c)
    {
        // The handlers are called directly, so no desktop window or real mouse is involved. The
        // press carries the left button and the release carries none. Both use the control's
        // centre, so the release lands inside the control and counts as a click.
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (mouseEventOn (c, centre, juce::ModifierKeys::leftButtonModifier));
        c.mouseUp (mouseEventOn (c, centre));
    }
    // Appends controller 7 events numbered from up to from + count - 1 as one batch. The number
    // becomes the controller value modulo 128 to stay within a data byte, so event 130 reads as
    // value 2 and values repeat in long logs.
    void feed (int count, int from = 0)
    {
        std::vector<E> events;
        for (int i = from; i < from + count; ++i)
            events.push_back (event (E::controller, 1, 7, (uint8_t)(i % 128)));
        panel.appendRawEvents (events);
    }
};

TEST (MidiMonitorLog, TheViewBoxSwitchesControlsAndPublishesTheModeOnce)
{
    RawMonitor m;
    ASSERT_EQ (m.published.size(), 1u);
    // The stored mode is the box's item id minus one: id 2, the log, is mode 1, and id 1, the
    // notes view, is mode 0.
    EXPECT_EQ ((int)m.published[0]["mode"], 1);
    for (auto* c : std::initializer_list<juce::Component*>{&m.panel.clearButton, &m.panel.copyButton, &m.panel.captureButton})
    {
        EXPECT_TRUE (c->isVisible());
        EXPECT_FALSE (c->getBounds().isEmpty());
        EXPECT_TRUE (m.panel.getLocalBounds().contains (c->getBounds()));
    }
    EXPECT_FALSE (m.panel.channelBox.isVisible());
    // Copy at the right end, then Clear and the capture button, 2 px apart.
    EXPECT_EQ (m.panel.copyButton.getWidth(), 36);
    EXPECT_EQ (m.panel.clearButton.getRight() + 2, m.panel.copyButton.getX());
    EXPECT_EQ (m.panel.captureButton.getRight() + 2, m.panel.clearButton.getX());
    EXPECT_LT (m.panel.viewBox.getRight(), m.panel.captureButton.getX());

    m.panel.viewBox.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (m.published.size(), 2u);
    EXPECT_EQ ((int)m.published[1]["mode"], 0);
    EXPECT_TRUE (m.panel.channelBox.isVisible());
    EXPECT_FALSE (m.panel.copyButton.isVisible());

    m.panel.setCollapsed (true);
    EXPECT_FALSE (m.panel.viewBox.isVisible());
    EXPECT_FALSE (m.panel.channelBox.isVisible());

    // Restoring the shown state changes nothing; another mode shows its view, unpublished.
    m.panel.setCollapsed (false);
    m.panel.setState (m.panel.getState());
    auto raw = m.panel.getState();
    // The edit goes to the object that raw refers to, and takes effect in the panel only through
    // the setState call after it. The count of published states must stay at 2, otherwise loading
    // a state would be reported as if the user had changed the view.
    raw.getDynamicObject()->setProperty ("mode", 1);
    m.panel.setState (raw);
    EXPECT_EQ (m.panel.viewBox.getSelectedId(), 2);
    EXPECT_TRUE (m.panel.copyButton.isVisible());
    EXPECT_EQ (m.published.size(), 2u);
}

TEST (MidiMonitorLog, EventsReadAsTypeAndDataTexts)
{
    // This test builds no RawMonitor, so it fixes the octave naming itself; with "C4", note 60
    // reads as C4 and 61 as C#4. Without this line the expected texts would depend on which test
    // ran before.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    struct Case
    {
        E e;
        const char *type, *data;
    };
    // There is one case for each event type used in these tests. Note Off shows no velocity, the
    // bend shows its 14-bit number (16383 is the largest), and an event of type other shows its
    // first byte in hex.
    for (const auto& c : {Case{event (E::noteOn, 1, 60, 100), "Note On", "C4 vel 100"},
                          Case{event (E::noteOff, 2, 61, 0), "Note Off", "C#4"},
                          Case{event (E::controller, 3, 7, 64), "CC", "CC7 = 64"},
                          Case{event (E::pitchBend, 4, 0, 0, 16383), "Pitch", "16383"},
                          Case{event (E::polyPressure, 5, 62, 90), "Poly AT", "D4 = 90"},
                          Case{event (E::channelPressure, 6, 33), "Chan AT", "33"},
                          Case{event (E::programChange, 7, 12), "Prog", "Pgm 12"},
                          Case{event (E::sysEx, 0, 0, 0, 0, 5), "SysEx", "5 bytes"},
                          Case{event (E::other, 1, 0xF0), "Other", "0xF0"}})
    {
        EXPECT_EQ (MidiMonitorMidiEffect::eventTypeText (c.e.type), c.type);
        EXPECT_EQ (MidiMonitorMidiEffect::describeEvent (c.e), c.data) << c.type;
    }
    // A type number outside the known set must still give a text, the same one as for type other.
    EXPECT_EQ (MidiMonitorMidiEffect::eventTypeText (42), "Other");
}

TEST (MidiMonitorLog, TheThousandAndFirstEventDropsTheOldestAndCopyListsNewestFirst)
{
    RawMonitor m;
    EXPECT_EQ (m.panel.logText(), "Type\tData\tCh\n") << "the header even for an empty log";
    // Events 0 to 1000 are fed into a log that holds 1000, so only event 0, with the text "CC7 =
    // 0", falls out. The log keeps its oldest entry at the front, while the copied text runs the
    // other way.
    m.feed (1001);
    ASSERT_EQ (m.panel.getLog().size(), 1000u);
    EXPECT_EQ (m.panel.getLog().front().dataText, "CC7 = 1") << "event 0 went";
    const auto lines = juce::StringArray::fromLines (m.panel.logText().trimEnd());
    ASSERT_EQ (lines.size(), 1001);
    EXPECT_EQ (lines[0], "Type\tData\tCh");
    EXPECT_EQ (lines[1], "CC\tCC7 = " + juce::String (1000 % 128) + "\t1");
    EXPECT_EQ (lines[1000], "CC\tCC7 = 1\t1");
}

TEST (MidiMonitorLog, ClicksCopyPauseAndClearTheLog)
{
    RawMonitor m;
    m.panel.appendRawEvents ({event (E::noteOn, 1, 60, 100), event (E::sysEx, 0, 0, 0, 0, 3)});
    RawMonitor::click (m.panel.copyButton);
    // Both events came in one batch, and within it the later one counts as newer, so SysEx is
    // listed first. It has no channel and shows the 0 it was given.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "Type\tData\tCh\nSysEx\t3 bytes\t0\nNote On\tC4 vel 100\t1\n");

    EXPECT_TRUE (m.panel.captureButton.getNormalImage().isValid()) << "the pause icon";
    RawMonitor::click (m.panel.captureButton);
    EXPECT_FALSE (m.panel.isCapturing());
    EXPECT_TRUE (m.panel.captureButton.getNormalImage().isValid()) << "the record icon";
    m.feed (5);
    EXPECT_EQ (m.panel.getLog().size(), 2u) << "nothing is logged while paused";
    RawMonitor::click (m.panel.copyButton);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("C4 vel 100")) << "the held log still copies";
    RawMonitor::click (m.panel.captureButton);
    m.feed (1);
    // Two held entries plus the one fed after resuming make 3. The five events that arrived during
    // the pause are gone, not queued for later.
    EXPECT_EQ (m.panel.getLog().size(), 3u);

    // A muted slot logs nothing and keeps its live values.
    m.panel.setBypassed (true);
    m.feed (4);
    MidiMonitorMidiEffect::LiveState live;
    // Velocity 1 would light note 60 if it got through. The level staying at 0 shows that muting
    // blocks the live values as well as the log.
    live.velocity[60] = 1.0f;
    m.panel.setLiveState (live);
    EXPECT_EQ (m.panel.getLog().size(), 3u);
    EXPECT_EQ (m.panel.noteLevels[60], 0.0f);
    m.panel.setBypassed (false);

    RawMonitor::click (m.panel.clearButton);
    EXPECT_TRUE (m.panel.getLog().empty());
    EXPECT_EQ (m.panel.listScroll, 0);
    // The single entry is the one from the fixture's constructor. Copying, pausing, muting and
    // clearing add none, so none of them is treated as a change of the stored view.
    EXPECT_EQ (m.published.size(), 1u) << "log buttons change no state";
}

TEST (MidiMonitorLog, TheWheelScrollsByThreeRowsAndTheBarFollows)
{
    RawMonitor m;
    ASSERT_EQ (m.panel.getVisibleLogRows(), 10);
    m.feed (10);
    EXPECT_FALSE (m.panel.logScrollBar.isVisible()) << "a log that fits has no bar";
    m.feed (30, 10);
    ASSERT_TRUE (m.panel.logScrollBar.isVisible());
    // The bar works in rows: it covers the 10 visible ones out of 40 entries, so the furthest
    // start is 40 - 10 = 30.
    EXPECT_EQ (m.panel.logScrollBar.getCurrentRangeSize(), 10.0);
    EXPECT_EQ (m.panel.logScrollBar.getMaximumRangeLimit(), 40.0);

    juce::MouseWheelDetails down{};
    down.deltaY = -1.0f;
    const auto inRows = m.panel.listArea().getCentre().toFloat();
    // A delta of -1 moves three rows, so ten steps reach 30. The eleventh expects 30 again, which
    // proves that the scroll stops at the last full page instead of running past the oldest entry.
    for (const int expected : {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 30})
    {
        m.panel.mouseWheelMove (mouseEventOn (m.panel, inRows), down);
        EXPECT_EQ (m.panel.listScroll, expected);
    }
    EXPECT_EQ (m.panel.logScrollBar.getCurrentRangeStart(), 30.0);
    auto up = down;
    up.deltaY = 1.0f;
    m.panel.mouseWheelMove (mouseEventOn (m.panel, inRows), up);
    EXPECT_EQ (m.panel.listScroll, 27) << "towards newer entries";
    // The opposite direction: moving the bar must move the list. The notification is synchronous
    // so that listScroll is already updated on the next line.
    m.panel.logScrollBar.setCurrentRangeStart (4.0, juce::sendNotificationSync);
    EXPECT_EQ (m.panel.listScroll, 4);
}

// Keys light at the larger of velocity and 0.9 x aftertouch; the key played
// from the panel shows at least at velocity 100.
// The table's AT cell shows the rounded 0..127 pressure and a dash only when
// that rounds to 0.
TEST (MidiMonitorLog, TheAftertouchCellDashesOnlyWhatRoundsToZero)
{
    struct Case
    {
        float aftertouch;
        const char* text;
    };
    // The cases sit on both sides of the rounding edge: 0.003 x 127 = 0.38 rounds to 0 and gives
    // the dash, 0.006 x 127 = 0.76 rounds to 1, and 0.5 x 127 = 63.5 is shown as 64.
    for (const auto& c : {Case{0.0f, "-"}, Case{0.003f, "-"}, Case{0.006f, "1"}, Case{0.5f, "64"}, Case{1.0f, "127"}})
    {
        MidiMonitorMidiEffect panel;
        panel.setBounds (0, 0, 402, 202);
        MidiMonitorMidiEffect::LiveState live;
        // The note needs a velocity to appear as a sounding row even when its aftertouch is 0; the
        // pressure is then read from the third cell of that row.
        live.velocity[60] = 1.0f;
        live.channel[60] = 1;
        live.aftertouch[60] = c.aftertouch;
        panel.setLiveState (live);
        const auto rows = panel.activeNoteRows (8);
        ASSERT_EQ (rows.size(), 1u);
        EXPECT_EQ (rows[0][2].text, c.text) << c.aftertouch;
    }
}

TEST (MidiMonitorLog, KeyColoursFollowVelocityAftertouchAndTheHeldKey)
{
    ThemePalette::resetToDefaultsForTesting();
    MidiMonitorMidiEffect panel;
    panel.setBounds (0, 0, 300, 240);
    panel.zoom = 8.0f; // 16 keys from note 60
    panel.scrollNote = 60;
    MidiMonitorMidiEffect::LiveState live;
    live.velocity[60] = 0.9f;       // C
    live.aftertouch[62] = 1.0f;     // D: 0.9 x 1
    live.velocity[64] = 0.3f;       // E
    live.aftertouch[64] = 0.2f;     // velocity wins
    panel.setLiveState (live);
    const auto keys = panel.getKeyboardBounds().reduced (4);
    const float rowHeight = (float)keys.getHeight() / 16.0f;
    // Keys run upwards from note 60 at the bottom edge, and the extra 0.5 aims at the middle of a
    // row. Note 67, for example, lies 7.5 rows above the bottom. The press and the pixel reads
    // share this formula.
    auto keyCentreY = [&] (int note) { return (int)((float)keys.getBottom() - rowHeight * ((float)(note - 60) + 0.5f)); };
    panel.onPreviewNote = [] (int, bool, int) {};
    const juce::Point<float> onG ((float)keys.getRight() - 4.0f, (float)keyCentreY (67));
    // The key has to be held while the panel is painted, so the release comes only after the last
    // colour check.
    panel.mouseDown (mouseEventOn (panel, onG, juce::ModifierKeys::leftButtonModifier));
    const int held = panel.getPreviewNote();
    ASSERT_EQ (held, 67);

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        panel.paint (g);
    }
    // White keys, read near their far end where no black key covers them.
    const auto accent = ThemePalette::instance().accent.primary;
    // Sums the differences of the three colour channels from the accent: the smaller the result,
    // the more strongly the key is lit. E lights at 0.3 because 0.9 x 0.2 = 0.18 is less, so it
    // must lie between D and the unlit F.
    auto distance = [&] (int note) {
        const auto c = image.getPixelAt (keys.getRight() - 3, keyCentreY (note));
        return std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen())
               + std::abs (c.getBlue() - accent.getBlue());
    };
    EXPECT_NEAR (distance (60), distance (62), 12) << "velocity 0.9 and aftertouch 1 light alike";
    EXPECT_LT (distance (62), distance (64));
    EXPECT_LT (distance (64), distance (65)) << "an unlit key is furthest from the accent";
    EXPECT_LT (distance (held), distance (64)) << "the held key lights at velocity 100 or more";
    panel.mouseUp (mouseEventOn (panel, onG));
}

// The strips under the keys show the mod wheel from the bottom and the bend
// from the centre line, for the channel a press would play on: the highest
// sounding note's, else the channel box's.
TEST (MidiMonitorLog, WheelStripsShowTheirChannelsModWheelAndABendFromTheCentre)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto accent = ThemePalette::instance().accent.primary;
    const juce::Colour empty (0xff23232b);
    struct Case
    {
        const char* name;
        int noteChannel; // 0: no note sounds
        float mod, bend;
    };
    for (const auto& c : {Case{"channel box", 0, 0.5f, 0.5f}, Case{"note on channel 3", 3, 1.0f, -0.5f}})
    {
        SCOPED_TRACE (c.name);
        MidiMonitorMidiEffect panel;
        panel.setBounds (0, 0, 402, 202);
        MidiMonitorMidiEffect::LiveState live;
        // Channels count from 1 but the arrays from 0, and with no note the box's initial channel
        // 1 is expected. In the second case only index 2 is filled, so a panel still reading the
        // box's channel would draw empty strips and fail.
        const int index = (c.noteChannel == 0 ? 1 : c.noteChannel) - 1;
        live.modWheel[(size_t) index] = c.mod;
        live.pitchBend[(size_t) index] = c.bend;
        if (c.noteChannel != 0)
        {
            live.velocity[60] = 1.0f;
            live.channel[60] = c.noteChannel;
        }
        panel.setLiveState (live);
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g (image);
            panel.paintEntireComponent (g, false);
        }
        const auto areas = panel.getWheelStripBounds();
        ASSERT_FALSE (areas.modulation.isEmpty());
        const auto near = [] (juce::Colour a, juce::Colour b)
        { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 24; };
        const auto mod = areas.modulation, bend = areas.pitchBend;
        EXPECT_TRUE (near (image.getPixelAt (mod.getCentreX(), mod.getBottom() - 2), accent));
        // Only a full mod wheel reaches the top of its strip; at 0.5 the fill stops halfway, so
        // the same pixel must not show the accent.
        EXPECT_EQ (near (image.getPixelAt (mod.getCentreX(), mod.getY() + 2), accent), c.mod >= 1.0f);
        const int centre = bend.getCentreY(), x = bend.getX() + 1;
        // The sign picks the side: +0.5 fills above the centre and leaves the part below empty,
        // and -0.5 does the reverse. Reading 3 or 4 px away from the centre keeps the centre line
        // itself out of the comparison.
        const bool up = c.bend > 0.0f;
        EXPECT_TRUE (near (image.getPixelAt (x, up ? centre - 3 : centre + 3), accent));
        EXPECT_TRUE (near (image.getPixelAt (x, up ? centre + 4 : centre - 4), empty));
    }
}

TEST (MidiMonitorLog, GoldenRawLogEmptyLogAndActiveNotes)
{
    ThemePalette::resetToDefaultsForTesting();
    // Declared before the fixture so that it outlives the panel, which only refers to it and does
    // not own it. The panel is detached again at the end of the test.
    CustomLookAndFeel look;
    const juce::File dir (juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden"));
    RawMonitor m;
    m.panel.setLookAndFeel (&look);
    auto shot = [&m]
    {
        juce::Image image (juce::Image::ARGB, m.panel.getWidth(), m.panel.getHeight(), true);
        {
            juce::Graphics g (image);
            m.panel.paintEntireComponent (g, false);
        }
        return image;
    };
    const auto empty = shot();
    // "No MIDI data yet" stands in the middle of the rows.
    const auto rows = m.panel.listArea();
    bool text = false;
    for (int x = rows.getX(); x < rows.getRight() && !text; ++x)
        text = empty.getPixelAt (x, rows.getCentreY() + 8).getBrightness() > 0.25f;
    EXPECT_TRUE (text);
    EXPECT_TRUE (VirodadTest::matchesGolden (empty, dir.getChildFile ("midiMonitorEmptyLog.png")));

    // Nine events, one of each type, so the stored image covers every type text. They fit in the
    // ten rows, so no scroll bar appears in it.
    m.panel.appendRawEvents ({event (E::noteOn, 1, 60, 100), event (E::controller, 1, 1, 64),
                              event (E::pitchBend, 2, 0, 0, 12000), event (E::polyPressure, 1, 60, 40),
                              event (E::channelPressure, 3, 70), event (E::programChange, 10, 5),
                              event (E::sysEx, 0, 0, 0, 0, 12), event (E::noteOff, 1, 60), event (E::other, 1, 0xF8)});
    const auto raw = shot();
    EXPECT_TRUE (VirodadTest::matchesGolden (raw, dir.getChildFile ("midiMonitorRawLog.png")));

    // The notes view: velocity, aftertouch and a key held from the panel.
    m.panel.viewBox.setSelectedId (1, juce::sendNotificationSync);
    m.panel.zoom = 4.0f;
    m.panel.scrollNote = 48;
    MidiMonitorMidiEffect::LiveState live;
    live.velocity[60] = 1.0f;
    live.velocity[64] = 0.6f;
    live.aftertouch[67] = 0.8f;
    live.channel[60] = live.channel[64] = 1;
    m.panel.setLiveState (live);
    // The image is taken between press and release, because the held key is part of the expected
    // picture.
    m.panel.mouseDown (mouseEventOn (m.panel, {200.0f, 120.0f}, juce::ModifierKeys::leftButtonModifier));
    const auto notes = shot();
    m.panel.mouseUp (mouseEventOn (m.panel, {200.0f, 120.0f}));
    EXPECT_TRUE (VirodadTest::matchesGolden (notes, dir.getChildFile ("midiMonitorActiveNotes.png")));
    if (const auto* out = std::getenv ("VIRODAD_SCREENSHOT_DIR"))
        for (const auto& [name, image] : {std::pair{"midi_monitor_raw_log.png", raw}, std::pair{"midi_monitor_notes.png", notes}})
        {
            const auto file = juce::File (out).getChildFile (name);
            // A FileOutputStream on an existing file starts writing at its end, so an old
            // screenshot has to go first or the new image would be appended to it.
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (image, stream);
        }
    m.panel.setLookAndFeel (nullptr);
}
} // namespace

// The monitor comes in its own green at 380 x 320 until the slot host gives
// it the slot's colour and size; its log keeps its colours while paused.
TEST (MidiMonitorLog, ItsOwnAccentAndSizeAndAPausedLogInItsColours)
{
    {
        // A panel of its own, checked before anything sets its bounds, since the fixture would
        // already have replaced the size.
        MidiMonitorMidiEffect fresh;
        EXPECT_EQ (fresh.accentColour, juce::Colour (0xff35c47e));
        EXPECT_EQ (fresh.getWidth(), 380);
        EXPECT_EQ (fresh.getHeight(), 320);
    }
    RawMonitor m;
    // The event must be logged before the pause, as a paused panel takes in nothing and the rows
    // would be empty.
    m.panel.appendRawEvents ({event (E::noteOn, 1, 60, 100)});
    RawMonitor::click (m.panel.captureButton); // paused
    juce::Image image (juce::Image::RGB, m.panel.getWidth(), m.panel.getHeight(), true);
    {
        juce::Graphics g (image);
        m.panel.paintEntireComponent (g, false);
    }
    // The newest row's type text, "Note On" in white: its brightest pixel stays near white.
    const auto rows = m.panel.listArea();
    float brightest = 0.0f;
    // Scans the top left corner of the rows, 70 px by 40 px at most, and keeps the brightest
    // pixel. Smoothed glyph edges are darker, so one near-white pixel is enough, while a log
    // dimmed as a whole would stay below the limit.
    for (int y = rows.getY(); y < rows.getY() + 40 && y < image.getHeight(); ++y)
        for (int x = rows.getX(); x < rows.getX() + 70 && x < image.getWidth(); ++x)
            brightest = std::max (brightest, image.getPixelAt (x, y).getBrightness());
    EXPECT_GT (brightest, 0.9f);
}

// A stored view without an instance id (an older project) keeps the panel's
// own id, so the same state given again changes nothing.
TEST (MidiMonitorLog, AStateWithoutAnInstanceIdKeepsThePanelsOwn)
{
    MidiMonitorMidiEffect panel;
    panel.setBounds (0, 0, 402, 202);
    const auto own = panel.getState()["instanceId"].toString();
    ASSERT_TRUE (own.isNotEmpty());

    // The var created below takes shared ownership of this object, so it needs no delete. It
    // leaves out the instance id on purpose, while the mode still has to be applied.
    auto* stored = new juce::DynamicObject();
    stored->setProperty ("mode", 1);
    stored->setProperty ("keyboardZoom", 2.0);
    const juce::var state (stored);
    panel.setState (state);
    EXPECT_EQ (panel.getState()["instanceId"].toString(), own);
    EXPECT_EQ ((int)panel.getState()["mode"], 1);

    // Giving the same state a second time must not produce a new id either; the panel's own has to
    // survive repeated loads.
    panel.setState (state);
    EXPECT_EQ (panel.getState()["instanceId"].toString(), own);
}
