/*
 * Checks how tags are laid out as rows of chips, first as bare rectangles and then as pixels in
 * the preview pane of a TrackPresetDialog. layoutTagChips takes the tags, how many of them to
 * place, the font, the area and the pane's height, and returns the chip rectangles with the height
 * they use. The pixel tests call it again with the pane's own values to find where a chip must be,
 * so the font size of 11 has to agree with the one the pane draws with.
 */
#include "TrackPresetPickerFixtures.h"

#include "browser/TagChipRows.h"
#include "browser/TrackPresetDialog.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using Virodad::layoutTagChips;

namespace
{
// The expected chip width: the text width rounded up, plus 14 pixels of padding in all. "bass" at
// 20.3 pixels would give 21 + 14 = 35.
int widthOf (const juce::String& text)
{
    return (int)std::ceil (juce::Font (11.0f).getStringWidthFloat (text)) + 14;
}
} // namespace

TEST (TagChipRows, ChipsWrapAndStopAboveThePaneMargin)
{
    const juce::Font font (11.0f);
    const juce::Rectangle<int> area (10, 100, 120, 200);
    const juce::StringArray tags{"bass", "warm", "analog", "mono", "dark"};

    // All fit: each line fills until the next chip would cross the right edge.
    const auto all = layoutTagChips (tags, tags.size(), font, area, 400);
    ASSERT_EQ (all.chips.size(), 5u);
    EXPECT_EQ (all.chips[0], juce::Rectangle<int> (10, 100, widthOf ("bass"), 20));
    EXPECT_EQ (all.chips[1].getX(), 10 + widthOf ("bass") + 5);
    for (size_t i = 1; i < all.chips.size(); ++i)
    {
        const auto& c = all.chips[i];
        EXPECT_LE (c.getRight(), area.getRight()) << i;
        if (c.getY() != all.chips[i - 1].getY())
        {
            EXPECT_EQ (c.getX(), 10) << "a new line starts at the left";
            // Chips are 20 high with a gap of 5, so each line starts 25 below the one before: 100,
            // 125, 150.
            EXPECT_EQ (c.getY(), all.chips[i - 1].getY() + 25);
        }
    }
    EXPECT_EQ (all.usedHeight, all.chips.back().getBottom() - 100);

    // Only count tags are drawn; none: nothing, and the area still loses 20.
    EXPECT_EQ (layoutTagChips (tags, 1, font, area, 400).chips.size(), 1u);
    const auto none = layoutTagChips ({}, 0, font, area, 400);
    EXPECT_TRUE (none.chips.empty());
    EXPECT_EQ (none.usedHeight, 20);
    // The height taken is limited to what the area has: 12 instead of 20.
    EXPECT_EQ (layoutTagChips ({}, 0, font, area.withHeight (12), 400).usedHeight, 12);

    // A pane 10 pixels below the first line keeps only that line.
    const auto cut = layoutTagChips (tags, tags.size(), font, area, 100 + 20 + 10);
    ASSERT_FALSE (cut.chips.empty());
    for (const auto& c : cut.chips)
        EXPECT_EQ (c.getY(), 100);
    EXPECT_LT (cut.chips.size(), 5u);

    // A tag wider than the area is one chip as wide as the area, on its own line
    // unless it comes first.
    const juce::StringArray wide{"x", "a very long tag that cannot fit at all"};
    const auto w = layoutTagChips (wide, 2, font, area, 400);
    ASSERT_EQ (w.chips.size(), 2u);
    // "x" takes the first line, so the wide tag moves to the next one at 125, cut to the area's
    // width of 120. As the first tag it has no line to leave and stays at 100.
    EXPECT_EQ (w.chips[1], juce::Rectangle<int> (10, 125, 120, 20));
    EXPECT_EQ (layoutTagChips ({wide[1]}, 1, font, area, 400).chips[0], juce::Rectangle<int> (10, 100, 120, 20));
}

