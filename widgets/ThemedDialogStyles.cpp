/*
 * Copies colours from the current ThemePalette into single controls and draws the small parts that
 * dialogs share. The style functions read the palette once, when called, and JUCE stores the
 * colours in the control, so after a theme change a control keeps its old ones until it is styled
 * again. The row, background and tick box helpers instead read the palette or take a colour at
 * each call, so they suit paint code. The small text helpers go through one layout function, which
 * keeps measured and drawn text in step.
 */
#include "widgets/ThemedDialogStyles.h"

#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"
#include "theme/Typography.h"
#include "widgets/ThemedDialogLookAndFeel.h"

namespace Virodad::ThemedDialog
{
// Kinds 0 and 1 differ only in colour, kinds 1 to 3 only in font. An unknown kind leaves the
// label's present colour and font alone.
void styleLabel (juce::Label& label, int kind)
{
    const auto& dialog = ThemePalette::instance().dialog;
    switch (kind)
    {
    case 0:
        label.setColour (juce::Label::textColourId, dialog.subduedText);
        label.setFont (juce::Font (13.0f));
        break;
    case 1:
        label.setColour (juce::Label::textColourId, dialog.titleText);
        label.setFont (juce::Font (13.0f));
        break;
    case 2:
        label.setColour (juce::Label::textColourId, dialog.titleText);
        label.setFont (juce::Font (14.0f, juce::Font::bold));
        break;
    case 3:
        label.setColour (juce::Label::textColourId, dialog.titleText);
        label.setFont (juce::Font (16.0f, juce::Font::bold));
        break;
    default:
        break;
    }
}

void styleComboBox (juce::ComboBox& box)
{
    const auto& palette = ThemePalette::instance();
    box.setColour (juce::ComboBox::backgroundColourId, palette.dialog.inputBg);
    box.setColour (juce::ComboBox::outlineColourId, palette.combo.outline);
    box.setColour (juce::ComboBox::textColourId, palette.dialog.titleText);
    box.setColour (juce::ComboBox::arrowColourId, palette.dialog.subduedText);
    centreComboText (box);
}

void styleTextEditor (juce::TextEditor& editor, bool multiLine)
{
    const auto& palette = ThemePalette::instance();
    // The second argument is word wrap, so only a multi-line editor wraps; a single-line one
    // scrolls sideways.
    editor.setMultiLine (multiLine, multiLine);
    editor.setReturnKeyStartsNewLine (multiLine);
    editor.setFont (juce::Font (13.0f));
    // setFont() affects only text inserted from now on; this call changes the text that is already
    // there.
    editor.applyFontToAllText (juce::Font (13.0f), true);
    editor.setColour (juce::TextEditor::backgroundColourId, palette.dialog.inputBg);
    editor.setColour (juce::TextEditor::outlineColourId, palette.combo.outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, palette.accent.primary);
    editor.setColour (juce::TextEditor::textColourId, palette.dialog.titleText);
    // Same as the normal text colour, so selecting text changes only the background behind it.
    editor.setColour (juce::TextEditor::highlightedTextColourId, palette.dialog.titleText);
    // The caret is a child component that looks its colour up through its parents, so setting the
    // id on the editor reaches it.
    editor.setColour (juce::CaretComponent::caretColourId, palette.dialog.titleText);
    editor.setColour (juce::TextEditor::highlightColourId, palette.dialog.accentDark);
    // Text already in the editor keeps the colour it was typed in otherwise.
    editor.applyColourToAllText (palette.dialog.titleText, true);
}

void stylePrimaryButton (juce::TextButton& button)
{
    const auto& palette = ThemePalette::instance();
    // Darkens and enriches the accent: brightness 1.0 becomes 0.45 and saturation 0.5 becomes 0.6.
    // Saturation is capped at 1, so 0.9 does not go past full. rowBackgroundColour() uses the same
    // factors for its fallback; change both together to keep them alike.
    button.setColour (juce::TextButton::buttonColourId,
                      palette.accent.primary.withMultipliedBrightness (0.45f).withMultipliedSaturation (1.2f));
    button.setColour (juce::TextButton::textColourOffId, palette.dialog.okButtonText);
    // The on and off text colours are equal, so a button in its toggled state keeps its text
    // colour.
    button.setColour (juce::TextButton::textColourOnId, palette.dialog.okButtonText);
}

void styleSecondaryButton (juce::TextButton& button)
{
    const auto& dialog = ThemePalette::instance().dialog;
    // brighter() moves each channel a little towards white, so a channel of 36 becomes 48 and the
    // button stands out slightly from the dialog background.
    button.setColour (juce::TextButton::buttonColourId, dialog.background.brighter (0.06f));
    button.setColour (juce::TextButton::textColourOffId, dialog.subduedText);
    button.setColour (juce::TextButton::textColourOnId, dialog.subduedText);
}

void styleInputButton (juce::TextButton& button)
{
    const auto& dialog = ThemePalette::instance().dialog;
    button.setColour (juce::TextButton::buttonColourId, dialog.inputBg);
    button.setColour (juce::TextButton::textColourOffId, dialog.titleText);
    // A TextButton has no arrow of its own. The combo box id is only stored on the button, for a
    // look that draws an arrow and asks the button for this colour.
    button.setColour (juce::ComboBox::arrowColourId, dialog.subduedText);
}

void styleToggleButton (juce::ToggleButton& button)
{
    const auto& palette = ThemePalette::instance();
    button.setColour (juce::ToggleButton::textColourId, palette.dialog.titleText);
    button.setColour (juce::ToggleButton::tickColourId, palette.accent.primary);
}

void styleListBox (juce::ListBox& list)
{
    const auto& palette = ThemePalette::instance();
    // The same colour as an even row, so the space below the last row looks like a continuation of
    // the list.
    list.setColour (juce::ListBox::backgroundColourId, palette.dialog.rowEven);
    list.setColour (juce::ListBox::outlineColourId, palette.combo.outline);
}

void styleTreeView (juce::TreeView& tree)
{
    tree.setColour (juce::TreeView::backgroundColourId, ThemePalette::instance().dialog.rowEven);
    // Set on the viewport itself, so the width holds under whichever look the tree uses. It equals
    // getDefaultScrollbarWidth() of the dialog look.
    tree.getViewport()->setScrollBarThickness (10);
}

void styleTableHeader (juce::TableHeaderComponent& header)
{
    const auto& dialog = ThemePalette::instance().dialog;
    header.setColour (juce::TableHeaderComponent::backgroundColourId, dialog.inputBg);
    header.setColour (juce::TableHeaderComponent::textColourId, dialog.subduedText);
    header.setColour (juce::TableHeaderComponent::highlightColourId, dialog.accentDark);
}

// The look is set after the colours because a new look makes the slider rebuild its text box,
// which then finds the colours in place. The look is a shared instance that the slider does not
// own.
void styleSliderTextBox (juce::Slider& slider)
{
    const auto& palette = ThemePalette::instance();
    slider.setColour (juce::Slider::textBoxTextColourId, palette.dialog.titleText);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, palette.dialog.inputBg);
    slider.setColour (juce::Slider::textBoxOutlineColourId, palette.combo.outline);
    slider.setColour (juce::Slider::textBoxHighlightColourId, palette.dialog.accentDark);
    slider.setLookAndFeel (&getLookAndFeel());
}

