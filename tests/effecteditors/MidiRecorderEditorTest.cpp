/*
 * Drives the MIDI recorder's note view and its effect panel without a host, checking state, drawn
 * pixels and the callbacks they fire. The note view is fed takes built by hand and synthetic mouse
 * events, while the panel is bound to a real processor that is armed, fed blocks of MIDI and
 * stopped. The panel reads the processor when it is refreshed, so tests render first, then
 * refresh, then check. Clicks that arrive as messages need a short run of the dispatch loop before
 * their effect shows. The palette, the sidebar mode and the roll settings provider are shared by
 * the whole process, so tests reset what they rely on or changed.
 */
#include "effecteditors/MidiRecorderMidiEffect.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/AppearanceChoices.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include "Screenshots.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::MidiRecorder::Take;

// The path is built from a source folder fixed at compile time, so the golden images are found
// whatever the working directory of the test run.
juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden"); }

// Blocks of MIDI through the recorder as the engine would run them.
void render (MidiRecorderMidiProcessor& p, int blocks, std::vector<std::pair<int, juce::MidiMessage>> events = {},
             bool playing = false)
{
    // The same transport is handed over before every block. The recorder therefore sees a stopped
    // host unless the caller passes playing as true.
    TransportInfo transport;
    transport.playing = playing;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        // The first number of an event is a block index, not a time: {3, m} lands on the first
        // sample of the fourth block, 0.3 s in. An event whose index is not below the block count
        // is not delivered.
        for (const auto& [at, m] : events)
            if (at == b)
                midi.addEvent (m, 0);
        p.setTransportInfo (transport);
        p.processMidi (midi, 120.0, 0.0, 4800); // 0.1 s, 0.2 beats
    }
}

// The take is moved into a shared pointer to const, so a view can hold on to it after the caller's
// temporary is gone and cannot alter the notes.
std::shared_ptr<const Take> takeOf (Take t) { return std::make_shared<const Take> (std::move (t)); }
} // namespace

TEST (MidiRecorderNoteView, FitsTheNoteRangeAndTheTake)
{
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 460, 180);
    EXPECT_EQ (view.getFittedLowNote(), 58) << "an empty take: 60..72 with margins, widened to 18 rows";
    EXPECT_EQ (view.getFittedHighNote(), 75);
    // A single note still gets the full 18 rows: 56 to 73 with both ends counted. At a height of
    // 180 px that is 10 px a row, the figure the row zoom test below calculates with.
    view.setTake (takeOf ({{64, 100, 1, 0.0, 1.0}}));
    EXPECT_EQ (view.getFittedLowNote(), 56);
    EXPECT_EQ (view.getFittedHighNote(), 73);

    struct Case
    {
        double end, beats;
    };
    // The visible length goes up to a multiple of 4 beats and is at least 8. A take ending at 9
    // shows 12, one ending at 3 is widened to 8, and one ending exactly on 8 gets no extra space.
    for (const auto& c : {Case{9.0, 12.0}, Case{3.0, 8.0}, Case{8.0, 8.0}})
    {
        view.setTake (takeOf ({{60, 100, 1, 0.0, c.end}}));
        EXPECT_NEAR (view.getVisibleBeats(), c.beats, 1e-9) << c.end;
    }
}

