/*
 * Checks the themed buttons, combo boxes and editable combo through the calls a user or a mapped
 * controller would cause: presses, keys, normalised values and relative changes. Most tests use a
 * fixture that prepares the desktop first, while the wheel accumulator and the menu row layout are
 * plain calculations and do without it. Controls are mostly driven by calling their handlers
 * directly, so the state one call leaves behind matters to the next. The last test draws real
 * buttons and measures the text in the picture.
 */
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::ThemedControls;

// The height is fixed because the tests differ only in how far along the button the press falls
// and which mouse button makes it.
juce::MouseEvent pressAt (juce::Component& c, float x, juce::ModifierKeys mods)
{
    return VirodadTest::mouseEventOn (c, {x, 5.0f}, mods);
}

class ThemedControls : public ::testing::Test
{
protected:
    void SetUp() override { VirodadTest::prepareDesktopForWindows(); } // a control opens the display
};

// The chevron zone is the last 18 px, so with a width of 100 it begins at 82. The press decides
// which part was meant and onClick acts on it afterwards, which is why each click here needs its
// own mouseDown first.
TEST_F (ThemedControls, DropdownButtonSplitsAtTheChevronZone)
{
    DropdownButton button ("Preset");
    button.setBounds (0, 0, 100, 24);
    int main = 0, arrow = 0;
    button.onMainClick = [&] { ++main; };
    button.onArrowClick = [&] { ++arrow; };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    button.mouseDown (pressAt (button, 82.0f, left));
    button.onClick();
    EXPECT_EQ (arrow, 1);
    button.mouseDown (pressAt (button, 81.0f, left));
    button.onClick();
    EXPECT_EQ (main, 1);

    // Falls in the main part, yet opens the arrow's action: a right press counts as the arrow
    // wherever it lands. It must leave nothing behind for the next click to pick up.
    button.mouseDown (pressAt (button, 10.0f, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (arrow, 2); // at once, without a click
    button.onClick();     // a later click from elsewhere is a main click
    EXPECT_EQ (main, 2);
}

TEST_F (ThemedControls, ButtonFlagsAndTextColour)
{
    Button button ("Go");
    EXPECT_FALSE (hasDropdownArrowZone (button));
    MenuButton menu ("More");
    EXPECT_TRUE (hasDropdownArrowZone (menu));

    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff102030));
    EXPECT_EQ (buttonTextColour (button), juce::Colour (0xff102030));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (buttonTextColour (button), juce::Colour (0xffffffff));
    // The button is still toggled on here, so the fading applies on top of the toggled colour.
    button.setEnabled (false);
    EXPECT_NEAR (buttonTextColour (button).getFloatAlpha(), 0.45f, 0.01f);

    setMutedLook (button, true);
    EXPECT_TRUE ((bool)button.getProperties()["virodadMutedLook"]);

    // The font is the button height less 10, kept between 11 and 15: 20 gives 10 and is raised to
    // 11, 23 gives 13, and 40 gives 30 and is cut to 15.
    auto& look = InstrumentButtonLF::instance();
    struct FontCase
    {
        int height;
        float font;
    };
    for (auto c :
         {FontCase{16, 11.0f}, FontCase{20, 11.0f}, FontCase{23, 13.0f}, FontCase{25, 15.0f}, FontCase{40, 15.0f}})
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, c.height).getHeight(), c.font) << c.height;
}

// For an absolute value exactly one half already means on. For a relative change only the
// direction counts: zero turns the toggle on like an upward turn, and a small negative amount
// turns it off.
TEST_F (ThemedControls, MappedButtonsFollowTheHalfWayPoint)
{
    ToggleButton toggle ("On");
    toggle.setValueFromMapping (0.0, 0.5, true);
    EXPECT_TRUE (toggle.getToggleState());
    toggle.setValueFromMapping (0.0, 0.49, true);
    EXPECT_FALSE (toggle.getToggleState());
    toggle.applyRelativeChange (0.0, false);
    EXPECT_TRUE (toggle.getToggleState());
    toggle.applyRelativeChange (-0.05, false);
    EXPECT_FALSE (toggle.getToggleState());

    // An option button has no on or off to follow, so a low value and a downward turn each fire
    // its action once.
    OptionButton option ("Fire");
    int resets = 0;
    option.onReset = [&] { ++resets; };
    option.setValueFromMapping (0.0, 0.2, true);
    option.applyRelativeChange (-1.0, false);
    EXPECT_EQ (resets, 2);
}

