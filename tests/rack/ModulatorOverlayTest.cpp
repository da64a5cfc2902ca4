/*
 * Tests the overlay that covers a window while a modulator connection is being chosen, and the
 * display that marks existing targets. Session, display and overlay are shared by all tests here,
 * so the rig ends its session before its host goes away. A session is filled first, then the
 * callback is set and the overlay shown; a press looks up the targets under the point and hands
 * over a single hit, opens a menu for several, or cancels on none. The tests call the overlay's
 * handlers directly and pump messages where a menu or the timer has to act.
 */
#include "rack/ModulatorDrag.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedComboBox.h"

#include <gtest/gtest.h>

namespace Drag = ModulatorDrag;

namespace
{
// A window with nested knobs, two knobs on one rectangle, a strip knob and a
// combo box; a session over it with "twin" already connected.
struct Rig
{
    Rig()
    {
        host.setSize (300, 200);
        for (auto* k : {&outer, &inner, &twin, &same, &own})
        {
            k->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            k->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        }
        outer.parameterId = "outer";
        inner.parameterId = "inner";
        twin.parameterId = "twin";
        same.parameterId = "same";
        own.parameterId = "strength";
        // The id alone would make this knob look like a target; the flag keeps it from being
        // offered.
        own.notModulatable = true;
        outer.setBounds (10, 10, 100, 100);
        // The bounds are relative to outer, which starts at (10, 10), so inner covers 30 to 70 on
        // both axes of the host. The points pressed in the tests rely on this.
        inner.setBounds (20, 20, 40, 40); // inside outer
        twin.setBounds (150, 10, 50, 50);
        same.setBounds (150, 10, 50, 50); // the same rectangle as twin
        own.setBounds (220, 120, 40, 40);
        combo.setBounds (150, 150, 60, 20);
        host.addAndMakeVisible (outer);
        outer.addAndMakeVisible (inner);
        for (juce::Component* c : {(juce::Component*) &twin, (juce::Component*) &same, (juce::Component*) &own,
                                   (juce::Component*) &combo})
            host.addAndMakeVisible (c);
        // The result is only stored here, because GTEST_SKIP leaves just the function it stands
        // in; each test that needs a window checks the flag itself.
        onDesktop = VirodadTest::prepareDesktopForWindows();
        if (onDesktop)
        {
            host.addToDesktop (0);
            host.setVisible (true);
        }
    }
    // The shared overlay may still be a child of this host and hold a callback that captures this
    // rig. Ending the session removes both before the members are destroyed. The overlay may not
    // exist yet, hence the null check.
    ~Rig()
    {
        if (auto* o = Drag::existingOverlay())
            o->endSession();
        host.removeFromDesktop();
    }
    void start()
    {
        // The null root and the connection without a component are there on purpose: the session
        // has to drop both.
        Drag::beginSession (Drag::session(), &host, 2, 0, {&host, nullptr}, {{&twin, "twin"}, {nullptr, "gone"}});
        // Set on every start, because the end of a session clears the callback.
        Drag::overlay().onTargetChosen = [this] (juce::Component* c, MappedControlHelpers::KeyboardMappedControl* m)
        {
            chosen.push_back (c);
            controls.push_back (m);
        };
        Drag::overlay().showForSession (host);
    }
    void pressAt (juce::Point<int> hostPoint)
    {
        auto& o = Drag::overlay();
        // The overlay expects the event in its own coordinates, so tests can name points of the
        // host.
        o.mouseDown (VirodadTest::mouseEventOn (o, o.getLocalPoint (&host, hostPoint).toFloat()));
    }
    // Targets are looked up by screen position, unlike presses, which use the overlay's
    // coordinates.
    juce::Point<int> screen (juce::Point<int> hostPoint) { return host.localPointToGlobal (hostPoint); }

    juce::Component host;
    MappedKnob outer, inner, twin, same, own;
    Virodad::ThemedControls::MappedComboBox combo;
    // Both lists grow together, one entry per handed-over target, so equal indices belong to the
    // same choice.
    std::vector<juce::Component*> chosen;
    std::vector<MappedControlHelpers::KeyboardMappedControl*> controls;
    bool onDesktop = false;
};
} // namespace