// A long take fitted into the view: thousands of notes a pixel or two wide
// still show where they are, from the first beat to the last.
TEST (MidiRecorderNoteView, ALongTakeFittedShowsItsNotesAcrossTheView)
{
    // The palette is one shared instance, so a test that reads pixels starts from the default
    // colours, not from whatever an earlier test left behind.
    ThemePalette::resetToDefaultsForTesting();
    Take notes;
    // The notes start a quarter beat apart and last 0.2 beats, so the take runs to about beat
    // 1000. Fitted into the 580 px beside the keyboard, one beat gets roughly 0.58 px, and a note
    // drawn at its true width would be a small fraction of a pixel.
    for (int i = 0; i < 4000; ++i)
        notes.push_back ({60 + (i % 12), 100, 1, i * 0.25, 0.2});
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 640, 220);
    // Red is 224 against 80 for green and blue, a gap of 144. That leaves ample room above the
    // threshold of 40 used below, even where a note is blended with the background.
    view.setNoteColour (0xffe05050);
    view.setTake (takeOf (notes));
    const auto image = EditorTest::paintOf (view);
    EditorTest::saveShot (image, "midi_recorder_long_take");
    // Every tenth of the roll's width holds note pixels (reddish).
    const int left = MidiRecorderNoteView::keyboardWidth, width = view.getWidth() - left;
    // Each tenth is searched by itself, so notes bunched at one end cannot pass. With a 580 px
    // roll, part 0 covers x 61 to 116: a pixel is left out on both sides so a note on the border
    // is not counted for its neighbour. The search stops at the first hit.
    for (int part = 0; part < 10; ++part)
    {
        bool found = false;
        for (int x = left + part * width / 10 + 1; x < left + (part + 1) * width / 10 - 1 && !found; ++x)
            for (int y = 0; y < view.getHeight() && !found; ++y)
            {
                const auto c = image.getPixelAt (x, y);
                found = c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40;
            }
        EXPECT_TRUE (found) << "part " << part;
    }
}

TEST (MidiRecorderNoteView, RecordingShowsSixteenBeatsAndFollowsTheCapture)
{
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 460, 180);
    view.setRecording (true);
    EXPECT_NEAR (view.getVisibleBeats(), 16.0, 1e-9);
    // The view stays put until the cursor passes 82 % of the visible 16 beats, which is beat
    // 13.12. At beat 14 the start moves to 14 - 13.12 = 0.88, which keeps the cursor at that same
    // place in the view.
    view.setCursorBeat (13.0);
    EXPECT_EQ (view.getStartBeat(), 0.0) << "13 beats are inside 82 % of 16";
    view.setCursorBeat (14.0);
    EXPECT_NEAR (view.getStartBeat(), 14.0 - 16.0 * 0.82, 1e-9);
}

TEST (MidiRecorderNoteView, ClicksSeekAndDragsPan)
{
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 460, 180);
    view.setTake (takeOf ({{60, 100, 1, 0.0, 8.0}})); // 8 beats over 400 px: 50 px a beat
    std::vector<double> seeks;
    view.onSeek = [&] (double beat) { seeks.push_back (beat); };

    // The drag and release events both carry the original press position, because the view tells a
    // click from a drag by the distance between the two points.
    const auto click = [&] (juce::Point<float> down, juce::Point<float> up)
    {
        view.mouseDown (VirodadTest::mouseEventOn (view, down, juce::ModifierKeys::leftButtonModifier));
        view.mouseDrag (VirodadTest::dragEventOn (view, down, up, juce::ModifierKeys::leftButtonModifier));
        view.mouseUp (VirodadTest::dragEventOn (view, down, up));
    };
    // The view starts with seeking off, so this first click must leave the list empty. The very
    // same gesture is repeated after the flag is set, which shows that the flag alone makes the
    // difference.
    click ({160.0f, 90.0f}, {162.0f, 90.0f});
    EXPECT_TRUE (seeks.empty()) << "seeking is off while neither playing nor paused";
    view.seekEnabled = true;
    click ({160.0f, 90.0f}, {162.0f, 90.0f});
    ASSERT_EQ (seeks.size(), 1u) << "2 px is a click";
    // The keyboard column takes the first 60 px, so the release at x 162 lies 102 px into the
    // roll, and 102 / 50 gives beat 2.04. The press at 160 would have given 2.0, so the value also
    // tells which of the two points is used.
    EXPECT_NEAR (seeks[0], 2.04, 1e-9) << "the beat under the release";
    EXPECT_TRUE (view.isAutoFit());

    // Dragging 5 px to the left pulls the content along, so the scroll grows from 0 to 5. Panning
    // by hand also ends the automatic fit, which stays off until the double click below brings it
    // back and resets the scroll.
    click ({260.0f, 90.0f}, {255.0f, 90.0f});
    EXPECT_EQ (seeks.size(), 1u) << "5 px is a drag";
    EXPECT_FALSE (view.isAutoFit());
    EXPECT_EQ (view.getScroll().x, 5.0);
    view.mouseDoubleClick (VirodadTest::mouseEventOn (view, {200.0f, 90.0f}));
    EXPECT_TRUE (view.isAutoFit());
    EXPECT_EQ (view.getScroll().x, 0.0);
}

