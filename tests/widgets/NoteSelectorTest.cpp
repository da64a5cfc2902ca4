/*
 * Exercises the note picker through its keyboard state, broadcast MIDI, a polled note source and
 * computer keys, then checks the label, the current note and the committed picks. Commits are not
 * immediate: a pick puts a task in Scheduler's queue, and the callback hears of it once the test
 * calls runAll. Incoming MIDI and polled notes wait for tick instead. The last test sends real key
 * presses to a window, so its second half needs a display; a short test of two equaliser buttons
 * sits in between.
 */
#include "widgets/EQBandButtons.h"
#include "widgets/NoteSelector.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Commits run when the test says so, as the delayed tasks would.
struct Scheduler
{
    // Delay in milliseconds and the task itself, in the order they were scheduled.
    std::vector<std::pair<int, std::function<void()>>> tasks;
    NoteSelector::Options options()
    {
        // The returned options hold a pointer to this Scheduler, so it must outlive whatever
        // schedules through them and must not be moved.
        NoteSelector::Options o;
        o.scheduleAfterDelay = [this] (int ms, std::function<void()> t) { tasks.emplace_back (ms, std::move (t)); };
        return o;
    }
    void runAll()
    {
        // The queue is moved out first: a task that schedules another then appends to the member,
        // not to the vector being walked, and the new one waits for the next runAll.
        auto run = std::move (tasks);
        for (auto& [ms, t] : run)
            t();
    }
};
} // namespace

TEST (NoteSelector, TwoPicksWithinTheDelayCommitTheLastOnce)
{
    Scheduler scheduler;
    std::vector<int> committed;
    // Starts at -1, no note, so the label shows the prompt. The picker is on the heap so that the
    // test can destroy it before the tasks run.
    auto picker = std::make_unique<NoteSelector> (-1, [&] (int n) { committed.push_back (n); }, scheduler.options());
    EXPECT_EQ (picker->getLabelText(), "Click a key or play a MIDI note");
    picker->getKeyboardState().noteOn (1, 60, 1.0f);
    picker->getKeyboardState().noteOn (1, 64, 1.0f);
    // The second pick does not withdraw the first one's task. Both stay queued, and between them
    // they must deliver 64 once and 60 never.
    ASSERT_EQ (scheduler.tasks.size(), 2u);
    EXPECT_EQ (scheduler.tasks[0].first, 150);
    // Only the letter and the number are checked, so the octave shown for note 64 is free to
    // follow the naming in use.
    EXPECT_TRUE (picker->getLabelText().startsWith ("Selected: E"));
    EXPECT_TRUE (picker->getLabelText().endsWith ("(64)"));
    // The picker closes before the delay is up: the pick still arrives.
    picker.reset();
    // Both tasks run with the picker already gone, so they may not reach into it.
    scheduler.runAll();
    EXPECT_EQ (committed, std::vector<int> ({64}));
}

TEST (NoteSelector, MidiNotesSelectAtTheNextTickAndFedNotesRelease)
{
    Scheduler scheduler;
    int fedNote = -1;
    auto options = scheduler.options();
    options.pollNotes = [&fedNote] (const NoteSelector::NoteSink& sink)
    {
        // The exchange puts -1 back as the note is handed over, so one fed note is delivered at
        // one tick and not repeated at the next.
        if (fedNote >= 0)
            sink (std::exchange (fedNote, -1), 0.8f);
    };
    NoteSelector picker (60, nullptr, options);
    EXPECT_TRUE (picker.getLabelText().startsWith ("Current: "));
    NoteSelector::broadcastMidiMessage (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 100));
    NoteSelector::broadcastMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 10));
    // Broadcasting only leaves the note waiting: the current note stays 60 until the tick. The
    // controller message must not count as a note.
    EXPECT_EQ (picker.getCurrentNote(), 60);
    picker.tick();
    EXPECT_EQ (picker.getCurrentNote(), 67);
    // The note came in on channel 2 but is shown on channel 1 of the keyboard state.
    EXPECT_TRUE (picker.getKeyboardState().isNoteOn (1, 67));
    // A note-on with velocity 0 is a note-off by MIDI convention, so the key must come up.
    NoteSelector::broadcastMidiMessage (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 0));
    picker.tick();
    EXPECT_FALSE (picker.getKeyboardState().isNoteOn (1, 67));
    fedNote = 70;
    picker.tick();
    EXPECT_EQ (picker.getCurrentNote(), 70);
    EXPECT_TRUE (picker.getKeyboardState().isNoteOn (1, 70));
    // Without a callback nothing is ever scheduled.
    EXPECT_TRUE (scheduler.tasks.empty());
}

