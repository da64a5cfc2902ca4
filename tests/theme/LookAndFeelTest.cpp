/*
 * Tests CustomLookAndFeel at three levels: single controls against stored images, computed
 * colours, fonts and bounds, and a whole window of controls painted at once. Tests that depend on
 * colours create a ScopedThemeFile before the look-and-feel, so the palette is settled when the
 * latter is constructed. Image tests start from a transparent picture and finish drawing before
 * reading it. The golden cases come from one table, which also supplies their test names and file
 * names.
 */
#include "support/GoldenImages.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemeTestSupport.h"
#include "theme/ThemedDrawing.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Goldens live beside this file; VIRODAD_UPDATE_GOLDENS=1 rewrites them.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/theme/golden");
}

// One golden case: the image size, how to paint it, and one pixel to check by value. The probe
// still guards the drawing rules when the goldens are rewritten, since its colour does not come
// from the image file.
struct ControlState
{
    const char* name;
    int width, height;
    std::function<void (CustomLookAndFeel&, juce::Graphics&, juce::Component& host)> draw;
    // A pixel worked out from the drawing rules, and its colour.
    juce::Point<int> probe;
    // Zero switches the pixel check off and leaves the golden comparison alone to judge the case.
    juce::uint32 expected;
};

// Builds a 40 x 40 knob with no text box. The value is set without notification, and dimming goes
// through the slot-muted flag on the slider.
std::unique_ptr<juce::Slider> makeRotary (double value, bool dimmed)
{
    auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    s->setRange (0.0, 1.0);
    s->setValue (value, juce::dontSendNotification);
    s->setBounds (0, 0, 40, 40);
    if (dimmed)
        Virodad::setSlotMuted (*s, true);
    return s;
}

void drawRotary (CustomLookAndFeel& lf, juce::Graphics& g, double value, bool dimmed)
{
    auto s = makeRotary (value, dimmed);
    // Uses the slider's own start and end angles, so the picture follows its rotary range instead
    // of angles repeated here.
    const auto params = s->getRotaryParameters();
    lf.drawRotarySlider (g, 0, 0, 40, 40, static_cast<float> (value), params.startAngleRadians, params.endAngleRadians,
                         *s);
}

const ControlState states[] = {
    {"textButton",
     48,
     24,
     [] (CustomLookAndFeel& lf, juce::Graphics& g, juce::Component&)
     {
         juce::TextButton b;
         b.setBounds (0, 0, 48, 24);
         // Red is passed as the background colour, yet the probe expects a dark grey: the button's
         // face does not follow this argument.
         lf.drawButtonBackground (g, b, juce::Colours::red, false, false);
     },
     {24, 12},
     0xff171717},
    {"textButtonOnHover",
     48,
     24,
     [] (CustomLookAndFeel& lf, juce::Graphics& g, juce::Component&)
     {
         juce::TextButton b;
         b.setBounds (0, 0, 48, 24);
         // Toggled on and hovered, but the centre must keep the same dark colour as in the plain
         // case; differences elsewhere are left to the golden image.
         b.setToggleState (true, juce::dontSendNotification);
         lf.drawButtonBackground (g, b, juce::Colours::red, true, false);
     },
     {24, 12},
     0xff171717},
    {"toggleOff",
     24,
     24,
     [] (CustomLookAndFeel& lf, juce::Graphics& g, juce::Component&)
     {
         juce::ToggleButton b;
         b.setBounds (0, 0, 24, 24);
         lf.drawToggleButton (g, b, false, false);
     },
     {12, 12},
     0xff171717},
    {"comboBox",
     60,
     24,
     [] (CustomLookAndFeel& lf, juce::Graphics& g, juce::Component&)
     {
         juce::ComboBox box;
         box.setLookAndFeel (&lf);
         box.setBounds (0, 0, 60, 24);
         lf.drawComboBox (g, 60, 24, false, 0, 0, 60, 24, box);
         // Undoes the assignment above, so the box no longer refers to the look-and-feel when it
         // is destroyed.
         box.setLookAndFeel (nullptr);
     },
     {10, 12},
     0xff171717},
    {"rotaryMin",
     40,
     40,
     [] (CustomLookAndFeel& lf, juce::Graphics& g, juce::Component&) { drawRotary (lf, g, 0.0, false); },
     {20, 20},
     0},
    {"rotaryHalf",
     40,
     40,
     [] (CustomLookAndFeel& lf, juce::Graphics& g, juce::Component&) { drawRotary (lf, g, 0.5, false); },
     {20, 20},
     0},
    {"rotaryDimmed",
     40,
     40,
     [] (CustomLookAndFeel& lf, juce::Graphics& g, juce::Component&) { drawRotary (lf, g, 0.5, true); },
     {20, 20},
     0},
    {"fader",
     24,
     80,
     [] (CustomLookAndFeel& lf, juce::Graphics& g, juce::Component&)
     {
         juce::Slider s (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
         s.setBounds (0, 0, 24, 80);
         // Property flag that asks the look-and-feel to fill the track from the thumb downwards.
         s.getProperties().set (Virodad::ControlFlags::fillBelowThumb, true);
         // The thumb sits at 40 in a track from 0 to 80, so the filled and the empty half are both
         // visible in the golden.
         lf.drawLinearSlider (g, 0, 0, 24, 80, 40.0f, 0.0f, 80.0f, juce::Slider::LinearVertical, s);
     },
     {12, 70},
     0},
};

juce::Image render (const ControlState& state)
{
    // Declared before the look-and-feel and therefore destroyed after it, so the theme stays in
    // force for the whole life of the object that reads it.
    const VirodadTest::ScopedThemeFile theme; // built-in palette
    CustomLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, state.width, state.height, true);
    juce::Component host;
    {
        juce::Graphics g (image);
        state.draw (lookAndFeel, g, host);
    }
    return image;
}

