#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The layout every dialog page shares: 16-pixel padding, a 22-pixel button
// row at the bottom right (confirming button left of the cancelling one, 8
// pixels apart), and the button set-up that gives each button one stable id.
namespace Virodad::ThemedDialog
{
// The owner adds and shows the button; a non-empty id becomes its component
// ID, title and name.
void setupPrimaryButton (juce::Component& owner, juce::TextButton& button, const juce::String& text,
                         const juce::String& componentId, std::function<void()> onClick);
void setupSecondaryButton (juce::Component& owner, juce::TextButton& button, const juce::String& text,
                           const juce::String& componentId, std::function<void()> onClick);

// Places one or two buttons at the bottom right of the area and returns what
// is left above them (less an 8-pixel gap).
juce::Rectangle<int> layoutButtonRow (juce::Rectangle<int> area, juce::Button& button,
                                      juce::Button* second = nullptr);

// The component takes up to height pixels from the top of the area, then 4
// more are removed.
void placeRowFromTop (juce::Rectangle<int>& area, juce::Component& component, int height);

// The button's text width in the font + 24, at least 78.
int measureButtonWidth (const juce::Font& font, const juce::Button& button);

// The height a 13 px label needs for the text at the width.
int measureMessageHeight (const juce::String& text, int width, int minimumHeight);

// Runs focus now when the content shows, and again until its window is on
// screen with the keys: a window shows itself after its content joined it.
// Call it from the content's parentHierarchyChanged.
void focusWhenShown (juce::Component& content, std::function<void()> focus);
} // namespace Virodad::ThemedDialog
