/*
 * Checks the text, geometry and mouse handling of the toolbar widgets by calling their methods
 * directly, with no window and no message pumping. The settings button turns a scale name and a
 * time signature into two short lines, while its button text keeps the full names. The freeze pill
 * derives its preferred width, button areas and hit tests from its state and the callbacks
 * installed, so a test sets the callbacks first, then the state, then the size.
 */
#include "widgets/FreezePill.h"
#include "widgets/MusicalSettingsButton.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad;

struct AbbreviationCase
{
    const char* in;
    const char* out;
};

class ScaleAbbreviation : public ::testing::TestWithParam<AbbreviationCase>
{
};

TEST_P (ScaleAbbreviation, ShortensScaleNames)
{
    EXPECT_EQ (abbreviateScaleName (GetParam().in), juce::String (GetParam().out));
}

// Known words are shortened one by one; the root note and words without a short form, such as
// Dorian, stay as they are. A Min that is already short just gains its dot.
INSTANTIATE_TEST_SUITE_P (MusicalSettings, ScaleAbbreviation,
                          ::testing::Values (AbbreviationCase{"C Harmonic Minor", "C Harm. Min."},
                                             AbbreviationCase{"A Minor", "A Min."},
                                             AbbreviationCase{"F# Pentatonic Min", "F# Pent. Min."},
                                             AbbreviationCase{"D Dorian", "D Dorian"},
                                             AbbreviationCase{"E Natural Minor", "E Nat. Min."},
                                             AbbreviationCase{"G Chromatic", "G Chrom."},
                                             AbbreviationCase{"Bb Major", "Bb Maj."}));

struct RepaintCounter : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics&) override { ++paints; }
};

TEST (MusicalSettingsButton, SummaryTextsAndOneRepaintForTheSameTexts)
{
    MusicalSettingsButton button;
    EXPECT_EQ (button.getName(), "Project musical settings");
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    button.setSummary ("C Harmonic Minor", "4/4");
    EXPECT_EQ (button.getFirstLine(), "C Harm. Min.");
    EXPECT_EQ (button.getSecondLine(), "4/4");
    EXPECT_EQ (button.getButtonText(), "C Harmonic Minor 4/4");
    // The marker shows whether the next call does any work: had it not compared the texts first,
    // it would write the summary over it.
    button.setButtonText ("marker");
    button.setSummary ("C Harmonic Minor", "4/4"); // unchanged: nothing happens
    EXPECT_EQ (button.getButtonText(), "marker");
}

TEST (MusicalSettingsButton, TwentyPixelButtonRows)
{
    // Down the 20 pixels: 3 free, 6 for the first line, 1 free, the separator at 10, 6 for the
    // second line from 11, 3 free. At the sides 6 each leave 80 - 12 = 68.
    const auto rows = MusicalSettingsButton::layoutText ({0, 0, 80, 20});
    EXPECT_EQ (rows.line1, juce::Rectangle<int> (6, 3, 68, 6));
    EXPECT_EQ (rows.separatorY, 10);
    EXPECT_EQ (rows.line2, juce::Rectangle<int> (6, 11, 68, 6));
}

TEST (FreezePill, StatesClampAndOnlyTheUnfreezeButtonExistsWhenFresh)
{
    FreezePill pill;
    int refreezes = 0, unfreezes = 0, widthChanges = 0;
    pill.onRefreeze = [&] { ++refreezes; };
    pill.onUnfreeze = [&] { ++unfreezes; };
    pill.onPreferredWidthChanged = [&] { ++widthChanges; };
    pill.setFreezeState (-1);
    EXPECT_FALSE (pill.isVisible());
    EXPECT_EQ (pill.getPreferredWidth(), 0);
    pill.setFreezeState (1);
    EXPECT_TRUE (pill.isVisible());
    // One call, not two: -1 on the fresh pill left the width at 0, so only the step to 1 was a
    // change.
    EXPECT_EQ (widthChanges, 1);
    // The pill only announces its preferred width; the owner has to resize it, and the areas below
    // are measured from the actual width.
    pill.setSize (pill.getPreferredWidth(), 26);

    EXPECT_TRUE (pill.refreezeBounds().isEmpty());
    const auto unfreeze = pill.unfreezeBounds();
    EXPECT_FLOAT_EQ (unfreeze.getRight(), (float)pill.getWidth() - 8.0f);
    EXPECT_FLOAT_EQ (unfreeze.getY(), 3.0f);
    EXPECT_FLOAT_EQ (unfreeze.getHeight(), 20.0f);
    // Where the Refreeze button would be, clicks pass through.
    const int wouldBeRefreeze = (int)unfreeze.getX() - 7 - 10;
    EXPECT_FALSE (pill.hitTest (wouldBeRefreeze, 13));
    EXPECT_FALSE (pill.hitTest (10, 13)); // the snowflake and the text
    EXPECT_TRUE (pill.hitTest ((int)unfreeze.getCentreX(), 13));
    EXPECT_FALSE (pill.hitTest ((int)unfreeze.getCentreX(), 23)); // below y = H - 3

    pill.mouseUp (VirodadTest::mouseEventOn (pill, unfreeze.getCentre()));
    EXPECT_EQ (unfreezes, 1);

    const int freshWidth = pill.getPreferredWidth();
    pill.setFreezeState (5); // as 2
    EXPECT_EQ (pill.getFreezeState(), 2);
    EXPECT_EQ (widthChanges, 2);
    EXPECT_GT (pill.getPreferredWidth(), freshWidth);
    pill.setSize (pill.getPreferredWidth(), 26);
    const auto refreeze = pill.refreezeBounds();
    EXPECT_NEAR (refreeze.getRight(), pill.unfreezeBounds().getX() - 7.0f, 1e-3f);
    pill.mouseMove (VirodadTest::mouseEventOn (pill, refreeze.getCentre()));
    EXPECT_EQ (pill.getHoveredButton(), FreezePill::refreezeButton);
    pill.mouseUp (VirodadTest::mouseEventOn (pill, refreeze.getCentre()));
    EXPECT_EQ (refreezes, 1);
    pill.mouseExit (VirodadTest::mouseEventOn (pill, {0, 0}));
    EXPECT_EQ (pill.getHoveredButton(), 0);
}

TEST (FreezePill, WithoutCallbacksItTakesNoClicks)
{
    FreezePill pill;
    pill.setFreezeState (2);
    const int textOnly = pill.getPreferredWidth();
    pill.setSize (textOnly, 26);
    // With no callbacks there are no buttons, so a scan across the middle finds no point that
    // takes the mouse.
    for (int x = 0; x < textOnly; x += 3)
        EXPECT_FALSE (pill.hitTest (x, 13));
    const juce::Font font (12.0f, juce::Font::bold);
    EXPECT_EQ (textOnly, juce::roundToInt (font.getStringWidthFloat (FreezePill::statusText (2)) + 37.0f));
}
} // namespace