// The take is drawn by a locked piano roll: its notes, and its loop band from
// beat 0 to the loop end (past a shorter take) with the rest darkened. A click
// or a drag on the roll neither adds nor moves a note.
TEST (MidiRecorderNoteView, ALockedRollDrawsTheTakeAndItsLoopBand)
{
    ThemePalette::resetToDefaultsForTesting();
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 460, 180);
    view.setNoteColour (0xffe05050);
    // The notes end at beat 4 while the loop runs to 6, so the band has to follow the loop end and
    // not the last note. Beats 4 to 6 are empty but inside the band, and 6 to 8 are outside it.
    view.setTake (takeOf ({{64, 127, 1, 0.0, 2.0}, {62, 127, 1, 3.0, 1.0}}));
    view.setLoopEndBeat (6.0); // a looped take of 6 beats: the band runs 0..6, the view shows 8
    ASSERT_NEAR (view.getVisibleBeats(), 8.0, 1e-9);
    EXPECT_EQ (view.getRoll().getLoopRange(), (std::pair<double, double>{0.0, 6.0}));
    const auto image = EditorTest::paintOf (view);
    EditorTest::saveShot (image, "midi_recorder_note_view_band");

    // Where the roll puts a beat and a row, in the view.
    const auto& shown = view.getRoll();
    // Gives the middle of a note's row at a beat. The roll answers in its own coordinates, so the
    // point is converted to the view's, the space the painted image uses.
    const auto at = [&] (double beat, int note)
    {
        return view.getLocalPoint (&shown, juce::Point<int> (shown.xForBeat (beat), (shown.rowTop (note) + shown.rowBottom (note)) / 2));
    };
    const auto pixel = [&] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };
    // The note colour's hue, against the roll's grey rows.
    const auto reddish = [] (juce::Colour c) { return c.getSaturation() > 0.3f && c.getRed() > c.getGreen() + 12 && c.getRed() > c.getBlue() + 12; };
    EXPECT_TRUE (reddish (pixel (at (1.0, 64)))) << "the first note " << pixel (at (1.0, 64)).toDisplayString (true);
    EXPECT_TRUE (reddish (pixel (at (3.5, 62)))) << "the second note";
    EXPECT_FALSE (reddish (pixel (at (5.0, 64)))) << "no note there";
    // The same empty row inside the band and past its end: the outside is darker.
    const auto inside = pixel (at (5.0, 66)), outside = pixel (at (7.0, 66));
    // Both samples come from row 66, which has no note, so the rows' own shading cancels out. Only
    // the position relative to the loop end at beat 6 differs between beats 5 and 7.
    EXPECT_LT (outside.getBrightness(), inside.getBrightness() * 0.8f)
        << "past the loop end " << inside.toDisplayString (true) << " " << outside.toDisplayString (true);

    // A component starts out invisible, and the lookup by position finds nothing in an invisible
    // one. Without this line the next call would return null, and the assertion after it would end
    // the test.
    view.setVisible (true);
    auto* roll = view.getComponentAt (at (5.0, 64));
    ASSERT_EQ (roll, &shown);
    const auto onRoll = [&] (double beat, int note) { return roll->getLocalPoint (&view, at (beat, note)).toFloat(); };
    // This is a copy, so the count taken here stays as it was even if the gestures below were to
    // change the roll's notes.
    const auto before = view.getRoll().getNotes();
    // The first pair presses and releases on an empty spot, where an unlocked roll might add a
    // note. The second starts on the body of the first note and pulls it a beat later and four
    // rows down.
    for (const auto& [from, to] : {std::pair{onRoll (5.0, 64), onRoll (5.0, 64)}, std::pair{onRoll (1.0, 64), onRoll (2.0, 60)}})
    {
        roll->mouseDown (VirodadTest::mouseEventOn (*roll, from, juce::ModifierKeys::leftButtonModifier));
        roll->mouseDrag (VirodadTest::dragEventOn (*roll, from, to, juce::ModifierKeys::leftButtonModifier));
        roll->mouseUp (VirodadTest::dragEventOn (*roll, from, to));
    }
    ASSERT_EQ (view.getRoll().getNotes().size(), before.size()) << "a click adds no note";
    EXPECT_EQ (view.getRoll().getNotes()[0].pitch, 64) << "a drag moves no note";
    EXPECT_EQ (view.getRoll().getNotes()[0].start, 0.0);
}

