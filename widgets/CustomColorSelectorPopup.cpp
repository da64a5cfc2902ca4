/*
 * Lets the user mix a colour through several linked controls and reports it while they do. The
 * shared value is currentColour: sliders and hex text reach it through applyColour, the square and
 * hue bar through applyHsv. Both paths end in updateControls, which writes the colour back to the
 * controls before onPreview runs. Hue, saturation and value are kept beside the colour because a
 * grey or black cannot tell which hue was chosen. The rectangles set in resized() serve both hit
 * tests and painting, so the two stay aligned.
 */
#include "widgets/CustomColorSelectorPopup.h"

#include "Common/TrackColourThemes.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace
{
const juce::Colour frameColour (0xff2c2c2c);

// Maps a pixel offset to 0..1 so that the first and last pixel reach the ends: with an extent of
// 176, offset 0 gives 0 and offset 175 gives 1. Offsets outside are clamped, which lets a drag run
// past the edge, and an extent of 1 divides by 1 instead of 0.
float unit (int offset, int extent)
{
    return juce::jlimit (0.0f, 1.0f, (float) offset / (float) juce::jmax (1, extent - 1));
}
} // namespace

// The controls are configured before updateControls() fills them, since a slider clamps its value
// to the range it has at that moment. setSize() comes last because it triggers resized(), which
// places the children.
ColorPickerPopup::CustomColorSelectorPopup::CustomColorSelectorPopup (juce::Colour initial,
                                                                      std::function<void (juce::Colour)> preview,
                                                                      std::function<void (juce::Colour)> use)
    : initialColour (initial), currentColour (initial), onPreview (std::move (preview)), onUse (std::move (use))
{
    const auto label = ThemePalette::instance().text.label;
    const std::pair<juce::Label*, const char*> labels[] = {{&previewLabel, "Preview"}, {&hexLabel, "Hex"},
                                                           {&rLabel, "R"},             {&gLabel, "G"},
                                                           {&bLabel, "B"},             {&aLabel, "A"}};
    for (auto [l, text] : labels)
    {
        l->setText (juce::translate (text), juce::dontSendNotification);
        l->setJustificationType (juce::Justification::centredLeft);
        l->setColour (juce::Label::textColourId, label);
        l->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        l->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        l->setFont (13.0f);
        addAndMakeVisible (l);
    }

    hexField.setTooltip (juce::translate ("Type a colour as a hex value, for example 3A7BD5."));
    hexField.setLookAndFeel (&lookAndFeel);
    hexField.setFont (13.0f);
    // Eight digits leave room for alpha, which updateControls() writes in front of the red, green
    // and blue digits.
    hexField.setInputRestrictions (8, "0123456789ABCDEFabcdef");
    hexField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1a1a1a));
    hexField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff383838));
    hexField.setColour (juce::TextEditor::textColourId, label);
    hexField.onReturnKey = [this] { applyHexText(); };
    hexField.onFocusLost = [this] { applyHexText(); };
    addAndMakeVisible (hexField);

    for (auto* s : sliders)
        configureSlider (*s);

    useButton.setButtonText (juce::translate ("Use Color"));
    useButton.setLookAndFeel (&lookAndFeel);
    useButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a1a1a));
    useButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1a1a1a));
    useButton.setColour (juce::TextButton::textColourOffId, label);
    useButton.setColour (juce::TextButton::textColourOnId, label);
    useButton.onClick = [this] { useColour(); };
    addAndMakeVisible (useButton);

    updateControls();
    setSize (360, 430);
}

// Closing without useColour() has to undo the live preview, so the starting colour is sent once
// more. onPreview must therefore still be callable when the popup is destroyed.
ColorPickerPopup::CustomColorSelectorPopup::~CustomColorSelectorPopup()
{
    if (!committed && onPreview)
        onPreview (initialColour);
    // The look and feel is a member declared after these controls and so is destroyed before them;
    // they must let go of it here.
    hexField.setLookAndFeel (nullptr);
    useButton.setLookAndFeel (nullptr);
    for (auto* s : sliders)
        s->setLookAndFeel (nullptr);
}

