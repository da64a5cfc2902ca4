/*
 * Works the surround position panel of one track against a real store, from both ends. Knob drags,
 * mapped controls, the reset button and typed entries have to reach the track's state; dispatched
 * actions and engine values have to reach the knobs and the view at the next tick(), which the
 * tests call themselves. Every test prepares the desktop first, because PanelRig opens a visible
 * window. Azimuth, elevation, width and LFE send travel in one action, while balance is the
 * track's pan and has an action of its own.
 */
#include "mixer/panel/SurroundPanContext.h"

#include "store/Action.h"
#include "store/AppState.h"
#include "store/StateStore.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace S = VirodadStore;
using Panel = Virodad::SurroundPanContext;

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

// A store of three tracks on the given master layout, and the panel of track 1 in a window.
struct PanelRig
{
    // The layout number decides the speakers and whether there is an elevation knob; the default
    // of 1 has five speakers and no elevation knob.
    explicit PanelRig (int masterLayout = 1)
    {
        auto state = S::makeDefaultAppState (3);
        state.project.masterLayout = masterLayout;
        store.replaceState (state, true);
        // Only labels are kept, one for each action that reaches the store. Tests clear the list
        // between two gestures so that the labels of the first do not count for the second.
        store.subscribeToActions ([this] (const S::Action& a, const auto&, const auto&)
                                  { labels.add (S::getActionUndoInfo (a).label); });
        // The panel works on track 1 of the three, so a mix-up with the first track would show.
        panel = std::make_unique<Panel> (store, 1);
        // A report reads like "1 surround:width 0.500": track, parameter id, and the value to
        // three decimals.
        panel->onParameterChanged = [this] (int track, juce::String id, float v)
        { reports.add (juce::String (track) + " " + id + " " + juce::String (v, 3)); };
        // The window takes the panel's size but does not own it; the unique_ptr does.
        window.setContentNonOwned (panel.get(), true);
        window.setTopLeftPosition (60, 60);
        window.setVisible (true);
    }

    const S::TrackState& track() const { return store.getState().tracks[1]; }

    // Presses the knob's slider in its middle and drags up by `pixels` in steps, then lets go.
    void dragKnob (Panel::Param p, float pixels)
    {
        // Calls the slider's handlers directly, which is enough to change its value. The desktop's
        // mouse source knows nothing of it, so a test that needs the button to count as held must
        // go through the window's peer instead.
        auto& slider = panel->getKnob (p).slider;
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (VirodadTest::mouseEventOn (slider, centre, leftButton));
        // Four equal steps: 60 pixels go as 15, 30, 45 and 60, each measured from the centre and
        // not from the step before.
        for (int step = 1; step <= 4; ++step)
            slider.mouseDrag (VirodadTest::dragEventOn (slider, centre, centre.translated (0.0f, -pixels * (float)step / 4.0f),
                                                        leftButton));
        slider.mouseUp (VirodadTest::dragEventOn (slider, centre, centre.translated (0.0f, -pixels), {}));
    }

    S::StateStore store;
    juce::StringArray labels, reports;
    std::unique_ptr<Panel> panel;
    // Declared last so that it is destroyed first, while the panel it shows still exists.
    juce::DocumentWindow window{"surround", juce::Colours::black, 0, true};
};