// The wheel with Ctrl and Shift zooms the rows about the pointer; over the
// keyboard column the bare wheel does the same.
TEST (MidiRecorderNoteView, RowZoomKeepsTheRowUnderThePointer)
{
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 460, 180);
    view.setTake (takeOf ({{64, 100, 1, 0.0, 4.0}}));
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    // Turns a height in the view into a row number, fraction included, at the fitted row height of
    // 10 px. It holds only before the zoom, so the check afterwards divides by 11 px instead of
    // calling it again.
    const auto rowAt = [&view] (float y) { return (y + view.getScroll().y) / (180.0 / 18.0); };
    const double before = rowAt (60.0f);
    view.mouseWheelMove (VirodadTest::mouseEventOn (view, {200.0f, 60.0f},
                                                    juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier),
                         wheel);
    // To hold a row under the pointer, the scroll must grow with the rows. If the scroll were 540,
    // y 60 would be row 60; at 11 px a row that row starts at 660, so the scroll has to become
    // 600.
    EXPECT_FALSE (view.isAutoFit());
    // One step of 1 + 0.2 x 0.5: rows 10 % taller, the row under y 60 stays.
    EXPECT_NEAR ((60.0 + view.getScroll().y) / (180.0 / 18.0 * 1.1), before, 1e-6);
    const auto scrolled = view.getScroll();
    // Without modifiers the same 0.5 step scrolls by 80 px and leaves the row height alone. A
    // positive step lowers the scroll, moving towards the top rows.
    view.mouseWheelMove (VirodadTest::mouseEventOn (view, {200.0f, 60.0f}), wheel);
    EXPECT_NEAR (view.getScroll().y, scrolled.y - 80.0, 1e-6) << "over the notes the bare wheel scrolls";
}

// The notes dim by velocity as the user's piano-roll settings say (the
// piano roll's default: dimmed), read through the provider the shell installs.
TEST (MidiRecorderNoteView, NotesFollowTheInstalledRollSettings)
{
    ThemePalette::resetToDefaultsForTesting();
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 460, 180);
    view.setNoteColour (0xffe05050);
    // Velocity 1 is the lowest a sounding note can have, so the gap between dimmed and full
    // drawing is as wide as it gets.
    view.setTake (takeOf ({{64, 1, 1, 0.0, 4.0}}));
    const auto noteAlphaPixel = [&view]
    {
        const auto image = EditorTest::paintOf (view);
        // The middle of the note's reddish pixels half way along it (its body, not its rim).
        std::vector<int> rows;
        // The view shows 8 beats over 400 px, so the 4-beat note is 200 px wide and 100 px is its
        // middle, well away from both ends.
        const int x = MidiRecorderNoteView::keyboardWidth + 100;
        for (int y = 0; y < image.getHeight(); ++y)
            if (const auto c = image.getPixelAt (x, y); c.getRed() > c.getGreen() + 40)
                rows.push_back (y);
        // The rows are gathered from top to bottom, so the middle entry lies in the body of the
        // note. If no pixel passes the colour test, the result is a transparent black.
        return rows.empty() ? juce::Colour() : image.getPixelAt (x, rows[rows.size() / 2]);
    };
    const auto dimmed = noteAlphaPixel();
    Virodad::installRecorderRollSettingsProvider ([]
    {
        Virodad::PianoRollInteractionSettings s;
        s.dimNotesByVelocity = false;
        return s;
    });
    const auto full = noteAlphaPixel();
    // The provider is global and outlives this test. An empty one puts the defaults back, both for
    // the last check here and for tests that run later.
    Virodad::installRecorderRollSettingsProvider ({});
    EXPECT_GT (full.getRed(), dimmed.getRed() + 40) << "a velocity-1 note is drawn at full strength";
    EXPECT_EQ (noteAlphaPixel(), dimmed) << "no provider: the piano roll's defaults again";
}

