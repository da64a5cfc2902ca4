/*
 * Tests the mixer panel through the same entry points its window uses. The layout, fader taper,
 * send row and path functions are checked directly with plain values; the rest runs on a rig that
 * joins a panel to an engine, a store and a presenter under a fake clock. Mouse and key events go
 * to the strips canvas or the panel, and their effect is read back from the store's state, undo
 * count and undo labels. Menus are built and their choices applied by item id without being shown,
 * and several tests replace the panel's intent callback to collect what it sends.
 */
#include "MixerTestSupport.h"
#include "browser/TrackPresetPickerFixtures.h"
#include "browser/TrackPresetSelectorComponent.h"
#include "support/DesktopWindows.h"
#include "mixer/GainTaper.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/MixerUiPath.h"
#include "mixer/panel/SurroundPanContext.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace Virodad::Mixer;
namespace S = VirodadStore;
using MixerTest::Rig;

namespace
{
// Used for the state a test sets up itself. Tests that count undo entries take their starting
// count after these dispatches, so the set-up does not enter the comparison.
S::ActionUndoInfo quiet() { return S::makeActionUndoInfo ("test", false, false); }

// A rig with a panel attached and laid out, on a fake clock.
struct PanelRig : Rig
{
    explicit PanelRig (int tracks = 4) : Rig (tracks)
    {
        panel = std::make_unique<MixerPanel> (engine, store, palette);
        // The clock is replaced before the panel is attached and sized. The lambda keeps a pointer
        // to this rig, so the rig must stay in place while the panel lives. Time stands still at
        // nowMs unless a test changes it.
        panel->setClock ([this] { return nowMs; });
        presenter().attach (*panel);
        panel->setSize (1200, 560);
        panel->channels();
    }
    // The panel goes while the engine, store, palette and presenter of the base are still there.
    // Some tests have already reset it, and then this does nothing.
    ~PanelRig() { panel.reset(); }

    MixerPanel::Canvas& strips() { return panel->getStripsCanvas(); }
    juce::Point<float> centreOf (juce::Rectangle<int> r) { return r.getCentre().toFloat(); }
    // Returns a copy, so a layout kept by a test does not follow later changes. Ask again after
    // anything that moves or resizes a strip.
    StripLayout layout (int strip)
    {
        panel->channels();
        return strips().layoutFor (strip);
    }
    // The default carries no modifiers, not even the left button; a test that depends on one must
    // pass it.
    void press (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        strips().mouseDown (VirodadTest::mouseEventOn (strips(), at, mods));
    }
    // from is the point of the original press and stays the same through a gesture, so each event
    // carries the whole distance moved so far and not the step since the last one.
    void dragTo (juce::Point<float> from, juce::Point<float> to)
    {
        strips().mouseDrag (VirodadTest::dragEventOn (strips(), from, to, juce::ModifierKeys::leftButtonModifier));
    }
    void release (juce::Point<float> at) { strips().mouseUp (VirodadTest::mouseEventOn (strips(), at)); }
    // Does by hand what a timer tick would do, then asks for the strips, so a test sees the state
    // it has just dispatched without waiting for real time.
    void refresh()
    {
        panel->clockTick();
        panel->channels();
    }

    double nowMs = 1000.0;
    std::unique_ptr<MixerPanel> panel;
};
} // namespace

TEST (GainTaperTest, KnotsAndEnds)
{
    const auto track = makeFaderRange (false), master = makeFaderRange (true);
    // Unity gain sits at 0.8 of the travel. The last fifth is for boost, up to a gain of 2.0 on a
    // track but only 1.5 on the master.
    EXPECT_FLOAT_EQ (Virodad::gainToTaperPosition (track, 1.0f), 0.8f);
    EXPECT_FLOAT_EQ (Virodad::gainToTaperPosition (track, 0.0f), 0.0f);
    EXPECT_NEAR (Virodad::taperPositionToGain (track, 1.0f), 2.0f, 1e-4);
    EXPECT_NEAR (Virodad::taperPositionToGain (master, 1.0f), 1.5f, 1e-4);
    EXPECT_EQ (Virodad::taperPositionToGain (track, 0.0f), 0.0f);
    // The tolerance grows with the gain, so quiet settings are held as strictly as loud ones:
    // 0.001 may miss by 0.000001 and 2.0 by 0.002.
    for (float g : {0.001f, 0.05f, 0.3f, 0.7f, 1.0f, 1.4f, 2.0f})
        EXPECT_NEAR (Virodad::taperPositionToGain (track, Virodad::gainToTaperPosition (track, g)), g, g * 1e-3) << g;
    // -9.1 dB is 0.14 of the floor: 0.65 of the unity position.
    EXPECT_NEAR (Virodad::gainToTaperPosition (track, std::pow (10.0f, -9.1f / 20.0f)), 0.8f * 0.65f, 1e-4);
}

TEST (MixerStripLayoutTest, ExpandedStripHasTwentyPixelButtonsAndTheFaderBesideTheMeter)
{
    ChannelVM track;
    track.trackIndex = 0;
    track.hasMonitorButton = true;
    track.isAudio = true;
    const auto l = computeStripLayout ({2, 2, 105, 556}, track, {60, 3});
    EXPECT_EQ (l.mute.getWidth(), 20);
    EXPECT_EQ (l.mute.getHeight(), 20);
    EXPECT_FALSE (l.monitor.isEmpty());
    EXPECT_EQ (l.meterLeft.getWidth(), 7);
    // Measured between left edges: 44 less the meter's own 7 leaves 37 pixels between the meter
    // and the fader.
    EXPECT_EQ (l.fader.getX(), l.meterLeft.getX() + 44);
    EXPECT_EQ (l.colourBand.getHeight(), 5);
    EXPECT_FALSE (l.delay.isEmpty());
    EXPECT_FALSE (l.inputLevel.isEmpty());
    // The strip starts at 2, 2 and not at the origin, so this also catches a control placed
    // without adding the strip's offset.
    for (const auto& r : {l.mute, l.solo, l.arm, l.monitor, l.fader, l.pan, l.name})
        EXPECT_TRUE (juce::Rectangle<int> (2, 2, 105, 556).contains (r));

    ChannelVM master;
    // The view model is filled in by hand here, without the presenter, so both master flags have
    // to be set: being the master and having no arm button are separate fields.
    master.isMaster = true;
    master.hasArmButton = false;
    const auto m = computeStripLayout ({2, 2, 105, 556}, master, {});
    EXPECT_FALSE (m.mute.isEmpty());
    EXPECT_TRUE (m.solo.isEmpty());

    ChannelVM collapsed = track;
    collapsed.mixerCollapsed = true;
    // 43 pixels is the width the canvas gives a collapsed strip, as the background double-click
    // test checks, so the flag and the bounds agree here as they do in use.
    const auto c = computeStripLayout ({2, 2, 43, 556}, collapsed, {});
    EXPECT_TRUE (c.collapsed);
    EXPECT_FALSE (c.fader.isEmpty());
    EXPECT_LT (c.arm.getY(), c.solo.getY()); // arm on top of the column
    // A strip 40 px high still lays out without negative sizes.
    const auto tiny = computeStripLayout ({2, 2, 105, 40}, track, {});
    for (const auto& r : {tiny.mute, tiny.fader, tiny.pan, tiny.name})
        EXPECT_GE (r.getHeight(), 0);
}

