/*
 * Collects the text colours of the arpeggiator panel's child labels and compares them with fixed
 * greys; a second test paints the panel to a PNG, but only when VIRODAD_SHOT_DIR names a
 * directory.
 */
#include "editors/beats/ArpeggiatorPanel.h"

#include <gtest/gtest.h>

// The popup's labels keep their fixed greys whatever the theme: the title
// light grey, the row names mid grey, the info line dark grey.
TEST (ArpeggiatorPanelLabels, TitleRowNamesAndInfoLineHaveTheirGreys)
{
    Virodad::ArpeggiatorPanel panel;
    // Keyed by the visible text, so renaming a label breaks the lookup below.
    std::map<juce::String, juce::Colour> colours;
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            colours[label->getText()] = label->findColour (juce::Label::textColourId);

    // For a missing label, operator[] inserts a default colour, which is transparent and fails the
    // comparison.
    EXPECT_EQ (colours["Arpeggiator"], juce::Colours::lightgrey);
    for (const auto* name : { "Pattern", "Rate", "Octaves", "Gate", "Velocity" })
        EXPECT_EQ (colours[name], juce::Colours::grey) << name;
    EXPECT_EQ (panel.getInfoLabel().findColour (juce::Label::textColourId), juce::Colours::darkgrey);
}

TEST (ArpeggiatorPanelLabels, APictureOfThePanelWhenAskedFor)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
    // Skipping ends the test here, before a panel is built.
    if (dir.isEmpty())
        GTEST_SKIP();
    Virodad::ArpeggiatorPanel panel;
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    juce::FileOutputStream out (juce::File (dir).getChildFile ("arpeggiator-panel.png"));
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
