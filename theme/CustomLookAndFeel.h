#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's look-and-feel: every standard JUCE control in the dark theme.
// Colour ids are filled from the palette at construction and again by
// applyThemePalette after a theme change; several painters read the palette
// when they draw, so a new theme shows on the next repaint. Message thread.
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();

    // Copies the palette into the JUCE colour ids this look-and-feel sets.
    void applyThemePalette();

    // Makes the interface use a typography preset (a key or a menu label),
    // honouring the face the interface language asks for.
    void applyUiTypography (const juce::String& presetOrLabel);

    const juce::String& getUiFontFamilyKey() const noexcept { return uiFontFamilyKey; }
    const juce::String& getUiFaceName() const noexcept { return uiFaceName; }

    // ScrollBar
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 10; }

    juce::Path getTickShape (float height) override;
    void playAlertSound() override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    // A caret that blinks only while its editor has the keys (theme/FocusCaret.h).
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour background,
                                   bool isOpen, bool isMouseOver) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes and labels
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override { return 3; }

    void drawCornerResizer (juce::Graphics&, int, int, bool, bool) override {}

    // Tooltips
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Tabs, groups, table headers, call-out boxes
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    // The tab look itself, for tab strips that are not TabbedButtonBars (the arrangement's view tabs).
    static void drawTab (juce::Graphics&, juce::Rectangle<float> bounds, const juce::String& text, bool front,
                         bool isMouseOver, bool atBottom);
    // Room for the text drawTabButton writes, with its margins.
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;
    void drawGroupComponentOutline (juce::Graphics&, int, int, const juce::String&, const juce::Justification&,
                                    juce::GroupComponent&) override
    {
    }
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 1; }

private:
    juce::TextLayout layoutTooltip (const juce::String& text) const;
    void drawStandardLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, juce::Slider&,
                                   bool vertical);
    void drawFader (juce::Graphics&, int x, int y, int width, int height, float sliderPos, juce::Slider&);

    juce::String uiFontFamilyKey;
    juce::String uiFaceName;
};