TEST (SurroundPanContext, DraggingAKnobStoresTheTrackPositionAsOneUndoStep)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    PanelRig rig;
    EXPECT_EQ (rig.panel->getTitle(), "Surround Position - " + rig.track().name);
    // Taken as a difference, so the test does not depend on how many steps the store starts with.
    const auto undoBefore = rig.store.getUndoCount();

    rig.dragKnob (Panel::width, 60.0f);
    const float width = rig.track().surroundWidthDeg;
    // The width starts at 60 degrees, and dragging up must raise it.
    EXPECT_GT (width, 60.0f);
    EXPECT_FLOAT_EQ ((float)rig.panel->getKnob (Panel::width).slider.getValue(), width);
    // All four surround values travel together; pan is untouched.
    EXPECT_FLOAT_EQ (rig.track().surroundAzimuthDeg, 0.0f);
    EXPECT_FLOAT_EQ (rig.track().surroundElevationDeg, 0.0f);
    EXPECT_FLOAT_EQ (rig.track().surroundLfeSend, 0.0f);
    EXPECT_FLOAT_EQ (rig.track().pan, 0.0f);
    ASSERT_FALSE (rig.labels.isEmpty());
    for (const auto& label : rig.labels)
        EXPECT_EQ (label, "Set surround position");
    EXPECT_EQ (rig.store.getUndoCount(), undoBefore + 1) << "the drag's steps merge";
    // Automation gets the width scaled to 0..1 over its 180 degrees: 90 degrees would be reported
    // as 0.500. The store keeps degrees.
    EXPECT_EQ (rig.reports[rig.reports.size() - 1], "1 surround:width " + juce::String (width / 180.0f, 3));

    // Balance goes to the track's pan alone.
    rig.labels.clear();
    // Must not touch the surround values, or a balance move would also write the other four
    // parameters.
    rig.dragKnob (Panel::balance, 40.0f);
    EXPECT_GT (rig.track().pan, 0.0f);
    EXPECT_FLOAT_EQ (rig.track().surroundWidthDeg, width);
    ASSERT_FALSE (rig.labels.isEmpty());
    for (const auto& label : rig.labels)
        EXPECT_EQ (label, "Set track pan");
    EXPECT_TRUE (rig.reports[rig.reports.size() - 1].startsWith ("1 pan "));

    // An undo in the store moves the knob back within one tick.
    rig.store.dispatch (S::UndoAction{});
    // Without the tick the knob would still stand where the drag left it, since nothing here runs
    // the message loop.
    rig.panel->tick();
    EXPECT_FLOAT_EQ ((float)rig.panel->getKnob (Panel::balance).slider.getValue(), rig.track().pan);
}

// Through the window's peer, as the pointer arrives: the desktop's mouse
// source holds the button down on the knob, which is what the clock asks.
TEST (SurroundPanContext, TheClockLeavesAHeldKnobAloneAndFollowsTheStoreOnceItIsLetGo)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    PanelRig rig;
    auto* peer = rig.window.getPeer();
    ASSERT_NE (peer, nullptr);
    // Each event gets a later time than the one before, so they arrive as one ordered gesture.
    auto time = juce::Time::currentTimeMillis();
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // JUCE also keeps the modifiers in a global, so it is set along with the event to keep
        // both in agreement.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, ++time);
    };
    auto& slider = rig.panel->getKnob (Panel::width).slider;
    // The peer takes positions relative to the window, so the slider's centre is converted from
    // its own coordinates first.
    const auto start = rig.window.getLocalPoint (&slider, slider.getLocalBounds().getCentre().toFloat());
    const auto end = start.translated (0.0f, -40.0f);
    // Brings the pointer over the knob with no button down, so that the next event counts as a
    // press there.
    send (start, {});
    send (start, leftButton);
    for (int step = 1; step <= 4; ++step)
        send (start.translated (0.0f, -10.0f * (float)step), leftButton);
    // Guards the rest of the test: if the press had not reached the slider, the ticks would be
    // free to move the knob and the checks would say nothing about holding.
    ASSERT_TRUE (slider.isMouseButtonDown());
    const double dragged = slider.getValue();
    ASSERT_GT (dragged, 60.0);
    EXPECT_FLOAT_EQ (rig.track().surroundWidthDeg, (float)dragged);

    // Another writer (an undo, a controller link, a remote client) moves the
    // width while the knob is held: the ticks leave the knob where the hand is.
    rig.store.dispatch (S::SetTrackSurroundPanAction{1, 0.0f, 0.0f, 10.0f, 0.0f,
                                                     S::makeActionUndoInfo ("Set surround position", true, false)});
    for (int i = 0; i < 3; ++i)
        rig.panel->tick();
    // Compared exactly: even a tiny move would mean that a tick had set the slider.
    EXPECT_EQ (slider.getValue(), dragged);
    EXPECT_FLOAT_EQ (rig.track().surroundWidthDeg, 10.0f) << "holding the knob writes nothing";

    // Let go at the point where the drag ended, 40 pixels up, so the release itself moves nothing.
    send (end, {});
    // The global would otherwise stay as this test set it for the tests that follow.
    juce::ModifierKeys::currentModifiers = {};
    ASSERT_FALSE (slider.isMouseButtonDown());
    rig.panel->tick();
    EXPECT_EQ (slider.getValue(), 10.0) << "let go, the next tick shows the store";
}