void ColorPickerPopup::CustomColorSelectorPopup::configureSlider (juce::Slider& slider)
{
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 255.0, 1.0);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 54, 18);
    slider.setColour (juce::Slider::textBoxTextColourId, ThemePalette::instance().text.label);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff1a1a1a));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff101010));
    // A slider reports only its own move, so the colour is rebuilt from all four. The updating
    // flag keeps values set by updateControls() from coming back as edits.
    slider.onValueChange = [this]
    {
        if (updating)
            return;
        auto channel = [] (juce::Slider& s) { return (juce::uint8) juce::roundToInt (s.getValue()); };
        applyColour (juce::Colour (channel (rSlider), channel (gSlider), channel (bSlider), channel (aSlider)));
    };
    addAndMakeVisible (slider);
}

// An unchanged colour ends here, so pressing Return and then leaving the hex field does not
// preview the same colour twice.
void ColorPickerPopup::CustomColorSelectorPopup::applyColour (juce::Colour colour)
{
    if (colour.getARGB() == currentColour.getARGB())
        return;
    currentColour = colour;
    updateControls();
    if (onPreview)
        onPreview (currentColour);
}

// Unlike applyColour(), this does not skip an unchanged colour: moving the hue while the colour is
// grey gives the same ARGB, yet the square and the hue marker must be repainted. Alpha is carried
// over, as neither picker sets it.
void ColorPickerPopup::CustomColorSelectorPopup::applyHsv()
{
    currentColour = juce::Colour::fromHSV (hue, saturation, value, currentColour.getFloatAlpha());
    updateControls();
    if (onPreview)
        onPreview (currentColour);
}

void ColorPickerPopup::CustomColorSelectorPopup::updateControls()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    // Greys and black report hue 0, which would turn the square red. The last hue is kept until
    // the colour has both saturation and brightness again.
    const float s = currentColour.getSaturation(), v = currentColour.getBrightness();
    if (s > 0.0001f && v > 0.0001f)
        hue = currentColour.getHue();
    saturation = s;
    value = v;
    rSlider.setValue (currentColour.getRed(), juce::dontSendNotification);
    gSlider.setValue (currentColour.getGreen(), juce::dontSendNotification);
    bSlider.setValue (currentColour.getBlue(), juce::dontSendNotification);
    aSlider.setValue (currentColour.getAlpha(), juce::dontSendNotification);
    // The text includes alpha, so opaque 3A7BD5 is shown as FF3A7BD5. Passing false keeps the
    // editor from announcing the change.
    hexField.setText (currentColour.toDisplayString (true).toUpperCase(), false);
    repaint (previewArea);
    repaint (squareArea);
    repaint (hueArea);
}

// Runs on Return and on loss of focus. Text that gives no colour is replaced with the current
// colour's digits through updateControls(), and nothing is previewed.
void ColorPickerPopup::CustomColorSelectorPopup::applyHexText()
{
    auto text = hexField.getText().trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);
    if (const auto colour = Virodad::colourFromHexText (text))
        applyColour (*colour);
    else
        updateControls();
}

void ColorPickerPopup::CustomColorSelectorPopup::useColour()
{
    // Set before the box is dismissed, because closing destroys this popup and the destructor
    // would otherwise preview the starting colour over the one just chosen.
    committed = true;
    if (onUse)
        onUse (currentColour);
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

// Saturation grows to the right and value grows upwards, hence the inversion: in a 176 pixel
// square, a y offset of 0 gives value 1 and 175 gives value 0.
void ColorPickerPopup::CustomColorSelectorPopup::pickFromSquare (juce::Point<int> p)
{
    if (squareArea.isEmpty())
        return;
    saturation = unit (p.x - squareArea.getX(), squareArea.getWidth());
    value = 1.0f - unit (p.y - squareArea.getY(), squareArea.getHeight());
    applyHsv();
}

void ColorPickerPopup::CustomColorSelectorPopup::pickFromHue (juce::Point<int> p)
{
    if (hueArea.isEmpty())
        return;
    hue = unit (p.y - hueArea.getY(), hueArea.getHeight());
    applyHsv();
}

// The press decides which picker owns the gesture. The drag then follows that flag and not the
// pointer's position, so leaving the square and crossing the hue bar keeps changing saturation and
// value.
void ColorPickerPopup::CustomColorSelectorPopup::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (squareArea.contains (p))
    {
        draggingSquare = true;
        pickFromSquare (p);
    }
    else if (hueArea.contains (p))
    {
        draggingHue = true;
        pickFromHue (p);
    }
}

