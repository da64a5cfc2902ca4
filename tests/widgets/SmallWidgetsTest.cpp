/*
 * Tests the playback time display, the small glyph buttons, the shortcut text added to tooltips
 * and the mixer button. Components are painted into images without being shown in a window, then
 * compared with stored golden images or probed at single pixels. Repaint counters show whether a
 * call really changed something. The palette and the shortcut text provider are shared between
 * tests, so tests that depend on them set them first, and the provider is cleared again
 * afterwards.
 */
#include "widgets/CommandShortcuts.h"
#include "widgets/GlyphButtons.h"
#include "widgets/PlaybackTimeDisplay.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Built from the source folder given at compile time, so the tests find the images from any
// working directory.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

// The image starts fully transparent, so areas the component leaves unpainted stay transparent.
// The component needs a size above zero first.
juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Pixels clearly drawn (alpha above a quarter) inside the image.
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background)
{
    // Grows from the first pixel found; with no ink it stays empty, with width and height 0.
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs ((int) p.getBrightness() * 255 - (int) background.getBrightness() * 255) > 60
                || std::abs ((int) p.getRed() - (int) background.getRed()) > 60)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({x, y, 1, 1});
        }
    return ink;
}

TEST (PlaybackTimeDisplay, TextsOfBothModes)
{
    // 75.25 s is 1 minute, 15 seconds and 250 milliseconds.
    EXPECT_EQ (PlaybackTimeDisplay::timeTexts (75.25), juce::StringArray ({"01", "15", "250"}));
    // Minutes do not roll over into hours: 3725 = 62 x 60 + 5.
    EXPECT_EQ (PlaybackTimeDisplay::timeTexts (3725.0), juce::StringArray ({"62", "05", "000"}));
    EXPECT_EQ (PlaybackTimeDisplay::barTexts (12, 3), juce::StringArray ({"12", "03"}));
}

TEST (PlaybackTimeDisplay, RepaintsOnlyWhenThePositionMovesAndClickSwitchesMode)
{
    PlaybackTimeDisplay display;
    display.setSize (200, 40);
    // Setting the size may already have asked for repaints, so the counts below are relative to
    // this one.
    const int before = display.getRepaintRequestCount();
    // These are the values the display starts with, so nothing has moved.
    display.setPosition (0.0, 1, 1);
    EXPECT_EQ (display.getRepaintRequestCount(), before);
    display.setPosition (1.5, 1, 3);
    EXPECT_EQ (display.getRepaintRequestCount(), before + 1);
    display.setPosition (1.5, 1, 3);
    EXPECT_EQ (display.getRepaintRequestCount(), before + 1);
    display.mouseDown (VirodadTest::mouseEventOn (display, {5.0f, 5.0f}));
    EXPECT_TRUE (display.isShowingBars());

    // An unknown family falls back to "interface", so naming that family afterwards changes
    // nothing and asks for no repaint.
    display.setFontFamily ("Comic Sans");
    EXPECT_EQ (display.getFontFamily(), "interface");
    const int now = display.getRepaintRequestCount();
    display.setFontFamily ("interface");
    EXPECT_EQ (display.getRepaintRequestCount(), now);
}

// The preferences hand over the stored choice text; only a new family key
// rebuilds the digits, at full size when they fit and shrunk when not.
TEST (PlaybackTimeDisplay, AFontChoiceRebuildsTheDigitsOnlyWhenItsFamilyChanges)
{
    PlaybackTimeDisplay display;
    display.setSize (400, 40);
    const auto interfaceFace = display.getMainFont().getTypefaceName();
    struct Case
    {
        const char* choice;
        const char* family;
        bool repaints;
    } cases[] = {
        {" ORBITRON ", "orbitron", true},
        {"orbitron", "orbitron", false},
        {"Silkscreen", "silkscreen", true},
        {"Some font we do not ship", "interface", true},
        {"", "interface", false},
    };
    // The rows build on each other, because each starts from the family the row before left
    // behind. Spaces and case are ignored in the choice. The empty text repaints nothing only
    // because the unknown font before it has already led to "interface".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choice);
        const int before = display.getRepaintRequestCount();
        display.setFontFamily (c.choice);
        EXPECT_EQ (display.getFontFamily(), c.family);
        EXPECT_EQ (display.getRepaintRequestCount(), before + (c.repaints ? 1 : 0));
        // 400 pixels are wide enough for each family here, so none is shrunk.
        EXPECT_FLOAT_EQ (display.getMainFont().getHeight(), PlaybackTimeDisplay::baseHeight);
    }
    display.setFontFamily ("orbitron");
    EXPECT_NE (display.getMainFont().getTypefaceName(), interfaceFace) << "the family's own face";
    display.setSize (50, 40);
    const float narrow = display.getMainFont().getHeight();
    EXPECT_LT (narrow, PlaybackTimeDisplay::baseHeight);
    // A family change at this width must measure the new digits again; going back to the base
    // height would let them overflow.
    display.setFontFamily ("sixtyfour");
    EXPECT_LT (display.getMainFont().getHeight(), PlaybackTimeDisplay::baseHeight) << "fitted to the width again";
}

