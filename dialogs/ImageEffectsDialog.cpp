/*
 * Previews image filters on a drawn test picture, beside a column of effect buttons. selectEffect
 * is the hub: it recolours the buttons, lays out the chosen effect's sliders and runs applyEffect,
 * which filters a fresh copy of the source into the image that paint shows. A slider change goes
 * straight to applyEffect. The effect index links effectRows with the switches in applyEffect and
 * controlStripHeight, and the slider index links sliderRows with the numbers in effectRows and
 * applyEffect, so a new or moved entry must be changed in all of them.
 */
#include "dialogs/ImageEffectsDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"
#include "widgets/ImageFilters.h"
#include "widgets/ThemedDialogStyles.h"

namespace
{
// The short text goes on the button; the caption is drawn over the picture and returned by
// captionFor.
struct EffectRow
{
    const char* button;
    const char* caption;
    std::vector<int> sliders; // indices into the slider list
};

// The position in this table is the effect index. Row 7, for example, shows sliders 4, 5 and 6,
// and case 7 of applyEffect reads the same three.
const EffectRow effectRows[ImageEffectsComponent::effectCount] = {
    {"Original", "Original (no effect)", {}},
    {"Sepia", "Sepia", {}},
    {"Vignette", "Vignette", {0, 1, 2}},
    {"Soften", "Soften", {}},
    {"Sharpen", "Sharpen", {}},
    {"Invert", "Invert", {}},
    {"Contrast", "Contrast", {3}},
    {"Hue / Sat", "Hue / Saturation / Lightness", {4, 5, 6}},
    {"Stack Blur", "Stack Blur", {7}},
};

struct SliderRow
{
    const char* name;
    float min, max, defaultValue;
    const char* tooltip;
};

// The position is the slider index. "Radius" occurs twice, at 1 for the vignette and at 7 for the
// blur, so a slider can't be looked up by name.
const SliderRow sliderRows[8] = {
    {"Amount", 0.0f, 1.0f, 0.7f, "How strongly the edges are darkened."},
    {"Radius", 0.0f, 1.0f, 0.7f, "How far from the centre the darkening starts."},
    {"Falloff", 0.0f, 1.0f, 0.5f, "How gradually the darkening fades in."},
    {"Contrast", -100.0f, 100.0f, 30.0f, "How far light and dark are pushed apart."},
    {"Hue", -180.0f, 180.0f, 0.0f, "Rotate every colour around the colour wheel."},
    {"Saturation", -100.0f, 100.0f, 50.0f, "How intense the colours are."},
    {"Lightness", -100.0f, 100.0f, 0.0f, "How light or dark the image is overall."},
    {"Radius", 2.0f, 40.0f, 8.0f, "How much the image is softened."},
};
} // namespace

