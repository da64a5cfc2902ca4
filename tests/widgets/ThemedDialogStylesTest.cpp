/*
 * Applies each dialog style to a plain JUCE control and reads back the colours, fonts and settings
 * it left there. The expected values are fixed numbers, so they hold only against the built-in
 * palette, which the fixture restores before each test. The last test changes a shared typography
 * choice and checks that the free font function and the look and feel both follow it.
 */
#include "widgets/ThemedDialogStyles.h"

#include "theme/ControlDrawing.h"
#include "widgets/ThemedDialogLookAndFeel.h"

#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

// Against the built-in palette: dialog title text d2d2d2, subdued text
// 717171, input background 101010, dark accent 14324a, OK text dddddd,
// background 1a1a1a; combo outline 444444; primary accent 00d4ff.
namespace
{
using namespace Virodad::ThemedDialog;

// The palette is shared state, so without the reset a theme set by an earlier test would change
// the colours expected here.
class ThemedDialogStyles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows(); // a control opens the display
        ThemePalette::resetToDefaultsForTesting();
    }
};

// Allows one step per colour channel, because a computed shade may be rounded or cut: 38.96 can
// end as 38 or 39, and both pass against 26 hex, which is 38. Alpha is not computed and has to
// match exactly.
void expectNear (juce::Colour actual, juce::uint32 expected, const char* what)
{
    const juce::Colour e (expected);
    EXPECT_NEAR (actual.getRed(), e.getRed(), 1) << what;
    EXPECT_NEAR (actual.getGreen(), e.getGreen(), 1) << what;
    EXPECT_NEAR (actual.getBlue(), e.getBlue(), 1) << what;
    EXPECT_EQ (actual.getAlpha(), e.getAlpha()) << what;
}

// Each kind sets colour, height and weight together. Kinds 0 and 1 differ only in colour, while 2
// and 3 are bold and differ only in height.
TEST_F (ThemedDialogStyles, LabelKinds)
{
    const struct
    {
        int kind;
        juce::uint32 colour;
        float height;
        bool bold;
    } cases[] = {
        {0, 0xff717171, 13.0f, false},
        {1, 0xffd2d2d2, 13.0f, false},
        {2, 0xffd2d2d2, 14.0f, true},
        {3, 0xffd2d2d2, 16.0f, true},
    };
    for (const auto& c : cases)
    {
        juce::Label label;
        styleLabel (label, c.kind);
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), c.colour) << c.kind;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.height) << c.kind;
        EXPECT_EQ (label.getFont().isBold(), c.bold) << c.kind;
    }
    // An unknown kind has to leave the label as it was. The red and JUCE's own default height of
    // 15 would both show a change, since none of the kinds above uses them.
    juce::Label untouched;
    untouched.setColour (juce::Label::textColourId, juce::Colours::red);
    styleLabel (untouched, 7);
    EXPECT_EQ (untouched.findColour (juce::Label::textColourId), juce::Colours::red);
    EXPECT_FLOAT_EQ (untouched.getFont().getHeight(), 15.0f);
}

// Both button text colours are checked on the primary button, so its text stays the same when it
// is toggled. The factor of 0.45 gives 95.4 and 114.75, close to 5f and 73 hex.
TEST_F (ThemedDialogStyles, ButtonsComboBoxesAndTextFields)
{
    juce::TextButton primary, secondary;
    stylePrimaryButton (primary);
    styleSecondaryButton (secondary);
    // 00d4ff at 0.45 of its brightness: 0, 212 x 0.45, 255 x 0.45.
    expectNear (primary.findColour (juce::TextButton::buttonColourId), 0xff005f73, "primary");
    EXPECT_EQ (primary.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffddddddu);
    EXPECT_EQ (primary.findColour (juce::TextButton::textColourOnId).getARGB(), 0xffddddddu);
    // 1a brightened by 0.06: 255 - 229 / 1.06 = 38.96.
    expectNear (secondary.findColour (juce::TextButton::buttonColourId), 0xff262626, "secondary");
    EXPECT_EQ (secondary.findColour (juce::TextButton::textColourOffId).getARGB(), 0xff717171u);

    // Shares its background, outline and text colours with the text fields below, so the two look
    // alike side by side in a dialog.
    juce::ComboBox box;
    box.addItem ("One", 1);
    styleComboBox (box);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff101010u);
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff444444u);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId).getARGB(), 0xffd2d2d2u);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId).getARGB(), 0xff717171u);
    EXPECT_EQ (box.getJustificationType(), juce::Justification::centred);

    // The field already holds text when it is styled, as an editor styled late would. Return
    // starts a new line only in the multi-line form; in a single-line field it stays free for
    // other use.
    for (const bool multiLine : {false, true})
    {
        juce::TextEditor editor;
        editor.setText ("typed before");
        styleTextEditor (editor, multiLine);
        EXPECT_EQ (editor.isMultiLine(), multiLine);
        EXPECT_EQ (editor.getReturnKeyStartsNewLine(), multiLine);
        EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 13.0f);
        EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff101010u);
        EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId).getARGB(), 0xff444444u);
        EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0xff00d4ffu);
        EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId).getARGB(), 0xffd2d2d2u);
        EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff14324au);
        EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId).getARGB(), 0xffd2d2d2u);
    }
}
// The dialogs' combo boxes and menus follow their own typography choice;
// "inherit" (and the texts that mean it) keep the default typeface.
TEST_F (ThemedDialogStyles, ComboAndMenuFontFollowTheDialogTypographyChoice)
{
    // Read before any choice is made, to give the typeface that the inheriting choices must come
    // back to.
    const auto defaultFace = juce::Font (13.0f).getTypefaceName();
    LookAndFeel look;
    juce::ComboBox box;
    struct Case
    {
        const char* choice;
        bool embeddedFira;
    };
    // The first cases alternate between the embedded face and the default, so a choice that only
    // worked in one direction would fail. The last one inherits again, which keeps the shared
    // setting from carrying the embedded face into later tests.
    for (const auto& c : {Case{"firaSans", true}, Case{"Follow Global UI Typography", false},
                          Case{"Fira Sans (Embedded)", true}, Case{"", false}, Case{"inherit", false}})
    {
        setComboBoxTypography (c.choice);
        const auto font = Virodad::dialogComboFont();
        // The choice changes the typeface only and never the height.
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f) << c.choice;
        if (c.embeddedFira)
            EXPECT_TRUE (font.getTypefaceName().containsIgnoreCase ("Fira")) << c.choice << ": " << font.getTypefaceName();
        else
            EXPECT_EQ (font.getTypefaceName(), defaultFace) << c.choice;
        // Menus and combo boxes take their face from the same choice, so an open list matches the
        // box it belongs to.
        EXPECT_EQ (look.getPopupMenuFont().getTypefaceName(), font.getTypefaceName()) << c.choice;
        EXPECT_EQ (look.getComboBoxFont (box).getTypefaceName(), font.getTypefaceName()) << c.choice;
    }
}
} // namespace