TEST (PlaybackTimeDisplay, NarrowDisplayShrinksTheDigitsNeverBelowATenth)
{
    PlaybackTimeDisplay display;
    display.setSize (400, 40);
    const float full = display.getMainFont().getHeight();
    EXPECT_FLOAT_EQ (full, PlaybackTimeDisplay::baseHeight);
    display.setSize (60, 40);
    EXPECT_LT (display.getMainFont().getHeight(), full);
    display.setSize (1, 40);
    // One pixel can hold no digits, so the lower limit applies. The 0.01 allows for float
    // rounding.
    EXPECT_GE (display.getMainFont().getHeight(), 0.1f * PlaybackTimeDisplay::baseHeight - 0.01f);
    // The height is worked out from the base each time, not from the last shrunk height, so
    // widening brings the full size back.
    display.setSize (400, 40);
    EXPECT_FLOAT_EQ (display.getMainFont().getHeight(), full);
}

TEST (PlaybackTimeDisplay, GoldensOfBothModes)
{
    VirodadTest::prepareDesktopForWindows();
    // The palette is one shared instance; colours from a theme loaded earlier would alter the
    // painted image.
    ThemePalette::resetToDefaultsForTesting();
    PlaybackTimeDisplay display;
    display.setSize (180, 44);
    // Time and bar position are set in one call, so the click below needs no new position to show
    // bar 12, beat 3.
    display.setPosition (75.25, 12, 3);
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (display), goldenFolder().getChildFile ("timeDisplayTime.png")));
    display.mouseDown (VirodadTest::mouseEventOn (display, {5.0f, 5.0f}));
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (display), goldenFolder().getChildFile ("timeDisplayBars.png")));
}

TEST (GlyphButtons, GlyphSizesHaveTheirCaps)
{
    struct Case
    {
        int w, h;
        float zoom, popOut, plus;
    };
    // At a width of 7 the zoom and pop-out glyphs vanish, while the plus keeps arms of 4. The caps
    // are already reached at 20 x 20: 64 x 48 gives the same 11, 13 and 12.
    const Case cases[] = {{7, 20, 0, 0, 4}, {8, 8, 6, 6, 4}, {20, 20, 11, 13, 12}, {64, 48, 11, 13, 12}, {12, 16, 9, 10, 6}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (Virodad::zoomToFitGlyphSize (c.w, c.h), c.zoom) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (Virodad::popOutGlyphSize (c.w, c.h), c.popOut) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (Virodad::plusArmLength (c.w, c.h), c.plus) << c.w << "x" << c.h;
    }
}

// One golden image case. It holds a function that makes the button instead of the button itself,
// because the table below is built before main runs, when JUCE is not yet set up for components.
struct GlyphState
{
    // Used for both the image file and the test name, so it must be unique and hold only
    // characters Google Test accepts in names.
    const char* name;
    std::function<std::unique_ptr<juce::Button>()> make;
    int w, h;
};

// The "On" rows set the toggle state without notification, so only the look changes and no click
// handler runs. They convert the pointer by hand because the lambda's result is the base button
// type.
const GlyphState glyphStates[] = {
    {"zoomToFit12", [] { return std::make_unique<Virodad::ZoomToFitButton>(); }, 12, 12},
    {"zoomToFit24", [] { return std::make_unique<Virodad::ZoomToFitButton>(); }, 24, 24},
    {"zoomToFitOn48", [] { auto b = std::make_unique<Virodad::ZoomToFitButton>(); b->setToggleState (true, juce::dontSendNotification); return std::unique_ptr<juce::Button> (std::move (b)); }, 48, 32},
    {"popOut14", [] { return std::make_unique<Virodad::PopOutGlyphButton>(); }, 14, 14},
    {"popOut40", [] { return std::make_unique<Virodad::PopOutGlyphButton>(); }, 40, 40},
    {"plus20", [] { return std::make_unique<Virodad::PlusGlyphButton>(); }, 20, 20},
    {"plus48", [] { return std::make_unique<Virodad::PlusGlyphButton>(); }, 48, 48},
    {"recordArmOff", [] { return std::make_unique<Virodad::RecordArmButton>(); }, 20, 14},
    {"recordArmOn", [] { auto b = std::make_unique<Virodad::RecordArmButton>(); b->setToggleState (true, juce::dontSendNotification); return std::unique_ptr<juce::Button> (std::move (b)); }, 20, 14},
};

class GlyphGolden : public ::testing::TestWithParam<GlyphState>
{
};

TEST_P (GlyphGolden, MatchesItsGoldenImage)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    // Declared before the button so that it outlives it: the button refers to the look without
    // owning it.
    CustomLookAndFeel look;
    const auto& state = GetParam();
    auto button = state.make();
    button->setLookAndFeel (&look);
    button->setSize (state.w, state.h);
    const auto image = paint (*button);
    button->setLookAndFeel (nullptr);
    // The row "plus20" is compared with "glyph-plus20.png".
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile (juce::String ("glyph-") + state.name + ".png")))
        << state.name;
}

