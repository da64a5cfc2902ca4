#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Colour one control of a themed dialog from the current palette. Each sets
// colour ids (and fonts) on the control only; none changes its look-and-feel.
namespace Virodad::ThemedDialog
{
// kind 0: plain caption; 1: text; 2: bold 14; 3: bold 16 title. Other kinds change nothing.
void styleLabel (juce::Label& label, int kind);
void styleComboBox (juce::ComboBox& box);
void styleTextEditor (juce::TextEditor& editor, bool multiLine);
void stylePrimaryButton (juce::TextButton& button);
void styleSecondaryButton (juce::TextButton& button);
} // namespace Virodad::ThemedDialog
