/*
 * Paints the small parts that mixer strips share into the Graphics it is given and keeps no state
 * between calls. Each function first gives up on an area it cannot use. The fader takes its thumb
 * and unity mark from faderThumbY, so both follow the layout's own arithmetic.
 */
#include "mixer/panel/MixerStripGlyphs.h"
#include "mixer/panel/MixerStripLayout.h"
#include "theme/ControlDrawing.h"

void drawMenuChevron (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;
    const auto centre = area.getCentre().toFloat();
    juce::Path chevron;
    chevron.addTriangle (centre.x - 4.0f, centre.y - 2.0f, centre.x + 4.0f, centre.y - 2.0f, centre.x, centre.y + 3.0f);
    g.setColour (juce::Colour (0xffd6dfec).withAlpha (0.9f));
    g.fillPath (chevron);
}

void drawMoreLabel (juce::Graphics& g, juce::Rectangle<int> area, int count)
{
    if (area.isEmpty() || count <= 0)
        return;
    g.setColour (juce::Colours::white.withAlpha (0.62f));
    g.setFont (juce::Font (9.0f));
    // A count of 3 reads "3 more". The text stays on one line and may be squeezed to 0.8 of its
    // width before it is cut.
    g.drawFittedText (juce::String ("%N% more").replace ("%N%", juce::String (count)), area,
                      juce::Justification::centredRight, 1, 0.8f);
}

void drawToggleButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool on,
                       juce::Colour onColour, juce::Colour offColour, juce::Colour onTextColour,
                       juce::Colour offTextColour, const juce::Image& onImage, const juce::Image& offImage)
{
    if (area.isEmpty())
        return;
    g.setColour (on ? onColour : offColour);
    g.fillRoundedRectangle (area.toFloat(), 2.0f);
    // Only the current state's image counts, so a button can show an image when on and text when
    // off.
    if (const auto& image = on ? onImage : offImage; image.isValid())
    {
        // Images take the opacity of the current colour, so it is set to 1 here. The saved state
        // gives the caller its own settings back.
        const juce::Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (image, area.toFloat().reduced (0.3f), juce::RectanglePlacement::centred);
        return;
    }
    g.setColour (on ? onTextColour : offTextColour);
    g.setFont (juce::Font (11.5f));
    g.drawText (text, area, juce::Justification::centred, false);
}

void drawFader (juce::Graphics& g, juce::Rectangle<int> r, float gain, const Virodad::GainTaper& taper,
                juce::Colour colour)
{
    using Virodad::Mixer::faderThumbY;
    // The thumb is 16 pixels high, so a fader of 16 or less leaves it no room to travel.
    if (r.getWidth() < 6 || r.getHeight() <= 16)
        return;
    const float cx = (float) r.getCentreX();
    const auto slot = juce::Rectangle<float> (cx - 3.0f, (float) r.getY(), 6.0f, (float) r.getHeight());
    g.setColour (juce::Colour (0xff0a0d13));
    g.fillRoundedRectangle (slot, 3.0f);
    g.setColour (juce::Colour (0x16ffffff));
    g.drawRoundedRectangle (slot.expanded (0.5f), 3.5f, 1.0f);
    // The thumb's centre is where the gestures put it.
    const int thumbTop = faderThumbY (r, Virodad::gainToTaperPosition (taper, gain)) - 8;
    // Adding 8 leads back from the thumb's top to its centre, so the fill starts hidden behind the
    // thumb.
    const float fillTop = (float) thumbTop + 8.0f, fillBottom = (float) r.getBottom() - 1.5f;
    if (fillBottom - fillTop > 2.0f)
    {
        g.setColour (colour.withAlpha (0.6f));
        g.fillRoundedRectangle ({cx - 1.5f, fillTop, 3.0f, fillBottom - fillTop}, 1.5f);
    }
    // The unity mark is drawn before the thumb, which covers it when the gain is at unity.
    g.setColour (juce::Colour (0x66ffffff));
    g.fillRect (cx - 4.0f, (float) faderThumbY (r, taper.unityPosition), 8.0f, 1.0f);
    // The face is never narrower than 8 pixels, so on a fader 6 wide it reaches one pixel past
    // each side.
    const float faceWidth = (float) std::max (r.getWidth() - 4, 8);
    Virodad::drawShadowedPanel (g, {cx - faceWidth * 0.5f, (float) thumbTop, faceWidth, 16.0f}, colour.brighter (0.4f));
}