TEST (SurroundPanContext, ResetKeepsTheBalanceAndAKnobResetTouchesOnlyItsOwnValue)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    PanelRig rig (3);
    // Every value is away from its default, so a reset that changes too much or too little shows
    // up. Layout 3 is used because it has the elevation knob as well.
    rig.store.dispatch (S::SetTrackSurroundPanAction{1, 90.0f, 30.0f, 120.0f, 0.5f, S::makeActionUndoInfo ("x", true, false)});
    rig.store.dispatch (S::SetTrackPanAction{1, -0.5f, S::makeActionUndoInfo ("y", true, false)});
    rig.panel->tick();
    // The knob counts in percent while the store holds 0 to 1: 0.5 shows as 50.
    EXPECT_FLOAT_EQ ((float)rig.panel->getKnob (Panel::lfe).slider.getValue(), 50.0f);

    // The width's own reset (its menu's "Reset"), through its mapped control.
    rig.panel->getMappedControl (Panel::width).resetToDefault();
    EXPECT_FLOAT_EQ (rig.track().surroundWidthDeg, 60.0f);
    EXPECT_FLOAT_EQ (rig.track().surroundAzimuthDeg, 90.0f);
    EXPECT_FLOAT_EQ (rig.track().surroundLfeSend, 0.5f);

    // A controller drives the LFE in store units.
    rig.panel->getMappedControl (Panel::lfe).setValueFromMapping (0.25, 0.25, false);
    EXPECT_FLOAT_EQ (rig.track().surroundLfeSend, 0.25f);
    EXPECT_FLOAT_EQ ((float)rig.panel->getKnob (Panel::lfe).slider.getValue(), 25.0f);

    // Drops what the two steps above may have reported, so that the list speaks for the button
    // alone.
    rig.reports.clear();
    const auto& button = rig.panel->getResetButton();
    // The getter hands out a const button. triggerClick() only posts a message, so the click
    // happens while the messages are pumped below.
    const_cast<juce::Button&> (button).triggerClick();
    VirodadTest::pumpMessages (20);
    EXPECT_FLOAT_EQ (rig.track().surroundAzimuthDeg, 0.0f);
    EXPECT_FLOAT_EQ (rig.track().surroundElevationDeg, 0.0f);
    EXPECT_FLOAT_EQ (rig.track().surroundWidthDeg, 60.0f);
    EXPECT_FLOAT_EQ (rig.track().surroundLfeSend, 0.0f);
    EXPECT_FLOAT_EQ (rig.track().pan, -0.5f);
    EXPECT_TRUE (rig.reports.isEmpty()) << "the reset records no automation";
    EXPECT_FLOAT_EQ ((float)rig.panel->getKnob (Panel::azimuth).slider.getValue(), 0.0f);
    EXPECT_FLOAT_EQ ((float)rig.panel->getKnob (Panel::balance).slider.getValue(), -0.5f);
}

TEST (SurroundPanContext, TheElevationKnobShowsOnlyForHeightLayoutsAndTheSourcesFollowTheWidth)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    struct Case
    {
        int layout;
        bool elevation;
        size_t speakers;
    };
    // Stereo up to eleven speakers; the elevation knob comes with the layouts of nine and eleven.
    for (const auto& c : {Case{0, false, 2}, Case{1, false, 5}, Case{2, false, 7}, Case{3, true, 9}, Case{4, true, 11}})
    {
        PanelRig rig (c.layout);
        EXPECT_EQ (rig.panel->getKnob (Panel::elevation).isVisible(), c.elevation) << c.layout;
        const auto& points = rig.panel->getView().getScene().getPoints();
        // The scene holds the speakers first and the two sources of the track after them, so index
        // speakers - 1 is the last speaker and index speakers the first source.
        ASSERT_EQ (points.size(), c.speakers + 2) << c.layout;
        EXPECT_TRUE (points[c.speakers - 1].isSpeaker);
        EXPECT_FALSE (points[c.speakers].isSpeaker);
        const int rows = c.elevation ? 5 : 4;
        EXPECT_LE (rig.panel->getKnob (Panel::balance).getBottom(), rig.panel->getResetButton().getY());
        // The knobs share 378 pixels: five rows get 75 each by integer division, while four would
        // get 94 and are held at 78.
        EXPECT_EQ (rig.panel->getKnob (Panel::azimuth).getHeight(), std::min ((448 - 16 - 24 - 30) / rows, 78));
    }

    PanelRig rig (1);
    // Returns copies of the last two points, so they keep their values when a later tick rebuilds
    // the scene.
    const auto sources = [&rig]
    {
        const auto& p = rig.panel->getView().getScene().getPoints();
        return std::make_pair (p[p.size() - 2], p[p.size() - 1]);
    };
    // 180 degrees around the front puts the sources 90 degrees to either side: x is -1 and 1, and
    // the depth is 0.
    rig.store.dispatch (S::SetTrackSurroundPanAction{1, 0.0f, 0.0f, 180.0f, 0.0f, S::makeActionUndoInfo ("x", true, false)});
    rig.panel->tick();
    auto [left, right] = sources();
    EXPECT_NEAR (left.x, -1.0f, 1.0e-5f);
    EXPECT_NEAR (right.x, 1.0f, 1.0e-5f);
    EXPECT_NEAR (left.depth, 0.0f, 1.0e-5f);
    // With no width both sources fall together at the azimuth of 30 degrees, whatever their order.
    rig.store.dispatch (S::SetTrackSurroundPanAction{1, 30.0f, 0.0f, 0.0f, 0.0f, S::makeActionUndoInfo ("x", true, false)});
    rig.panel->tick();
    std::tie (left, right) = sources();
    EXPECT_FLOAT_EQ (left.x, right.x);
    EXPECT_FLOAT_EQ (left.depth, right.depth);
}