// The bar only borrows the shared look; ProgressDialogContent, for one, clears it again in its
// destructor.
void styleProgressBar (juce::ProgressBar& bar)
{
    const auto accent = ThemePalette::instance().accent.primary;
    bar.setLookAndFeel (&getLookAndFeel());
    // The track is a dark grey derived from the accent: saturation goes to 0 and brightness is
    // scaled, for example from 0.8 to 0.224.
    bar.setColour (juce::ProgressBar::backgroundColourId,
                   accent.withSaturation (0.0f).withMultipliedBrightness (0.28f));
    bar.setColour (juce::ProgressBar::foregroundColourId, accent);
}

// Selection wins over the odd and even colours. The fallback applies only when the theme's
// selected colour has zero alpha; a faint but visible colour is used as it is. It is computed from
// the primary accent with the factors of stylePrimaryButton().
juce::Colour rowBackgroundColour (bool selected, bool odd)
{
    const auto& palette = ThemePalette::instance();
    if (selected)
        return palette.dialog.rowSelected.isTransparent()
                   ? palette.accent.primary.withMultipliedBrightness (0.45f).withMultipliedSaturation (1.2f)
                   : palette.dialog.rowSelected;
    return odd ? palette.dialog.rowOdd : palette.dialog.rowEven;
}

