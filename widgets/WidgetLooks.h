#pragma once

#include "theme/CustomLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Looks that single widgets install on themselves.

// The main window's title-bar menu bar and its menus.
class TitleBarMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Path getTickShape (float height) override;
    void playAlertSound() override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                               bool down) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

private:
    CustomLookAndFeel application; // the tick and the alert sound come from the application's look
};

// For labels that keep their own font.
class RawFontLookAndFeel : public CustomLookAndFeel
{
public:
    juce::Font getLabelFont (juce::Label& label) override { return label.getFont(); }
};

// The vertical speed slider of the scratch effect's editor.
class ScratchSpeedSliderLookAndFeel : public CustomLookAndFeel
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float pos, float minPos, float maxPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
};

// The zoom strips of the arrangement and the sample editor.
class ZoomStripLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float pos, float minPos, float maxPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
};

// A zoom strip's slider; the right button is left to its owner.
class ZoomBarSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};