// The mapped button bases answer a right click with the controller menu; a
// left press stays the button's own.
TEST_F (ThemedControls, MappedButtonBasesOpenTheControllerMenuOnARightClick)
{
    OptionButton option ("Go");
    ToggleButton toggle ("On", true);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto check = [&] (const char* name, auto& button)
    {
        button.setBounds (0, 0, 80, 24);
        button.addToDesktop (0);
        // Closes leftovers first. dismissAllActiveMenus tells whether it closed anything, so a
        // menu from elsewhere would otherwise be taken for this button's.
        juce::PopupMenu::dismissAllActiveMenus();
        button.mouseDown (pressAt (button, 10.0f, left));
        // Runs the message loop before looking, so a menu opened through it has had time to
        // appear.
        VirodadTest::pumpMessages (20);
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << name;
        button.mouseDown (pressAt (button, 10.0f, right));
        VirodadTest::pumpMessages (20);
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << name;
        button.removeFromDesktop();
    };
    // The casts compile only while both controls derive from the mapped bases, which is part of
    // what is checked.
    check ("option", static_cast<MappedOptionButton&> (option));
    check ("toggle", static_cast<MappedToggleButton&> (toggle));
    const MappedToggleButton& toggleBase = toggle;
    EXPECT_TRUE (toggleBase.defaultToggleState);
    const MappedOptionButton& optionBase = option;
    EXPECT_EQ (optionBase.onReset, nullptr);
}

// The index is the value times the last index, rounded: with five items 0.124 x 4 = 0.496 gives 0
// and 0.126 x 4 = 0.504 gives 1. Values below the range are held at the first item.
TEST_F (ThemedControls, ComboFollowsMappedValuesAndSteps)
{
    ComboBox box ("Mode");
    addItemsFrom (box, {"A", "B", "C", "D", "E"}, 1);
    EXPECT_EQ (box.getItemId (4), 5);

    struct Case
    {
        double normalised;
        int index;
    };
    for (auto c : {Case{0.5, 2}, Case{0.124, 0}, Case{0.126, 1}, Case{1.0, 4}, Case{-1.0, 0}})
    {
        box.setValueFromMapping (0.0, c.normalised, true);
        EXPECT_EQ (box.getSelectedItemIndex(), c.index) << c.normalised;
    }

    // Already on the last item, so a step up stays there and does not wrap to the first.
    box.setSelectedItemIndex (4, juce::dontSendNotification);
    box.applyRelativeChange (0.05, false);
    EXPECT_EQ (box.getSelectedItemIndex(), 4);

    // Id 0 means nothing selected. Steps then count from the first item: down stays on it and up
    // goes to the second.
    box.setSelectedId (0, juce::dontSendNotification);
    box.applyRelativeChange (-0.05, false);
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    box.setSelectedId (0, juce::dontSendNotification);
    box.applyRelativeChange (0.05, false);
    EXPECT_EQ (box.getSelectedItemIndex(), 1);

    box.setSelectedItemIndex (0, juce::dontSendNotification);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
}

// With only a heading and a disabled item there is nowhere to go, and both directions report false
// without selecting anything. The result tells whether the selection moved.
TEST_F (ThemedControls, StepSkipsHeadingsAndDisabledItems)
{
    ComboBox box;
    box.addSectionHeading ("Heading");
    box.addItem ("Off", 1);
    box.setItemEnabled (1, false);
    EXPECT_FALSE (Virodad::stepComboSelection (box, 1));
    EXPECT_FALSE (Virodad::stepComboSelection (box, -1));

    box.addItem ("One", 2);
    box.addItem ("Two", 3);
    box.setSelectedId (2, juce::dontSendNotification);
    EXPECT_FALSE (Virodad::stepComboSelection (box, -1)); // never wraps, skips the disabled item
    EXPECT_TRUE (Virodad::stepComboSelection (box, 1));
    EXPECT_EQ (box.getSelectedId(), 3);
}

// Three deltas of 0.1 within 200 ms add up to a step, and a single -0.3 is enough by itself.
// Positive deltas step back and negative ones forward. With 400 ms between them each pause drops
// what was gathered, or the third would step as in the first case.
TEST (WheelStepAccumulator, StepsWhenNotchesComeCloseTogether)
{
    Virodad::WheelStepAccumulator close, apart;
    EXPECT_EQ (close.add (0.1f, 1000), 0);
    EXPECT_EQ (close.add (0.1f, 1100), 0);
    EXPECT_EQ (close.add (0.1f, 1200), -1);
    EXPECT_EQ (close.add (-0.3f, 1250), 1);

    EXPECT_EQ (apart.add (0.1f, 1000), 0);
    EXPECT_EQ (apart.add (0.1f, 1400), 0);
    EXPECT_EQ (apart.add (0.1f, 1800), 0);
}