void ColorPickerPopup::CustomColorSelectorPopup::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingSquare)
        pickFromSquare (e.getPosition());
    else if (draggingHue)
        pickFromHue (e.getPosition());
}

void ColorPickerPopup::CustomColorSelectorPopup::mouseUp (const juce::MouseEvent&)
{
    draggingSquare = draggingHue = false;
}

// Works from the outside in: button from the bottom, then pickers, preview row and sliders from
// the top, each taking at most the height left. At 360 x 430 the inner area is 344 x 414, and 128
// pixels remain for the sliders. Three rows of 32 with three gaps of 4 use 108 of them, so the
// alpha row gets 20.
void ColorPickerPopup::CustomColorSelectorPopup::resized()
{
    auto inner = getLocalBounds().reduced (8);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    const int W = inner.getWidth();
    useButton.setBounds (inner.removeFromBottom (juce::jmin (inner.getHeight(), 32)));
    inner.removeFromBottom (juce::jmin (inner.getHeight(), 10));

    const int g = juce::jmin (inner.getHeight(), 176);
    auto band = inner.removeFromTop (g);
    // The 32 stands for the 10 pixel gap plus the 22 pixel hue bar, which are centred together
    // with the square. With W at 344 and g at 176, s is 176 and the group starts 68 pixels in.
    const int s = juce::jmax (0, juce::jmin (W - 32, g));
    const int groupLeft = band.getX() + (W - (s + 32)) / 2;
    squareArea = {groupLeft, band.getY() + g / 2 - s / 2, s, s};
    hueArea = {squareArea.getRight() + 10, squareArea.getY(), 22, s};

    inner.removeFromTop (juce::jmin (inner.getHeight(), 10));
    const int A = juce::jmin (inner.getHeight(), 58);
    auto row = inner.removeFromTop (A);
    previewLabel.setBounds (row.getX(), row.getY(), 64, 22);
    previewArea = {row.getX() + 64, row.getY() + 4, juce::jmin (W - 64, 84), juce::jmax (0, A - 8)};
    int x = previewArea.getRight() + juce::jmin (10, juce::jmax (0, row.getRight() - previewArea.getRight()));
    const int rest = juce::jmax (0, row.getRight() - x);
    const int h = juce::jmin (A, 22);
    hexLabel.setBounds (x, row.getY(), juce::jmin (rest, 38), h);
    hexField.setBounds (x, row.getY() + h, rest, juce::jmax (0, juce::jmin (A - h, 28)));

    juce::Label* rowLabels[] = {&rLabel, &gLabel, &bLabel, &aLabel};
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            inner.removeFromTop (juce::jmin (inner.getHeight(), 4));
        auto r = inner.removeFromTop (juce::jmin (inner.getHeight(), 32));
        rowLabels[i]->setBounds (r.getX(), r.getY(), 18, r.getHeight());
        sliders[(size_t) i]->setBounds (r.withTrimmedLeft (juce::jmin (r.getWidth(), 26)));
    }
}