TEST (ModulatorOverlay, ASessionCopiesLiveCandidatesAndConnectionsAndCoversTheWindow)
{
    Rig rig;
    if (!rig.onDesktop)
        GTEST_SKIP() << "no display";
    rig.start();
    const auto& s = Drag::session();
    EXPECT_TRUE (s.active);
    EXPECT_EQ (s.slot, 2);
    ASSERT_EQ (s.candidates.size(), 1u) << "null candidates are skipped";
    ASSERT_EQ (s.existing.size(), 1u) << "dead connections are left out";
    EXPECT_EQ (s.existing[0].paramId, "twin");
    auto& o = Drag::overlay();
    EXPECT_EQ (o.getParentComponent(), &rig.host);
    EXPECT_EQ (o.getBounds(), rig.host.getLocalBounds());
    EXPECT_TRUE (o.isVisible());
    EXPECT_TRUE (o.isTicking());

    // Strip knobs and combo boxes are never offered; equal rectangles count once.
    EXPECT_EQ (o.highlightAreas().size(), 3u);
    // (30, 30) is the top-left corner of inner and also lies within outer, so both are hit.
    const auto nested = o.findTargetsAt (rig.screen ({30, 30}));
    ASSERT_EQ (nested.size(), 2u);
    EXPECT_EQ (nested[0].component, &rig.outer); // the registry's order
    EXPECT_EQ (nested[1].component, &rig.inner);
    EXPECT_TRUE (o.findTargetsAt (rig.screen ({240, 140})).empty()) << "not modulatable";
    EXPECT_TRUE (o.findTargetsAt (rig.screen ({160, 160})).empty()) << "a combo box";
}

TEST (ModulatorOverlay, AControlWithoutAnIdIsStillOfferedAndHandedOver)
{
    Rig rig;
    if (!rig.onDesktop)
        GTEST_SKIP() << "no display";
    // Declared after the rig, so it is destroyed while the host still exists; a JUCE component
    // removes itself from its parent then.
    MappedKnob bare; // no parameter id: the strip decides what a click on it means
    bare.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    bare.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    bare.setBounds (20, 130, 40, 40);
    rig.host.addAndMakeVisible (bare);
    rig.start();
    auto& o = Drag::overlay();
    // One more than the rig's own three areas.
    EXPECT_EQ (o.highlightAreas().size(), 4u);
    const auto hits = o.findTargetsAt (rig.screen ({40, 150}));
    ASSERT_EQ (hits.size(), 1u);
    EXPECT_EQ (hits[0].component, &bare);
    rig.pressAt ({40, 150});
    ASSERT_EQ (rig.chosen.size(), 1u);
    EXPECT_EQ (rig.chosen[0], &bare);
    EXPECT_FALSE (Drag::session().active);
}

TEST (ModulatorOverlay, AClickOnOneTargetHandsItOverAndAClickBesideOnlyCancels)
{
    Rig rig;
    if (!rig.onDesktop)
        GTEST_SKIP() << "no display";
    rig.start();
    // Outer reaches to 110 but inner ends at 70, so a single target is hit and no menu is needed.
    rig.pressAt ({90, 90}); // outer only
    ASSERT_EQ (rig.chosen.size(), 1u);
    EXPECT_EQ (rig.chosen[0], &rig.outer);
    EXPECT_EQ (rig.controls[0], &rig.outer);
    EXPECT_FALSE (Drag::session().active);
    EXPECT_EQ (Drag::overlay().getParentComponent(), nullptr);
    EXPECT_FALSE (Drag::overlay().onTargetChosen);

    rig.start();
    // No control lies here: twin and same end at x = 200. The session ends and the earlier choice
    // stays the only one.
    rig.pressAt ({280, 20});
    EXPECT_EQ (rig.chosen.size(), 1u);
    EXPECT_FALSE (Drag::session().active);
    EXPECT_FALSE (Drag::overlay().isTicking());

    // Outside a session a press does nothing.
    rig.pressAt ({90, 90});
    EXPECT_EQ (rig.chosen.size(), 1u);
}

