#include "rack/ModulatorStripGeometry.h"
#include "rack/RackModulatorPanelController.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace RackSlotStyle;
using Virodad::Rack::ModulatorStripGeometry;

TEST (ModulatorStripGeometry, GapsScrollAndButtonsByHostHeight)
{
    struct Case
    {
        int height, gap, maxScroll, firstButtonY;
    };
    // 200: d 188, gap 3, 277 px of buttons; 400: d 388, gap 14, content 354, 17 px below the strip top.
    for (const auto& c : {Case{200, 3, 89, 6}, Case{400, 14, 0, 6 + 17}, Case{0, 3, 277, 6}})
    {
        const ModulatorStripGeometry g (c.height, 0);
        EXPECT_EQ (g.gap, c.gap) << c.height;
        EXPECT_EQ (g.maximumScroll(), c.maxScroll) << c.height;
        EXPECT_EQ (g.buttonBounds (0, 0).getY(), c.firstButtonY) << c.height;
        EXPECT_EQ (g.buttonBounds (1, 0).getY() - g.buttonBounds (0, 0).getY(), 32 + c.gap);
    }
    const ModulatorStripGeometry g (200, 0);
    EXPECT_EQ (g.scrolledBy (0, -1.0f), 35);
    EXPECT_EQ (g.scrolledBy (70, -1.0f), 89);
    EXPECT_EQ (g.scrolledBy (10, 1.0f), 0);
    EXPECT_EQ (g.slotAt ({20, 6 + 32 + 1}, 0), -1); // between buttons
    EXPECT_EQ (g.slotAt ({20, 6 + 35 + 1}, 0), 1);
    EXPECT_EQ (g.slotAt ({2, 10}, 0), -1);
    EXPECT_EQ (g.columnBounds (200, 100), juce::Rectangle<int> (42, 6, 96, 190));
}

TEST (ModulatorStrip, AreaWidthFollowsExpansionAndTheOpenSlot)
{
    juce::Component host;
    host.setSize (300, 200);
    RackModulatorPanelController strip (&host);
    EXPECT_EQ (strip.getModulatorAreaWidth (200), 0);
    strip.setExpanded (true);
    EXPECT_EQ (strip.getModulatorAreaWidth (200), 40);
    struct Case
    {
        int kind, width;
    };
    for (const auto& c : {Case{Oscillator, 140}, Case{Envelope, 140}, Case{MidiController, 140}, Case{StepSequencer, 260}})
    {
        strip.applyKindChoice (0, RackModulatorPanelController::kindMenuNone);
        strip.applyKindChoice (0, c.kind);
        EXPECT_EQ (strip.getModulatorAreaWidth (200), c.width) << c.kind;
    }
    EXPECT_TRUE (strip.isRefreshRunning());
    strip.setExpanded (false);
    EXPECT_EQ (strip.getModulatorAreaWidth (200), 0);
    EXPECT_EQ (strip.getOpenSlot(), -1);
    // Collapsed: the refresh keeps running so targets still show their modulation.
    EXPECT_TRUE (strip.isRefreshRunning());
    strip.setExpanded (true);
    EXPECT_EQ (strip.getModulatorAreaWidth (200), 40);
}

TEST (ModulatorStrip, ClicksOnEmptyAndConfiguredSlots)
{
    juce::Component host;
    host.setSize (300, 200);
    RackModulatorPanelController strip (&host);
    strip.setExpanded (true);
    const auto bounds = host.getLocalBounds();
    const auto a = strip.handleSlotClick (2, bounds, 0);
    EXPECT_EQ (a.code, 3);
    EXPECT_EQ (a.slot, 2);
    EXPECT_EQ (strip.handleSlotClick (-1, bounds, 0).code, 0);

    strip.applyKindChoice (2, Oscillator);
    strip.applyKindChoice (5, Envelope);
    EXPECT_EQ (strip.getOpenSlot(), 5);
    EXPECT_EQ (strip.handleSlotClick (2, bounds, 0).code, 2);
    EXPECT_EQ (strip.getOpenSlot(), 2);
    EXPECT_FALSE (strip.getSlots()[5].selected);
    strip.handleSlotClick (2, bounds, 0);
    EXPECT_EQ (strip.getOpenSlot(), -1);

    // Hover only over configured slots; the wheel only inside the strip.
    const auto over2 = strip.slotButtonBounds (2).getCentre();
    EXPECT_TRUE (strip.updateHover (over2, bounds, 0));
    EXPECT_EQ (strip.getHoverSlot(), 2);
    EXPECT_TRUE (strip.updateHover (strip.slotButtonBounds (3).getCentre(), bounds, 0));
    EXPECT_EQ (strip.getHoverSlot(), -1);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -1.0f;
    EXPECT_FALSE (strip.handleMouseWheel ({200, 50}, bounds, 0, wheel));
    EXPECT_TRUE (strip.handleMouseWheel ({20, 50}, bounds, 0, wheel));
    EXPECT_EQ (strip.getScrollOffset(), 35);
    EXPECT_EQ (strip.hitTestSlots (over2.translated (0, -35), bounds, 0), 2);
}

TEST (ModulatorStrip, KindMenuTicksTheCurrentKindAndAnswersOnlyWhileAlive)
{
    juce::Component host;
    host.setSize (300, 200);
    host.addToDesktop (0);
    {
        RackModulatorPanelController strip (&host);
        strip.setExpanded (true);
        strip.showSlotMenu (1, host.getLocalBounds(), 0);
        EXPECT_EQ (strip.getLastMenuTickedId(), RackModulatorPanelController::kindMenuNone);
        juce::PopupMenu::dismissAllActiveMenus();
        strip.applyKindChoice (1, StepSequencer);
        strip.showSlotMenu (1, host.getLocalBounds(), 0);
        EXPECT_EQ (strip.getLastMenuTickedId(), StepSequencer);
    }
    // The menu answers after the strip has gone: nothing happens.
    juce::PopupMenu::dismissAllActiveMenus();
    VirodadTest::pumpMessages (50);
    host.removeFromDesktop();
}

TEST (ModulatorStrip, KindChangeDefaultsOpenTheNewSlot)
{
    RackModulatorPanelController strip;
    strip.applyKindChoice (3, StepSequencer);
    const auto& s = strip.getSlots()[3];
    EXPECT_EQ (s.type, StepSequencer);
    EXPECT_TRUE (s.selected);
    strip.applyKindChoice (3, Oscillator);
    EXPECT_EQ (strip.getSlots()[3].type, Oscillator);
    strip.applyKindChoice (3, 0);
    EXPECT_EQ (strip.getSlots()[3].type, Oscillator);
}
