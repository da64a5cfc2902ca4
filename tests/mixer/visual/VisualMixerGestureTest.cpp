#include "VisualMixerRig.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VisualMixerTest::VisualRig;

// However a puck drag loses its mouse, its undo group closes with it, so one
// undo never takes unrelated later work along.
TEST (VisualMixerPanel, ADragThatLosesItsMouseClosesItsGroupEveryWay)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    struct Window
    {
        juce::Component top, holder;
    };
    struct Case
    {
        const char* cut;
        std::function<void (VisualRig&, Window&)> cutOff;
    } cases[] = {
        {"the release", [] (VisualRig& r, Window&) { r.panel->mouseUp (VirodadTest::mouseEventOn (*r.panel, {})); }},
        {"the panel hidden", [] (VisualRig& r, Window&) { r.panel->setVisible (false); }},
        {"its parent hidden", [] (VisualRig&, Window& w) { w.holder.setVisible (false); }},
        {"taken out of its parent", [] (VisualRig& r, Window& w) { w.holder.removeChildComponent (r.panel.get()); }},
        {"focus lost", [] (VisualRig& r, Window&) { r.panel->focusLost (juce::Component::focusChangedByMouseClick); }},
        {"the panel destroyed", [] (VisualRig& r, Window&) { r.panel.reset(); }},
        {"its window closed", [] (VisualRig&, Window& w) { w.top.removeFromDesktop(); }},
        {"its window hidden", [] (VisualRig&, Window& w) { w.top.setVisible (false); }},
    };
    for (const auto& c : cases)
    {
        VisualRig rig;
        Window w;
        w.top.setSize (900, 420);
        w.holder.setSize (900, 420);
        w.holder.addAndMakeVisible (*rig.panel);
        w.top.addAndMakeVisible (w.holder);
        w.top.addToDesktop (0);
        w.top.setVisible (true);
        ASSERT_TRUE (rig.panel->isShowing()) << c.cut;

        auto& p = *rig.panel;
        const auto from = rig.puckCentre (1);
        p.mouseDown (VirodadTest::mouseEventOn (p, from));
        p.mouseDrag (VirodadTest::dragEventOn (p, from, from + juce::Point<float> (30.0f, -20.0f)));
        ASSERT_TRUE (rig.store.isInTransaction()) << c.cut;
        const auto undo = rig.store.getUndoCount();

        c.cutOff (rig, w);
        // A window gone from the screen is noticed by the next look, a tenth of a second on.
        VirodadTest::pumpMessagesUntil ([&rig] { return !rig.store.isInTransaction(); }, 2000);
        EXPECT_FALSE (rig.store.isInTransaction()) << c.cut;
        EXPECT_EQ (rig.store.getUndoCount(), undo + 1) << c.cut << ": the drag is one step of its own";
        EXPECT_EQ (rig.store.getUndoLabels()[0], "Move track in mixer") << c.cut;
        rig.send (Virodad::Mixer::SetTrackVolumeIntent{2, 0.25f});
        EXPECT_EQ (rig.store.getUndoCount(), undo + 2) << c.cut << ": a later edit is a step apart";

        if (rig.panel != nullptr)
        {
            EXPECT_FALSE (rig.panel->isGestureOpen()) << c.cut;
            // Drag events that still arrive move nothing and open nothing.
            const auto pan = rig.state().tracks[1].pan;
            rig.panel->mouseDrag (VirodadTest::dragEventOn (*rig.panel, from, from + juce::Point<float> (90.0f, 0.0f)));
            EXPECT_FALSE (rig.store.isInTransaction()) << c.cut;
            EXPECT_EQ (rig.state().tracks[1].pan, pan) << c.cut;
        }
        if (w.top.isOnDesktop())
            w.top.removeFromDesktop();
    }
}

// Entering the room from the volume plot starts the camera at (0, 0), from
// where it swings to the mode's preset; a turn made on an earlier visit is gone.
TEST (VisualMixerGestures, EnteringTheRoomFromThePlotStartsTheCameraStraightAhead)
{
    VisualMixerTest::VisualRig rig;
    auto& p = *rig.panel;
    p.setCameraMode (4);
    const juce::Point<float> from (20.0f, 60.0f);
    p.mouseDown (VirodadTest::mouseEventOn (p, from));
    p.mouseDrag (VirodadTest::dragEventOn (p, from, from + juce::Point<float> (120.0f, 40.0f)));
    p.mouseUp (VirodadTest::mouseEventOn (p, from + juce::Point<float> (120.0f, 40.0f)));
    ASSERT_NE (p.getCamera().yaw, 0.0f) << "the drag turned the room";
    p.setCameraMode (0);
    p.setCameraMode (1);
    EXPECT_EQ (p.getCamera().yaw, 0.0f);
    EXPECT_EQ (p.getCamera().pitch, 0.0f);
}