TEST (NoteSelector, FitsTheDisplayAndMarksTheHighlightedKey)
{
    NoteSelector picker (60, [] (int) {});
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // The screen's width less 80, but at least 320: a display 1366 wide allows 1286, and without
    // one the assumed 1920 allows 1840.
    const int limit = juce::jmax (320, (display != nullptr ? display->userArea.getWidth() : 1920) - 80);
    EXPECT_LE (picker.getWidth(), limit);
    EXPECT_GE (picker.getKeyboard().getKeyWidth(), 7.0f);
    EXPECT_EQ (picker.getHeight(), 120);
    EXPECT_EQ (picker.getKeyboard().highlightedNote, 60);
    picker.resized();
    juce::Image image (juce::Image::ARGB, picker.getWidth(), picker.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff202024));
        picker.paintEntireComponent (g, false);
    }
    // Writes a picture for a person to look at, only when the variable names a folder; nothing is
    // asserted on it.
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("note_selector.png"));
        // The stream opens an existing file at its end, so it is rewound and cut to replace the
        // earlier picture instead of adding to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image.getClippedImage ({0, 0, 700, 120}), out);
    }
}

TEST (EQBandButtons, NamesAndToggle)
{
    EQAddBandButton add;
    EQListenButton listen;
    EXPECT_EQ (add.getName(), "addBand");
    EXPECT_EQ (add.getTooltip(), "Add band");
    EXPECT_EQ (listen.getName(), "listen");
    listen.setToggleState (false, juce::dontSendNotification);
    listen.triggerClick();
}

namespace
{
// Presses and releases one key on the X display as the user's keyboard does.
bool typeOnDisplay (const juce::String& key)
{
    for (const char* step : {"keydown", "keyup"})
    {
        juce::ChildProcess xdotool;
        juce::StringArray command;
        command.add ("xdotool");
        command.add (step);
        command.add (key);
        // A program that does not start, takes over 5 seconds or exits with an error counts as a
        // failed press.
        if (!xdotool.start (command, 0) || !xdotool.waitForProcessToFinish (5000)
            || xdotool.getExitCode() != 0)
            return false;
    }
    return true;
}
} // namespace

// The computer keys play from the shell's octave setting: with octave 3 "q"
// is note 60, "m" the key below it and "p" 16 semitones above; unmapped
// keys are left to others. Real key presses on the window's display.
TEST (NoteSelector, ComputerKeysPlayFromTheOctaveSetting)
{
    // The octave is set on the class, not on one picker, so it is fixed here before any note is
    // expected.
    NoteSelector::setComputerKeyboardOctave (3);
    Scheduler scheduler;
    std::vector<int> committed;
    NoteSelector picker (-1, [&] (int n) { committed.push_back (n); }, scheduler.options());
    auto& keys = picker.getKeyboard();
    // These direct calls come before the display check, so the key mapping is tested on machines
    // without a display too.
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress ('q')));
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress ('s')));
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress ('x')));
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress ('a')));

    const bool haveDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                             && juce::File ("/usr/bin/xdotool").existsAsFile();
    if (!haveDisplay)
        GTEST_SKIP() << "no X display or xdotool for real key presses";
    VirodadTest::prepareDesktopForWindows();
    picker.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    picker.setVisible (true);
    picker.toFront (true);
    keys.grabKeyboardFocus();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return keys.hasKeyboardFocus (false); }));

    struct Case
    {
        const char* key;
        int note;
    };
    // Another test's window on a shared display can take the focus between
    // presses: the window is brought back and the key pressed again.
    const auto focusPicker = [&]
    {
        picker.toFront (true);
        keys.grabKeyboardFocus();
        // Both conditions matter: the key component must hold the focus inside the window, and the
        // window itself must be focused on the display, or the typed key goes elsewhere.
        return VirodadTest::pumpMessagesUntil (
            [&] { return keys.hasKeyboardFocus (false) && picker.getPeer() != nullptr && picker.getPeer()->isFocused(); }, 1000);
    };
    // Neighbouring cases expect different notes, so a lost press cannot pass on the note left by
    // the one before.
    for (const auto& c : {Case{"q", 60}, Case{"m", 59}, Case{"p", 76}, Case{"s", 49}})
    {
        bool played = false;
        for (int attempt = 0; attempt < 3 && ! played; ++attempt)
        {
            focusPicker();
            ASSERT_TRUE (typeOnDisplay (c.key)) << c.key;
            // The press comes back through the message loop, so the note is waited for; after 1.5
            // seconds the key is tried again.
            played = VirodadTest::pumpMessagesUntil ([&] { return picker.getCurrentNote() == c.note; }, 1500);
        }
        EXPECT_TRUE (played) << c.key << " gave " << picker.getCurrentNote();
    }
    EXPECT_TRUE (picker.getLabelText().endsWith ("(49)"));
    picker.removeFromDesktop();
    scheduler.runAll();
    // Every press above, retries included, may have queued a task, yet a single commit of 49 is
    // allowed.
    EXPECT_EQ (committed, std::vector<int> ({49})) << "the last pick is the one committed";
    NoteSelector::setComputerKeyboardOctave (3);
}