TEST (MidiRecorderEditor, EnablementAndStatusPerState)
{
    MidiRecorderMidiEffect panel;
    panel.setBounds (0, 0, panel.getPreferredWidth(), MidiRecorderMidiEffect::panelHeight);
    EXPECT_FALSE (panel.getPlayButton().isEnabled()) << "unbound";
    EXPECT_EQ (panel.getNoteView().getPlaceholderText(), "Press the record button and play");

    auto processor = std::make_unique<MidiRecorderMidiProcessor>();
    processor->prepareToPlay (48000.0);
    // The panel reports through these callbacks and does not open, save or send by itself. The
    // counter and the list record what it asked for.
    panel.onOpenTake = [] {};
    panel.onSaveTake = [] {};
    int sent = 0;
    panel.onSendTakeToTrack = [&] { ++sent; };
    std::vector<juce::var> reported;
    panel.onStateChanged = [&] (const juce::var& v) { reported.push_back (v); };
    panel.setProcessor (processor.get());

    struct Expect
    {
        bool play, pianoRoll, discard, file;
    };
    const auto check = [&] (Expect e, const char* when)
    {
        EXPECT_EQ (panel.getPlayButton().isEnabled(), e.play) << when;
        EXPECT_EQ (panel.getPianoRollButton().isEnabled(), e.pianoRoll) << when;
        EXPECT_EQ (panel.getDiscardButton().isEnabled(), e.discard) << when;
        EXPECT_EQ (panel.getFileButton().isEnabled(), e.file) << when;
    };
    check ({false, false, false, true}, "idle, no take");

    // The handler is called directly here, while triggerClick further down posts a message. In
    // both cases the loop then runs for 20 ms, so that anything queued has been handled before the
    // state is checked.
    panel.getRecordButton().onClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (processor->isArmed());
    check ({false, false, true, false}, "armed");
    EXPECT_EQ (panel.getNoteView().getStatusText(), "Waiting for the first note") << "Manual waits for its first block";
    // 754 blocks of 0.1 s make 75.4 s. The note comes 0.3 s in, so the clock reads 1:15 whether it
    // counts from the first block or from the note, and the check leaves the tenths open.
    render (*processor, 754, {{3, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)}}); // 75.4 s
    panel.refreshFromProcessor();
    EXPECT_TRUE (panel.getNoteView().getStatusText().startsWith ("Recording 1:15."));
    EXPECT_TRUE (panel.getNoteView().getStatusText().endsWith (" / 10:00"));
    // The elapsed time keeps one decimal: 75.34 s is one minute and 15.34 s, shown as 1:15.3. A
    // limit has no decimals, and a limit of 0 gives an empty text.
    EXPECT_EQ (MidiRecorderMidiEffect::formatElapsed (75.34), "1:15.3");
    EXPECT_EQ (MidiRecorderMidiEffect::formatLimit (600), "10:00");
    EXPECT_EQ (MidiRecorderMidiEffect::formatLimit (0), "");

    // The note was never released, yet stopping leaves a take with one note in it, so a key still
    // held at the stop is not lost.
    panel.getStopButton().onClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (processor->isArmed());
    check ({true, true, true, true}, "idle with a take");
    EXPECT_TRUE (panel.getNoteView().getStatusText().startsWith ("1 notes  "));
    // The timer callback is called by hand, so the test need not wait for a real tick. The new
    // take reaches the state callback by this point, and its text form begins with the pitch of
    // the first note.
    panel.timerCallback();
    ASSERT_FALSE (reported.empty()) << "the new take goes to the document";
    EXPECT_TRUE (reported.back()["takeData"].toString().startsWith ("60,"));
    panel.getPianoRollButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (sent, 1);

    const auto rows = panel.fileMenuRows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_TRUE (rows[0].enabled && rows[1].enabled);

    panel.getDiscardButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    check ({false, false, false, true}, "discarded");

    // A recording that captured nothing says so.
    ASSERT_TRUE (processor->beginRecording());
    render (*processor, 3);
    processor->finishRecording();
    panel.refreshFromProcessor();
    EXPECT_EQ (panel.getNoteView().getPlaceholderText(), "Nothing recorded - no notes came through this slot");

    // A destroyed processor leaves the panel unbound.
    processor.reset();
    panel.refreshFromProcessor();
    EXPECT_FALSE (panel.getPlayButton().isEnabled());
    panel.getRecordButton().onClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (panel.getRecordButton().toggledOn);
}

