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
void styleInputButton (juce::TextButton& button);
void styleToggleButton (juce::ToggleButton& button);
void styleListBox (juce::ListBox& list);
void styleTreeView (juce::TreeView& tree);
void styleTableHeader (juce::TableHeaderComponent& header);
// These two also give the control the themed dialog look.
void styleSliderTextBox (juce::Slider& slider);
void styleProgressBar (juce::ProgressBar& bar);

// Table and tree rows: the theme's selected colour (or the dark accent when
// the theme leaves it transparent), else the odd and even row colours.
juce::Colour rowBackgroundColour (bool selected, bool odd);

// A vertical gradient that runs over the component's whole top-level window,
// so neighbouring panels of one window continue the same fill.
void fillDialogBackground (juce::Graphics& g, juce::Component& component, juce::Colour colour);

// Hint and error lines: 11 px text wrapped to the width.
juce::TextLayout layoutSmallText (const juce::String& text, float width, juce::Colour colour);
// The height, rounded up, of the text wrapped to the width (at least 1); 0 for no text.
int measureSmallTextHeight (const juce::String& text, int width);
// Nothing for no text or an area without room.
void drawSmallText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour);

// The rounded tick box of dialog toggles (a filled inner square when ticked).
void drawThemedTickBox (juce::Graphics& g, juce::Rectangle<float> area, bool ticked, bool enabled);

juce::String normaliseTypographyChoice (const juce::String& choice);
// The preset dialog combo boxes and popup menus draw their text with.
void setComboBoxTypography (const juce::String& preset);
} // namespace Virodad::ThemedDialog
