#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small painters shared by the look-and-feel and the themed widgets: the
// combo chevron and its zones, the tick mark, themed popup-menu items and the
// metal fader cap.
namespace Virodad
{
void drawComboArrow (juce::Graphics& g, juce::Rectangle<float> zone, juce::Colour colour);
juce::Rectangle<int> comboArrowZone (juce::Rectangle<int> box);
juce::Rectangle<int> comboTextArea (juce::Rectangle<int> box);

// The tick's stroke outline for a box of the given height.
juce::Path tickPath (float height);
void drawTick (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

void fillMenuHighlight (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float corner);
void drawThemedPopupMenuItem (juce::LookAndFeel_V4& lookAndFeel, juce::Graphics& g, const juce::Rectangle<int>& area,
                              bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                              const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
                              const juce::Colour* textColour);
void centreComboLabel (juce::ComboBox& box);

// The metal fader cap: its rectangle for a fader area and thumb position,
// its painter, and the narrow track width.
juce::Rectangle<float> sliderThumbBounds (juce::Rectangle<float> area, float thumbPosition);
void drawShadowedPanel (juce::Graphics& g, juce::Rectangle<float> cap, juce::Colour colour);
float sliderTrackWidth (float width);
} // namespace Virodad
