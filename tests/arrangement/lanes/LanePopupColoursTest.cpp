/*
 * Checks how a colour is picked for a meter or a marker in pop-up windows that really open on the
 * desktop. A test launches an edit popup or sends a menu choice to the lane, finds the call-out's
 * content by its type, and sends mouse events straight to the swatch and the picker. The chosen
 * colour comes back through a callback that adds it to a local list. Closing a call-out, and
 * opening the picker from a swatch, take a running message loop, so the tests pump messages at
 * those points.
 */
#include "arrangement/lanes/MarkerEditPopup.h"
#include "arrangement/lanes/MarkerLane.h"
#include "arrangement/lanes/MeterEditPopup.h"
#include "theme/ThemePalette.h"
#include "widgets/ColorPickerPopup.h"
#include "widgets/ColourSwatch.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VirodadTest::mouseEventOn;

namespace
{
// Walks the desktop's windows from last to first and returns the first direct child of a call-out
// box that has the wanted type, or null when there is none. An edit popup and the picker are told
// apart by type alone, so the result also says which of them is showing.
template <typename Content>
Content* openCallOutContent()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* content = dynamic_cast<Content*> (child))
                    return content;
    return nullptr;
}

struct LanePopupColours : ::testing::Test
{
    void SetUp() override
    {
        if (! VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override
    {
        // A call-out left open would turn up in the next test's search. dismiss() only posts a
        // message, so the boxes go away in the pump that follows, not inside this loop.
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                box->dismiss();
        VirodadTest::pumpMessages (50);
    }

    template <typename Popup>
    static Popup& launch (std::unique_ptr<Popup> popup)
    {
        // The call-out box takes ownership of the popup, so the reference is taken before the move
        // and is good only while the box lives. With no parent given, the box becomes a desktop
        // window, where openCallOutContent() can find it.
        auto& ref = *popup;
        juce::CallOutBox::launchAsynchronously (std::move (popup), {300, 300, 40, 20}, nullptr);
        return ref;
    }

    // Clicks the swatch of a shown edit popup and picks a colour of the picker that replaces it.
    static bool chooseThroughSwatch (Virodad::Swatch& swatch, int swatchIndex, int* preselected = nullptr)
    {
        // The swatch is not touched after this click, because its popup may be gone once messages
        // are pumped. Failure is returned as false, since googletest's ASSERT macros need a void
        // function; callers assert on the result.
        swatch.mouseUp (mouseEventOn (swatch, {5.0f, 5.0f}));
        ColorPickerPopup* picker = nullptr;
        if (! VirodadTest::pumpMessagesUntil ([&] { return (picker = openCallOutContent<ColorPickerPopup>()) != nullptr; }))
            return false;
        if (preselected != nullptr)
            *preselected = picker->getSelectedIndex();
        const auto at = ColorPickerPopup::swatchBounds (swatchIndex, 6).getCentre().toFloat();
        picker->mouseDown (mouseEventOn (*picker, at, juce::ModifierKeys::leftButtonModifier));
        return true;
    }
};

TEST (StandardSwatchColours, TwentyFourFixedColoursThenTheNewExtras)
{
    const auto plain = Virodad::standardSwatchColours();
    ASSERT_EQ (plain.size(), 24u);
    EXPECT_EQ (plain.front(), juce::Colour (0xffd94f4f));
    EXPECT_EQ (plain[9], juce::Colour (0xff666fd1));
    EXPECT_EQ (plain.back(), juce::Colour (0xffa9787f));
    const auto extended = Virodad::standardSwatchColours ({juce::Colour (0xff4c86d8), juce::Colour (0xff010203)});
    ASSERT_EQ (extended.size(), 25u); // the first extra is already there
    EXPECT_EQ (extended.back(), juce::Colour (0xff010203));
}

TEST_F (LanePopupColours, TheMeterSwatchClosesThePopupAndAChosenColourAppliesAtOnce)
{
    auto& popup = launch (std::make_unique<MeterEditPopup> (7, 8, 0u));
    // No colour of its own: shown in the accent, reported as 0 by OK.
    EXPECT_EQ (popup.swatch.colour, ThemePalette::instance().accent.primary.getARGB());
    juce::Component* anchor = nullptr;
    juce::Rectangle<int> area;
    ASSERT_TRUE (popup.findTutorialAnchor ("color", anchor, area));
    EXPECT_EQ (anchor, &popup.swatch);
    EXPECT_EQ (area, popup.swatch.getLocalBounds());
    EXPECT_FALSE (popup.findTutorialAnchor ("colour", anchor, area));
    EXPECT_EQ (popup.swatch.getBounds(), juce::Rectangle<int> (52, 40, 40, 20));

    std::vector<std::tuple<int, int, juce::uint32>> applied;
    popup.onApply = [&] (int n, int d, juce::uint32 c) { applied.emplace_back (n, d, c); };
    // The box is changed without a notification, yet the applied meter has to be 5/8 and not the
    // 7/8 the popup opened with: edits made before the swatch was clicked must survive the switch
    // to the picker.
    popup.numeratorBox.setSelectedId (5, juce::dontSendNotification);
    int preselected = -2;
    ASSERT_TRUE (chooseThroughSwatch (popup.swatch, 3, &preselected));
    EXPECT_NE (preselected, 3);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openCallOutContent<MeterEditPopup>() == nullptr; }));
    ASSERT_EQ (applied.size(), 1u);
    EXPECT_EQ (applied[0], std::make_tuple (5, 8, (juce::uint32) 0xffd6d055));
}