void fillDialogBackground (juce::Graphics& g, juce::Component& component, juce::Colour colour)
{
    auto* top = component.getTopLevelComponent();
    // How far the component's top edge lies below the window's; 0 when the component is the top
    // level itself.
    const int offset = top != nullptr && top != &component ? top->getLocalPoint (&component, juce::Point<int>()).y : 0;
    // At least 1, so the gradient's two end points never coincide in a component without height.
    const int height = juce::jmax (1, top != nullptr ? top->getHeight() : component.getHeight());
    // Drawing uses the component's own coordinates, so the window's edges are shifted by the
    // offset. In a 600 px window a panel 200 px down gets a gradient from -200 to 400 and paints
    // only its part. darker (1.0f) halves each channel at the bottom.
    g.setGradientFill ({colour, 0.0f, (float) -offset, colour.darker (1.0f), 0.0f, (float) (height - offset), false});
    g.fillAll();
}

juce::TextLayout layoutSmallText (const juce::String& text, float width, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (11.0f), colour);
    juce::TextLayout layout;
    // A width below 1 is raised to 1, so the layout always has a positive width to wrap to.
    layout.createLayout (s, juce::jmax (width, 1.0f));
    return layout;
}

int measureSmallTextHeight (const juce::String& text, int width)
{
    if (text.isEmpty())
        return 0;
    // The colour has no influence on the height; it is passed only because the layout needs one.
    // Rounding up keeps the last line whole: 26.2 px gives 27.
    return (int) std::ceil (
        layoutSmallText (text, (float) juce::jmax (1, width), ThemePalette::instance().dialog.errorText).getHeight());
}

void drawSmallText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour)
{
    if (text.isEmpty() || area.isEmpty())
        return;
    // Lays the text out again for the area's width. A height from measureSmallTextHeight() fits
    // only when it was measured with this same width.
    layoutSmallText (text, (float) area.getWidth(), colour).draw (g, area.toFloat());
}

void drawThemedTickBox (juce::Graphics& g, juce::Rectangle<float> area, bool ticked, bool enabled)
{
    // A disabled box keeps its colours and is faded through alpha, the tick mark included.
    const float a = enabled ? 1.0f : 0.45f;
    const auto base = juce::Colour (0xff242428).withMultipliedAlpha (a);
    g.setGradientFill ({base, 0.0f, area.getY(), base.darker (0.5f), 0.0f, area.getBottom(), false});
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colour (0xff3a3a3e).withMultipliedAlpha (a));
    // A 1 px line is centred on its path, so the inset of half a pixel keeps it inside the area.
    g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);
    if (ticked)
    {
        // Leaves a 2 px margin on each side: a 16 px box gets a 12 px square. Boxes narrower than
        // 4 px get a size of 0, not a negative one.
        const auto inner = area.withSizeKeepingCentre (juce::jmax (0.0f, area.getWidth() - 4.0f),
                                                       juce::jmax (0.0f, area.getHeight() - 4.0f));
        const auto accent = ThemePalette::instance().accent.primary.withMultipliedAlpha (a);
        g.setGradientFill ({accent, 0.0f, inner.getY(), accent.darker (0.5f), 0.0f, inner.getBottom(), false});
        g.fillRoundedRectangle (inner, 2.0f);
    }
}

juce::String normaliseTypographyChoice (const juce::String& choice)
{
    return normaliseTypographyPreset (choice);
}

// Sets the global typography preset, so the effect is not limited to one combo box. The name is
// passed on as given; normaliseTypographyChoice() is a separate step for the caller.
void setComboBoxTypography (const juce::String& preset)
{
    setGlobalTypographyPreset (preset);
}
} // namespace Virodad::ThemedDialog