void ColorPickerPopup::CustomColorSelectorPopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101010));
    g.setColour (frameColour);
    g.drawRect (getLocalBounds(), 1);

    if (!squareArea.isEmpty())
    {
        // Filling the square costs one HSV conversion per pixel, so the image is kept until its
        // size or the hue changes. Moves of the marker alone reuse it.
        if (squareImage.getBounds().getWidth() != squareArea.getWidth()
            || squareImage.getHeight() != squareArea.getHeight() || std::abs (imageHue - hue) > 0.0001f)
        {
            squareImage = juce::Image (juce::Image::RGB, squareArea.getWidth(), squareArea.getHeight(), false);
            // Writing must be over before the image is drawn, as some image types take the pixels
            // over when this object is released. It goes out of scope with the if block.
            const juce::Image::BitmapData bits (squareImage, juce::Image::BitmapData::writeOnly);
            for (int i = 0; i < squareArea.getHeight(); ++i)
                for (int j = 0; j < squareArea.getWidth(); ++j)
                    bits.setPixelColour (j, i, juce::Colour::fromHSV (hue, unit (j, squareArea.getWidth()),
                                                                      1.0f - unit (i, squareArea.getHeight()), 1.0f));
            imageHue = hue;
        }
        g.drawImageAt (squareImage, squareArea.getX(), squareArea.getY());
        g.setColour (frameColour);
        g.drawRect (squareArea, 1);
        // Uses the same extent - 1 scale as unit(), so the marker sits on the pixel that was
        // picked: saturation 1 in a 176 pixel square lands 175 pixels in.
        const juce::Point<float> marker (
            (float) squareArea.getX() + saturation * (float) juce::jmax (1, squareArea.getWidth() - 1),
            (float) squareArea.getY() + (1.0f - value) * (float) juce::jmax (1, squareArea.getHeight() - 1));
        // A wider dark ring under a thin white one keeps the marker visible on both light and dark
        // colours.
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (marker), 3.0f);
        g.setColour (juce::Colours::white);
        g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (marker), 1.5f);
    }

    if (!hueArea.isEmpty())
    {
        // The bar shows every hue at full saturation and value, so it depends on its size alone
        // and is not rebuilt when the colour changes.
        if (hueImage.getWidth() != hueArea.getWidth() || hueImage.getHeight() != hueArea.getHeight())
        {
            hueImage = juce::Image (juce::Image::RGB, hueArea.getWidth(), hueArea.getHeight(), false);
            juce::Graphics ig (hueImage);
            for (int i = 0; i < hueArea.getHeight(); ++i)
            {
                ig.setColour (juce::Colour::fromHSV (unit (i, hueArea.getHeight()), 1.0f, 1.0f, 1.0f));
                ig.fillRect (0, i, hueArea.getWidth(), 1);
            }
        }
        g.drawImageAt (hueImage, hueArea.getX(), hueArea.getY());
        g.setColour (frameColour);
        g.drawRect (hueArea, 1);
        const float y = (float) hueArea.getY() + hue * (float) juce::jmax (1, hueArea.getHeight() - 1);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.drawLine ((float) hueArea.getX() - 1.0f, y, (float) hueArea.getRight() + 1.0f, y, 3.0f);
        g.setColour (juce::Colours::white);
        g.drawLine ((float) hueArea.getX(), y, (float) hueArea.getRight(), y, 1.5f);
    }
}

// Draws the preview above the child components. A checkerboard goes underneath, so a colour with
// alpha below 255 lets it show through.
void ColorPickerPopup::CustomColorSelectorPopup::paintOverChildren (juce::Graphics& g)
{
    if (previewArea.isEmpty())
        return;
    {
        juce::Graphics::ScopedSaveState save (g);
        // The 8 pixel cells rarely fit exactly: an 84 pixel width needs 11 columns, the last cut
        // to 4 pixels. The saved state ends with this block, so the clip does not affect the
        // swatch drawn after it.
        g.reduceClipRegion (previewArea);
        for (int y = previewArea.getY(); y < previewArea.getBottom(); y += 8)
            for (int x = previewArea.getX(); x < previewArea.getRight(); x += 8)
            {
                const bool dark = (((x - previewArea.getX()) / 8 + (y - previewArea.getY()) / 8) % 2) == 0;
                g.setColour (juce::Colour (dark ? 0xffd0d0d0 : 0xfff0f0f0));
                g.fillRect (x, y, 8, 8);
            }
    }
    g.setColour (currentColour);
    g.fillRoundedRectangle (previewArea.toFloat().reduced (1.0f), 4.0f);
    g.setColour (frameColour);
    g.drawRoundedRectangle (previewArea.toFloat().reduced (0.5f), 4.0f, 1.0f);
}