TEST (ModulatorOverlay, TheMenuOfNestedTargetsHandsTheChoiceOverAndEveryAnswerEnds)
{
    Rig rig;
    if (!rig.onDesktop)
        GTEST_SKIP() << "no display";
    rig.start();
    rig.pressAt ({30, 30}); // two targets: a menu
    // While the menu is open the session must go on, since the choice is still to come.
    EXPECT_TRUE (Drag::session().active);
    EXPECT_TRUE (rig.chosen.empty());
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu reports its dismissal through the message loop, so the end of the session has to be
    // waited for.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return !Drag::session().active; })) << "dismissed: ended";
    EXPECT_TRUE (rig.chosen.empty());

    struct Case
    {
        int result;
        juce::Component* expected;
    };
    // Results count from one: 1 is outer and 2 is inner. 0 stands for a dismissed menu and 3 lies
    // past the end of the list; both choose nothing. Each case needs its own session because any
    // of these answers ends it.
    for (const auto& c : {Case{2, &rig.inner}, Case{1, &rig.outer}, Case{0, nullptr}, Case{3, nullptr}})
    {
        rig.chosen.clear();
        rig.start();
        Drag::overlay().handleMenuResult ({{&rig.outer, "outer"}, {&rig.inner, "inner"}}, c.result);
        EXPECT_EQ (rig.chosen.size(), c.expected != nullptr ? 1u : 0u) << c.result;
        if (c.expected != nullptr && !rig.chosen.empty())
        {
            EXPECT_EQ (rig.chosen[0], c.expected);
        }
        EXPECT_FALSE (Drag::session().active) << c.result;
    }

    // A target whose panel went while the menu was open only ends the session.
    auto gone = std::make_unique<MappedKnob>();
    gone->parameterId = "gone";
    rig.chosen.clear();
    rig.start();
    // Built while the knob is alive, as the menu would remember it. The entry must then show that
    // the knob is gone instead of handing over a dead pointer.
    const std::vector<Drag::ConnectionTarget> remembered{{gone.get(), "gone"}};
    gone.reset();
    Drag::overlay().handleMenuResult (remembered, 1);
    EXPECT_TRUE (rig.chosen.empty());
    EXPECT_FALSE (Drag::session().active);
    // A menu answering after the session ended does nothing.
    Drag::overlay().handleMenuResult ({{&rig.outer, "outer"}}, 1);
    EXPECT_TRUE (rig.chosen.empty());
}

// The menu of nested targets names each by its controller-mapping id: the
// explicit one when set, else the path the mapping computes.
TEST (ModulatorOverlay, TheMenuOfNestedTargetsNamesThemByTheirMappingIds)
{
    Rig rig;
    if (!rig.onDesktop)
        GTEST_SKIP() << "no display";
    // Only outer gets an explicit id, so the menu has to show one name of each sort.
    rig.outer.setControllerTargetId ("synth/outer");
    const auto innerId = rig.inner.getMappingId();
    ASSERT_TRUE (innerId.isNotEmpty());
    rig.start();
    rig.pressAt ({30, 30});
    juce::StringArray texts;
    // A popup menu is a desktop window of its own, not a child of the host, so every desktop
    // component is searched. The list is cleared on each try, since the pump repeats this until
    // two items are there.
    const auto collect = [&texts]
    {
        texts.clear();
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            // A component may have no accessibility handler, hence the null test before its role
            // is read. The titles of menu items are the texts on show.
            if (auto* h = c.getAccessibilityHandler(); h != nullptr && h->getRole() == juce::AccessibilityRole::menuItem)
                texts.add (h->getTitle());
            for (auto* child : c.getChildren())
                walk (*child);
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            walk (*desktop.getComponent (i));
        return texts.size() >= 2;
    };
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil (collect, 2000)) << texts.joinIntoString ("|");
    EXPECT_TRUE (texts.contains ("synth/outer")) << texts.joinIntoString ("|");
    EXPECT_TRUE (texts.contains (innerId)) << texts.joinIntoString ("|");
    juce::PopupMenu::dismissAllActiveMenus();
    // Lets the dismissed menu deliver its answer while the rig is still alive.
    VirodadTest::pumpMessagesUntil ([] { return !Drag::session().active; });
}

TEST (ModulatorOverlay, EscapeCancelsOnlyWhileASessionRuns)
{
    Rig rig;
    auto& o = Drag::overlay();
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // Returning false leaves the key to other handlers when there is nothing to cancel. This test
    // needs no window, so it also runs without a display.
    EXPECT_FALSE (o.keyPressed (escape)) << "no session: not consumed";
    ASSERT_EQ (o.getCommands().getCommands().size(), 1u);
    EXPECT_EQ (o.getCommands().getCommands()[0].id, "rack.cancelConnectionMode");
    EXPECT_EQ (o.getCommands().getCommands()[0].label, "Cancel Modulator Connection");
    EXPECT_EQ (o.getCommands().getCommands()[0].category, "Rack");
    rig.start();
    EXPECT_TRUE (o.keyPressed (escape));
    EXPECT_FALSE (Drag::session().active);
    EXPECT_TRUE (rig.chosen.empty());
}