TEST_F (LanePopupColours, TheMarkerSwatchKeepsTheTextsAndMarksTheCurrentColour)
{
    auto& popup = launch (std::make_unique<MarkerEditPopup> ("Verse", "", 0xff4c86d8u));
    EXPECT_EQ (popup.swatch.colour, 0xff4c86d8u);
    std::vector<std::tuple<juce::String, juce::String, juce::uint32>> applied;
    popup.onApply = [&] (const juce::String& n, const juce::String& c, juce::uint32 col) { applied.emplace_back (n, c, col); };
    popup.commentEditor.setText ("second take");
    int preselected = -1;
    ASSERT_TRUE (chooseThroughSwatch (popup.swatch, 0, &preselected));
    EXPECT_EQ (preselected, 8); // #4C86D8 is the ninth standard colour
    ASSERT_EQ (applied.size(), 1u);
    EXPECT_EQ (applied[0], std::make_tuple (juce::String ("Verse"), juce::String ("second take"), (juce::uint32) 0xffd94f4f));
}

TEST_F (LanePopupColours, TheMarkerMenuRecoloursTheMarkerAndAPickAfterTheLaneIsGoneDoesNothing)
{
    auto lane = std::make_unique<MarkerLane>();
    lane->setBounds (0, 0, 800, 20);
    std::vector<std::vector<VirodadStore::MarkerState>> reports;
    lane->onMarkersChanged = [&] (const std::vector<VirodadStore::MarkerState>& m) { reports.push_back (m); };
    lane->setMarkers ({{4.0, "A", "", 0}, {8.0, "B", "", 0}}, 0.0, -1.0);
    // The index counts markers only, not the start flag, so 1 is "B" at beat 8. The picker is
    // looked up without pumping, so this choice has to open it before it returns.
    lane->handleMenuResult (4, 1, 8.0);
    auto* picker = openCallOutContent<ColorPickerPopup>();
    ASSERT_NE (picker, nullptr);
    picker->mouseDown (mouseEventOn (*picker, ColorPickerPopup::swatchBounds (4, 6).getCentre().toFloat(),
                                     juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0][1].color, (juce::int64) 0xff9cc65au);
    EXPECT_EQ (reports[0][0].color, 0);
    VirodadTest::pumpMessages (50);

    lane->handleMenuResult (4, 0, 4.0);
    picker = openCallOutContent<ColorPickerPopup>();
    ASSERT_NE (picker, nullptr);
    // The picker outlives the lane here. A pick made now must report nothing, so the count stays
    // at the 1 from the first round.
    lane.reset();
    picker->mouseDown (mouseEventOn (*picker, ColorPickerPopup::swatchBounds (2, 6).getCentre().toFloat(),
                                     juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (reports.size(), 1u);
}
} // namespace
