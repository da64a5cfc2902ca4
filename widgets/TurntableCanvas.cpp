// The scratch turntable's drawing: the record turning at the platter's angle
// and the buffered-audio bar along the bottom.
#include "widgets/EffectEditorViews.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace
{
constexpr float recordCentreOffset = 10.0f; // the record sits left of the canvas centre
// In pixels of the unscaled picture, so it must change with the artwork; the offset above is in
// canvas pixels.
const juce::Point<float> recordPivot (268.0f, 209.0f); // the record picture's centre pixel
} // namespace

void TurntableCanvas::setMotion (float newAngle, float newFillLevel)
{
    // Clamping before the comparison means a level that stays above 0.98 causes no repaints.
    newFillLevel = juce::jlimit (0.0f, 0.98f, newFillLevel);
    if (newAngle == angle && newFillLevel == fillLevel)
        return;
    angle = newAngle;
    fillLevel = newFillLevel;
    // A hidden canvas only stores the values, and its next paint picks them up.
    if (isShowing())
        repaint();
}

void TurntableCanvas::setImages (juce::Image deck, juce::Image record, juce::Image stylus)
{
    deckImage = std::move (deck);
    recordImage = std::move (record);
    stylusImage = std::move (stylus);
    repaint();
}

juce::Rectangle<float> TurntableCanvas::levelBarTrack() const
{
    const auto b = getLocalBounds().toFloat();
    const float u = juce::jmin (b.getHeight(), 7.0f);
    // On a 400 x 300 canvas the track is 384 x 5 at (8, 294), leaving one pixel free below. A
    // canvas too small for it gets a size of zero, which paintContent() skips.
    return {b.getX() + 8.0f, b.getBottom() - u + 1.0f, juce::jmax (b.getWidth() - 16.0f, 0.0f),
            juce::jmax (u - 2.0f, 0.0f)};
}

juce::Rectangle<float> TurntableCanvas::levelBarFill() const
{
    const auto track = levelBarTrack();
    // Whole pixels keep the bar's end sharp: 384 px at 0.98 gives 376, and a level that rounds to
    // no pixel gives an empty rectangle.
    const float width = std::round (track.getWidth() * fillLevel);
    if (width <= 0.0f || track.getHeight() <= 0.0f)
        return {};
    return track.withWidth (width);
}

void TurntableCanvas::paintContent (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto accent = palette.accent.primary;
    const auto b = getLocalBounds().toFloat();
    g.setColour (accent.withSaturation (0.1f).withBrightness (0.04f));
    g.fillRect (b);

    // The pictures share the square centred in the bounds.
    const float side = juce::jmin (b.getWidth(), b.getHeight());
    const auto square = juce::Rectangle<float> (side, side).withCentre (b.getCentre());
    // Deck, record and stylus are drawn in this order so that the stylus lies over the turning
    // record. A picture not set is left out.
    if (deckImage.isValid())
        g.drawImage (deckImage, square, juce::RectanglePlacement::centred);
    if (recordImage.isValid())
    {
        // The record turns about its pivot pixel, which sits left of the square's centre.
        const float scale = side * 0.968f / (float) juce::jmax (1, juce::jmax (recordImage.getWidth(), recordImage.getHeight()));
        // The order matters: the pivot goes to the origin first, so scaling and rotation leave it
        // in place, and only then is it moved to its spot on the canvas. On 400 x 300 that spot is
        // (190, 150), whatever the angle.
        const auto place = juce::AffineTransform::translation (-recordPivot.x, -recordPivot.y)
                               .scaled (scale)
                               .rotated (angle)
                               .translated (square.getCentreX() - recordCentreOffset, square.getCentreY());
        g.drawImageTransformed (recordImage, place);
    }
    if (stylusImage.isValid())
        g.drawImage (stylusImage, square, juce::RectanglePlacement::centred);

    // The translucent frame comes after the pictures, so they cannot cover it.
    g.setColour (juce::Colour (0x33ffffff));
    g.drawRect (b, 1.0f);

    const auto track = levelBarTrack();
    if (track.getHeight() > 0.0f && track.getWidth() > 0.0f)
    {
        g.setColour (juce::Colour (0x55202020));
        g.fillRoundedRectangle (track, 2.0f);
        if (const auto fill = levelBarFill(); !fill.isEmpty())
        {
            g.setColour (accent);
            g.fillRoundedRectangle (fill, 2.0f);
        }
    }
}