TEST (ModulatorOverlay, TheDisplayGoesOnItsOwnWhenItsTargetsAreDestroyed)
{
    Rig rig;
    if (!rig.onDesktop)
        GTEST_SKIP() << "no display";
    auto doomed = std::make_unique<MappedKnob>();
    doomed->parameterId = "doomed";
    rig.host.addAndMakeVisible (*doomed);
    doomed->setBounds (230, 20, 30, 30);
    // The entry without a component is dropped, which leaves one target.
    Drag::beginDisplay (Drag::display(), rig.screen ({280, 180}), {{doomed.get(), "doomed"}, {nullptr, "x"}});
    auto& o = Drag::overlay();
    o.showForDisplay (rig.host);
    EXPECT_EQ (Drag::display().targets.size(), 1u);
    // Both start as true, so a false can only come from the overlay.
    bool takesClicks = true, childrenTakeClicks = true;
    o.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks) << "the display lets clicks through";
    EXPECT_TRUE (o.isTicking());
    // Nobody calls hideDisplay here: the ticking overlay has to notice that its last target is
    // gone and take itself down.
    doomed.reset();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !Drag::display().active; }));
    EXPECT_EQ (o.getParentComponent(), nullptr);
    EXPECT_FALSE (o.isTicking());

    // hideDisplay during a session keeps the session's overlay up.
    rig.start();
    Drag::beginDisplay (Drag::display(), rig.screen ({280, 180}), {{&rig.twin, "twin"}});
    o.showForDisplay (rig.host);
    // Display and session share one overlay, so hiding the display may only detach it when no
    // session needs it.
    o.hideDisplay();
    EXPECT_FALSE (Drag::display().active);
    EXPECT_EQ (o.getParentComponent(), &rig.host);
    EXPECT_TRUE (Drag::session().active);
}

TEST (ModulatorOverlay, AWindowsContentIsTheParent)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // Outlives the window, whose content holds it as a child.
    auto panelOwner = std::make_unique<juce::Component>();
    auto* panel = panelOwner.get();
    juce::DocumentWindow window ("w", juce::Colours::black, 0);
    auto* content = new juce::Component();
    content->setSize (200, 120);
    content->addAndMakeVisible (panel);
    panel->setBounds (10, 10, 50, 50);
    window.setContentOwned (content, true);
    window.addToDesktop (0);
    window.setVisible (true);
    auto& o = Drag::overlay();
    // The panel sits inside the content, which sits inside the window. The overlay goes into the
    // content, not the window itself, and as last child it lies in front of the others.
    o.attachToTopLevel (*panel);
    EXPECT_EQ (o.getParentComponent(), content);
    EXPECT_EQ (o.getBounds(), content->getLocalBounds());
    EXPECT_EQ (content->getIndexOfChildComponent (&o), content->getNumChildComponents() - 1);
    // No session was begun, yet this call still detaches the overlay, which must happen before the
    // window deletes its content.
    o.endSession();
    EXPECT_EQ (o.getParentComponent(), nullptr);
}

TEST (ModulatorOverlay, GoldenOfConnectionModeAndTheDisplay)
{
    // Colours changed by an earlier test would otherwise alter the pictures.
    ThemePalette::resetToDefaultsForTesting();
    Rig rig;
    if (!rig.onDesktop)
        GTEST_SKIP() << "no display";
    // Paints the host with its children, the overlay included, onto an opaque ground of the host's
    // size, without waiting for a repaint.
    auto draw = [&]
    {
        juce::Image image (juce::Image::ARGB, 300, 200, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff202020));
        rig.host.paintEntireComponent (g, false);
        return image;
    };
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/rack/golden");
    rig.start();
    EXPECT_TRUE (VirodadTest::matchesGolden (draw(), folder.getChildFile ("overlay_connection_mode.png")));
    // The session ends first so that its highlights do not appear in the picture of the display.
    Drag::overlay().endSession();
    Drag::beginDisplay (Drag::display(), rig.screen ({280, 180}), {{&rig.outer, "outer"}, {&rig.twin, "twin"}});
    Drag::overlay().showForDisplay (rig.host);
    EXPECT_TRUE (VirodadTest::matchesGolden (draw(), folder.getChildFile ("overlay_display.png")));
    Drag::overlay().hideDisplay();
    EXPECT_EQ (Drag::overlay().getParentComponent(), nullptr);
}
