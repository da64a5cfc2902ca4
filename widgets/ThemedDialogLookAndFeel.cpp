#include "widgets/ThemedDialogLookAndFeel.h"

#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "theme/Typefaces.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad::ThemedDialog
{
namespace
{
const ThemePalette& palette()
{
    return ThemePalette::instance();
}
} // namespace

LookAndFeel::LookAndFeel()
{
    applyPaletteColours();
}

void LookAndFeel::applyPaletteColours()
{
    const auto& p = palette();
    appliedGeneration = p.generation;
    const auto& d = p.dialog;
    setColour (juce::TextEditor::backgroundColourId, d.inputBg);
    setColour (juce::TextEditor::outlineColourId, p.combo.outline);
    setColour (juce::TextEditor::focusedOutlineColourId, p.accent.primary);
    setColour (juce::TextEditor::textColourId, d.titleText);
    setColour (juce::TextEditor::highlightColourId, d.accentDark);
    setColour (juce::TextEditor::highlightedTextColourId, d.titleText);
    setColour (juce::CaretComponent::caretColourId, d.titleText);
    setColour (juce::ComboBox::backgroundColourId, d.inputBg);
    setColour (juce::ComboBox::outlineColourId, p.combo.outline);
    setColour (juce::ComboBox::textColourId, d.titleText);
    setColour (juce::ComboBox::arrowColourId, d.subduedText);
    setColour (juce::Slider::thumbColourId, p.accent.primary);
    setColour (juce::Slider::textBoxTextColourId, d.titleText);
    setColour (juce::Slider::textBoxBackgroundColourId, d.inputBg);
    setColour (juce::Slider::textBoxOutlineColourId, p.combo.outline);
    setColour (juce::Slider::textBoxHighlightColourId, d.accentDark);
    setColour (juce::PopupMenu::backgroundColourId, d.popupBg);
    setColour (juce::PopupMenu::textColourId, d.titleText);
    setColour (juce::PopupMenu::headerTextColourId, d.subduedText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.accent.primary);
    setColour (juce::PopupMenu::highlightedTextColourId, d.titleText);
}

LookAndFeel& getLookAndFeel()
{
    static LookAndFeel instance;
    if (instance.appliedGeneration != palette().generation)
        instance.applyPaletteColours();
    return instance;
}

void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                 bool isVertical, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    auto colour = palette().accent.primary.withMultipliedSaturation (1.2f).withMultipliedBrightness (0.66f);
    if (isMouseOver)
        colour = colour.brighter (0.25f);
    juce::Rectangle<float> thumb;
    if (isVertical)
        thumb = {(float) x + 1.0f, (float) thumbStart + 1.0f, (float) juce::jmax (0, width - 2),
                 (float) juce::jmax (0, thumbSize - 2)};
    else
        thumb = {(float) thumbStart + 1.0f, (float) y + 1.0f, (float) juce::jmax (0, thumbSize - 2),
                 (float) juce::jmax (0, height - 2)};
    g.setColour (colour);
    g.fillRoundedRectangle (thumb, 4.0f);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                        bool highlighted, bool down)
{
    const bool pressed = down || button.getToggleState();
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);
    const auto shadow = juce::Colour (0xff1c1c1e).darker (0.8f);
    drawButtonDropShadow (g, button, area, 6.0f, pressed, shadow, false);
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (button.getLocalBounds());
        juce::LookAndFeel_V4::drawButtonBackground (g, button, background, highlighted, down);
    }
    drawPressedInnerShadow (g, area, 6.0f, pressed, shadow);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    drawThemedTickBox (g, {6.0f, (float) (button.getHeight() - 12) / 2.0f, 12.0f, 12.0f}, button.getToggleState(),
                       button.isEnabled());
    auto colour = button.findColour (juce::ToggleButton::textColourId, true);
    if (colour.isTransparent())
        colour = palette().dialog.titleText;
    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha (0.335f);
    g.setColour (colour);
    g.setFont (13.0f);
    g.drawFittedText (button.getButtonText(), 26, 0, juce::jmax (0, button.getWidth() - 26), button.getHeight(),
                      juce::Justification::centredLeft, 1);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const bool focused = editor.hasKeyboardFocus (true);
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 3.0f, 1.0f);
}

void LookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                            bool isOpen, bool isMouseOver)
{
    drawThemedPlusMinusBox (g, area, isOpen, isMouseOver);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    drawThemedPopupMenuItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                             shortcutKeyText, icon, textColour);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return dialogComboFont();
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto bounds = juce::Rectangle<int> (width, height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f), 3.0f, 1.0f);
    auto arrow = box.findColour (juce::ComboBox::arrowColourId);
    if (!box.isEnabled())
        arrow = arrow.withMultipliedAlpha (0.45f);
    drawDropdownChevron (g, comboArrowZone (bounds).toFloat(), arrow);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    auto zone = box.getLocalBounds();
    comboTextZone (zone);
    label.setBounds (zone.getX(), 1, juce::jmax (1, zone.getWidth()), juce::jmax (1, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    auto font = label.getFont();
    if (std::abs (font.getHeight() - 15.0f) < 0.001f && !font.isBold() && !font.isItalic())
        return font.withHeight (13.0f);
    return font;
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (11.0f);
    return label;
}

void LookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int, int, const juce::BorderSize<int>&,
                                                 juce::ResizableWindow& window)
{
    fillDialogBackground (g, window, window.getBackgroundColour());
}

void LookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                              int titleSpaceX, int titleSpaceW, const juce::Image*, bool)
{
    const auto& p = palette();
    g.setColour (p.accent.primary.withMultipliedBrightness (0.5f));
    g.fillRect (0, 0, w, h);
    g.setColour (p.combo.outline);
    g.fillRect (0, h - 1, w, 1);
    g.setColour (juce::Colours::white);
    g.setFont (13.0f);
    juce::ignoreUnused (titleSpaceX);
    g.drawText (window.getName(), 10, 0, juce::jmax (0, titleSpaceW - 10), h, juce::Justification::centredLeft,
                true);
}

juce::Button* LookAndFeel::createDocumentWindowButton (int buttonType)
{
    if (buttonType == juce::DocumentWindow::minimiseButton)
        return new TitleBarGlyphButton ("minimise", 1);
    if (buttonType == juce::DocumentWindow::maximiseButton)
        return new TitleBarGlyphButton ("maximise", 2);
    return new TitleBarGlyphButton ("close", 0);
}

void LookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                 int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                                 juce::Button* maximiseButton, juce::Button* closeButton, bool)
{
    int x = titleBarX + titleBarW - 32;
    for (auto* button : {closeButton, maximiseButton, minimiseButton})
        if (button != nullptr)
        {
            button->setBounds (x, titleBarY + 2, 28, titleBarH - 4);
            x -= 28;
        }
}

void LookAndFeel::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                  int width, int height)
{
    const float d = (float) juce::jmax (height - 4, 1);
    const float box = 0.75f * d;
    const float inset = (d - box) / 2.0f;
    drawTreeviewPlusMinusBox (g, {inset, inset, box, box}, {}, isOpen, false);
    const int textX = (int) (2.0f * inset + box + 2.0f);
    g.setColour (palette().dialog.titleText);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (name, textX, 0, juce::jmax (0, width - 4 - textX), (int) d, juce::Justification::centredLeft, true);
}

void LookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                         const juce::String& columnName, int, int width, int height,
                                         bool isMouseOver, bool isMouseDown, int columnFlags)
{
    drawThemedTableHeaderColumn (g, header, columnName, width, height, isMouseOver, isMouseDown, columnFlags);
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    drawThemedLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void LookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                   double progress, const juce::String& text)
{
    if (progress < 0.0 || progress > 1.0)
    {
        juce::LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, {});
    }
    else
    {
        const auto whole = juce::Rectangle<float> ((float) width, (float) height);
        const float radius = (float) height / 2.0f;
        const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
        g.setGradientFill ({background, 0.0f, 0.0f, background.withMultipliedBrightness (0.75f), 0.0f,
                            (float) height, false});
        g.fillRoundedRectangle (whole, radius);
        juce::Path shape;
        shape.addRoundedRectangle (whole, radius);
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (shape);
        const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);
        g.setGradientFill ({foreground, 0.0f, 0.0f, foreground.withMultipliedBrightness (0.75f), 0.0f,
                            (float) height, false});
        g.fillRoundedRectangle (whole.withWidth ((float) (progress * width)), radius);
    }
    if (text.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont ((float) height * 0.6f);
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }
}

TitleBarGlyphButton::TitleBarGlyphButton (const juce::String& name, int glyphIndex)
    : juce::Button (name), glyph (glyphIndex)
{
}

void TitleBarGlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float alpha = !isEnabled() ? 0.4f : down ? 0.6f : highlighted ? 1.0f : 0.85f;
    const auto square = juce::Rectangle<float> ((float) ((getWidth() - 9) / 2), (float) ((getHeight() - 9) / 2),
                                                9.0f, 9.0f);
    juce::Path path;
    if (glyph == 0)
    {
        path.startNewSubPath (square.getTopLeft());
        path.lineTo (square.getBottomRight());
        path.startNewSubPath (square.getBottomLeft());
        path.lineTo (square.getTopRight());
    }
    else if (glyph == 1)
    {
        path.startNewSubPath (square.getX(), square.getCentreY());
        path.lineTo (square.getRight(), square.getCentreY());
    }
    else
    {
        path.addRectangle (square);
    }
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace Virodad::ThemedDialog
