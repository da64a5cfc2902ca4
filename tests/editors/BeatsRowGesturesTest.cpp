/*
 * Acts on the beats editor's drum rows as a pointer, a drag source or a dialog user would, then
 * checks what comes out at the other end. The first test holds one row control by itself and
 * compares the callbacks it fires. The others build an EditorRig, act on its editor, and read the
 * result back from the engine, the clip and the labels of reported edits. Part of the work
 * finishes on JUCE's message loop, so messages are pumped before checks that depend on it. Tests
 * that need menus or dialogs skip where no desktop is available.
 */
#include "BeatsEditorRig.h"
#include "DialogProbes.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/TemporaryHome.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/NoteSelector.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

using namespace EditorsTest;
using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;

namespace
{
// One row control on its own, every callback written down as it fires.
struct RecordedRow
{
    // The index given here is the number the callbacks report, while a hover of -1 stands for no
    // row.
    BeatsDrumTrackControl row{2};
    juce::StringArray calls;

    // The callbacks capture this, so a RecordedRow must stay where it was built. Each case makes a
    // new one, which also starts with calls empty.
    RecordedRow()
    {
        row.setBounds (0, 62, BeatsEditorContainer::rowColumnWidth, 31); // the third row of the column
        row.onAudition = [this] (int r) { calls.add ("audition " + juce::String (r)); };
        row.onHover = [this] (int r) { calls.add ("hover " + juce::String (r)); };
        row.onDragStart = [this] (int r) { calls.add ("drag start " + juce::String (r)); };
        // The y arrives in the column's coordinates: the row's top at 62 plus the pointer's y in
        // the row. A press at 15 dragged by -6 gives 62 + 9 = 71, and by 40 gives 62 + 55 = 117.
        row.onDragMove = [this] (int y) { calls.add ("drag to " + juce::String (y)); };
        row.onDragEnd = [this] { calls.add ("drag end"); };
    }
};

const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (BeatsDrumRowControl, PressesClicksAndDragsRaiseTheirCallbacks)
{
    using Gesture = std::function<void (BeatsDrumTrackControl&)>;
    // Points are in the label's own coordinates. The label is 68 pixels wide, so its arrow begins
    // at x = 56: a press at 20 is on the name, one at 62 on the arrow.
    const auto onLabel = [] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        return Gesture ([at, mods] (BeatsDrumTrackControl& row)
                        {
                            auto& label = row.nameLabel;
                            label.mouseDown (mouseEventOn (label, at, mods));
                            label.mouseUp (mouseEventOn (label, at, mods));
                        });
    };
    // Presses the row itself, away from the label, and keeps x fixed, so the vertical travel alone
    // decides whether a drag begins: 5 pixels are too few, 6 are enough.
    const auto dragBy = [] (float dy)
    {
        return Gesture ([dy] (BeatsDrumTrackControl& row)
                        {
                            const juce::Point<float> down (200.0f, 15.0f), to (200.0f, 15.0f + dy);
                            row.mouseDown (mouseEventOn (row, down, left));
                            row.mouseDrag (dragEventOn (row, down, to, left));
                            row.mouseUp (dragEventOn (row, down, to, left));
                        });
    };
    // The expected callbacks are joined with semicolons in firing order, so a missing, extra or
    // reordered call fails. Each release here raises the drag end, even when no drag began, and a
    // click raises it ahead of the audition.
    struct Case
    {
        const char* what;
        Gesture gesture;
        const char* calls;
    } cases[] = {
        // The label spans 12..80 of the row; its arrow is its last 12 pixels.
        {"a click on the name", onLabel ({20.0f, 12.0f}, left), "drag end;audition 2"},
        {"a press that moves 5 pixels", dragBy (5.0f), "drag end"},
        {"a drag of 6 pixels", dragBy (-6.0f), "drag start 2;drag to 71;drag end"},
        {"a drag down the column", dragBy (40.0f), "drag start 2;drag to 117;drag end"},
        {"the pointer in and out", [] (BeatsDrumTrackControl& row)
         {
             row.mouseEnter (mouseEventOn (row, {100.0f, 10.0f}));
             // y = 40 lies below the row's 31 pixels, where the pointer would be after leaving.
             row.mouseExit (mouseEventOn (row, {100.0f, 40.0f}));
         },
         "hover 2;hover -1"},
    };
    for (const auto& c : cases)
    {
        RecordedRow recorded;
        c.gesture (recorded.row);
        EXPECT_EQ (recorded.calls.joinIntoString (";"), c.calls) << c.what;
    }