// An inserts or sends area too low for its header still shows the rows that
// fit (14 px rows while 10 px remain); a header comes only with room for it.
TEST (MixerStripLayoutTest, AnAreaTooLowForItsHeaderStillShowsItsRows)
{
    ChannelVM track;
    track.trackIndex = 0;
    track.inserts = {InsertVM{"EQ", InsertKind::AudioEffect, 0}, InsertVM{"Delay", InsertKind::AudioEffect, 1}};
    track.sends = {SendVM{"Bus", 7, 0.5f}, SendVM{"Verb", 8, 0.5f}};
    struct Row
    {
        const char* what;
        int stripHeight;
        size_t insertRows, sendRows;
        bool insertsHeader, sendsHeader;
    };
    // The sections below the top area take 305 px of a strip; the sends area is its bottom 56.
    const Row rows[] = {
        {"inserts area 12 px high", 373, 1, 2, false, true},
        {"inserts area 20 px high: the header takes it", 381, 0, 2, true, true},
        {"sends area 12 px high", 317, 0, 1, false, false},
    };
    // The areas follow from the heights. 373 - 305 - 56 leaves 12 px for inserts: room for one row
    // but no header. 381 leaves 20 px, which the header uses so far that no row fits after it. 317
    // leaves nothing for inserts and 12 px for sends, so one send row shows without its header.
    for (const auto& r : rows)
    {
        const auto l = computeStripLayout ({2, 2, 105, r.stripHeight}, track, {42, 3});
        EXPECT_EQ (l.insertSlots.size(), r.insertRows) << r.what;
        // Power buttons are made row for row with the slots, so a hidden insert leaves no button
        // behind to be clicked.
        EXPECT_EQ (l.insertPower.size(), r.insertRows) << r.what;
        EXPECT_EQ (l.sendRows.size(), r.sendRows) << r.what;
        // The add button stands for the inserts header here: it is empty exactly when the header
        // had no room.
        EXPECT_EQ (! l.addInsert.isEmpty(), r.insertsHeader) << r.what;
        EXPECT_EQ (! l.sendsHeader.isEmpty(), r.sendsHeader) << r.what;
    }
}