// The widest values and titles fit beside their knobs, and no text covers a knob or another text.
TEST (SurroundPanContext, KnobTextsFitBesideTheKnobsWithoutOverlapping)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    for (const int layout : {1, 4})
    {
        SCOPED_TRACE (layout);
        PanelRig rig (layout);
        // Extremes with a minus sign or three digits make the longest texts a knob has to show.
        rig.store.dispatch (S::SetTrackSurroundPanAction{1, -180.0f, 90.0f, 180.0f, 1.0f, S::makeActionUndoInfo ("x", true, false)});
        rig.store.dispatch (S::SetTrackPanAction{1, -1.0f, S::makeActionUndoInfo ("x", true, false)});
        rig.panel->tick();
        // Holds the areas seen so far, in panel coordinates. Each new area is tested against it
        // before it is added, so every pair of texts and knobs is compared once, across rows too.
        std::vector<juce::Rectangle<int>> taken;
        for (int p = 0; p < 5; ++p)
        {
            auto& knob = rig.panel->getKnob ((Panel::Param)p);
            // Layout 1 hides the elevation knob, and the bounds of a hidden one mean nothing here.
            if (!knob.isVisible())
                continue;
            for (auto* label : {&knob.nameLabel, &knob.valueLabel})
            {
                const auto text = label->getText();
                // The border takes room from the text, so it is subtracted; a text wider than the
                // rest would be squeezed or cut.
                EXPECT_LE (label->getFont().getStringWidthFloat (text), (float)(label->getWidth() - label->getBorderSize().getLeftAndRight())) << text;
                EXPECT_GE (label->getHeight(), (int)std::ceil (label->getFont().getHeight())) << text;
                // Label bounds are relative to their knob; adding the knob's position makes them
                // comparable with those of other rows.
                const auto area = label->getBounds() + knob.getPosition();
                for (const auto& other : taken)
                    EXPECT_FALSE (area.intersects (other)) << text;
                taken.push_back (area);
            }
            const auto knobArea = knob.slider.getBounds() + knob.getPosition();
            for (const auto& other : taken)
                EXPECT_FALSE (knobArea.intersects (other)) << p;
            taken.push_back (knobArea);
        }
        EXPECT_EQ (rig.panel->getKnob (Panel::azimuth).valueLabel.getText(), "-180 deg");
        EXPECT_EQ (rig.panel->getKnob (Panel::balance).valueLabel.getText(), "-1.00");
    }
}

TEST (SurroundPanContext, LiveMarkersShowOnlyWhileTheEngineReportsValues)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    PanelRig rig;
    // A default value stands for an engine that reports nothing, and the rings then stay at -1,
    // which means no marker.
    Panel::EffectiveValues live;
    rig.panel->getEffectiveValues = [&live] (int) { return live; };
    rig.panel->tick();
    for (int p = 0; p < 5; ++p)
        EXPECT_FLOAT_EQ (rig.panel->getKnob ((Panel::Param)p).ringValue, -1.0f) << p;
    // In the order azimuth, elevation, width, LFE send, balance. The rings run from 0 to 1 over
    // each range: azimuth (90 + 180) / 360 = 0.75, elevation 45 / 90, width 90 / 180, and balance
    // (0 + 1) / 2 = 0.5.
    live = {90.0f, 45.0f, 90.0f, 0.5f, 0.0f};
    rig.panel->tick();
    EXPECT_FLOAT_EQ (rig.panel->getKnob (Panel::azimuth).ringValue, 0.75f);
    EXPECT_FLOAT_EQ (rig.panel->getKnob (Panel::elevation).ringValue, 0.5f);
    EXPECT_FLOAT_EQ (rig.panel->getKnob (Panel::width).ringValue, 0.5f);
    EXPECT_FLOAT_EQ (rig.panel->getKnob (Panel::lfe).ringValue, 0.5f);
    EXPECT_FLOAT_EQ (rig.panel->getKnob (Panel::balance).ringValue, 0.5f);
    // The view shows what the engine plays: sources 45 degrees either side of 90.
    const auto& p = rig.panel->getView().getScene().getPoints();
    // The first source lies at 90 - 45 = 45 degrees, raised by 45, so x is sin 45 * cos 45 = 0.5.
    // The stored azimuth of 0 would give another value. The factor turns degrees into radians.
    EXPECT_NEAR (p[p.size() - 2].x, std::sin (45.0f * 0.017453292f) * std::cos (45.0f * 0.017453292f), 1.0e-5f);
}