// Names each case after its row instead of its index, so a failure shows which glyph differs.
INSTANTIATE_TEST_SUITE_P (Widgets, GlyphGolden, ::testing::ValuesIn (glyphStates),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (GlyphButtons, LargeGlyphsStayWithinTheirCaps)
{
    VirodadTest::prepareDesktopForWindows();
    Virodad::PopOutGlyphButton popOut;
    popOut.setSize (80, 80);
    const auto ink = inkBounds (paint (popOut), juce::Colours::transparentBlack);
    // 13 is the cap of the pop-out glyph; 3 more pixels are allowed for what is drawn past that
    // size. Without a cap, the glyph could grow with the 80 pixel button.
    EXPECT_LE (ink.getWidth(), 13 + 3);
    EXPECT_LE (ink.getHeight(), 13 + 3);
}

TEST (GlyphButtons, RecordArmPainterAt20By14)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& buttons = ThemePalette::instance().app.trackButtons;
    juce::Image image (juce::Image::ARGB, 20, 14, true);
    {
        // The drawing context ends with this block, before the pixels are read.
        juce::Graphics g (image);
        Virodad::drawRecordArmButton (g, {0.0f, 0.0f, 20.0f, 14.0f}, true, false, 2.0f);
    }
    // The dot is 6.72 px across, centred: its middle is the arm colour, 4 px
    // left of the centre is the plain fill.
    EXPECT_EQ (image.getPixelAt (10, 7).getARGB(), buttons.recordArmOn.getARGB());
    // The dot has a radius of 3.36 around x = 10 and so starts at 6.64; pixel 5 ends at 6 and is
    // clear of it.
    EXPECT_EQ (image.getPixelAt (5, 7).getARGB(), buttons.muteSoloOff.getARGB());
    // The border is wider than one pixel, so row 0 is covered in full and shows the pure colour
    // without blending.
    EXPECT_EQ (image.getPixelAt (10, 0).getARGB(), buttons.recordArmOn.getARGB()); // 1.05 px border
}

TEST (GlyphButtons, ZoomToFitNamesItsCommandAndTakesNoFocus)
{
    Virodad::ZoomToFitButton button;
    // A click must not take the keyboard focus away from the view being zoomed.
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());
    // The provider serves the whole program, so it is cleared at the end of the test; otherwise
    // later tooltips would still get this text.
    Virodad::setShortcutTextProvider ([] (const juce::String& id) { return id == "view.zoomToFit" ? "Ctrl+0" : ""; });
    // The button carries its own command id, which is how the lookup finds Ctrl+0. The shortcut
    // goes at the end of the first line, before the explanation.
    EXPECT_EQ (Virodad::withShortcutForComponent (button.getTooltip(), button),
               "Zoom to Fit (Ctrl+0)\nFrames the selection, or everything. Click again to go back.");
    Virodad::setShortcutTextProvider ({});
}

TEST (CommandShortcuts, DecorationCases)
{
    Virodad::setShortcutTextProvider ([] (const juce::String& id) { return id == "file.save" ? "Ctrl+S" : ""; });
    juce::Component c;
    struct Case
    {
        juce::String tooltip, command, expected;
    };
    // An empty tooltip stays empty even when the command has a key. A command without a key, or no
    // command at all, adds no empty brackets.
    const Case cases[] = {{"Save", "file.save", "Save (Ctrl+S)"},
                          {"Save\nWrites the project", "file.save", "Save (Ctrl+S)\nWrites the project"},
                          {"", "file.save", ""},
                          {"Open", "file.open", "Open"},
                          {"Save", "", "Save"}};
    for (const auto& k : cases)
    {
        // One component serves all rows, so each call replaces the id before it. The last row's
        // empty id removes the property, which the check after the loop relies on.
        Virodad::setCommandIdProperty (c, k.command);
        EXPECT_EQ (Virodad::withShortcutForComponent (k.tooltip, c), k.expected) << k.tooltip;
        EXPECT_EQ (Virodad::withShortcutForCommand (k.tooltip, k.command), k.expected) << k.tooltip;
    }
    EXPECT_FALSE (c.getProperties().contains ("virodadCommandId"));
    Virodad::setShortcutTextProvider ({});
    // With no provider set, the tooltip comes back unchanged.
    EXPECT_EQ (Virodad::withShortcutForCommand ("Save", "file.save"), "Save");
}

TEST (MixerStyleButton, OnlyOneImageMeansTextInBothStates)
{
    MixerStyleButton button (juce::Colours::red, "M");
    button.setButtonText ("M");
    button.setSize (24, 18);
    juce::Image on (juce::Image::ARGB, 8, 8, true);
    // Only the image for the on state is set; a single image is not enough to replace the text.
    button.onImage = on;
    const auto offLook = paint (button);
    button.setToggleState (true, juce::dontSendNotification);
    const auto onLook = paint (button);
    // Text is drawn (light pixels at the centre) in both states.
    EXPECT_GT (offLook.getPixelAt (12, 9).getBrightness(), 0.3f);
    // Pixel (1, 1) lies in the corner, away from the centred letter, so it shows the red fill of
    // the on state.
    EXPECT_GT (onLook.getPixelAt (1, 1).getRed(), 200);
}
} // namespace
