#include "widgets/MidiEffectPanels.h"

#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace
{
template <typename Panel>
juce::Image paintPanel (Panel& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    panel.paint (g);
    return image;
}

TEST (HumanizerPanel, TwoDividersAtThirdsOfTheContentOnlyWhileExpanded)
{
    ThemePalette::resetToDefaultsForTesting();
    HumanizerMidiEffect panel;
    panel.setBounds (0, 0, 301, 100);
    // Content right of the 22 px sidebar: x 26..297 (width 271), y 2..96; thirds by integer division: 90, 26 + 2 x 90.
    const auto xs = panel.dividerXs();
    EXPECT_EQ (xs[0], 26 + 90);
    EXPECT_EQ (xs[1], 26 + 180);

    const auto expanded = paintPanel (panel);
    const auto plain = expanded.getPixelAt (xs[0] + 5, 60);
    for (const int x : xs)
    {
        EXPECT_NE (expanded.getPixelAt (x, 60).getARGB(), plain.getARGB()) << x;
        EXPECT_EQ (expanded.getPixelAt (x, 2 + 2).getARGB(), expanded.getPixelAt (x + 5, 4).getARGB())
            << "starts 4 below the content top";
        EXPECT_EQ (expanded.getPixelAt (x, 94).getARGB(), expanded.getPixelAt (x + 5, 94).getARGB())
            << "ends 4 above the content bottom";
    }

    panel.collapsed = true;
    const auto collapsed = paintPanel (panel);
    EXPECT_EQ (collapsed.getPixelAt (xs[0], 60).getARGB(), collapsed.getPixelAt (xs[0] + 5, 60).getARGB());
}

namespace
{
juce::Image paintPreview (const HumanizerSectionVisualizer& preview)
{
    juce::Image image (juce::Image::ARGB, preview.getWidth(), preview.getHeight(), true);
    juce::Graphics g (image);
    const_cast<HumanizerSectionVisualizer&> (preview).paintEntireComponent (g, true);
    return image;
}

bool isNote (juce::Colour c) { return c.getSaturation() > 0.35f && c.getBrightness() > 0.3f; }

// Where each run of a note's pixels on row y starts.
std::vector<int> noteColumns (const juce::Image& image, int y)
{
    std::vector<int> xs;
    bool inside = false;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const bool note = isNote (image.getPixelAt (x, y));
        if (note && !inside)
            xs.push_back (x);
        inside = note;
    }
    return xs;
}
} // namespace

// A tall panel shows a preview under each column's knobs; a short one none.
TEST (HumanizerPanel, ColumnsShowTheirPreviewOnlyWhenTallEnough)
{
    ThemePalette::resetToDefaultsForTesting();
    HumanizerMidiEffect panel;
    panel.setBounds (0, 0, 270, 320);
    for (int s = 0; s < 3; ++s)
    {
        const auto& preview = panel.getSectionVisualizer (s);
        EXPECT_TRUE (preview.isVisible()) << s;
        EXPECT_GE (preview.getHeight(), 16) << s;
        EXPECT_LE (preview.getHeight(), 44) << s;
        EXPECT_EQ (panel.getSectionTitle (s).getText(), juce::String (std::array{"Timing", "Velocity", "Length"}[(size_t) s]));
        EXPECT_GT (preview.getY(), panel.getSectionTitle (s).getBottom()) << "below the column's controls";
    }
    panel.setBounds (0, 0, 270, 250);
    for (int s = 0; s < 3; ++s)
        EXPECT_FALSE (panel.getSectionVisualizer (s).isVisible()) << s;
    panel.collapsed = true;
    panel.setBounds (0, 0, 270, 320);
    panel.resized();
    EXPECT_FALSE (panel.getSectionTitle (0).isVisible());
    EXPECT_FALSE (panel.getSectionVisualizer (0).isVisible());
}

