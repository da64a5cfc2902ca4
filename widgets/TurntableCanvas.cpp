// The scratch turntable's drawing: the record turning at the platter's angle
// and the buffered-audio bar along the bottom.
#include "widgets/EffectEditorViews.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace
{
constexpr float recordCentreOffset = 10.0f; // the record sits left of the canvas centre
} // namespace

void TurntableCanvas::setMotion (float newAngle, float newFillLevel)
{
    newFillLevel = juce::jlimit (0.0f, 0.98f, newFillLevel);
    if (newAngle == angle && newFillLevel == fillLevel)
        return;
    angle = newAngle;
    fillLevel = newFillLevel;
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
    return {b.getX() + 8.0f, b.getBottom() - u + 1.0f, juce::jmax (b.getWidth() - 16.0f, 0.0f),
            juce::jmax (u - 2.0f, 0.0f)};
}

juce::Rectangle<float> TurntableCanvas::levelBarFill() const
{
    const auto track = levelBarTrack();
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

    const float side = juce::jmin (b.getWidth(), b.getHeight());
    if (deckImage.isValid())
        g.drawImage (deckImage, b, juce::RectanglePlacement::centred);
    if (side > 8.0f && recordImage.isValid())
    {
        // The record picture turns about its own centre at the platter's angle.
        const juce::Point<float> centre (b.getCentreX() - recordCentreOffset, b.getCentreY());
        const float diameter = side * 0.968f * 0.86f;
        const float scale = diameter / (float) juce::jmax (1, juce::jmax (recordImage.getWidth(), recordImage.getHeight()));
        const auto place = juce::AffineTransform::translation (-0.5f * (float) recordImage.getWidth(),
                                                               -0.5f * (float) recordImage.getHeight())
                               .scaled (scale)
                               .rotated (angle)
                               .translated (centre);
        g.drawImageTransformed (recordImage, place);
    }
    else if (side > 8.0f)
    {
        const juce::Point<float> centre (b.getCentreX() - recordCentreOffset, b.getCentreY());
        const float radius = side * 0.968f * 0.5f * 0.86f;
        g.setColour (juce::Colour (0xff111114));
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        g.setColour (juce::Colour (0xff24242c));
        for (float r = radius * 0.45f; r < radius * 0.96f; r += radius * 0.09f)
            g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre), 0.8f);
        const float label = radius * 0.32f;
        g.setColour (accent);
        g.fillEllipse (juce::Rectangle<float> (label * 2.0f, label * 2.0f).withCentre (centre));
        // A mark on the label shows the record turning.
        const juce::Point<float> dir (std::cos (angle), std::sin (angle));
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawLine ({centre + dir * (label * 0.35f), centre + dir * (radius * 0.94f)}, 2.0f);
        g.setColour (juce::Colour (0xff0a0a0e));
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre));
    }

    if (stylusImage.isValid())
        g.drawImage (stylusImage, b, juce::RectanglePlacement::centred);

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