class LookAndFeelGolden : public ::testing::TestWithParam<ControlState>
{
};

TEST_P (LookAndFeelGolden, MatchesItsGoldenImage)
{
    const auto& state = GetParam();
    const auto image = render (state);
    // The exact pixel is checked first with EXPECT, so a wrong colour still lets the golden
    // comparison run and report too.
    if (state.expected != 0)
    {
        EXPECT_EQ (image.getPixelAt (state.probe.x, state.probe.y).getARGB(), state.expected);
    }

    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile (juce::String (state.name) + ".png")))
        << state.name;
}

// The state's name becomes part of the test name, so names in the table must be unique and use
// only letters, digits or underscores. The same name picks the .png file.
INSTANTIATE_TEST_SUITE_P (Controls, LookAndFeelGolden, ::testing::ValuesIn (states),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (LookAndFeel, ColourIdsFollowThePalette)
{
    const VirodadTest::ScopedThemeFile theme;
    CustomLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId).getARGB(), 0xff00d4ffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff444444u);

    ASSERT_TRUE (
        ThemePalette::loadThemeFile (theme.write (R"({"colors": {"combo": {"outline": {"rgb": "#123456"}}}})")));
    // Loading a theme changes the palette but not the colour ids already copied into this
    // look-and-feel. They keep the old outline until applyThemePalette() copies them again.
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff444444u);
    lookAndFeel.applyThemePalette();
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff123456u);
}

TEST (LookAndFeel, ToggledToggleFillsTheBoxWithTheAccent)
{
    const VirodadTest::ScopedThemeFile theme;
    CustomLookAndFeel lookAndFeel;
    juce::ToggleButton b;
    b.setBounds (0, 0, 24, 24);
    b.setToggleState (true, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, b, false, false);
    }
    // The centre is bounded rather than matched exactly: little red and strong blue tell the
    // accent from the dark grey of the unticked box.
    const auto centre = image.getPixelAt (12, 12);
    EXPECT_LT (centre.getRed(), 0x40);
    EXPECT_GT (centre.getBlue(), 0xe0);
}