// A 560-pixel canvas leaves 251 pixels above the input section; one more
// send row costs the inserts area 14 of them.
TEST (MixerStripLayoutTest, SendRowsGrowOnlyWhileTheyUncoverMoreThanTheyHide)
{
    // The strip is 4 px lower than its canvas, and 305 px go to the sections below: 560 - 4 - 305
    // = 251. For a canvas of 300 the sum is negative and the result stops at 0.
    const int top = stripTopAreaHeight (560, 42);
    EXPECT_EQ (top, 251);
    EXPECT_EQ (stripTopAreaHeight (300, 42), 0);
    // One row count is chosen for all the strips given, so a row that shows a send on one strip
    // may hide an insert on another, and a tie keeps three. In the 120-pixel case six rows with
    // their 14-pixel header take 98 px and leave 22 for inserts; a seventh would leave 8, under
    // the limit of 18.
    const struct
    {
        const char* name;
        std::vector<SendRowChannel> channels;
        int rows;
    } cases[] = {
        {"three sends or fewer", {{top, 0, 3, false}}, 3},
        {"sends and room: every send shown", {{top, 1, 8, false}}, 8},
        {"a tie keeps fewer rows", {{top, 20, 8, false}}, 3},
        {"one strip's sends against another's inserts", {{top, 1, 8, false}, {top, 20, 0, false}}, 3},
        {"no room above the sends", {{0, 1, 8, false}}, 3},
        {"the inserts area stops at 18 pixels", {{120, 0, 12, false}}, 6},
        {"scopes take their third first", {{120, 0, 12, true}}, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseSendRowCount (c.channels), c.rows) << c.name;
}

TEST (MixerPanelTest, CanvasSizeFollowsTheShownTracks)
{
    PanelRig rig (0);
    // Without tracks the canvas still fills the viewport, and it never gets smaller than 48 by
    // 120, which keeps a place for the add button.
    EXPECT_EQ (rig.strips().getWidth(), std::max (48, rig.panel->getViewport().getWidth()));
    EXPECT_EQ (rig.strips().getHeight(), std::max (120, rig.panel->getViewport().getHeight()));
    EXPECT_EQ (rig.panel->getMasterCanvas().getWidth(), 109);
    EXPECT_EQ (rig.panel->getLoudnessMeter().getWidth(), 100);
    EXPECT_EQ (rig.strips().addButtonBounds().getX(), 6);

    PanelRig twelve (12);
    rig.panel->updateCanvasSize();
    // Twelve strips of 105, eleven gaps of one pixel and 48 pixels at the end make 1319. That is
    // more than the 1200-pixel panel, so the canvas outgrows its viewport.
    EXPECT_EQ (twelve.strips().getWidth(), 12 * 105 + 11 + 48);
}

TEST (MixerPanelTest, UiPathsFindElements)
{
    PanelRig rig;
    EXPECT_TRUE (rig.panel->resolveUiPath ("").has_value());
    EXPECT_EQ (rig.panel->resolveUiPath ("lufs")->first, &rig.panel->getLoudnessMeter());
    EXPECT_EQ (rig.panel->resolveUiPath ("master")->first, &rig.panel->getMasterCanvas());
    // A resolved path is a pair: the component, and the area within it. The area must be the very
    // rectangle the strip's layout uses, or a caller would point beside the control.
    const auto fader = rig.panel->resolveUiPath ("track/2/fader");
    ASSERT_TRUE (fader.has_value());
    EXPECT_EQ (fader->second, rig.layout (2).fader);
    EXPECT_TRUE (rig.panel->resolveUiPath ("master/fader").has_value());
    // Three different reasons to find nothing: the rig has four tracks, so index 9 has no strip;
    // the element name is unknown; and solo is a real element that the master strip does not have.
    EXPECT_FALSE (rig.panel->resolveUiPath ("track/9/fader").has_value());
    EXPECT_FALSE (rig.panel->resolveUiPath ("track/1/nothing").has_value());
    EXPECT_FALSE (rig.panel->resolveUiPath ("master/solo").has_value());
}

TEST (MixerPanelTest, MappedControlsFollowTracksSendsAndSlots)
{
    PanelRig rig (2);
    rig.refresh();
    EXPECT_NE (rig.panel->findVolumeControl (1), nullptr);
    EXPECT_NE (rig.panel->findSendControl (0, 0), nullptr);
    // Send controls are looked up by the target's track id and not by a row number. The id is
    // copied now because the track is removed further down.
    const auto other = rig.state().tracks[1].trackId;
    rig.send (ToggleOutputBusTargetIntent{rig.state().tracks[0].trackId, other});
    rig.refresh();
    EXPECT_NE (rig.panel->findSendControl (0, other), nullptr);
    rig.store.dispatch (S::RemoveTrackAction{1, 0, quiet()});
    rig.refresh();
    EXPECT_EQ (rig.panel->findVolumeControl (1), nullptr);
    // Index -1 stands for the master, whose control remains when the track controls go.
    EXPECT_EQ (rig.panel->findVolumeControl (-1)->getControllerTargetId(), "master/volume");

    auto* pan = rig.panel->findPanControl (0);
    ASSERT_NE (pan, nullptr);
    EXPECT_EQ (pan->getControllerTargetId(), "track/0/pan");
    // Both numbers mean the centre: 0.0 in the pan's own range and 0.5 on the scale from 0 to 1.
    pan->setValueFromMapping (0.0, 0.5, true);
    EXPECT_FLOAT_EQ (rig.state().tracks[0].pan, 0.0f);
    // Starts from the centre set just above, so ten steps giving 0.2 means 0.02 a step.
    pan->applyRelativeChange (10.0, true);
    EXPECT_NEAR (rig.state().tracks[0].pan, 0.2f, 1e-6);
    auto* volume = rig.panel->findVolumeControl (0);
    // 3.0 lies above the track fader's top and is clamped to 2.0. With false the second number
    // plays no part, or the volume would end at 0.
    volume->setValueFromMapping (3.0, 0.0, false);
    EXPECT_FLOAT_EQ (rig.state().tracks[0].volume, 2.0f);
    EXPECT_DOUBLE_EQ (volume->getNormalisedValue(), 1.0);
    volume->resetToDefault();
    EXPECT_FLOAT_EQ (rig.state().tracks[0].volume, 1.0f);
}

TEST (MixerGestures, FaderDragOnASelectedTrackMovesTheSelectionInOneUndoEntry)
{
    PanelRig rig (4);
    // Track 2 starts at another gain than the rest, so that an equal shift in fader travel can be
    // told from an equal shift in gain.
    rig.store.dispatch (S::SetTrackVolumeAction{2, 0.5f, quiet()});
    rig.store.dispatch (S::SelectTracksAction{0, {0, 1, 2}, quiet()});
    rig.refresh();
    const auto before = rig.store.getUndoCount();
    const auto fader = rig.layout (1).fader;
    // Pressing 40 px below the top leaves room for the 30 px upward drag.
    const auto start = juce::Point<float> ((float)fader.getCentreX(), (float)fader.getY() + 40.0f);
    rig.press (start);
    // Fifteen drag events between one press and one release. Each goes to the store, yet they must
    // end as a single undo entry.
    for (int dy = 2; dy <= 30; dy += 2)
        rig.dragTo (start, start.translated (0, (float)-dy));
    rig.release (start.translated (0, -30));
    EXPECT_EQ (rig.store.getUndoCount(), before + 1);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Set track volume");
    const auto taper = makeFaderRange (false);
    const auto& t = rig.state().tracks;
    // The dragged fader is track 1; tracks 0 and 2 only follow. Their movement is compared as
    // fader position, because the taper is not linear and the same travel changes their gains by
    // different amounts. Track 0 began at unity, which is position 0.8.
    const float d0 = Virodad::gainToTaperPosition (taper, t[0].volume) - 0.8f;
    const float d2 = Virodad::gainToTaperPosition (taper, t[2].volume) - Virodad::gainToTaperPosition (taper, 0.5f);
    EXPECT_GT (d0, 0.0f);
    EXPECT_NEAR (d0, d2, 1e-3);
    EXPECT_FLOAT_EQ (t[3].volume, 1.0f);

    // An unselected track's fader moves it alone.
    const auto other = rig.layout (3).fader;
    const auto p = juce::Point<float> ((float)other.getCentreX(), (float)other.getY() + 20.0f);
    rig.press (p);
    rig.dragTo (p, p.translated (0, 30));
    rig.release (p.translated (0, 30));
    EXPECT_LT (rig.state().tracks[3].volume, 1.0f);
    EXPECT_FLOAT_EQ (rig.state().tracks[2].volume, t[2].volume);
}

TEST (MixerGestures, WheelOverSelectedStripsIsOneUndoEntryAndReadsOut)
{
    PanelRig rig (3);
    rig.store.dispatch (S::SelectTracksAction{0, {0, 1}, quiet()});
    rig.refresh();
    const auto before = rig.store.getUndoCount();
    juce::MouseWheelDetails wheel{};
    // Upward, so the volumes must rise. One event changes two tracks here and still has to count
    // as one undo entry.
    wheel.deltaY = 0.25f;
    rig.strips().mouseWheelMove (VirodadTest::mouseEventOn (rig.strips(), rig.centreOf (rig.layout (0).fader)), wheel);
    EXPECT_EQ (rig.store.getUndoCount(), before + 1);
    EXPECT_GT (rig.state().tracks[0].volume, 1.0f);
    EXPECT_GT (rig.state().tracks[1].volume, 1.0f);
    EXPECT_FLOAT_EQ (rig.state().tracks[2].volume, 1.0f);
    ASSERT_FALSE (rig.statusTexts.isEmpty());
    // The first read-out is for the strip under the pointer, not for the other selected one.
    EXPECT_TRUE (rig.statusTexts[0].startsWith ("Track 1 Volume: ")) << rig.statusTexts[0];

    rig.strips().mouseWheelMove (VirodadTest::mouseEventOn (rig.strips(), rig.centreOf (rig.layout (0).pan)), wheel);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Set track pan");
    // Track 1 is checked although the pointer is over track 0, to show that the pan follows the
    // selection too. A wheel delta of 0.25 moves it 0.055 from the centre.
    EXPECT_NEAR (rig.state().tracks[1].pan, 0.055f, 1e-5);
}

TEST (MixerGestures, ButtonsSelectionAndRename)
{
    PanelRig rig (3);
    rig.refresh();
    // Mute and solo act on the press itself, so no release is sent. With no selection made, the
    // press changes the track whose button was hit.
    rig.press (rig.centreOf (rig.layout (1).mute));
    EXPECT_TRUE (rig.state().tracks[1].mute);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Mute tracks");
    rig.press (rig.centreOf (rig.layout (2).solo));
    EXPECT_TRUE (rig.state().tracks[2].solo);

    // A press on the background selects; Ctrl adds; Ctrl on the last one keeps it.
    const auto inserts = rig.layout (0).insertsHeader;
    // A point in the inserts header 20 px left of its centre counts as strip background. The tests
    // use it both for selecting and for the double-click that collapses.
    rig.press (rig.centreOf (inserts).translated (-20, 0));
    EXPECT_EQ (rig.state().editorView.selectedTrackIndices, std::vector<int>{0});
    rig.press (rig.centreOf (rig.layout (2).insertsHeader).translated (-20, 0), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (rig.state().editorView.selectedTrackIndices, (std::vector<int>{0, 2}));

    // Double-click on a name renames inline; blanks send nothing.
    rig.refresh();
    const auto name = rig.layout (1).name;
    rig.strips().mouseDoubleClick (VirodadTest::mouseEventOn (rig.strips(), rig.centreOf (name)));
    auto* editor = rig.strips().getRenameEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), name.reduced (1)) << "one pixel in from the name on every side";
    // Spaces around a new name are trimmed before it is stored, and a name of spaces alone leaves
    // the old one.
    editor->setText ("  Pads ");
    rig.strips().endInlineRename (true);
    EXPECT_EQ (rig.state().tracks[1].name, "Pads");
    rig.strips().mouseDoubleClick (VirodadTest::mouseEventOn (rig.strips(), rig.centreOf (name)));
    rig.strips().getRenameEditor()->setText ("   ");
    rig.strips().endInlineRename (true);
    EXPECT_EQ (rig.state().tracks[1].name, "Pads");
    // Runs messages that are still queued while the rig and its canvas exist.
    VirodadTest::pumpMessages (10);
}