    // The colour strip opens the category picker and arms no drag; the arrow opens the
    // output menu and a right click the row's menu, each calling nothing else.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display for the menus";
    // The display check stands after the first table, so those cases also run on a machine without
    // a display.
    const juce::Point<float> strip (3.0f, 15.0f);
    const Case menus[] = {
        {"a press on the strip", [strip] (BeatsDrumTrackControl& row)
         {
             row.mouseDown (mouseEventOn (row, strip, left));
             // 45 pixels of travel is far past the 6 that start a drag elsewhere on the row, so
             // the missing drag start shows that the place of the press decides here.
             row.mouseDrag (dragEventOn (row, strip, {3.0f, 60.0f}, left));
             row.mouseUp (dragEventOn (row, strip, {3.0f, 60.0f}, left));
         },
         "drag end"},
        {"a click on the arrow", onLabel ({62.0f, 12.0f}, left), "drag end"},
        {"a right click on the name", onLabel ({20.0f, 12.0f}, right), "drag end"},
        {"a right click beside the knobs", [] (BeatsDrumTrackControl& row)
         {
             row.mouseDown (mouseEventOn (row, {240.0f, 15.0f}, right));
             row.mouseUp (mouseEventOn (row, {240.0f, 15.0f}, right));
         },
         "drag end"},
    };
    for (const auto& c : menus)
    {
        RecordedRow recorded;
        recorded.row.addToDesktop (0);
        c.gesture (recorded.row);
        // Asked at once: a menu whose process loses the focus on a shared display closes itself.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << c.what << ": a menu was open";
        EXPECT_EQ (recorded.calls.joinIntoString (";"), c.calls) << c.what;
        // JUCE delivers the result of a dismissed menu through the message loop, so it is handled
        // here, while recorded is still alive.
        VirodadTest::pumpMessages (20);
    }
}