TEST (LookAndFeel, SmallRotaryDrawsNothing)
{
    const VirodadTest::ScopedThemeFile theme;
    CustomLookAndFeel lookAndFeel;
    auto s = makeRotary (0.5, false);
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    {
        juce::Graphics g (image);
        // The slider itself is 40 x 40; it is the 8 x 8 area passed here that is too small to draw
        // in.
        lookAndFeel.drawRotarySlider (g, 0, 0, 8, 8, 0.5f, 0.0f, 5.0f, *s);
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST (LookAndFeel, FontsForCompactButtonsAndSliderLabels)
{
    CustomLookAndFeel lookAndFeel;
    juce::TextButton b;
    b.getProperties().set (Virodad::ControlFlags::compactText, true);
    // A button height of 10 gives a 4 px font, a factor of 0.4. At height 2 that would be 0.8, so
    // the lower limit of 1 applies.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (b, 10).getHeight(), 4.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (b, 2).getHeight(), 1.0f);

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    juce::Label label;
    // The label must be a child of the slider, because its parent decides which font rule it gets.
    // It does not have to be visible.
    slider.addChildComponent (label);
    label.setSize (30, 10);
    // 0.72 of the label's height: 10 gives 7.2. A height of 20 would give 14.4, so the check below
    // expects the cap of 11.
    EXPECT_NEAR (lookAndFeel.getLabelFont (label).getHeight(), 7.2f, 1e-4f);
    label.setSize (30, 20);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 11.0f);
}

// A label outside a horizontal slider: fonts above 13 px are fitted to a short
// label, every other font is the label's own.
TEST (LookAndFeel, LabelFontsKeepSmallSizesAndFitLargeOnesToShortLabels)
{
    CustomLookAndFeel lookAndFeel;
    // The rows sit on both sides of two limits. Font 13 is kept even in a label of 12, as it is
    // not above 13. Font 15 in a label of 10 becomes 10 * 0.72 = 7.2 and font 20 in 14 becomes
    // 10.08, while font 15 in a label of 20 stays as it is.
    const struct
    {
        float fontHeight;
        bool bold;
        int labelHeight;
        float drawnHeight;
    } cases[] = {
        {10.0f, false, 20, 10.0f}, {10.0f, true, 10, 10.0f}, {13.0f, false, 20, 13.0f}, {13.0f, true, 12, 13.0f},
        {15.0f, false, 10, 7.2f},  {15.0f, true, 20, 15.0f}, {20.0f, false, 14, 10.08f},
    };
    for (const auto& c : cases)
    {
        juce::Label label;
        label.setFont (juce::Font (c.fontHeight, c.bold ? juce::Font::bold : juce::Font::plain));
        label.setSize (40, c.labelHeight);
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_NEAR (font.getHeight(), c.drawnHeight, 1e-4f) << c.fontHeight << " in " << c.labelHeight;
        // Bold is compared just for rows that keep the label's own font; the refitted ones, 15 in
        // 10 and 20 in 14, are left out.
        if (c.fontHeight <= 13.0f || c.labelHeight > 14)
        {
            EXPECT_EQ (font.isBold(), c.bold) << c.fontHeight << " in " << c.labelHeight;
        }
    }
}

TEST (LookAndFeel, ComboTextAndTooltipPlacement)
{
    CustomLookAndFeel lookAndFeel;
    juce::ComboBox box;
    juce::Label label;
    // A box 10 px wide leaves no room for text beside the arrow, so the label's width is held at 1
    // instead of going to zero or below.
    box.setBounds (0, 0, 10, 20);
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getWidth(), 1);
    EXPECT_EQ (label.getHeight(), 15);

    const juce::Rectangle<int> area (0, 0, 1000, 800);
    // With the pointer at x = 900 of 1000 the tip must end to its left. At x = 100 it goes to the
    // right, starting 32 px away at 132.
    const auto right = lookAndFeel.getTooltipBounds ("tip", {900, 400}, area);
    EXPECT_LT (right.getRight(), 900);
    const auto left = lookAndFeel.getTooltipBounds ("tip", {100, 400}, area);
    EXPECT_EQ (left.getX(), 132);
    // The area is smaller than the text needs, so the bounds have to be shrunk as well as moved to
    // stay inside.
    const auto tiny = lookAndFeel.getTooltipBounds ("a long tip text", {5, 5}, {0, 0, 20, 10});
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 20, 10).contains (tiny));
}

TEST (LookAndFeel, TabbedPopupTextSplitsOffTheShortcut)
{
    const VirodadTest::ScopedThemeFile theme;
    CustomLookAndFeel lookAndFeel;
    int plainW = 0, plainH = 0, tabW = 0, tabH = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Name", false, 20, plainW, plainH);
    lookAndFeel.getIdealPopupMenuItemSize ("Name\tCtrl+N", false, 20, tabW, tabH);
    // A shortcut after the tab widens the item by at least one item height beyond the plain name,
    // which keeps the two texts apart.
    EXPECT_GE (tabW, plainW + tabH);
}
} // namespace