TEST (MixerGestures, DoubleClickOnTheBackgroundCollapsesTheStrip)
{
    PanelRig rig (2);
    rig.refresh();
    const auto band = rig.layout (0).insertsHeader;
    rig.strips().mouseDoubleClick (VirodadTest::mouseEventOn (rig.strips(), rig.centreOf (band).translated (-20, 0)));
    EXPECT_TRUE (rig.state().tracks[0].mixerCollapsed);
    rig.refresh();
    // stripBounds is asked directly, without the channels() call that layout() makes first, so the
    // refresh above has to come before it.
    EXPECT_EQ (rig.strips().stripBounds (0).getWidth(), 43);
}

TEST (MixerCommands, KeysNudgeMuteAndStep)
{
    PanelRig rig (3);
    rig.store.dispatch (S::SelectTracksAction{1, {1}, quiet()});
    rig.refresh();
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    const auto taper = makeFaderRange (false);
    // A nudge is a step in fader travel, not in gain or decibels: from unity at 0.8 up by 0.05.
    EXPECT_NEAR (Virodad::gainToTaperPosition (taper, rig.state().tracks[1].volume), 0.85f, 1e-4);
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress ('m', {}, 'm')));
    EXPECT_TRUE (rig.state().tracks[1].mute);
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress ('+', {}, '+')));
    EXPECT_NEAR (rig.state().tracks[1].pan, 0.05f, 1e-6);

    rig.panel->typingPiano = true;
    // False means the key was not used, and JUCE then offers it to the parent component. The
    // letter must stay free while the typing piano wants it.
    EXPECT_FALSE (rig.panel->keyPressed (juce::KeyPress ('s', {}, 's')));
    rig.panel->typingPiano = false;

    // The order runs through the tracks and ends at the master. A step past the master returns
    // false and does not wrap to the first track.
    EXPECT_TRUE (rig.panel->selectAdjacentChannel (1)); // the last track
    EXPECT_EQ (rig.state().editorView.selectedTrackIndices, std::vector<int>{2});
    EXPECT_TRUE (rig.panel->selectAdjacentChannel (1)); // the master
    EXPECT_TRUE (rig.panel->masterSelected);
    EXPECT_FALSE (rig.panel->selectAdjacentChannel (1));
    EXPECT_FALSE (rig.panel->keyPressed (juce::KeyPress ('s', {}, 's'))); // solo has no master

    // M with the master selected mutes by volume; again restores it.
    rig.store.dispatch (S::SetMasterVolumeAction{0.7f, quiet()});
    // The volume is 0.7 and not unity, so the second press shows that the earlier value is
    // remembered and not replaced by a default. masterMuteLook is what tells this mute from a
    // fader that was simply pulled down to zero.
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress ('m', {}, 'm')));
    EXPECT_FLOAT_EQ (rig.state().project.masterVolume, 0.0f);
    EXPECT_TRUE (rig.panel->masterMuteLook);
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress ('m', {}, 'm')));
    EXPECT_FLOAT_EQ (rig.state().project.masterVolume, 0.7f);
}

