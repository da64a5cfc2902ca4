/*
 * Declares the drawing rules and the window buttons that themed dialogs share. JUCE calls the
 * overrides while it paints or lays out a control, and whatever is not overridden here falls
 * through to the V4 look. Fonts and sizes that need no palette are answered inline, while colours
 * are set on the look by applyPaletteColours(). Code outside obtains the shared look through
 * getLookAndFeel(), and the window buttons are TitleBarGlyphButton objects whose number selects
 * the shape.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one look of themed dialogs, progress windows and the generic plug-in
// editor: palette colours on the framework's V4 look, a title bar in the
// accent colour and glyph window buttons. Message thread.
namespace Virodad::ThemedDialog
{
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    // thumbStart and thumbSize are pixels along the bar's long axis, not scroll values.
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 10; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    // The height JUCE passes is ignored, so tall and short buttons carry the same 12 px text.
    juce::Font getTextButtonFont (juce::TextButton&, int) override { return juce::Font (12.0f); }
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour background,
                                   bool isOpen, bool isMouseOver) override;

    // icon and textColour are null for an item that has none, so both need a test before use.
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    // Takes the popup menu's font, so a box and the list it opens show an item in the same type.
    juce::Font getComboBoxFont (juce::ComboBox&) override { return getPopupMenuFont(); }
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;
    // The three slider positions are pixels inside the component, already converted from the
    // slider's values.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    // The slider takes ownership of the returned label, so each call has to hand out a new one.
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // Left empty so that no grip is drawn; resizing itself is not affected.
    void drawCornerResizer (juce::Graphics&, int, int, bool, bool) override {}
    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                        juce::ResizableWindow&) override;
    // Left empty so that no frame is drawn around the window.
    void drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                    juce::ResizableWindow&) override
    {
    }
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    // The window owns the returned button. JUCE's button types are 1 minimise, 2 maximise and 4
    // close, whereas the glyph numbers use 0 for close, so a type cannot be passed on as a glyph
    // unchanged.
    juce::Button* createDocumentWindowButton (int buttonType) override;
    // A button the window was not asked to have arrives as a null pointer.
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width,
                                         int height) override;
    int getPropertyPanelSectionHeaderHeight (const juce::String& sectionTitle) override
    {
        // A section without a title gets no header strip at all; any other title gets 26 px.
        return sectionTitle.isEmpty() ? 0 : 26;
    }

    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    // By JUCE's convention a progress outside 0 to 1 means that the amount done is unknown.
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    // Not opaque, so JUCE paints what lies behind the bar first and the drawing may leave pixels
    // uncovered.
    bool isProgressBarOpaque (juce::ProgressBar&) override { return false; }

    // The palette colours of the controls, set on this look.
    void applyPaletteColours();

    // Public, so code outside the class can compare and update it; a new look starts at 0.
    juce::uint64 appliedGeneration = 0;
};

// The one instance; it takes the palette's colours again whenever a theme was
// loaded since the last call.
LookAndFeel& getLookAndFeel();

// A title-bar button drawn as a glyph: 0 close, 1 minimise, 2 maximise.
class TitleBarGlyphButton : public juce::Button
{
public:
    TitleBarGlyphButton (const juce::String& name, int glyph);

    int getGlyph() const noexcept { return glyph; }
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    // There is no setter, so the shape is settled at construction.
    int glyph;
};
} // namespace Virodad::ThemedDialog
