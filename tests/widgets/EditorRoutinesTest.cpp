/*
 * Feeds small editor helpers fixed input and compares the results with values worked out by hand.
 * The tests share no state, so they can run in any order. The components are never shown on
 * screen; only their bounds, text and tooltips are read back.
 */
#include "Common/EditorRoutines.h"
#include "effects/editors/PitchKeyRanges.h"
#include "widgets/FloatingPanelBounds.h"
#include "widgets/SyncButton.h"

#include <gtest/gtest.h>

TEST (EditorRoutines, FormatBadgesOnlyForNamesInSeveralFormats)
{
    // The first two names match once case and the trailing space are ignored, and their formats
    // differ, so both get a badge. The two Echo entries share one format and stay blank, as does
    // the last entry, whose flag is false.
    const std::vector<Virodad::SelectorEntryForBadge> entries{{true, "Synth One ", "/p/SynthOne.vst3"},
                                                              {true, "synth one", "/p/SynthOne.clap"},
                                                              {true, "Echo", "/p/Echo.vst3"},
                                                              {true, "Echo", "/q/Echo.vst3"},
                                                              {false, "Synth One", "/p/SynthOne.clap"}};
    const auto badges = Virodad::formatBadgesForDuplicateNames (entries);
    EXPECT_EQ (juce::StringArray (badges.data(), (int) badges.size()).joinIntoString ("|"), "VST3|CLAP|||");
}

TEST (EditorRoutines, PitchKeyboardsApartOrJoined)
{
    std::vector<PitchMapping> apart, close;
    for (int i = 0; i < 5; ++i)
    {
        apart.push_back ({60 + i, 84 + i, false});
        // The outputs run over 65 to 67 and touch the inputs 60 to 64, so one keyboard covers
        // both. Its white keys are 60, 62, 64, 65 and 67, five in all.
        close.push_back ({60 + i, 65 + i % 3, false});
    }
    EXPECT_EQ (pitchEffectKeyRanges (apart).count, 2);
    const auto joined = pitchEffectKeyRanges (close);
    EXPECT_EQ (joined.count, 1);
    EXPECT_EQ (joined.second.low, 60);
    EXPECT_EQ (joined.second.whiteKeys, 5);
    EXPECT_EQ (pitchEffectKeyRanges ({}).first.low, 60);
    // Notes below 0 are not counted: 0, 2, 4, 5, 7, 9 and 11 give the 7.
    EXPECT_EQ (Virodad::countWhiteKeys (-5, 11), 7);
}

TEST (EditorRoutines, AFloatingPanelKeepsPartOfItselfInside)
{
    juce::Component parent, panel;
    parent.setSize (800, 600);
    parent.addChildComponent (panel);
    Virodad::clampFloatingPanelBounds (panel, {750, 100, 300, 200}, {100, 80}, {50, 50});
    EXPECT_EQ (panel.getX(), 800 - 120);
    EXPECT_EQ (panel.getWidth(), 100); // a maximum below the minimum counts as the minimum
    Virodad::clampFloatingPanelBounds (panel, {10, 590, 300, 200}, {100, 80}, {400, 400});
    EXPECT_EQ (panel.getY(), 600 - 70);
    juce::Component orphan;
    orphan.setBounds (1, 2, 3, 4);
    Virodad::clampFloatingPanelBounds (orphan, {0, 0, 300, 300}, {0, 0}, {500, 500});
    EXPECT_EQ (orphan.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (EditorRoutines, SyncButtonsKeepTheirOwnTooltip)
{
    juce::TextButton plain, own;
    own.setTooltip ("Mine");
    Virodad::configureSyncButton (plain);
    Virodad::configureSyncButton (own);
    EXPECT_EQ (plain.getButtonText(), "Sync");
    EXPECT_EQ (plain.getTooltip(), "Lock the rate to the project tempo instead of setting it in hertz.");
    EXPECT_EQ (own.getTooltip(), "Mine");
}