// The panel's command set lists its commands in order, with their keys, and
// runs them by id for other parts of the program (arguments as given).
TEST (MixerCommands, TheSetHoldsTheCommandsTheirKeysAndRunsThemById)
{
    PanelRig rig (2);
    const auto& set = rig.panel->commands;
    // The rows are in the order the set must list them, and the keys of each row are in order too.
    // Nudge Pan lists no key, although the panel also answers to + as shown in the test above.
    const struct
    {
        const char* id;
        const char* name;
        std::vector<juce::KeyPress> keys;
    } rows[] = {
        {"mixer.addTrack", "Add Track", {juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0)}},
        {"mixer.nudgeVolume", "Nudge Volume",
         {juce::KeyPress (juce::KeyPress::upKey), juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0),
          juce::KeyPress (juce::KeyPress::downKey),
          juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)}},
        {"mixer.nudgePan", "Nudge Pan", {}},
        {"mixer.toggleSolo", "Toggle Solo", {juce::KeyPress ('s')}},
        {"mixer.toggleMute", "Toggle Mute", {juce::KeyPress ('m')}},
        {"mixer.toggleArm", "Toggle Record Arm", {juce::KeyPress ('r')}},
    };
    const auto listed = set.getCommands();
    // Must stop the test on a difference, since the loop uses the index of one list to read the
    // other. The key count below is asserted for the same reason.
    ASSERT_EQ (listed.size(), std::size (rows));
    for (size_t i = 0; i < listed.size(); ++i)
    {
        SCOPED_TRACE (rows[i].id);
        EXPECT_EQ (listed[i].id, rows[i].id);
        EXPECT_EQ (listed[i].label, rows[i].name);
        EXPECT_EQ (listed[i].category, "Mixer");
        const auto keys = set.keysFor (rows[i].id);
        ASSERT_EQ (keys.size(), (int)rows[i].keys.size());
        for (int k = 0; k < keys.size(); ++k)
            EXPECT_TRUE (keys[k] == rows[i].keys[(size_t)k]) << keys[k].getTextDescription();
    }

    // A command that does nothing says so: solo has no master, mute rests with the typing piano.
    rig.panel->masterSelected = true;
    // The result reports whether anything happened, not whether the id is known. Both flags are
    // put back after use, because the commands further down need a selected track and a free
    // keyboard.
    EXPECT_FALSE (set.execute ("mixer.toggleSolo").succeeded);
    rig.panel->masterSelected = false;
    rig.panel->typingPiano = true;
    EXPECT_FALSE (set.execute ("mixer.toggleMute").succeeded);
    rig.panel->typingPiano = false;
    EXPECT_FALSE (rig.state().tracks[0].mute);
    rig.store.dispatch (S::SelectTracksAction{1, {1}, quiet()});
    ASSERT_FALSE (rig.state().tracks[1].armed);
    EXPECT_TRUE (set.execute ("mixer.toggleArm").succeeded);
    EXPECT_TRUE (rig.state().tracks[1].armed);
    EXPECT_TRUE (set.execute ("mixer.nudgePan", "left").succeeded);
    EXPECT_NEAR (rig.state().tracks[1].pan, -0.05f, 1e-6);
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    // Shift makes the step 0.01 of the travel, a fifth of the plain one: from unity at 0.8 down to
    // 0.79.
    EXPECT_NEAR (Virodad::gainToTaperPosition (makeFaderRange (false), rig.state().tracks[1].volume), 0.79f, 1e-4);
    // The plain letter belongs to solo, but with the command modifier it has to pass through for a
    // shortcut elsewhere.
    EXPECT_FALSE (rig.panel->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 's')));
}

TEST (MixerCommands, AControllerBurstIsOneUndoEntryAfterItsLastMessage)
{
    PanelRig rig (2);
    rig.refresh();
    auto* pan = rig.panel->findPanControl (0);
    ASSERT_NE (pan, nullptr);
    MappedControlHelpers::ControllerLinkUiState link;
    // The link names controller 21, the number that the messages below carry; without it the
    // control would have nothing to answer to.
    link.ccNumber = "21";
    pan->applyLinksFromDialog ({link});
    const auto before = rig.store.getUndoCount();
    // Twenty messages come without a pause, so all fall into the same transaction.
    for (int v = 70; v < 90; ++v)
        EXPECT_TRUE (pan->handleMidiCc (1, 21, v));
    EXPECT_TRUE (rig.store.isInTransaction());
    // The transaction closes some time after the last message, through the message loop. The fake
    // clock does not move here, so the test has to wait in real time, for 2 seconds at most.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !rig.store.isInTransaction(); }, 2000));
    EXPECT_EQ (rig.store.getUndoCount(), before + 1);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "MIDI: Track 1 Pan");

    // A burst still open when the panel goes is closed through the store.
    EXPECT_TRUE (pan->handleMidiCc (1, 21, 10));
    EXPECT_TRUE (rig.store.isInTransaction());
    // pan is not used after this line, as its panel is gone. Without the closing on destruction
    // the store would stay in a transaction that nothing is left to end.
    rig.panel.reset();
    EXPECT_FALSE (rig.store.isInTransaction());
    EXPECT_EQ (rig.store.getUndoCount(), before + 2);
}

