/*
 * Drives a track header with mouse events, setters and meter values, then compares its callbacks,
 * layout, texts and painted pixels. Most presses are handed directly to the component. The arm
 * button's right press goes through a real window peer, because a direct call would not reach an
 * additional mouse listener. HeaderEvents gathers the callbacks in one log, which lets the tests
 * check their order as well as their arguments.
 */
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/headers/TrackVolumeText.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VirodadTest::mouseEventOn;

namespace
{
// The callbacks capture this object's address, so it has to stay in place for as long as the wired
// header can call them.
struct HeaderEvents
{
    std::vector<std::string> log;

    void wire (TrackInfoComponent& h)
    {
        // Only shift is written to the log; other modifiers leave the entry unchanged.
        h.onSelect = [this] (int t, juce::ModifierKeys m)
        { log.push_back ("select " + std::to_string (t) + (m.isShiftDown() ? " shift" : "")); };
        h.onMuteChanged = [this] (int t, bool b) { log.push_back ("mute " + std::to_string (t) + " " + (b ? "1" : "0")); };
        h.onSoloChanged = [this] (int t, bool b) { log.push_back ("solo " + std::to_string (t) + " " + (b ? "1" : "0")); };
        h.onArmToggled = [this] (int t, bool b, juce::ModifierKeys) { log.push_back ("arm " + std::to_string (t) + " " + (b ? "1" : "0")); };
        h.onOpenRack = [this] (int t) { log.push_back ("rack " + std::to_string (t)); };
        h.onSetCollapsed = [this] (int t, bool b) { log.push_back ("collapse " + std::to_string (t) + " " + (b ? "1" : "0")); };
        h.onColourStripClicked = [this] (int t, juce::Rectangle<int>) { log.push_back ("strip " + std::to_string (t)); };
        h.onReorder = [this] (int t, int to) { log.push_back ("reorder " + std::to_string (t) + " " + std::to_string (to)); };
        h.onShowContextMenu = [this] (int t, juce::Point<int>) { log.push_back ("menu " + std::to_string (t)); };
    }
};

// The cast is needed because juce::Button declares its mouse handlers protected while
// juce::Component has them public. The calls are virtual, so the button's own handlers still run.
// The release carries no button flag, only the modifiers.
void click (juce::Button& b, juce::ModifierKeys mods = {})
{
    const auto centre = b.getLocalBounds().getCentre().toFloat();
    auto& asComponent = static_cast<juce::Component&> (b);
    asComponent.mouseDown (mouseEventOn (b, centre, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
    asComponent.mouseUp (mouseEventOn (b, centre, mods));
}

TEST (TrackInfoComponent, ButtonsReportTheirNewStatesAndModifierPressesSelectInstead)
{
    TrackInfoComponent header (2, false);
    header.setBounds (0, 0, 220, 60);
    HeaderEvents events;
    events.wire (header);

    click (header.muteButton);
    click (header.soloButton);
    click (header.armButton);
    click (header.fxButton);
    // Mute and solo report without selecting the row: the only select entry comes after the arm
    // entry.
    EXPECT_EQ (events.log, (std::vector<std::string>{"mute 2 1", "solo 2 1", "arm 2 1", "select 2", "rack 2"}));

    events.log.clear();
    // A press with shift goes to the selection instead of the button. Mute therefore stays on from
    // the first click, and no second mute entry appears.
    click (header.muteButton, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (events.log, (std::vector<std::string>{"select 2 shift"}));
    EXPECT_TRUE (header.muteButton.getToggleState()); // the claimed press did not toggle
}

// Through a window's peer, so R's extra mouse listener hears the press: a
// right press opens the input menu of the track's kind and never flips R.
TEST (TrackInfoComponent, ARightPressOnArmOpensTheInputMenuOfTheTracksKind)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    struct Case
    {
        int kind;
        const char* expected;
    };
    // Kinds 0 and 2 open the MIDI menu, kind 1 the audio menu and kind 3 neither. An empty
    // rectangle would add " empty" to the log and fail the comparison, as would any arm report.
    for (const auto& c : {Case{0, "midi 3"}, Case{2, "midi 3"}, Case{1, "audio 3"}, Case{3, ""}})
    {
        TrackInfoComponent header (3, false);
        header.setTrackKind (c.kind);
        header.setBounds (0, 0, 220, 60);
        std::string log;
        header.onShowMidiInputMenu = [&log] (int t, juce::Rectangle<int> r)
        { log += "midi " + std::to_string (t) + (r.isEmpty() ? " empty" : ""); };
        header.onShowAudioInputMenu = [&log] (int t, juce::Rectangle<int> r)
        { log += "audio " + std::to_string (t) + (r.isEmpty() ? " empty" : ""); };
        header.onArmToggled = [&log] (int, bool, juce::ModifierKeys) { log += "arm"; };
        // Gives the header a window peer of its own, so events enter where the system would
        // deliver them.
        header.addToDesktop (0);
        header.setVisible (true);
        auto* peer = header.getPeer();
        ASSERT_NE (peer, nullptr);
        auto time = juce::Time::currentTimeMillis();
        // Sets the global modifiers along with the event's own, so code that reads either sees the
        // same buttons. The time rises with each event, which keeps them in order.
        const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
        {
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, ++time);
        };
        // The peer expects positions relative to the header, so the button's centre is converted
        // first.
        const auto at = header.getLocalPoint (&header.armButton, header.armButton.getLocalBounds().getCentre()).toFloat();
        // A move without buttons comes first, so the pointer is already over R when the right
        // button goes down.
        send (at, {});
        send (at, juce::ModifierKeys::rightButtonModifier);
        send (at, {});
        EXPECT_EQ (log, c.expected) << c.kind;
        EXPECT_FALSE (header.isArmed()) << c.kind;
        header.removeFromDesktop();
    }
    // This state is global to JUCE, so it is left clear for the tests that follow.
    juce::ModifierKeys::currentModifiers = {};
}

TEST (TrackInfoComponent, TheShownLaneIsRecordedAndTheAButtonFollows)
{
    TrackInfoComponent header (1, false);
    header.setBounds (0, 0, 220, 60);
    EXPECT_EQ (header.getShownAutomationParameter(), "volume");
    EXPECT_FALSE (header.getHasShownAutomationLanes());
    header.setShownAutomationParameter ("instrument:cutoff");
    header.visibleTrackLaneIds = {"instrument:cutoff"};
    // The lane ids are changed before the flag both times, so the two agree when the button is
    // checked.
    header.setHasShownAutomationLanes (true);
    EXPECT_EQ (header.getShownAutomationParameter(), "instrument:cutoff");
    EXPECT_TRUE (header.getHasShownAutomationLanes());
    EXPECT_TRUE (header.automationButton.getToggleState());
    header.visibleTrackLaneIds.clear();
    header.setHasShownAutomationLanes (false);
    EXPECT_FALSE (header.automationButton.getToggleState());
}

TEST (TrackInfoComponent, MasterAndBusHeadersCannotBeArmedAndTheMasterHasNoSoloArmOrMonitor)
{
    TrackInfoComponent master (-1, true);
    master.setBounds (0, 0, 220, 60);
    EXPECT_FALSE (master.soloButton.isVisible());
    EXPECT_FALSE (master.armButton.isVisible());
    EXPECT_FALSE (master.monitorButton.isVisible());
    EXPECT_EQ (master.nameLabel.getText(), "Master");
    EXPECT_FALSE (master.nameLabel.isEditableOnDoubleClick());
    // The controller target is built from the track index, which is -1 for the master.
    EXPECT_EQ (master.volumeKnob.getControllerTargetId(), "track/-1/volume");

    TrackInfoComponent bus (1, false);
    bus.setBounds (0, 0, 220, 60);
    bus.setTrackKind (3);
    // Kind 3 refuses the request itself; hiding the button alone would not stop a caller from
    // arming the bus.
    bus.setArmed (true);
    EXPECT_FALSE (bus.isArmed());
    EXPECT_FALSE (bus.armButton.isVisible());
}

TEST (TrackInfoComponent, CollapsedRowsKeepTheirButtonSlotsWhateverTheKind)
{
    std::vector<juce::Rectangle<int>> first;
    for (int kind : {0, 1, 3})
    {
        TrackInfoComponent header (0, false);
        header.setCollapsed (true);
        header.setTrackKind (kind);
        header.setBounds (0, 0, 220, 24);
        // Hidden buttons count too. The arm button is invisible on a bus but keeps its bounds, so
        // the other buttons stay in line from row to row.
        const std::vector<juce::Rectangle<int>> slots{header.muteButton.getBounds(), header.soloButton.getBounds(),
                                                      header.armButton.getBounds(), header.monitorButton.getBounds(),
                                                      header.fxButton.getBounds()};
        if (first.empty())
            first = slots;
        EXPECT_EQ (slots, first) << "kind " << kind;
        EXPECT_FALSE (header.volumeKnob.isVisible());
    }
}

TEST (TrackInfoComponent, PressesSelectDragsReorderAndDoubleClicksCollapse)
{
    // Dropping is worked out in the parent's coordinates, so the header needs a parent and an
    // offset of its own to test it.
    juce::Component parent;
    parent.setBounds (0, 0, 220, 300);
    TrackInfoComponent header (1, false);
    parent.addAndMakeVisible (header);
    header.setBounds (0, 60, 220, 60);
    HeaderEvents events;
    events.wire (header);
    // Row 1 starts at y 60. The drag below ends at 150 inside the header, which is 210 in the
    // parent, and 210 / 60 gives row 3. Without the conversion, 150 / 60 would give row 2.
    header.dropIndexForY = [] (int y) { return y / 60; };

    header.mouseDown (mouseEventOn (header, {100.0f, 45.0f}, juce::ModifierKeys::leftButtonModifier));
    header.mouseUp (mouseEventOn (header, {100.0f, 45.0f}));
    EXPECT_EQ (events.log, (std::vector<std::string>{"select 1"}));

    // A 3-pixel drag is still a click; further it reorders to the row under the pointer.
    events.log.clear();
    header.mouseDown (mouseEventOn (header, {100.0f, 30.0f}, juce::ModifierKeys::leftButtonModifier));
    header.mouseDrag (VirodadTest::dragEventOn (header, {100.0f, 30.0f}, {100.0f, 33.0f}, juce::ModifierKeys::leftButtonModifier));
    // The flag is static, shared by all headers. It has to stay off below the drag threshold and
    // be cleared on release, or every header would go on seeing a drag.
    EXPECT_FALSE (TrackInfoComponent::rowDragActive);
    header.mouseDrag (VirodadTest::dragEventOn (header, {100.0f, 30.0f}, {100.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (TrackInfoComponent::rowDragActive);
    header.mouseUp (mouseEventOn (header, {100.0f, 150.0f}));
    EXPECT_FALSE (TrackInfoComponent::rowDragActive);
    EXPECT_EQ (events.log.back(), "reorder 1 3");

    // A selected header keeps the selection on a strip press or a right press.
    events.log.clear();
    // With the row already selected, neither press adds a select entry, so a selection of several
    // rows survives opening the colour strip or the menu.
    header.selected = true;
    header.mouseDown (mouseEventOn (header, {3.0f, 30.0f}, juce::ModifierKeys::leftButtonModifier));
    header.mouseDown (mouseEventOn (header, {100.0f, 45.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (events.log, (std::vector<std::string>{"strip 1", "menu 1"}));

    events.log.clear();
    header.mouseDoubleClick (mouseEventOn (header, {100.0f, 45.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    // The double click reports a selection even though the row is already marked selected, then
    // asks for the opposite of the current state: the row is open, so it asks for 1.
    EXPECT_EQ (events.log, (std::vector<std::string>{"select 1", "collapse 1 1"}));
}

TEST (TrackInfoComponent, VolumeTextsFollowTheDecibelRules)
{
    using namespace Virodad::TrackVolume;
    EXPECT_EQ (gainToText (0.0), "-inf dB");
    EXPECT_EQ (gainToText (1.0), "0.0 dB");
    // 20 * log10(2) is about 6.02, shown with one decimal.
    EXPECT_EQ (gainToText (2.0), "6.0 dB");
    EXPECT_EQ (gainToText (0.5), "-6.0 dB");
    EXPECT_EQ (textToGain ("-INF"), 0.0);
    // Typed numbers are decibels. 20 dB would be a gain of 10, so the result is capped at 2.0. At
    // the other end, -120 counts as silence and gives exactly 0.
    EXPECT_EQ (textToGain ("20"), 2.0);
    EXPECT_EQ (textToGain ("-120"), 0.0);
    // Empty or unreadable text gives unity gain, not silence.
    EXPECT_EQ (textToGain (""), 1.0);
    EXPECT_EQ (textToGain ("loud"), 1.0);
    EXPECT_NEAR (gainToPosition (1.0), 0.8, 1e-6);
    const auto range = gainRange();
    // Converting to the slider position and back has to return the same gain, within the rounding
    // of the range.
    EXPECT_NEAR (range.convertFrom0to1 (range.convertTo0to1 (0.5)), 0.5, 0.01);
}

// No ground is filled in here, so places the header does not paint stay transparent. The check for
// a painted colour strip depends on that.
juce::Image paintHeader (TrackInfoComponent& header)
{
    juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight(), true);
    juce::Graphics g (image);
    header.paintEntireComponent (g, true);
    return image;
}

TEST (TrackInfoComponent, TheMeterRepaintsOnlyWhenItsDisplayMoves)
{
    TrackInfoComponent header (0, false);
    header.setBounds (0, 0, 220, 60);
    header.updateMeter (0.0f, 0.0f, 0.2f, 0.2f, 0.0f, 0.0f);
    EXPECT_EQ (header.getMeterRepaintCount(), 1);
    paintHeader (header); // what was painted is what later values are measured against (silent peaks do not decay)
    header.updateMeter (0.0f, 0.0f, 0.2f, 0.2f, 0.0f, 0.0f);
    EXPECT_EQ (header.getMeterRepaintCount(), 1);
    // Only one value moves, from 0.2 to 0.4, and that is enough for another repaint. The identical
    // update before it left the count at 1.
    header.updateMeter (0.0f, 0.0f, 0.4f, 0.2f, 0.0f, 0.0f);
    EXPECT_EQ (header.getMeterRepaintCount(), 2);
}

TEST (TrackInfoComponent, HeaderRowGoldens)
{
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden");
    struct State
    {
        const char* name;
        std::function<void (TrackInfoComponent&)> setUp;
    };
    // Each name also serves as the file name of the stored image, and a name containing
    // "Collapsed" selects the row height of 24 instead of 60.
    const State states[]{
        {"headerInstrument", [] (TrackInfoComponent&) {}},
        {"headerAudioSelectedFrozen",
         [] (TrackInfoComponent& h)
         {
             h.setTrackKind (1);
             h.selected = true;
             h.setFreezeState (2);
             h.trackColour = juce::Colour (0xffd94f4f);
             h.setMuteSolo (true, false);
         }},
        {"headerCollapsedDimmed",
         [] (TrackInfoComponent& h)
         {
             h.setCollapsed (true);
             h.setDimmed (true);
         }},
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        TrackInfoComponent header (0, false);
        header.setTrackName ("Lead Synth");
        // Runs before the bounds are set, so the layout that follows already knows the kind and
        // the collapsed state.
        state.setUp (header);
        header.setBounds (0, 0, 240, std::string (state.name).find ("Collapsed") != std::string::npos ? 24 : 60);
        const auto image = paintHeader (header);
        // The colour strip is the track colour (tinted for audio tracks).
        EXPECT_NE (image.getPixelAt (3, 10).getARGB(), 0u);
        EXPECT_TRUE (VirodadTest::matchesGolden (image, folder.getChildFile (juce::String (state.name) + ".png")));
    }
}
} // namespace

namespace
{
TEST (TrackInfoComponent, LiveValuesShowAsKnobMarkersAndNegativeOnesHideThem)
{
    TrackInfoComponent header (0, false);
    header.setBounds (0, 0, 240, 60);
    header.setLiveVolume (1.0f);
    EXPECT_NEAR (header.volumeKnob.getPendingProportion(), header.getLiveVolumePosition(), 1e-6);
    EXPECT_GT (header.volumeKnob.getPendingProportion(), 0.5f);
    header.setLiveVolume (-1.0f);
    // A negative proportion means that the knob shows no marker.
    EXPECT_LT (header.volumeKnob.getPendingProportion(), 0.0f);
    header.setLivePan (0.5f);
    // Pan runs from -1 to 1 and maps to (0.5 + 1) / 2 = 0.75.
    EXPECT_NEAR (header.panKnob.getPendingProportion(), 0.75f, 1e-6);
    // Negative pan values are valid positions to the left, so hiding the marker takes a value
    // below -1.
    header.setLivePan (-2.0f);
    EXPECT_LT (header.panKnob.getPendingProportion(), 0.0f);
}
} // namespace