TEST (TagChipRows, ThePreviewPaneDrawsTheSelectedPresetsTags)
{
    // The palette is shared by the whole process. Resetting it keeps colours set by another test
    // out of the pixel checks and the stored image.
    ThemePalette::resetToDefaultsForTesting();
    TrackPresetTest::SharedStateGuard guard;
    auto tagged = TrackPresetTest::entry ("Deep Sub", "Bass", {"sub", "low", "analog", "round", "mono", "drive"},
                                          "A round sub with drive.", "instrument");
    Virodad::TrackPresetDialog d ({tagged}, nullptr, nullptr);
    d.setSize (Virodad::TrackPresetDialog::defaultWidth, Virodad::TrackPresetDialog::defaultHeight);
    d.selectPresetRow (0);
    auto& pane = d.getPreviewPane();
    ASSERT_EQ (pane.getTags().size(), 6);
    const auto l = pane.layout();
    EXPECT_FALSE (l.tags.isEmpty());
    EXPECT_GE (l.tags.getY(), l.description.getBottom() + 10) << "the chips follow the description";
    EXPECT_LE (l.tags.getBottom(), pane.getHeight() - 10);
    const auto image = pane.createComponentSnapshot (pane.getLocalBounds(), true, 1.0f);
    // The first chip's place does not depend on the tags after it, so a layout with a count of 1
    // is enough to find it.
    const auto chip = layoutTagChips (pane.getTags(), 1, juce::Font (11.0f), l.tags, pane.getHeight()).chips[0];
    // Three pixels in from the left is still padding, so the chip's fill is seen here and not its
    // text.
    EXPECT_EQ (image.getPixelAt (chip.getX() + 3, chip.getCentreY()), ThemePalette::instance().accent.primary);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden/trackPresetTags.png")));
}

TEST (TagChipRows, ThePanesTagRoutineDrawsTheChipsAndMovesTheAreaDown)
{
    ThemePalette::resetToDefaultsForTesting();
    TrackPresetTest::SharedStateGuard guard;
    auto tagged = TrackPresetTest::entry ("Deep Sub", "Bass", {"sub", "low", "analog"}, "", "instrument");
    Virodad::TrackPresetDialog d ({tagged}, nullptr, nullptr);
    d.setSize (Virodad::TrackPresetDialog::defaultWidth, Virodad::TrackPresetDialog::defaultHeight);
    d.selectPresetRow (0);
    auto& pane = d.getPreviewPane();

    // The image starts out fully transparent, so an alpha of 0 proves that nothing was drawn at a
    // pixel.
    juce::Image image (juce::Image::ARGB, pane.getWidth(), pane.getHeight(), true);
    juce::Graphics g (image);
    juce::Rectangle<int> area (10, 40, 200, 100);
    // The area is passed by reference and comes back without the rows used: its top moves from 40
    // to 60 and its height shrinks from 100 to 80, with the bottom still at 140.
    Virodad::TrackPresetDialog::PreviewPane::drawTagChips (g, area, pane, 2);
    EXPECT_EQ (area, juce::Rectangle<int> (10, 60, 200, 80)) << "one row of chips, 20 high";
    EXPECT_EQ (image.getPixelAt (13, 50), ThemePalette::instance().accent.primary);
    const auto second = layoutTagChips (pane.getTags(), 2, juce::Font (11.0f), { 10, 40, 200, 100 }, pane.getHeight());
    ASSERT_EQ (second.chips.size(), 2u);
    // The gap after a chip is 5, so 8 pixels past its right edge is 3 pixels into the place of a
    // third chip.
    EXPECT_EQ (image.getPixelAt (second.chips[1].getRight() + 8, 50).getAlpha(), 0) << "the third tag is not drawn";

    // No tags to draw: nothing drawn, the area still loses a row's height.
    juce::Rectangle<int> empty (10, 40, 200, 100);
    Virodad::TrackPresetDialog::PreviewPane::drawTagChips (g, empty, pane, 0);
    EXPECT_EQ (empty.getY(), 60);
}
