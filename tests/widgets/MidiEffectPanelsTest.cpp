#include "widgets/MidiEffectPanels.h"

#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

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
    // Content: x 4..297 (width 293), y 24..96; thirds by integer division: 97, 4 + 2 x 97.
    const auto xs = panel.dividerXs();
    EXPECT_EQ (xs[0], 4 + 97);
    EXPECT_EQ (xs[1], 4 + 194);

    const auto expanded = paintPanel (panel);
    const auto plain = expanded.getPixelAt (xs[0] + 5, 60);
    for (const int x : xs)
    {
        EXPECT_NE (expanded.getPixelAt (x, 60).getARGB(), plain.getARGB()) << x;
        EXPECT_EQ (expanded.getPixelAt (x, 24 + 2).getARGB(), expanded.getPixelAt (x + 5, 26).getARGB())
            << "starts 4 below the content top";
        EXPECT_EQ (expanded.getPixelAt (x, 94).getARGB(), expanded.getPixelAt (x + 5, 94).getARGB())
            << "ends 4 above the content bottom";
    }

    panel.collapsed = true;
    const auto collapsed = paintPanel (panel);
    EXPECT_EQ (collapsed.getPixelAt (xs[0], 60).getARGB(), collapsed.getPixelAt (xs[0] + 5, 60).getARGB());
}

TEST (ScaleChordPanel, TheKeyboardMarksRootAndScaleTones)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto accent = ThemePalette::instance().accent.primary;
    ScaleChordMidiEffect panel;
    panel.setBounds (0, 0, 284, 100);
    struct Case
    {
        int root;
        std::vector<int> semitones;
        std::vector<int> tones; // pitch classes
    };
    const std::vector<Case> cases{
        {9, {0, 2, 3, 5, 7, 8, 10}, {9, 11, 0, 2, 4, 5, 7}}, // A minor
        {14, {0, 3, 5, 7, 10}, {2, 5, 7, 9, 0}},            // root 14 reads as D; minor pentatonic
        {-1, {}, {11}},                                     // no degrees: the root alone
    };
    for (const auto& c : cases)
    {
        panel.setScale (c.root, c.semitones.data(), (int)c.semitones.size());
        const auto image = paintPanel (panel);
        for (int pc = 0; pc < 12; ++pc)
        {
            const bool expected = std::find (c.tones.begin(), c.tones.end(), pc) != c.tones.end();
            EXPECT_EQ (panel.isInScale (pc), expected) << c.root << " pc " << pc;
            // Probe low on white keys (below the black ones), high on black keys.
            const auto key = panel.keyBounds (pc);
            ASSERT_FALSE (key.isEmpty());
            const auto colour = image.getPixelAt (key.getCentreX(), key.getBottom() - 3);
            const bool isRoot = pc == panel.getRootKey();
            if (isRoot)
                EXPECT_EQ (colour.getARGB(), accent.getARGB()) << c.root << " pc " << pc;
            else
                EXPECT_EQ (colour.getBlue() > colour.getRed() + 40, expected) << c.root << " pc " << pc;
        }
    }

    panel.collapsed = true;
    const auto image = paintPanel (panel);
    const auto key = panel.keyBounds (4);
    EXPECT_NE (image.getPixelAt (key.getCentreX(), key.getBottom() - 3).getARGB(), 0xffd8d8d8u);
}

TEST (ScaleChordPanel, KeysTileTheOctaveAndBlackKeysSitBetweenWhites)
{
    ScaleChordMidiEffect panel;
    panel.setBounds (0, 0, 284, 100);
    const auto area = panel.keyboardArea();
    EXPECT_EQ (area.getBottom(), 96);
    EXPECT_EQ (area.getHeight(), 40);
    int x = area.getX();
    for (const int pc : {0, 2, 4, 5, 7, 9, 11})
    {
        EXPECT_EQ (panel.keyBounds (pc).getX(), x) << pc;
        x = panel.keyBounds (pc).getRight();
    }
    EXPECT_EQ (x, area.getRight());
    for (const int pc : {1, 3, 6, 8, 10})
    {
        const auto black = panel.keyBounds (pc);
        EXPECT_LT (black.getX(), panel.keyBounds (pc - 1).getRight());
        EXPECT_GT (black.getRight(), panel.keyBounds (pc + 1).getX());
    }
    EXPECT_TRUE (panel.keyBounds (12).isEmpty());
    panel.setBounds (0, 0, 10, 10); // too small for keys
    EXPECT_TRUE (panel.keyBounds (0).isEmpty());
}
} // namespace