TEST (InstrumentComboBoxLF, ItemColumnsAreCutFromTheRight)
{
    const auto c = InstrumentComboBoxLF::layoutItem ({0, 0, 120, 24}, true, true, true);
    // Row 4..116; tick 18 from x 12; text from 30 with 78 px, of which the
    // shortcut takes 70, the arrow the 8 left and the badge nothing.
    EXPECT_FLOAT_EQ (c.tick.getX(), 12.0f);
    EXPECT_FLOAT_EQ (c.shortcut.getWidth(), 70.0f);
    EXPECT_FLOAT_EQ (c.shortcut.getRight(), 108.0f);
    EXPECT_FLOAT_EQ (c.arrow.getWidth(), 8.0f);
    EXPECT_FLOAT_EQ (c.badge.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (c.text.getWidth(), 0.0f);

    // The row now ends at 296 and its content at 288, which leaves 258 px from x 30. The shortcut
    // takes 70 of them and the arrow and badge together 30, so the text has room again.
    const auto wide = InstrumentComboBoxLF::layoutItem ({0, 0, 300, 24}, true, true, true);
    EXPECT_FLOAT_EQ (wide.text.getX(), 30.0f);
    EXPECT_FLOAT_EQ (wide.text.getWidth(), 258.0f - 100.0f);
}

// The right border grows from 3 to 18 px with the first suggestions, so typed text stops short of
// the arrow, which fills the same 18 px from x 102.
TEST_F (ThemedControls, ComboEditorOffersItsSuggestions)
{
    ComboEditor editor;
    editor.setBounds (0, 0, 120, 22);
    EXPECT_FALSE (editor.getArrow().isVisible());
    EXPECT_EQ (editor.getBorder().getRight(), 3);

    editor.setItems ({"Warm", "Bright"});
    EXPECT_TRUE (editor.getArrow().isVisible());
    EXPECT_EQ (editor.getBorder().getRight(), 18);
    EXPECT_EQ (editor.getArrow().getBounds(), juce::Rectangle<int> (102, 0, 18, 22));

    int chosen = 0;
    editor.onItemChosen = [&] { ++chosen; };
    // Items are numbered from 1, so 2 is the second one. Number 3 is past the end, and is ignored
    // without a callback.
    editor.chooseItem (2);
    EXPECT_EQ (editor.getText(), "Bright");
    editor.chooseItem (2); // the same text again still counts
    EXPECT_EQ (chosen, 2);
    editor.chooseItem (3);
    EXPECT_EQ (chosen, 2);
}
} // namespace

// A word wider than a text button's margins ends in an ellipsis inside them,
// at the button font's full width; a word that fits is centred between them.
TEST_F (ThemedControls, AWordTooWideForTheButtonEndsInAnEllipsis)
{
    struct Case
    {
        const char* text;
        int width;
        bool tooWide;
    };
    for (const auto& c : {Case {"Flanger", 50, true}, Case {"Aggressive", 64, true}, Case {"Both", 50, false}})
    {
        Button button (c.text);
        button.setBounds (0, 0, c.width, 22);
        // Taken at scale 1, so picture columns are the button's own x positions and can be
        // compared with its margins.
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        // Columns holding text: pixels away from the background beside the rim.
        const auto background = image.getPixelAt (4, 3);
        // Stays at -1 when no text is found, which the assertion below catches before the margins
        // are compared. The scan leaves out the outer pixels so the rim is not taken for text.
        int first = -1, last = -1;
        for (int x = 2; x < image.getWidth() - 2; ++x)
            for (int y = 4; y < image.getHeight() - 4; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                if (std::abs (p.getBrightness() - background.getBrightness()) > 0.25f)
                {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        // The same rule as the button's font: 22 - 10 = 12, within 11 to 15.
        const juce::Font font (juce::jlimit (11.0f, 15.0f, 22.0f - 10.0f));
        // 8 px of margin on each side.
        const float area = (float) (c.width - 16);
        SCOPED_TRACE (juce::String (c.text) + " " + juce::String (c.width) + " px: ink " + juce::String (first) + ".."
                      + juce::String (last));
        ASSERT_GE (first, 0);
        EXPECT_EQ (font.getStringWidthFloat (c.text) > area, c.tooWide);
        EXPECT_GE (first, 8) << "inside the left margin";
        EXPECT_LT (last, c.width - 8) << "inside the right margin";
        // The glyphs the button shows: the word, cut short with an ellipsis when too wide, never narrowed.
        juce::GlyphArrangement shown;
        shown.addCurtailedLineOfText (font, c.text, 0.0f, 0.0f, area, true);
        const auto box = shown.getBoundingBox (0, -1, true);
        // Text squeezed to fit would pass the margin checks but come out narrower than this.
        EXPECT_NEAR ((float) (last - first + 1), box.getWidth(), 2.0f) << "drawn at the font's full width";
        juce::File ("/tmp/shots").createDirectory();
        const auto file = juce::File ("/tmp/shots").getChildFile (juce::String ("button-text-") + c.text + ".png");
        // A JUCE file stream writes at the end of an existing file, so an old picture has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image.rescaled (c.width * 4, 88), out);
    }
}