namespace
{
// Every standard control painted through the look-and-feel, as the main
// window does: nothing may throw, assert or leave the image blank.
TEST (LookAndFeel, PaintsAWindowOfStandardControls)
{
    const VirodadTest::ScopedThemeFile theme;
    CustomLookAndFeel lookAndFeel;
    juce::Component root;
    // Set on the root alone; the children added below inherit it through their parent.
    root.setLookAndFeel (&lookAndFeel);
    root.setSize (400, 300);

    juce::TextButton text ("Text");
    juce::ToggleButton toggle ("Toggle");
    juce::ComboBox combo;
    combo.addItem ("One", 1);
    combo.setSelectedId (1);
    juce::Slider rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    juce::Label label ("l", "Label");
    juce::TextEditor editor;
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    // The last argument hands the new page component to the tabs, which delete it.
    tabs.addTab ("First", juce::Colours::black, new juce::Component(), true);
    tabs.addTab ("Second", juce::Colours::black, new juce::Component(), true);
    juce::TableHeaderComponent header;
    header.addColumn ("Name", 1, 100);
    header.setSortColumnId (1, true);
    juce::ScrollBar scroll (true);
    scroll.setRangeLimits (0, 100);
    scroll.setCurrentRange (10, 20);

    juce::Component* children[] = {&text,  &toggle, &combo, &rotary, &horizontal, &fader,
                                   &label, &editor, &tabs,  &header, &scroll};
    int y = 0;
    for (auto* c : children)
    {
        root.addAndMakeVisible (c);
        // Stacks the controls in rows 26 px apart. The fader, knob, scroll bar and tabs need other
        // shapes and are moved to the right once the loop is done, so these lines must stay after
        // it.
        c->setBounds (0, y, 200, 24);
        y += 26;
    }
    fader.setBounds (220, 0, 24, 120);
    rotary.setBounds (260, 0, 48, 48);
    scroll.setBounds (380, 0, 10, 200);
    tabs.setBounds (220, 150, 170, 80);

    // Paints root and its children into an image without a window on screen.
    const auto image = root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f);
    int painted = 0;
    // Taking each fourth pixel both ways gives 100 x 75 = 7500 samples, of which more than 500
    // must be painted.
    for (int py = 0; py < image.getHeight(); py += 4)
        for (int px = 0; px < image.getWidth(); px += 4)
            painted += image.getPixelAt (px, py).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (painted, 500);
    root.setLookAndFeel (nullptr);
}
} // namespace

namespace
{
TEST (LookAndFeel, FaderFillBelowTheThumbIsClampedToTheTrack)
{
    const VirodadTest::ScopedThemeFile theme;
    CustomLookAndFeel lookAndFeel;
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setBounds (0, 0, 24, 80);
    fader.getProperties().set (Virodad::ControlFlags::fillBelowThumb, true);
    // A transparent thumb cannot cover the track, so the probed pixels show the fill or the bare
    // track.
    fader.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);

    // Draws the fader with the thumb at thumbPos and returns the pixel on its centre line at
    // height y. The track's limits stay 0 and 80, so the calls below with -20 and 120 place the
    // thumb 20 px above and 40 px below it.
    auto trackPixelAt = [&] (float thumbPos, int y)
    {
        juce::Image image (juce::Image::ARGB, 24, 80, true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawLinearSlider (g, 0, 0, 24, 80, thumbPos, 0.0f, 80.0f, juce::Slider::LinearVertical, fader);
        }
        return image.getPixelAt (12, y);
    };
    // Thumb above the track: the accent fills it from the top.
    EXPECT_GT (trackPixelAt (-20.0f, 10).getBlue(), 0xc0);
    // Thumb below the track: no fill, only the dark track.
    EXPECT_LT (trackPixelAt (120.0f, 10).getBlue(), 0x30);
    // A second look near the lower end: with the fill starting below the track, nothing of it may
    // show there either.
    EXPECT_LT (trackPixelAt (120.0f, 70).getBlue(), 0x30);
}
} // namespace