// Each case gets a fresh rig and works one control of one row. It then checks that row's value in
// the engine, the same value in the other rows, and that the edit was reported without the row
// control being replaced.
TEST (BeatsEditorRows, KnobsMuteAndSoloWriteTheEngineRowAtOnce)
{
    // What a row's playing value becomes, read back from the audio thread's copy.
    const auto value = [] (const KitBeatsEngine& engine, int row, const juce::String& key)
    {
        const auto& p = engine.getRowParams (row);
        if (key == "volume")
            return p.volume.load();
        if (key == "pan")
            return p.pan.load();
        if (key == "pitch")
            return p.pitch.load();
        return key == "mute" ? (p.mute.load() ? 1.0f : 0.0f) : (p.solo.load() ? 1.0f : 0.0f);
    };
    using Gesture = std::function<void (BeatsDrumTrackControl&)>;
    // Takes a pointer to member, so one gesture serves different knobs on whichever row the case
    // names.
    const auto doubleClick = [] (juce::Slider BeatsDrumTrackControl::*knob)
    {
        return Gesture ([knob] (BeatsDrumTrackControl& row)
                        {
                            auto& k = row.*knob;
                            // A fresh row already has volume 0.8 and pitch 0, the values the
                            // double click must restore, so without this step the check would pass
                            // even if the double click did nothing.
                            k.setValue (k.getMinimum(), juce::sendNotificationSync); // away from the start
                            k.mouseDoubleClick (mouseEventOn (k, {13.0f, 13.0f}, left, 2));
                        });
    };
    struct Case
    {
        const char* what;
        int row;
        Gesture gesture;
        const char* key;
        float expected;
    } cases[] = {
        {"volume turned", 1, [] (BeatsDrumTrackControl& r) { r.volumeKnob.setValue (0.3, juce::sendNotificationSync); }, "volume", 0.3f},
        {"pan turned", 2, [] (BeatsDrumTrackControl& r) { r.panKnob.setValue (-0.5, juce::sendNotificationSync); }, "pan", -0.5f},
        {"pitch turned", 3, [] (BeatsDrumTrackControl& r) { r.pitchKnob.setValue (7.0, juce::sendNotificationSync); }, "pitch", 7.0f},
        {"volume double-clicked", 0, doubleClick (&BeatsDrumTrackControl::volumeKnob), "volume", 0.8f},
        {"pitch double-clicked", 0, doubleClick (&BeatsDrumTrackControl::pitchKnob), "pitch", 0.0f},
        {"mute clicked", 1, [] (BeatsDrumTrackControl& r) { r.muteButton.triggerClick(); }, "mute", 1.0f},
        {"solo clicked", 2, [] (BeatsDrumTrackControl& r) { r.soloButton.triggerClick(); }, "solo", 1.0f},
        {"solo clicked twice", 2, [] (BeatsDrumTrackControl& r)
         {
             // triggerClick posts a message and returns, so the loop runs for 10 ms to let solo go
             // on before the second click is posted. The pump after the gesture delivers that one,
             // and solo ends at 0.
             r.soloButton.triggerClick();
             juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
             r.soloButton.triggerClick();
         },
         "solo", 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorRig rig;
        auto* row = rig.editor.getRowControl (c.row);
        ASSERT_NE (row, nullptr);
        c.gesture (*row);
        rig.pump();
        EXPECT_FLOAT_EQ (value (rig.engine, c.row, c.key), c.expected);
        // The other rows keep their values.
        for (int other = 0; other < 4; ++other)
        {
            if (other == c.row)
                continue;
            // A fresh row has 0 for pan, pitch, mute and solo, so volume alone needs another
            // expected value.
            EXPECT_FLOAT_EQ (value (rig.engine, other, c.key), juce::String (c.key) == "volume" ? 0.8f : 0.0f) << other;
        }
        // Kept with the kit's stored state (its undo step merges), and the rows stay as they were.
        ASSERT_FALSE (rig.labels.empty());
        EXPECT_EQ (rig.labels.back(), "kit edited");
        EXPECT_EQ (rig.editor.getNumRowControls(), 4);
        // Comparing addresses tells a kept control from a rebuilt one; a rebuild would destroy the
        // knob while it is still being turned.
        EXPECT_EQ (rig.editor.getRowControl (c.row), row) << "no rebuild under the pointer";
    }
}

// Calls the editor's drag target methods by hand with the descriptions that such drags carry. The
// steps build on each other: the kit starts as Kick, Snare, Hat, Tom, the first drop turns Hat
// into Clap, and the next adds Shaker as a fifth row.
TEST (BeatsEditorRows, BrowserAndCloudSamplesDroppedOnTheRowsAddOrReplace)
{
    EditorRig rig;
    const auto rows = rig.editor.getRowViewport().getBounds();
    const auto grid = rig.editor.getGridViewport().getBounds();
    const auto payload = [] (const char* type, const char* key, const juce::String& value)
    {
        // The var takes a counted reference to the object, so the raw new is released with the
        // last copy of the payload.
        auto* o = new juce::DynamicObject();
        o->setProperty ("type", type);
        o->setProperty (key, value);
        return juce::var (o);
    };
    const auto details = [&] (const juce::var& description, juce::Point<int> at)
    { return juce::DragAndDropTarget::SourceDetails (description, nullptr, at); };

    const auto clap = rig.kit.sample ("Clap.wav");
    EXPECT_TRUE (rig.editor.isInterestedInDragSource (details (payload ("browser_sample", "path", clap.getFullPathName()), {})));
    EXPECT_TRUE (rig.editor.isInterestedInDragSource (details (payload ("cloud_sample", "key", "k1"), {})));
    EXPECT_FALSE (rig.editor.isInterestedInDragSource (details (payload ("browser_sample", "path", "../Clap.wav"), {})))
        << "a relative path names no file";
    EXPECT_FALSE (rig.editor.isInterestedInDragSource (details (payload ("instrument", "path", clap.getFullPathName()), {})));

    // A browser sample over the grid's row 2 replaces that row's sample; a hover shows where.
    const juce::Point<int> onRow2 (grid.getX() + 50, grid.getY() + 2 * 31 + 12);
    rig.editor.itemDragEnter (details (payload ("browser_sample", "path", clap.getFullPathName()), onRow2));
    rig.editor.itemDropped (details (payload ("browser_sample", "path", clap.getFullPathName()), onRow2));
    EXPECT_EQ (rig.engine.getRowNames().joinIntoString (","), "Kick,Snare,Clap,Tom");
    EXPECT_TRUE (rig.labels.back().startsWith ("Replace drum sample")) << rig.labels.back();

    // A cloud sample below the rows adds one once the cache has it; one the cache lost adds nothing.
    std::function<void (const juce::File&)> pending;
    juce::String askedFor;
    // The test plays the part of the cache: it keeps the key and the completion function, and the
    // row is added when it calls that function with a file.
    rig.editor.onCloudSampleRequested = [&] (const juce::String& key, std::function<void (const juce::File&)> done)
    {
        askedFor = key;
        pending = std::move (done);
    };
    // 155 pixels down. Four rows end at 124 and five at 155, so the point is still below the rows
    // after Shaker has been added.
    const juce::Point<int> below (rows.getX() + 40, rows.getY() + 5 * 31);
    rig.editor.itemDropped (details (payload ("cloud_sample", "key", "cloud/shaker"), below));
    EXPECT_EQ (askedFor, "cloud/shaker");
    ASSERT_TRUE (pending);
    EXPECT_EQ (rig.engine.getNumRows(), 4) << "nothing before the file is there";
    pending (rig.kit.sample ("Shaker.wav"));
    EXPECT_EQ (rig.engine.getRowNames().joinIntoString (","), "Kick,Snare,Clap,Tom,Shaker");
    EXPECT_TRUE (rig.labels.back().startsWith ("Add drum row"));

    // A drop that comes to nothing must not report an edit either, so the number of reports is
    // compared as well as the rows.
    const auto reports = rig.labels.size();
    rig.editor.itemDropped (details (payload ("cloud_sample", "key", "cloud/gone"), below));
    ASSERT_TRUE (pending);
    pending (rig.kit.scratch.root.getChildFile ("gone.wav"));
    EXPECT_EQ (rig.engine.getNumRows(), 5);
    EXPECT_EQ (rig.labels.size(), reports);

    // A browser sample whose file is gone changes nothing either.
    rig.editor.itemDropped (details (payload ("browser_sample", "path", rig.kit.scratch.root.getChildFile ("x.wav").getFullPathName()), below));
    EXPECT_EQ (rig.engine.getNumRows(), 5);
    EXPECT_EQ (rig.labels.size(), reports);
}

// Takes one user pattern file through four stages: a first save, a save under a taken name, a file
// that does not parse and a path that cannot be written. Each stage starts from what the last one
// left, so their order matters.
TEST (BeatsEditorRows, SavingAPatternAsksBeforeOverwritingAndKeepsAnUnreadableFile)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display for the dialogs";
    using namespace Virodad::ThemedDialog::detail;
    // Declared before rig, so it is in place when the editor is built and goes only after it.
    VirodadTest::TemporaryHome home;
    EditorRig rig;
    const auto userFile = DrumkitLibrary::userPatternsFile ("Rows");
    ASSERT_NE (userFile, juce::File());
    rig.clip.beatsStepData->steps[0][8] = true;

    // A new name saves at once and the list shows it, as typed first.
    rig.editor.handleSavePattern();
    auto* name = waitForDialog<TextInputDialogContent>();
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->editor.getText(), "My Pattern") << "the kit has no patterns yet";
    name->editor.setText ("Groove");
    name->submit();
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (rig.engine.getPatternNames(), juce::StringArray ({"Groove"}));
    EXPECT_EQ (rig.editor.getPatternList().getText(), "Groove");
    EXPECT_EQ (rig.clip.beatsStepData->patternName, "Groove");
    EXPECT_EQ (openDialog<MessageDialogContent>(), nullptr) << "nothing to tell";

    // The same name in another case asks first; cancelling keeps the saved steps.
    rig.clip.beatsStepData->steps[1][9] = true;
    // Cancel has to come first: overwriting renames the entry to GROOVE and stores the new step,
    // after which a cancel could no longer be seen to keep the old ones.
    for (const bool overwrite : {false, true})
    {
        SCOPED_TRACE (overwrite ? "overwrite" : "cancel");
        rig.editor.handleSavePattern();
        name = waitForDialog<TextInputDialogContent>();
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (name->editor.getText(), "Groove");
        name->editor.setText ("GROOVE");
        name->submit();
        auto* question = waitForDialog<OkCancelDialogContent>();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->message.getText(), "GROOVE\n\nThis pattern already exists. Overwrite it?");
        EXPECT_EQ (question->okButton.getButtonText(), "Overwrite");
        question->finish (overwrite);
        VirodadTest::pumpMessages (50);
        // The kit has one pattern in both passes, because GROOVE counts as the same name as Groove
        // and replaces it instead of joining it.
        const auto* saved = rig.engine.getPattern (0);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->name, overwrite ? "GROOVE" : "Groove");
        // at throws for a missing key, so the drum is counted first. If it is missing, the empty
        // string has no character at step 9 and counts as unset.
        const auto snare = saved->steps.count ("Snare") == 1 ? saved->steps.at ("Snare") : juce::String();
        EXPECT_EQ (snare.substring (9, 10) == "1", overwrite) << snare;
    }
    EXPECT_EQ (rig.editor.getPatternList().getText(), "GROOVE");

    // A pattern file that no longer reads is set aside, the user is told, and the pattern is written.
    userFile.replaceWithText ("{\"patterns\": [{\"name\": \"Lost\"");
    rig.editor.savePatternNamed ("Fill");
    auto* told = waitForDialog<MessageDialogContent>();
    ASSERT_NE (told, nullptr);
    EXPECT_TRUE (told->message.getText().contains (userFile.getFileName() + ".damaged")) << told->message.getText();
    closeMessage (told);
    const auto aside = userFile.getSiblingFile (userFile.getFileName() + ".damaged");
    EXPECT_EQ (aside.loadFileAsString(), "{\"patterns\": [{\"name\": \"Lost\"");
    // Fill stands alone: GROOVE was in the text replaced above, and Lost could not be read.
    EXPECT_EQ (rig.engine.getPatternNames(), juce::StringArray ({"Fill"}));

    // A folder that cannot be written says so and changes nothing.
    userFile.deleteFile();
    // A directory under the same name makes the write fail even for a user whom file permissions
    // do not stop.
    userFile.createDirectory(); // the file's place is taken
    rig.editor.savePatternNamed ("Other");
    told = waitForDialog<MessageDialogContent>();
    ASSERT_NE (told, nullptr);
    EXPECT_EQ (told->message.getText(), "Could not save the pattern. Make sure the drumkit folder is writable.");
    closeMessage (told);
    // The list goes on showing the last pattern that was really saved.
    EXPECT_EQ (rig.editor.getPatternList().getText(), "Fill");
}