TEST (MixerMenus, ChannelSendsAndMeterModeMenus)
{
    PanelRig rig (3);
    rig.refresh();
    auto menu = rig.panel->makeChannelMenu (1);
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (it.getItem().text);
    EXPECT_EQ (texts.joinIntoString ("|"), "Change color|Change icon|Save as preset...|Load preset...|Collapse|Collapse all channels|Show waveforms|Delete track");
    // The choice is applied by item id, with no menu on screen; 10 is the collapse item. The track
    // id goes along with the index so that the choice still belongs to the track the menu opened
    // on.
    rig.panel->applyChannelChoice (1, rig.state().tracks[1].trackId, 10, {});
    EXPECT_TRUE (rig.state().tracks[1].mixerCollapsed);
    rig.panel->applyChannelChoice (1, 424242, 30, {}); // the track went meanwhile
    // Index 1 still holds a track, but the id matches none, so nothing is removed.
    EXPECT_EQ (rig.state().tracks.size(), 3u);

    // Sends: master, none, the other tracks that make no loop.
    const auto a = rig.state().tracks[0].trackId, b = rig.state().tracks[1].trackId;
    rig.send (ToggleOutputBusTargetIntent{b, a}); // track 2 feeds track 1
    // makeSendsMenu fills this with the targets behind its items, and applySendsChoice needs the
    // same object back to turn an item id into a target.
    MixerPanel::SendsMenuTargets offered;
    rig.panel->makeSendsMenu (0, offered);
    EXPECT_EQ (offered.tracks, std::vector<juce::int64>{rig.state().tracks[2].trackId}); // track 2 would close a loop
    // Track items count up from 100, so 100 is the first offered track, here the third track of
    // the project.
    rig.panel->applySendsChoice (a, offered, 100);
    EXPECT_EQ (rig.state().tracks[0].effectOutputBusTargets.back(), rig.state().tracks[2].trackId);

    std::vector<MixerIntent> seen;
    rig.panel->onIntent = [&seen] (const MixerIntent& i) { seen.push_back (i); };
    rig.panel->applyStripMeterModeChoice (3);
    rig.panel->applyStripMeterModeChoice (0); // dismissed
    // A dismissed JUCE menu returns 0, which must not be taken for a mode. So only the first of
    // the two calls has sent anything.
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (std::get<SetStripMeterModeIntent> (seen[0]).mode, Virodad::StripMeterMode::vu);
}

// The empty-area item does what its text said when the menu opened, even
// when the strips were collapsed elsewhere while it was open.
TEST (MixerMenus, TheEmptyAreaItemDoesWhatItsTextSaid)
{
    PanelRig rig (3);
    rig.refresh();
    const bool shownAllMinimised = rig.panel->allChannelsMinimised();
    ASSERT_FALSE (shownAllMinimised); // "Collapse all channels"
    rig.send (SetAllMinimizedIntent{true});
    ASSERT_TRUE (rig.panel->allChannelsMinimised());
    // shownAllMinimised is false, so item 12 means collapse. The strips are collapsed already and
    // must stay so; a plain toggle of the current state would open them.
    rig.panel->applyEmptyAreaChoice (12, shownAllMinimised);
    EXPECT_TRUE (rig.panel->allChannelsMinimised());
    rig.panel->applyEmptyAreaChoice (0, true); // dismissed
    EXPECT_TRUE (rig.panel->allChannelsMinimised());
    rig.panel->applyEmptyAreaChoice (12, true); // "Expand all channels"
    EXPECT_FALSE (rig.panel->allChannelsMinimised());
}

TEST (MixerMenus, LoadPresetIsOfferedOnlyWithPresetsAndLoadsOntoTheClickedTrack)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    TrackPresetTest::SharedStateGuard picker;
    // The style is static, not part of the panel. List is chosen so that the picker opens the
    // component the test looks for below.
    Virodad::TrackPresetPicker::setStyle (Virodad::TrackPresetPicker::Style::List);
    PanelRig rig (3);
    rig.refresh();
    // The temporary file is only a name until createDirectory makes a folder of it. Pointing the
    // panel there keeps presets already on the machine out of the test.
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    rig.panel->trackPresetsFolder = folder.getFile();
    // Builds a new menu at each call, because an item's enabled state is settled when the menu is
    // made. A missing item is reported as a failure of its own, so that false is not read as
    // merely disabled.
    const auto loadItemEnabled = [&]
    {
        auto menu = rig.panel->makeChannelMenu (1);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == 21)
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no Load preset item";
        return false;
    };
    EXPECT_FALSE (loadItemEnabled()) << "no presets on disk";

    ASSERT_TRUE (Virodad::TrackPresetManager::savePreset ("Warm Keys", "Keys", {}, {}, "instrument",
                                                          juce::var (new juce::DynamicObject()), folder.getFile())
                     .wasOk());
    // The empty folder has been looked at already, so a cached listing could hide the preset just
    // saved.
    Virodad::TrackPresetManager::clearEntryCache();
    EXPECT_TRUE (loadItemEnabled());

    std::vector<MixerIntent> seen;
    rig.panel->onIntent = [&seen] (const MixerIntent& i) { seen.push_back (i); };
    // Taken while the track is still at index 1. After the move below the same track is at index
    // 0, and that is the index the intent must carry.
    const auto trackId = rig.state().tracks[1].trackId;
    rig.panel->applyChannelChoice (1, trackId, 21, {300, 300, 1, 1});
    auto* list = TrackPresetTest::openView<TrackPresetSelectorComponent>();
    ASSERT_NE (list, nullptr);
    // The strips move before the choice: the track is found by its id.
    rig.store.dispatch (VirodadStore::MoveTrackAction{1, 0, 0, {}});
    // Chooses the only preset in the folder, saved above.
    list->itemChosen (0);
    ASSERT_EQ (seen.size(), 1u);
    const auto& load = std::get<LoadTrackPresetIntent> (seen[0]);
    EXPECT_EQ (load.trackIndex, 0);
    EXPECT_EQ (load.presetFile.getFileNameWithoutExtension(), "Warm Keys");
    VirodadTest::pumpMessages (50);
}