juce::Image makeImageEffectsTestPicture()
{
    juce::Image image (juce::Image::ARGB, 512, 384, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1a237e), 0.0f, juce::Colour (0xff4a148c), 384.0f));
    g.fillAll();

    // The gradient line runs from the strip's top left corner to its bottom right, so the colour
    // bands lie at a slant.
    juce::ColourGradient rainbow (juce::Colour (0xffff0000), 0.0f, 155.0f, juce::Colour (0xffee82ee), 512.0f, 235.0f, false);
    rainbow.addColour (0.17, juce::Colour (0xffffa500));
    rainbow.addColour (0.34, juce::Colour (0xffffff00));
    rainbow.addColour (0.51, juce::Colour (0xff008000));
    rainbow.addColour (0.68, juce::Colour (0xff00ffff));
    rainbow.addColour (0.85, juce::Colour (0xff0000ff));
    g.setGradientFill (rainbow);
    g.fillRect (0, 155, 512, 80);

    const struct
    {
        float x, y, r;
        juce::uint32 colour;
    } discs[] = {{95, 80, 52, 0xffff4444},   {210, 95, 42, 0xff44ff66},  {330, 68, 58, 0xff4488ff}, {430, 90, 47, 0xffffbb00},
                 {140, 285, 60, 0xffff44bb}, {370, 295, 50, 0xff00ddff}, {256, 280, 38, 0xffffff44}};
    // x and y are the centre: the first disc, 95, 80 with radius 52, fills a square of 104 from
    // 43, 28.
    for (const auto& d : discs)
    {
        const juce::Rectangle<float> area (d.x - d.r, d.y - d.r, 2 * d.r, 2 * d.r);
        g.setColour (juce::Colour (d.colour).withAlpha (0.85f));
        g.fillEllipse (area);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawEllipse (area, 1.5f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (20.0f);
    g.drawText ("gin ImageEffects Test", juce::Rectangle<int> (0, 340, 512, 30), juce::Justification::centred, false);
    for (int x = 0; x < 512; ++x)
    {
        // A grey ramp, one column per step. Dividing by 511 makes the first column pure black and
        // the last pure white.
        g.setColour (juce::Colour::fromHSV (0.0f, 0.0f, (float)x / 511.0f, 1.0f));
        g.fillRect (x, 370, 1, 14);
    }
    return image;
}

ImageEffectsComponent::ImageEffectsComponent() : source (makeImageEffectsTestPicture())
{
    // A juce::Image is a handle to shared pixels, so a real copy is needed to keep the source
    // apart from the filtered picture.
    processed = source.createCopy();
    for (int i = 0; i < effectCount; ++i)
    {
        buttons[(size_t)i] = std::make_unique<juce::TextButton> (effectRows[i].button);
        buttons[(size_t)i]->onClick = [this, i] { selectEffect (i); };
        addAndMakeVisible (*buttons[(size_t)i]);
    }
    for (int k = 0; k < 8; ++k)
    {
        const auto& row = sliderRows[k];
        setupSlider (sliders[(size_t)k], labels[(size_t)k], row.name, row.min, row.max, row.defaultValue);
        sliders[(size_t)k].setTooltip (row.tooltip);
    }
    // Comes last because it touches all the buttons and, through applyEffect, the sliders. The
    // component still has no size here, which the clamps in resized() allow for.
    selectEffect (0);
}

// An index outside the table is clamped: -1 gives the caption of row 0 and 12 that of row 8.
juce::String ImageEffectsComponent::captionFor (int index)
{
    return effectRows[juce::jlimit (0, effectCount - 1, index)].caption;
}

void ImageEffectsComponent::setupSlider (juce::Slider& slider, juce::Label& label, const char* name, float min, float max,
                                         float defaultValue)
{
    const auto& palette = ThemePalette::instance();
    label.setText (name, juce::dontSendNotification);
    label.setFont (11.0f);
    label.setColour (juce::Label::textColourId, palette.dialog.subduedText);
    label.setJustificationType (juce::Justification::centredRight);
    // An interval of 0 makes the slider continuous; the two decimals set below affect the display
    // alone.
    slider.setRange (min, max, 0.0);
    slider.setValue (defaultValue, juce::dontSendNotification);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 52, 18);
    slider.setNumDecimalPlacesToDisplay (2);
    Virodad::ThemedDialog::styleSliderTextBox (slider);
    // Attached after the default value is set, so building the eight sliders doesn't filter the
    // picture.
    slider.onValueChange = [this] { applyEffect(); };
    // Both are added hidden; layoutRow shows them when their effect is selected.
    addChildComponent (label);
    addChildComponent (slider);
}

// The selection is stored first, because resized() and applyEffect both read it.
void ImageEffectsComponent::selectEffect (int index)
{
    selected = juce::jlimit (0, effectCount - 1, index);
    const auto& palette = ThemePalette::instance();
    for (int i = 0; i < effectCount; ++i)
    {
        auto& b = *buttons[(size_t)i];
        const bool on = i == selected;
        b.setColour (juce::TextButton::buttonColourId, on ? palette.dialog.accentDark : palette.dialog.inputBg);
        b.setColour (juce::TextButton::textColourOffId, on ? palette.dialog.titleText : palette.dialog.subduedText);
    }
    // Called by hand, since the component's size hasn't changed but the height of the slider strip
    // may have.
    resized();
    applyEffect();
}

void ImageEffectsComponent::applyEffect()
{
    namespace F = Virodad::ImageFilters;
    // Starts again from the source, as the filters work in place. Moving the contrast from 30 to
    // 40 thus applies 40 once, not on top of 30.
    processed = source.createCopy();
    const auto v = [this] (int k) { return (float)sliders[(size_t)k].getValue(); };
    switch (selected)
    {
        case 1: F::applySepia (processed); break;
        case 2: F::applyVignette (processed, v (0), v (1), v (2)); break;
        case 3: F::applySoften (processed); break;
        case 4: F::applySharpen (processed); break;
        case 5: F::applyInvert (processed); break;
        case 6: F::applyContrast (processed, v (3)); break;
        case 7: F::applyHueSaturationLightness (processed, v (4), v (5), v (6)); break;
        // The radius is cut to a whole number: 8.9 blurs with 8.
        case 8: F::applyStackBlur (processed, (int)v (7)); break;
        default: break;
    }
    repaint();
}

// Rows of 36 px plus 4 px above and below: three sliders need 3 * 36 + 8 = 116, one needs 44. The
// cases must match the number of sliders in effectRows.
int ImageEffectsComponent::controlStripHeight() const noexcept
{
    switch (selected)
    {
        case 2:
        case 7: return 116;
        case 6:
        case 8: return 44;
        default: return 0;
    }
}

void ImageEffectsComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    int y = 8, rest = h - 8;
    for (auto& b : buttons)
    {
        // When the height runs out, the remaining buttons shrink to nothing instead of leaving the
        // column. All nine fit from a height of 8 + 9 * 28 + 8 * 3 = 284.
        const int bh = std::max (0, std::min (28, rest));
        b->setBounds (4, y, 112, bh);
        y += bh;
        rest -= bh;
        const int gap = std::max (0, std::min (3, rest));
        y += gap;
        rest -= gap;
    }
    // Everything is hidden first, so the sliders of the former effect vanish; layoutRow shows the
    // ones in use.
    for (int k = 0; k < 8; ++k)
    {
        sliders[(size_t)k].setVisible (false);
        labels[(size_t)k].setVisible (false);
    }
    const int s = controlStripHeight();
    if (s == 0 || w <= 120)
        return;
    // Starts 8 px right of the 120 px button column and ends 8 px before the right edge. The
    // height s - 8 is exactly the rows' 36 px each.
    juce::Rectangle<int> area (128, h - s + 4, std::max (0, w - 136), s - 8);
    for (int k : effectRows[selected].sliders)
        layoutRow (area, sliders[(size_t)k], labels[(size_t)k]);
}

// Takes its row out of the caller's area, so the next call lands below. A full row leaves 36 - 16
// = 20 px for the controls.
void ImageEffectsComponent::layoutRow (juce::Rectangle<int>& area, juce::Component& control, juce::Component& label)
{
    const auto row = area.removeFromTop (std::min (36, area.getHeight()));
    const int top = row.getY() + 8, height = std::max (0, row.getHeight() - 16);
    const int labelWidth = std::max (0, std::min (80, area.getWidth()));
    label.setBounds (row.getX(), top, labelWidth, height);
    control.setBounds (row.getX() + labelWidth, top, std::max (0, row.getWidth() - labelWidth), height);
    label.setVisible (true);
    control.setVisible (true);
}

void ImageEffectsComponent::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    Virodad::ThemedDialog::fillDialogBackground (g, *this, palette.dialog.background);
    const int w = getWidth(), h = getHeight(), s = controlStripHeight();
    g.setColour (palette.dialog.inputBg);
    g.fillRect (0, 0, 120, h);
    g.setColour (palette.combo.outline);
    g.drawVerticalLine (120, 0.0f, (float)h);

    const juce::Rectangle<int> pictureArea (120, 0, std::max (0, w - 120), std::max (0, h - s));
    if (!pictureArea.isEmpty())
    {
        // The 1.0 keeps the picture from being enlarged. In an area of 560 x 300 the height
        // decides: 300 / 384 = 0.78, so it is shown at 400 x 300.
        const float scale = std::min ({1.0f, (float)pictureArea.getWidth() / (float)processed.getWidth(),
                                       (float)pictureArea.getHeight() / (float)processed.getHeight()});
        const auto shown = juce::Rectangle<float> ((float)processed.getWidth() * scale, (float)processed.getHeight() * scale)
                               .withCentre (pictureArea.toFloat().getCentre());
        g.drawImage (processed, shown);

        // Drawn after the picture, so it covers the bottom 20 px of the area.
        const auto bar = pictureArea.withTop (pictureArea.getBottom() - std::min (20, pictureArea.getHeight()));
        g.setColour (juce::Colours::black.withAlpha (0.69f));
        g.fillRect (bar);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.setFont (11.0f);
        g.drawText (captionFor (selected),
                    juce::Rectangle<int> (126, bar.getY() + 2, std::max (0, w - 132), std::max (0, bar.getHeight() - 4)),
                    juce::Justification::centredLeft, true);
    }
    // The same condition under which resized() lays out sliders, so the strip isn't drawn without
    // them.
    if (s > 0 && w > 120)
    {
        g.setColour (palette.dialog.inputBg);
        g.fillRect (120, h - s, w - 120, s);
        g.setColour (palette.combo.outline);
        g.drawHorizontalLine (h - s, 120.0f, (float)w);
    }
}

ImageEffectsDialogContent::ImageEffectsDialogContent()
{
    addAndMakeVisible (effects);
    Virodad::ThemedDialog::setupPrimaryButton (*this, close, "Close", {},
                                               [this]
                                               {
                                                   if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
                                                       window->exitModalState (0);
                                               });
    addAndMakeVisible (close);
    setSize (700, 540);
}

// At 700 x 540 the margin leaves 684 x 524; the button and its gap take 34, and the effects view
// gets 684 x 490.
void ImageEffectsDialogContent::resized()
{
    auto area = getLocalBounds().reduced (8);
    close.setBounds (area.removeFromBottom (std::min (30, area.getHeight())));
    area.removeFromBottom (std::min (4, area.getHeight()));
    effects.setBounds (area);
}