TEST (BeatsEditorRows, TheNotePickerTakesANotePlayedIntoTheTrack)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display for the picker";
    EditorRig rig;
    rig.engine.prepare (48000.0, 64);
    rig.editor.addToDesktop (0);
    rig.editor.setVisible (true);
    auto* row = rig.editor.getRowControl (2);
    ASSERT_NE (row, nullptr);
    row->showNoteSelector();
    NoteSelector* picker = nullptr;
    // The call-out is a top-level window, so it is looked for among the desktop's components and
    // the picker among its children; dynamic_cast gives null for anything else. The search repeats
    // for up to 3 seconds while messages run.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                    for (auto* child : box->getChildren())
                        if ((picker = dynamic_cast<NoteSelector*> (child)) != nullptr)
                            return true;
            return false;
        },
        3000));

    // The track's MIDI reaches the engine as the render plays it.
    juce::MidiBuffer midi;
    // The cast picks the overload with an integer velocity; a plain int would be ambiguous between
    // that one and the float one.
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8)100), 3);
    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    rig.engine.renderRowsRouted (out, {nullptr, nullptr, &midi, nullptr, false}, 64);
    // The row may take the note only once messages run, not by the time the render returns, hence
    // the wait of up to 5 seconds.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rig.engine.getRowInfo (2).midiNote == 45; }, 5000));
    EXPECT_EQ (rig.engine.getRowParams (2).midiNote.load(), 45);
    EXPECT_TRUE (rig.labels.back() == "kit edited");
    juce::PopupMenu::dismissAllActiveMenus();
    // Counting down keeps the remaining indexes valid should a box leave the desktop during the
    // loop.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    // dismiss only posts a message, so the loop has to run for the boxes to close while the editor
    // still exists.
    VirodadTest::pumpMessages (50);
}