TEST (MidiRecorderEditor, StateControlsAndWidth)
{
    MidiRecorderMidiEffect panel;
    std::vector<juce::var> reported;
    panel.onStateChanged = [&] (const juce::var& v) { reported.push_back (v); };
    // The mode 1 shows as item 2, since combo box ids start at 1 and 0 means that nothing is
    // selected. A limit of 90 s matches no item, so that box shows no selection instead of a
    // nearby value.
    panel.setState (juce::JSON::parse (R"({"maxSeconds":90,"recordMode":1})"));
    EXPECT_EQ (panel.getLimitBox().getSelectedId(), 0) << "90 s is no choice";
    EXPECT_EQ (panel.getModeBox().getSelectedId(), 2);
    EXPECT_TRUE (reported.empty()) << "state from outside is not reported";
    // The synchronous notification runs the handler before the call returns, so the report can be
    // checked without running the dispatch loop. Id 10 stands for a limit of 0 seconds.
    panel.getLimitBox().setSelectedId (10, juce::sendNotificationSync);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ ((int) reported[0]["maxSeconds"], 0);

    // The extra width is not simply added to the resting width: 1000 extra gives 1320, which is
    // 900 more than the 420 the panel has with none.
    panel.setExtraWidth (1000);
    EXPECT_EQ (panel.getWidth(), 1320);
    panel.setExtraWidth (0);
    EXPECT_EQ (panel.getWidth(), 420);
}

TEST (MidiRecorderEditor, TheControlRefreshHidesTheControlsOfAFoldedPanel)
{
    MidiRecorderMidiEffect panel;
    panel.setSize (600, 320);
    InternalMidiEffectComponent& slot = panel;
    // Setting the flag alone is not what the test relies on; the refresh that follows has to carry
    // it over to the controls.
    panel.collapsed = true;
    slot.refreshControlStates();
    // The element type is spelled out because the controls are of different classes and a plain
    // braced list could not settle on one. isVisible reads each control's own flag, so it works
    // although the panel is not on screen.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &panel.getRecordButton(), &panel.getPlayButton(), &panel.getStopButton(), &panel.getLoopButton(),
             &panel.getModeBox(), &panel.getLimitBox(), &panel.getFileButton(), &panel.getPianoRollButton(),
             &panel.getDiscardButton(), &panel.getNoteView()})
        EXPECT_FALSE (c->isVisible());
    panel.collapsed = false;
    slot.refreshControlStates();
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &panel.getRecordButton(), &panel.getPlayButton(), &panel.getStopButton(), &panel.getLoopButton(),
             &panel.getModeBox(), &panel.getLimitBox(), &panel.getFileButton(), &panel.getPianoRollButton(),
             &panel.getDiscardButton(), &panel.getNoteView()})
        EXPECT_TRUE (c->isVisible());
}

