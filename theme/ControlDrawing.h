#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small painters shared by the look-and-feel and the themed widgets: the
// combo chevron and its zones, the tick mark, themed popup-menu items and the
// metal fader cap.
namespace Virodad
{
void drawDropdownChevron (juce::Graphics& g, juce::Rectangle<float> zone, juce::Colour colour);
juce::Rectangle<int> comboArrowZone (juce::Rectangle<int> box);
// Cuts the arrow zone and an 8-pixel left margin off r; returns what is left.
juce::Rectangle<int> comboTextZone (juce::Rectangle<int>& r);

// A chevron centred in r and stroked 1.5 px: pointing right (4 x 8) when pointRight (a closed
// folder row), else down as drawDropdownChevron.
void drawChevron (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool pointRight);

// The tick's stroke outline for a box of the given size (thickness 0.15 x size by default).
juce::Path makeTickPath (float size);
juce::Path makeTickPath (float size, float thickness);
void drawTick (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

void fillFadingHighlight (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float corner);
void drawThemedPopupMenuItem (juce::LookAndFeel_V4& lookAndFeel, juce::Graphics& g, const juce::Rectangle<int>& area,
                              bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                              const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
                              const juce::Colour* textColour);
void centreComboText (juce::ComboBox& box);
// The 13 px font of combo boxes and menus in themed dialogs: the default
// typeface while their typography follows the interface ("inherit"), else
// the chosen preset's.
juce::Font dialogComboFont();

// A linear slider as the application look draws it (the framework's V4 look
// while the application look is not installed).
void drawThemedLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                             juce::Slider& slider);
// A table header column: highlight while pressed (dimmer while hovered), the
// sort triangle and the bold 11 px name.
void drawThemedTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                  const juce::String& columnName, int width, int height, bool isMouseOver,
                                  bool isMouseDown, int columnFlags);
// The tree's open/closed triangle in grey, brighter while hovered.
void drawThemedPlusMinusBox (juce::Graphics& g, juce::Rectangle<float> area, bool isOpen, bool isMouseOver);

// The metal fader cap: its rectangle for a fader area and thumb position,
// its painter, and the narrow track width.
juce::Rectangle<float> sliderThumbBounds (juce::Rectangle<float> area, float thumbPosition);
void drawShadowedPanel (juce::Graphics& g, juce::Rectangle<float> cap, juce::Colour colour);
float sliderTrackWidth (float width);
} // namespace Virodad