TEST (MixerUiPathTest, PathsFromOutside)
{
    using K = UiPathTarget::Kind;
    // Parsing needs no panel: track 12 is accepted without asking whether it exists, while 128 is
    // refused whatever the project holds. The number must be whole digits, so 1x and -1 fail, and
    // an empty index or element fails too. A refused path gives -1, never the number it contained.
    const struct
    {
        const char* path;
        K kind;
        int track;
    } rows[] = {{"", K::panel, -1},          {"tracks", K::tracks, -1},      {"loudness", K::loudness, -1},
                {"master", K::master, -1},    {"master/fader", K::masterElement, -1}, {"track/12/mute", K::trackElement, 12},
                {"track/128/mute", K::none, -1}, {"track/-1/mute", K::none, -1}, {"track/1x/mute", K::none, -1},
                {"track/3/", K::none, -1},    {"track//fader", K::none, -1},  {"bus/1/fader", K::none, -1}};
    for (const auto& r : rows)
    {
        const auto t = parseMixerUiPath (r.path);
        EXPECT_EQ (t.kind, r.kind) << r.path;
        EXPECT_EQ (t.trackIndex, r.track) << r.path;
    }
}

TEST (MixerPanelTest, ThePresenterOutlivesItsPanel)
{
    PanelRig rig (2);
    // Calling it also proves that a provider is set, since an empty std::function would throw.
    rig.presenter().viewInputsProvider(); // attached
    rig.panel.reset();
    // Changes the state after the panel has gone, so the refresh has something new to take in and
    // must manage without the panel's own inputs.
    rig.store.dispatch (S::SetTrackVolumeAction{0, 0.3f, quiet()});
    EXPECT_TRUE (rig.presenter().refreshViewModel());
    // The last channel is the master. Its selection was a flag of the panel, so without a panel it
    // counts as not selected.
    EXPECT_FALSE (rig.presenter().getViewModel().channels.back().selected);
}

namespace
{
TEST (MixerSurroundPanner, TheStripButtonOpensThePannerWhichRecordsAutomationAndReadsTheEngineTrack)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    PanelRig rig (3);
    // Set before the refresh, so that the layout read below already reflects it and contains the
    // surround button.
    rig.engine.masterLayoutId = 1;
    rig.store.dispatch (VirodadStore::SetTrackSurroundPanAction{1, 30.0f, 0.0f, 60.0f, 0.0f,
                                                                VirodadStore::makeActionUndoInfo ("x", true, false)});
    rig.refresh();
    const auto l = rig.layout (1);
    ASSERT_FALSE (l.surroundButton.isEmpty());

    const auto boxes = [] { return juce::Desktop::getInstance().getNumComponents(); };
    // The call-out box opens through the message loop and not within the press, so it is
    // recognised by the number of desktop components rising.
    const int before = boxes();
    rig.press (rig.centreOf (l.surroundButton), juce::ModifierKeys::leftButtonModifier);
    rig.release (rig.centreOf (l.surroundButton));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return boxes() > before; }, 2000)) << "a call-out box";
    Virodad::SurroundPanContext* shown = nullptr;
    // The box is a top-level component and the panner one of its children, so the search goes
    // through the desktop and then one level down. It stops at the first panner found.
    for (int i = 0; i < boxes() && shown == nullptr; ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* panel = dynamic_cast<Virodad::SurroundPanContext*> (child))
                    shown = panel;
    ASSERT_NE (shown, nullptr);
    EXPECT_FLOAT_EQ ((float)shown->getKnob (Virodad::SurroundPanContext::azimuth).slider.getValue(), 30.0f);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::PopupMenu::dismissAllActiveMenus();
    // Runs from the end because dismissing a box can take it off the desktop and shift those after
    // it.
    for (int i = boxes(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    VirodadTest::pumpMessages (50);

    // The panel's edits reach the mixer's intents; the live values come from the engine track.
    std::vector<MixerIntent> seen;
    rig.panel->onIntent = [&seen] (const MixerIntent& i) { seen.push_back (i); };
    auto panel = rig.panel->makeSurroundPanContext (1);
    // The synchronous notification makes the slider's callback run before the next line, so no
    // message pumping is needed.
    panel->getKnob (Virodad::SurroundPanContext::width).slider.setValue (90.0, juce::sendNotificationSync);
    ASSERT_EQ (seen.size(), 1u);
    const auto& record = std::get<RecordParameterAutomationIntent> (seen[0]);
    EXPECT_EQ (record.trackIndex, 1);
    EXPECT_EQ (record.parameterId, "surround:width");
    // The intent carries the width on a scale from 0 to 1: 90 degrees gives 0.5, so the full range
    // is 180.
    EXPECT_FLOAT_EQ (record.value, 0.5f);
    // The intent went to the collecting callback above, yet the store has the new width. The value
    // set and the automation recorded therefore take separate ways out of the panner.
    EXPECT_FLOAT_EQ (rig.state().tracks[1].surroundWidthDeg, 90.0f);

    // No track has index 500. The answers are -1000 and -2, values outside the real ranges that
    // mean there is nothing to show.
    const auto missing = panel->getEffectiveValues (500);
    EXPECT_FLOAT_EQ (missing.azimuthDeg, -1000.0f);
    EXPECT_FLOAT_EQ (missing.pan, -2.0f);
    if (auto* track = rig.engine.getTrack (1))
    {
        track->automatedSurroundAzimuth = 120.0f;
        const auto live = panel->getEffectiveValues (1);
        EXPECT_FLOAT_EQ (live.azimuthDeg, 120.0f) << "automation wins";
        EXPECT_FLOAT_EQ (live.widthDeg, 90.0f) << "else the track's set width";
        // -1000 is also how a track says that it has no automated azimuth, so the value set in the
        // store shows again.
        track->automatedSurroundAzimuth = -1000.0f;
        EXPECT_FLOAT_EQ (panel->getEffectiveValues (1).azimuthDeg, rig.state().tracks[1].surroundAzimuthDeg);
    }
    // The panner is owned by this test and outlives the mixer that made it. Moving its knob must
    // then reach nobody, and the live values fall back to the marker for none.
    rig.panel.reset();
    seen.clear();
    panel->getKnob (Virodad::SurroundPanContext::width).slider.setValue (100.0, juce::sendNotificationSync);
    EXPECT_TRUE (seen.empty()) << "the mixer is gone";
    EXPECT_FLOAT_EQ (panel->getEffectiveValues (1).azimuthDeg, -1000.0f);
}
} // namespace