// The transport row is the rack's compact buttons, so the loop toggle shows
// whether it is on; the header column is drawn in the recorder's own blue.
TEST (MidiRecorderEditor, TransportButtonsShowTheLoopStateAndTheSlotIsBlue)
{
    ThemePalette::resetToDefaultsForTesting();
    MidiRecorderMidiEffect panel;
    panel.setBounds (0, 0, panel.getPreferredWidth(), MidiRecorderMidiEffect::panelHeight);
    juce::Component& loop = panel.getLoopButton();
    // Samples one pixel inside the button's left edge at half its height, so the colour comes from
    // the button's fill and not from the symbol in its middle. The whole panel is painted anew on
    // each call.
    const auto edgePixel = [&]
    {
        const auto image = EditorTest::paintOf (panel);
        return image.getPixelAt (loop.getX() + 1, loop.getBounds().getCentreY());
    };
    const auto off = edgePixel();
    panel.setState (juce::JSON::parse (R"({"loopPlayback":true})"));
    const auto on = edgePixel();
    EXPECT_NE (on, off) << "the loop toggle's own fill changes with its state";
    // A state without the loop key turns the loop off again instead of keeping the earlier value,
    // so the pixel must match the first one exactly.
    panel.setState (juce::JSON::parse ("{}"));
    EXPECT_EQ (edgePixel(), off);

    // With a sidebar per slot the header column takes the slot's colour.
    Virodad::setSlotSidebarColourMode ("Individual");
    const auto column = EditorTest::paintOf (panel).getPixelAt (4, 60);
    Virodad::setSlotSidebarColourMode ("Global");
    // In that colour blue is 239 and red is 91, a gap of 148, so a margin of 60 leaves room for
    // shading while a grey column would still fail.
    EXPECT_GT ((int) column.getBlue(), (int) column.getRed() + 60) << "slot colour 0xFF5B8DEF";
}

TEST (MidiRecorderEditor, ScreenshotsAndGoldenWhileRecording)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    // The look and the processor are declared before the panel, so they are destroyed after it and
    // the panel does not outlive what it uses.
    CustomLookAndFeel look;
    MidiRecorderMidiProcessor processor;
    processor.prepareToPlay (48000.0);
    MidiRecorderMidiEffect panel;
    panel.setLookAndFeel (&look);
    panel.onOpenTake = panel.onSaveTake = panel.onSendTakeToTrack = [] {};
    panel.setProcessor (&processor);
    panel.setBounds (0, 0, panel.getPreferredWidth(), MidiRecorderMidiEffect::panelHeight);
    EditorTest::saveShot (panel, "MidiRecorderMidiEffect_empty");

    ASSERT_TRUE (processor.beginRecording());
    std::vector<std::pair<int, juce::MidiMessage>> phrase;
    const int notes[] = {60, 64, 67, 72, 67, 64, 62, 65, 69, 74};
    // Each note sounds for two blocks, 0.4 beats, and is followed by one empty block. Velocities
    // climb from 70 to 115, and the last release falls in block 29, before the held note starts in
    // block 31.
    for (int i = 0; i < 10; ++i)
    {
        phrase.push_back ({i * 3, juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) (70 + i * 5))});
        phrase.push_back ({i * 3 + 2, juce::MidiMessage::noteOff (1, notes[i])});
    }
    phrase.push_back ({31, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100)}); // still held
    // 35 blocks make 7 beats, so the held note has sounded for 0.8 beats when the picture is
    // taken. The recording is not finished yet, and the live preview is brought up to date before
    // the panel reads it.
    render (processor, 35, phrase);
    processor.refreshLivePreview();
    panel.refreshFromProcessor();
    const auto image = EditorTest::paintOf (panel);
    EditorTest::saveShot (panel, "MidiRecorderMidiEffect_recording");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("MidiRecorderMidiEffect_recording.png")));

    processor.finishRecording();
    panel.refreshFromProcessor();
    EditorTest::saveShot (panel, "MidiRecorderMidiEffect_take");
    // The finished take is shown a second time in a wider panel, to see how the layout uses the
    // added room.
    panel.setExtraWidth (300);
    EditorTest::saveShot (panel, "MidiRecorderMidiEffect_wide");
    processor.setStateDirty (false);
    // The panel lets go of the look before the two are destroyed at the end of the test.
    panel.setLookAndFeel (nullptr);
}