// The numeric entry window open on the desktop, or null.
juce::DialogWindow* openNumericEntry()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (dynamic_cast<Virodad::ThemedDialog::detail::NumericInputDialogContent*> (window->getContentComponent()))
                return window;
    return nullptr;
}

TEST (SurroundPanContext, SetValueEntriesAreClampedByTheKnobAndDispatched)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    struct Case
    {
        Panel::Param param;
        const char* title;
        const char* initial;
        const char* typed;
        float stored;
    };
    // One rig serves all cases. Each case sets a different parameter, so the initial texts are
    // still the defaults when its turn comes.
    PanelRig rig (1);
    // 400 degrees is held at the knob's end of 180. Text that is no number leaves the LFE send at
    // 0. The initial texts follow each knob's own format, such as two decimals for balance.
    for (const auto& c : {Case{Panel::azimuth, "Set Azimuth", "0", "400", 180.0f},
                          Case{Panel::balance, "Set Balance", "0.00", "0.5", 0.5f},
                          Case{Panel::lfe, "Set LFE Send", "0", "abc", 0.0f},
                          Case{Panel::width, "Set Width", "60", "", 60.0f}})
    {
        rig.panel->showSetValueDialog (c.param);
        auto* window = openNumericEntry();
        ASSERT_NE (window, nullptr) << c.title;
        EXPECT_EQ (window->getName(), c.title);
        auto* content = dynamic_cast<Virodad::ThemedDialog::detail::NumericInputDialogContent*> (window->getContentComponent());
        EXPECT_EQ (content->getEditor().getText(), c.initial) << c.title;
        content->getEditor().setText (c.typed);
        content->submit();
        // The entry closes through messages, so the loop has to run before the result is read; it
        // gives up after three seconds. The window and content pointers must not be used after
        // this.
        VirodadTest::pumpMessagesUntil ([] { return openNumericEntry() == nullptr; }, 3000);
        const float stored = c.param == Panel::azimuth ? rig.track().surroundAzimuthDeg
                           : c.param == Panel::balance ? rig.track().pan
                           : c.param == Panel::lfe     ? rig.track().surroundLfeSend
                                                       : rig.track().surroundWidthDeg;
        EXPECT_FLOAT_EQ (stored, c.stored) << c.title;
        // A window left open would be found by the next case in place of its own, so it is
        // dismissed here.
        if (auto* left = openNumericEntry())
            left->exitModalState (0);
    }
}

TEST (SurroundPanContext, Golden)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    // The program's own look draws the knobs, as in the running program.
    struct ProgramLook
    {
        CustomLookAndFeel look;
        ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
        // Takes the look out of use before the member it points to is destroyed. Because
        // programLook is declared before the rig, the panel and window are gone by then.
        ~ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } programLook;
    PanelRig rig (3);
    // Values away from the defaults, so each knob and both sources have a position of their own in
    // the picture.
    rig.store.dispatch (S::SetTrackSurroundPanAction{1, -40.0f, 20.0f, 70.0f, 0.2f, S::makeActionUndoInfo ("x", true, false)});
    rig.panel->tick();
    juce::Image image (juce::Image::ARGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
    {
        // The Graphics lives in a block of its own so that drawing is finished before the image is
        // read.
        juce::Graphics g (image);
        rig.panel->paintEntireComponent (g, true);
    }
    // Leaves a copy of the picture for a person to look at when the variable is set; the
    // comparison below runs either way.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto file = juce::File (dir).getChildFile ("surround_pan_context.png");
        // A FileOutputStream appends to a file that is already there, so an older picture has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/golden/surround_pan_context.png")));
}
} // namespace
