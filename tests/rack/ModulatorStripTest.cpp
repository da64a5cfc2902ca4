/*
 * Checks the layout of the modulator column as plain arithmetic on the area's height, then the
 * RackModulatorPanelController that works on top of such a column. The controller holds the slots,
 * the expanded state, at most one open slot, the hovered slot and the scroll offset. Choosing a
 * kind configures a slot and opens it, and the open slot's kind decides how much width the area
 * asks for. The menu tests need a host on the desktop and a running message loop, because the menu
 * appears and answers asynchronously.
 */
#include "rack/ModulatorStripGeometry.h"
#include "rack/RackModulatorPanelController.h"
#include "support/MessagePump.h"
#include "widgets/ThemedComboBox.h"

#include <gtest/gtest.h>

using namespace RackSlotStyle;
using namespace Virodad::Rack;

TEST (ModulatorColumnGeometry, SpacingScrollAndTilesFollowTheAreaHeight)
{
    struct Case
    {
        int height, spacing, maxScroll, firstTileY;
    };
    // Under 290 the spacing is 3 and the scroll 289 - H; at 400 the spacing
    // reaches 14 and the tiles are centred 17 px below the top.
    for (const auto& c : {Case{200, 3, 89, 6}, Case{288, 3, 1, 6}, Case{289, 3, 0, 6}, Case{290, 3, 0, 6},
                          Case{400, 14, 0, 6 + 17}, Case{0, 3, 277, 6}})
    {
        // Eight 32-px tiles and seven gaps of 3 make 277, plus 6 px above and below 289, so at 200
        // there are 89 px to scroll. At 400, 388 - 256 leaves 132 for the gaps, over 18 each but
        // capped at 14; the content is 354 and half of the remaining 34 is the 17. At height 0 the
        // visible part stops at 0 instead of -12, hence 277.
        const juce::Rectangle<int> area (0, 0, 300, c.height);
        EXPECT_EQ (modulatorColumnGeometry (c.height).spacing, c.spacing) << c.height;
        EXPECT_EQ (modulatorColumnMaxScroll (c.height), c.maxScroll) << c.height;
        EXPECT_EQ (modulatorSlotBounds (area, 0, 0, 0).getY(), c.firstTileY) << c.height;
        EXPECT_EQ (modulatorSlotBounds (area, 0, 1, 0).getY() - modulatorSlotBounds (area, 0, 0, 0).getY(),
                   32 + c.spacing);
        EXPECT_EQ (modulatorColumnGeometry (c.height).firstTileOffset, c.firstTileY) << c.height;
    }
    EXPECT_EQ (modulatorColumnGeometry (400).contentHeight, 256 + 7 * 14);
    const juce::Rectangle<int> area (0, 0, 300, 200);
    EXPECT_EQ (modulatorColumnBounds (area, 50), juce::Rectangle<int> (54, 6, 32, 188));
    // Slot 2 sits two pitches of 32 + 3 down, so 70, less the scroll of 10.
    EXPECT_EQ (modulatorSlotBounds (area, 50, 2, 10), juce::Rectangle<int> (54, 6 + 70 - 10, 32, 32));
    EXPECT_TRUE (modulatorSlotBounds (area, 0, 8, 0).isEmpty());
    // A full wheel notch moves one pitch, 35 px. From 70 that would be 105, held at the maximum of
    // 89; from 10 upwards it would be -25, held at 0.
    EXPECT_EQ (modulatorColumnScrolledBy (200, 0, -1.0f), 35);
    EXPECT_EQ (modulatorColumnScrolledBy (200, 70, -1.0f), 89);
    EXPECT_EQ (modulatorColumnScrolledBy (200, 10, 1.0f), 0);
    // Tile 0 covers y 6..38 and tile 1 starts at 41: y = 39 is in the gap, y = 42 just inside tile
    // 1. Below, x = 2 is left of the tiles, which start at 4.
    EXPECT_EQ (modulatorSlotAt (area, 0, {20, 6 + 32 + 1}, 0), -1); // between tiles
    EXPECT_EQ (modulatorSlotAt (area, 0, {20, 6 + 35 + 1}, 0), 1);
    EXPECT_EQ (modulatorSlotAt (area, 0, {2, 10}, 0), -1);
    EXPECT_EQ (modulatorSettingsBounds (area, 0, modulatorColumnWidth, 100), juce::Rectangle<int> (42, 6, 96, 190));
    EXPECT_EQ (modulatorSettingsBounds (area, 10, modulatorColumnWidth, 220), juce::Rectangle<int> (52, 6, 216, 190));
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
        // Every pass goes through the none choice first, so no kind is applied on top of the one
        // before. The widths are the 40-px column plus 100 or 220 for the settings.
        strip.applyKindChoice (0, RackModulatorPanelController::kindMenuNone);
        strip.applyKindChoice (0, c.kind);
        EXPECT_EQ (strip.getModulatorAreaWidth (200), c.width) << c.kind;
    }
    EXPECT_TRUE (strip.isRefreshRunning());
    // Collapsing also closes the open slot, which is why expanding again below gives 40 and not
    // the 260 of the step sequencer.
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
    // The code tells the caller what the click met: 3 an empty slot, 2 a configured one that is
    // now open, 0 no slot at all.
    const auto a = strip.handleSlotClick (2, bounds, 0);
    EXPECT_EQ (a.code, 3);
    EXPECT_EQ (a.slot, 2);
    EXPECT_EQ (strip.handleSlotClick (-1, bounds, 0).code, 0);

    strip.applyKindChoice (2, Oscillator);
    strip.applyKindChoice (5, Envelope);
    EXPECT_EQ (strip.getOpenSlot(), 5);
    // Opening slot 2 takes the selection away from slot 5; a second click on the open slot closes
    // it.
    EXPECT_EQ (strip.handleSlotClick (2, bounds, 0).code, 2);
    EXPECT_EQ (strip.getOpenSlot(), 2);
    EXPECT_FALSE (strip.getSlots()[5].selected);
    strip.handleSlotClick (2, bounds, 0);
    EXPECT_EQ (strip.getOpenSlot(), -1);

    // Hover only over configured slots; the wheel only inside the strip.
    const auto over2 = strip.slotButtonBounds (2).getCentre();
    EXPECT_TRUE (strip.updateHover (over2, bounds, 0));
    EXPECT_EQ (strip.getHoverSlot(), 2);
    // Slot 3 is empty, so the hover goes from 2 to none, and the call answers true for that change
    // too.
    EXPECT_TRUE (strip.updateHover (strip.slotButtonBounds (3).getCentre(), bounds, 0));
    EXPECT_EQ (strip.getHoverSlot(), -1);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -1.0f;
    // With no slot open the strip is only 40 px wide, so x = 200 is outside and the wheel is left
    // to others.
    EXPECT_FALSE (strip.handleMouseWheel ({200, 50}, bounds, 0, wheel));
    EXPECT_TRUE (strip.handleMouseWheel ({20, 50}, bounds, 0, wheel));
    EXPECT_EQ (strip.getScrollOffset(), 35);
    // The centre was taken before scrolling. The tiles have since moved up by 35, so slot 2 is now
    // found that much higher.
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
        // This menu is left open on purpose when the strip goes out of scope, so that its answer
        // is still to come.
        strip.showSlotMenu (1, host.getLocalBounds(), 0);
        EXPECT_EQ (strip.getLastMenuTickedId(), StepSequencer);
    }
    // The menu answers after the strip has gone: nothing happens.
    juce::PopupMenu::dismissAllActiveMenus();
    // The dismissed menu's answer is delivered by the message loop. Without pumping, the test
    // would end before the callback ran and prove nothing about a strip that is gone.
    VirodadTest::pumpMessages (50);
    host.removeFromDesktop();
}