// The status label's box is a plain rectangle (the placeholder's is the rounded
// one): its corner pixel takes the panel fill like the rest of the box.
TEST (MidiRecorderNoteView, TheStatusLabelSitsInAPlainBox)
{
    ThemePalette::resetToDefaultsForTesting();
    MidiRecorderNoteView view;
    view.setSize (400, 200);
    view.setTake (takeOf ({{60, 100, 1, 0.0, 1.0}}));
    // Paints the view into a cleared image of its own size, so two shots differ only by what
    // changed in the view between them.
    const auto shot = [&view]
    {
        juce::Image image (juce::Image::ARGB, 400, 200, true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        return image;
    };
    const auto without = shot();
    const juce::String text ("1 notes  1.00 beats");
    view.setStatusText (text);
    const auto with = shot();
    // The box is worked out again from the layout: the text width plus 10 px, 14 px high, 4 px
    // from the right edge and 3 px from the bottom. If the view's font or margins change, these
    // numbers must change with them.
    const int width = juce::Font (11.0f).getStringWidth (text) + 10;
    const juce::Rectangle<int> box (400 - 4 - width, 200 - 3 - 14, width, 14);
    // The corner should be the earlier pixel covered by 82 % of the panel colour. A rounded box
    // would leave its corner close to the uncovered pixel. The tolerance of 3 per channel allows
    // for rounding in the blend.
    const auto expected = without.getPixelAt (box.getX(), box.getY())
                              .interpolatedWith (ThemePalette::instance().border.panel, 0.82f);
    const auto corner = with.getPixelAt (box.getX(), box.getY());
    for (auto [a, b] : {std::pair<int, int> {corner.getRed(), expected.getRed()}, {corner.getGreen(), expected.getGreen()},
                        {corner.getBlue(), expected.getBlue()}})
        EXPECT_NEAR (a, b, 3) << corner.toDisplayString (true) << " vs " << expected.toDisplayString (true);
}

// A press that panned the view and came back near where it started is still a
// drag: releasing it seeks nowhere.
TEST (MidiRecorderNoteView, ADragThatReturnsNearItsStartDoesNotSeek)
{
    MidiRecorderNoteView view;
    view.setBounds (0, 0, 460, 180);
    view.setTake (takeOf ({{60, 100, 1, 0.0, 8.0}}));
    view.seekEnabled = true;
    std::vector<double> seeks;
    view.onSeek = [&] (double beat) { seeks.push_back (beat); };

    const juce::Point<float> down {160.0f, 90.0f};
    view.mouseDown (VirodadTest::mouseEventOn (view, down, juce::ModifierKeys::leftButtonModifier));
    // The first move pans by 12 px, and the second returns to 2 px from the press, a distance that
    // counts as a click in the test above. The view must therefore remember that this press has
    // panned, not just compare the two end points.
    view.mouseDrag (VirodadTest::dragEventOn (view, down, {172.0f, 90.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (VirodadTest::dragEventOn (view, down, {162.0f, 90.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (VirodadTest::dragEventOn (view, down, {162.0f, 90.0f}));
    EXPECT_TRUE (seeks.empty()) << "the view was panned, so the release is no click";
    EXPECT_FALSE (view.isAutoFit());

    // The next plain click seeks again.
    view.mouseDown (VirodadTest::mouseEventOn (view, down, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (VirodadTest::dragEventOn (view, down, {161.0f, 90.0f}));
    EXPECT_EQ (seeks.size(), 1u);
}