// With every value 0 the timing dots sit on their six grid lines; a full
// shift moves each 0.4 of a cell right; the seed alone redraws the scatter.
TEST (HumanizerSectionVisualizer, TimingDotsLeaveTheirGridLinesByShiftAndRandomness)
{
    ThemePalette::resetToDefaultsForTesting();
    HumanizerSectionVisualizer preview (HumanizerSectionVisualizer::timing);
    preview.setBounds (0, 0, 130, 40);
    const int mid = 5 + 30 / 2;
    const float cell = 120.0f / 6.0f;
    auto centres = [&] {
        std::vector<float> out;
        const auto image = paintPreview (preview);
        for (int x0 : noteColumns (image, mid))
        {
            int x1 = x0;
            while (x1 + 1 < image.getWidth() && isNote (image.getPixelAt (x1 + 1, mid)))
                ++x1;
            out.push_back ((float) (x0 + x1 + 1) / 2.0f);
        }
        return out;
    };
    auto still = centres();
    ASSERT_EQ (still.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR (still[(size_t) i], 5.0f + ((float) i + 0.5f) * cell, 1.0f) << i;

    preview.setValues (1.0f, 0.0f, 0);
    const auto shifted = centres();
    ASSERT_FALSE (shifted.empty());
    EXPECT_NEAR (shifted.front(), 5.0f + 0.5f * cell + 0.4f * cell, 2.0f) << "dot joined by its line: the run ends at the dot";

    preview.setValues (0.0f, 1.0f, 3);
    const auto seeded = paintPreview (preview);
    preview.setValues (0.0f, 1.0f, 4);
    const auto other = paintPreview (preview);
    preview.setValues (0.0f, 1.0f, 3);
    const auto again = paintPreview (preview);
    int differ = 0, same = 0;
    for (int x = 0; x < seeded.getWidth(); ++x)
    {
        differ += seeded.getPixelAt (x, mid) != other.getPixelAt (x, mid) ? 1 : 0;
        same += seeded.getPixelAt (x, mid) != again.getPixelAt (x, mid) ? 1 : 0;
    }
    EXPECT_GT (differ, 0);
    EXPECT_EQ (same, 0);
}

TEST (HumanizerSectionVisualizer, VelocityBarsStandAtSixtyTwoPercentAndClampAtFourPercent)
{
    ThemePalette::resetToDefaultsForTesting();
    HumanizerSectionVisualizer preview (HumanizerSectionVisualizer::velocity);
    preview.setBounds (0, 0, 130, 110);
    const float top = 5.0f, height = 100.0f;
    auto barTop = [&] (const juce::Image& image) {
        const int x = (int) (5.0f + 0.5f * 120.0f / 6.0f);
        for (int y = 0; y < image.getHeight(); ++y)
            if (isNote (image.getPixelAt (x, y)))
                return y;
        return -1;
    };
    EXPECT_NEAR (barTop (paintPreview (preview)), top + height - 0.62f * height, 1.5f);
    preview.setValues (-64.0f / 127.0f, 0.0f, 0);
    EXPECT_NEAR (barTop (paintPreview (preview)), top + height - (0.62f - 64.0f / 127.0f) * height, 1.5f);
    preview.setValues (-1.0f, 0.0f, 0);
    EXPECT_NEAR (barTop (paintPreview (preview)), top + height - 0.04f * height, 1.5f) << "never below 4 %";
}

struct RangeCase
{
    int lo, hi, first, count;
};

TEST (ScaleChordKeyboard, TheWantedRangeCoversTheLitNotesInWholeOctaves)
{
    for (const auto& c : std::vector<RangeCase>{
             {60, 64, 48, 24},  // two octaves at least
             {0, 0, 0, 24},     // lo - 2 below zero counts as 0
             {2, 40, 0, 48},
             {30, 100, 24, 84},
             {120, 127, 96, 24}, // moved down by octaves to end by note 128
             {10, 127, 0, 120},  // cut to whole octaves below 128
         })
    {
        const auto r = ScaleChordKeyboard::wantedRange (c.lo, c.hi);
        EXPECT_EQ (r.first, c.first) << c.lo << ".." << c.hi;
        EXPECT_EQ (r.count, c.count) << c.lo << ".." << c.hi;
    }
}

// Through the panel's live feed: each refresh hands the levels over and
// moves the shown range.
TEST (ScaleChordPanel, TheRangeJumpsToOutsideNotesAtOnceAndShrinksOnlyAfterThirtyRefreshes)
{
    ScaleChordMidiEffect panel;
    panel.setBounds (0, 0, 340, 200);
    const auto& k = panel.getKeyboard();
    std::array<float, 128> levels{};
    panel.setNoteLevels (levels.data());
    EXPECT_EQ (k.firstNote, 36);
    EXPECT_FALSE (k.lit);
    levels[60] = 0.9f;
    panel.setNoteLevels (levels.data());
    EXPECT_TRUE (k.lit);
    // 60 is inside the idle 36..71: the smaller range waits for the 30th refresh.
    for (int i = 2; i < ScaleChordKeyboard::holdRefreshes; ++i)
    {
        panel.setNoteLevels (levels.data());
        ASSERT_EQ (k.firstNote, 36) << i;
    }
    panel.setNoteLevels (levels.data());
    EXPECT_EQ (k.firstNote, 48);
    EXPECT_EQ (k.keyCount, 24);
    EXPECT_FALSE (panel.updateKeyboardRange()) << "the wanted range is shown";
    // A note beyond the shown keys moves the range at once.
    levels[100] = 0.5f;
    panel.setNoteLevels (levels.data());
    EXPECT_EQ (k.firstNote, 48);
    EXPECT_EQ (k.keyCount, 60);
    // Bypassed: dark and back to the idle range at once, whatever arrives.
    panel.setBypassed (true);
    panel.setNoteLevels (levels.data());
    EXPECT_FALSE (k.lit);
    EXPECT_EQ (k.levels[60], 0.0f);
    EXPECT_EQ (k.firstNote, 36);
    EXPECT_EQ (k.keyCount, 36);
    panel.setNoteLevels (levels.data());
    EXPECT_FALSE (k.lit);
}

TEST (ScaleChordPanel, TheKeyboardLightsPlayedNotesAndMarksTheRoots)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto accent = ThemePalette::instance().accent.primary;
    ScaleChordMidiEffect panel;
    panel.setBounds (0, 0, 340, 200);
    const auto rect = panel.getKeyboardRect();
    ASSERT_EQ (rect.getHeight(), 64);
    ASSERT_EQ (rect.getBottom(), panel.getContentBounds().getBottom());
    panel.setState (juce::JSON::parse (R"({"rootKey": 0})"));
    std::array<float, 128> levels{};
    levels[62] = 1.0f; // D4, lit
    levels[60] = 1.0f; // a lit root shows no dot
    panel.setNoteLevels (levels.data());
    const auto image = paintPanel (panel);
    constexpr int whites = 21; // 36..71
    auto white = [&] (int note)
    {
        static constexpr int whiteOfPc[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
        return Virodad::scaleChordWhiteKey (rect, (note - 36) / 12 * 7 + whiteOfPc[note % 12], whites);
    };
    auto low = [&] (int note) { const auto k = white (note); return image.getPixelAt ((int) k.getCentreX(), (int) k.getBottom() - 16); };
    auto top = [&] (int note) { const auto k = white (note); return image.getPixelAt ((int) k.getCentreX(), (int) k.getY() + 4); };
    // A lit key takes the accent; its neighbour stays white.
    EXPECT_GT (low (62).getBlue(), low (62).getRed() + 40);
    EXPECT_LT (std::abs ((int) low (62).getGreen() - (int) accent.getGreen()), 40);
    EXPECT_GT (low (64).getRed(), 180);
    // Unlit roots (C2, C3) get a cyan dot; the lit C4 and other keys none.
    for (const int c : {36, 48})
        EXPECT_LT (top (c).getRed(), 160) << c;
    EXPECT_GT (top (38).getRed(), 180);
    EXPECT_NE (top (60).getARGB(), top (48).getARGB());
    if (const auto* dir = std::getenv ("VIRODAD_SCREENSHOT_DIR"))
    {
        juce::Image big (juce::Image::ARGB, panel.getWidth() * 2, panel.getHeight() * 2, true);
        juce::Graphics g (big);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        panel.paintEntireComponent (g, false);
        const auto file = juce::File (dir).getChildFile ("scale_chord_keyboard.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (big, out);
    }

    // Too low for the keyboard: no rectangle, nothing drawn there.
    panel.setBounds (0, 0, 340, 100);
    EXPECT_TRUE (panel.getKeyboardRect().isEmpty());
}
} // namespace

// The scale-and-chord panel comes in its own violet at 340 x 320 until the slot
// host gives it the slot's colour and size.
TEST (ScaleChordPanel, StartsInItsOwnAccent)
{
    ScaleChordMidiEffect panel;
    EXPECT_EQ (panel.accentColour, juce::Colour (0xff7a55aa));
    EXPECT_EQ (panel.getWidth(), 340);
    EXPECT_EQ (panel.getHeight(), 320);
}

namespace
{
// A column shorter than its 227 px of controls keeps the title, the first gap
// and the Randomness cell at full size; only what comes last gets less.
TEST (HumanizerPanel, AShortColumnCutsItsControlBlockFromTheBottom)
{
    ThemePalette::resetToDefaultsForTesting();
    HumanizerMidiEffect panel;
    panel.setBounds (0, 0, 270, 298);
    auto& controls = *panel.getEditorControls();
    const auto full = controls.find ("Timing Randomness")->knob->getBounds();
    const auto fullTitle = panel.getSectionTitle (0).getBounds();

    // Content 2..(h - 4), minus 10 at top and bottom, inner area 6 below: inner height h - 38.
    panel.setBounds (0, 0, 270, 178);
    EXPECT_EQ (panel.getSectionTitle (0).getBounds(), fullTitle);
    EXPECT_EQ (controls.find ("Timing Randomness")->knob->getBounds(), full);
    // Title 18, gap 15, cell 90, gap 14: the Shift cell starts 137 below the title and holds what is left (3 px).
    const auto shiftTop = fullTitle.getY() + 137;
    const auto shiftKnob = controls.find ("Timing Shift")->knob->getBounds();
    const auto shiftLabel = controls.find ("Timing Shift")->label->getBounds();
    EXPECT_GE (juce::jmin (shiftKnob.getY(), shiftLabel.getY()), shiftTop);
    EXPECT_LE (juce::jmax (shiftKnob.getBottom(), shiftLabel.getBottom()), fullTitle.getY() + 140);
}
} // namespace

// The section titles and the knobs' "Randomness" and "Shift" labels: titles
// white bold 11, knob labels bold 10.
TEST (HumanizerPanel, SectionTitlesAndKnobLabelsAreBold)
{
    ThemePalette::resetToDefaultsForTesting();
    HumanizerMidiEffect panel;
    panel.setBounds (0, 0, 270, 320);
    int knobLabels = 0;
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            const auto text = label->getText();
            if (text == "Randomness" || text == "Shift")
            {
                ++knobLabels;
                EXPECT_TRUE (label->getFont().isBold()) << text;
                EXPECT_FLOAT_EQ (label->getFont().getHeight(), 10.0f) << text;
            }
        }
    EXPECT_EQ (knobLabels, 6);
    for (int s = 0; s < 3; ++s)
    {
        const auto& title = panel.getSectionTitle (s);
        EXPECT_TRUE (title.getFont().isBold());
        EXPECT_FLOAT_EQ (title.getFont().getHeight(), 11.0f);
        EXPECT_EQ (title.findColour (juce::Label::textColourId), juce::Colours::white);
    }
    juce::File ("/tmp/shots/B6").createDirectory();
    juce::FileOutputStream out (juce::File ("/tmp/shots/B6/humanizer.png"));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (panel.createComponentSnapshot (panel.getLocalBounds()), out);
}