TEST (MixerMenus, TheDelayTrimInputShowsTheLatenciesAndSendsClampedSamplesForTheTrackItOpenedOn)
{
    PanelRig rig (3);
    rig.engine.prepareToPlay (48000.0, 512);
    // 48000 samples at 48 kHz are one second, which gives the 1000.000 ms expected below.
    rig.send (SetTrackDelayOffsetIntent{1, 48000, 0});
    rig.refresh();
    ASSERT_EQ (rig.state().tracks[1].delayOffsetSamples, 48000);
    const auto id = rig.state().tracks[1].trackId;

    const auto ms = rig.panel->makeDelayTextInput (1, true);
    EXPECT_EQ (ms.title, "Set Latency Trim (ms)");
    EXPECT_EQ (ms.prompt, "Enter trim in milliseconds:\n\nReported chain latency: 0.00 ms (0 smp)\n"
                          "Auto PDC applied here: 0.00 ms (0 smp) - the trim adds on top.");
    EXPECT_EQ (ms.initialText, "1000.000");
    EXPECT_EQ (ms.step, 0.5);
    EXPECT_EQ (ms.decimals, 1);
    const auto samples = rig.panel->makeDelayTextInput (1, false);
    EXPECT_EQ (samples.title, "Set Latency Trim (samples)");
    EXPECT_TRUE (samples.prompt.startsWith ("Enter trim in samples:\n\n"));
    EXPECT_EQ (samples.initialText, "48000");
    EXPECT_EQ (samples.decimals, 0);

    std::vector<MixerIntent> seen;
    rig.panel->onIntent = [&seen] (const MixerIntent& i) { seen.push_back (i); };
    const struct
    {
        // A reference to one of the two inputs made above, which therefore have to stay alive
        // until the loop ends.
        const MixerPanel::DelayTextInput& input;
        const char* text;
        int expected; // -1: nothing sent
    } cases[] = {
        {ms, "2.5", 120},  {ms, "5000", 96000}, {ms, "-3", 0},       {ms, "  ", -1},
        {samples, "250.4", 250}, {samples, "200000", 96000}, {samples, "", -1},
    };
    // At 48 kHz one millisecond is 48 samples, so 2.5 ms gives 120. 5000 ms would be 240000 and
    // stops at 96000, two seconds; a negative trim stops at 0. Sample entries are rounded, 250.4
    // to 250. Blank text sends nothing, which is not the same as sending 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        seen.clear();
        rig.panel->applyDelayText (c.input, c.text);
        if (c.expected < 0)
        {
            EXPECT_TRUE (seen.empty());
            continue;
        }
        ASSERT_EQ (seen.size(), 1u);
        const auto& sent = std::get<SetTrackDelayOffsetIntent> (seen[0]);
        EXPECT_EQ (sent.trackIndex, 1);
        EXPECT_EQ (sent.delaySamples, c.expected);
        EXPECT_EQ (sent.trackId, id); // the track the input opened on, for the presenter to find again
    }

    // The menu: Reset through the latency control, and nothing for a track that is gone.
    auto menu = rig.panel->makeDelayMenu();
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            items.add (it.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({"Reset", "Link to controller...", "Set value in ms", "Set value in samples"}));
    seen.clear();
    // Item 1 is Reset. It takes the track by id, and for the unknown id further down it sends
    // nothing at all.
    rig.panel->applyDelayChoice (id, 1);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (std::get<SetTrackDelayOffsetIntent> (seen[0]).delaySamples, 0);
    seen.clear();
    rig.panel->applyDelayChoice (987654321, 1);
    EXPECT_TRUE (seen.empty());
}

// An audio-interface item routes to the output the menu showed, even when the
// interface's outputs changed while the menu was open.
TEST (MixerMenus, SendsMenuInterfaceItemsKeepTheOutputsTheyShowed)
{
    PanelRig rig (2);
    rig.refresh();
    // Each pair is the first channel of an output and the text shown for it.
    rig.panel->getOutputChannelChoices = [] { return std::vector<std::pair<int, juce::String>>{{0, "Out 1/2"}, {2, "Out 3/4"}}; };
    MixerPanel::SendsMenuTargets offered;
    auto menu = rig.panel->makeSendsMenu (0, offered);
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);
    // Headings have item id 0, the value a dismissed menu returns, so they can never count as a
    // choice. Tracks are numbered from 100 and outputs from 1000, each by its place in the offered
    // list.
    EXPECT_EQ (texts.joinIntoString ("|"), "1:Master Bus|2:None (sidechain only)|0:Route to Track Bus|100:" + rig.state().tracks[1].name
                                               + " Bus|0:Route to Audio Interface|1000:Out 1/2|1001:Out 3/4");

    // Swaps the outputs after the menu was built, as if the interface had changed while it was
    // open.
    rig.panel->getOutputChannelChoices = [] { return std::vector<std::pair<int, juce::String>>{{4, "Out 5/6"}, {6, "Out 7/8"}}; };
    const auto source = rig.state().tracks[0].trackId;
    rig.panel->applySendsChoice (source, offered, 1001);
    const auto& targets = rig.state().tracks[0].effectOutputBusTargets;
    // Item 1001 is the second output shown, whose channel is 2, stored as -1000000 - 2. Looking
    // the list up again at this point would have found channel 6 and stored -1000006.
    EXPECT_NE (std::find (targets.begin(), targets.end(), juce::int64 {-1000002}), targets.end());
    EXPECT_EQ (std::find (targets.begin(), targets.end(), juce::int64 {-1000006}), targets.end());
    // A copy, since targets is a reference into the state and would change along with it. The menu
    // offered two outputs, 1000 and 1001, so 1002 lies past the end of the list and must leave the
    // routing alone.
    const auto before = targets;
    rig.panel->applySendsChoice (source, offered, 1002); // never offered
    EXPECT_EQ (rig.state().tracks[0].effectOutputBusTargets, before);
}