// The kind menu is drawn with the instrument combo box's look.
TEST (ModulatorStrip, KindMenuWearsTheInstrumentComboLook)
{
    juce::Component host;
    host.setSize (300, 200);
    host.addToDesktop (0);
    RackModulatorPanelController strip (&host);
    strip.setExpanded (true);
    strip.showSlotMenu (1, host.getLocalBounds(), 0);
    juce::Component* menu = nullptr;
    // The menu is a desktop window of its own, so it is looked for as any showing top-level
    // component other than the host, for up to two seconds.
    VirodadTest::pumpMessagesUntil (
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c != &host && c->isShowing())
                    menu = c;
            return menu != nullptr;
        },
        2000);
    ASSERT_NE (menu, nullptr);
    // Compares addresses: the menu must use the one shared look, not another object of the same
    // type.
    EXPECT_EQ (&menu->getLookAndFeel(), &Virodad::ThemedControls::InstrumentComboBoxLF::instance());
    juce::PopupMenu::dismissAllActiveMenus();
    VirodadTest::pumpMessages (20);
    host.removeFromDesktop();
}

TEST (ModulatorStrip, KindChangeDefaultsOpenTheNewSlot)
{
    // Built without a host: choosing kinds has to work with no component to lay out or repaint.
    RackModulatorPanelController strip;
    strip.applyKindChoice (3, StepSequencer);
    const auto& s = strip.getSlots()[3];
    EXPECT_EQ (s.type, StepSequencer);
    EXPECT_TRUE (s.selected);
    strip.applyKindChoice (3, Oscillator);
    EXPECT_EQ (strip.getSlots()[3].type, Oscillator);
    // 0 is a menu closed without a choice and must leave the slot as it is.
    strip.applyKindChoice (3, 0);
    EXPECT_EQ (strip.getSlots()[3].type, Oscillator);
}
