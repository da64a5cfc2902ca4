/*
 * Wraps a vertical slider whose travel follows a volume taper between two dB bounds, and draws it
 * with its own look-and-feel. Bounds are stored first, then applyTaperedRange() turns them into
 * the slider's range, and then the value is set so that it lands inside. User changes pass through
 * the slider's callbacks to onValueChange and onGesture. Values set by the code here are silent,
 * which is why those places refresh the tooltip themselves.
 */
#include "widgets/VerticalDbVolumeSlider.h"

#include "theme/ControlDrawing.h"
#include "theme/ThemedDrawing.h"
#include "widgets/KnobValueText.h"
#include "widgets/VolumeTaper.h"

VerticalDbVolumeSlider::VerticalDbVolumeSlider()
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    applyTaperedRange();
    slider.setMouseDragSensitivity (240);
    slider.setName ("Volume");
    slider.setTextValueSuffix (" dB");
    slider.setLookAndFeel (&look);
    slider.onValueChange = [this]
    {
        // Done before the owner is told, so the tooltip is already current when onValueChange
        // runs.
        refreshTooltip();
        if (onValueChange)
            onValueChange ((float) slider.getValue());
    };
    slider.onDragStart = [this]
    {
        if (onGesture)
            onGesture (true);
    };
    slider.onDragEnd = [this]
    {
        if (onGesture)
            onGesture (false);
    };
    addAndMakeVisible (slider);
    // Starts at 0 dB or the nearest bound: -60..6 gives 0, 3..12 gives 3 and -60..-6 gives -6.
    slider.setValue (minDb > 0.0f ? minDb : std::min (maxDb, 0.0f), juce::dontSendNotification);
    refreshTooltip();
}

VerticalDbVolumeSlider::~VerticalDbVolumeSlider()
{
    // The look-and-feel is a member of this object, so the slider has to release it before the
    // members are destroyed.
    slider.setLookAndFeel (nullptr);
}

void VerticalDbVolumeSlider::SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width,
                                                                  int height, float pos, float minPos, float maxPos,
                                                                  juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, pos, minPos, maxPos, style, slider);
        return;
    }
    // The track takes half the width less 2 pixels and is centred: a width of 40 gives a track
    // from 11 to 29. The limit stops a very narrow slider from giving a negative width.
    float tw = std::max ((float)width / 2.0f - 2.0f, 0.0f);
    float left = (float)x + 1.0f + (float)width / 4.0f;
    if (capStyle == 1)
    {
        const float narrow = Virodad::sliderTrackWidth (tw);
        // Half the width removed is added at the left, so the narrower track keeps its centre.
        left += (tw - narrow) / 2.0f;
        tw = narrow;
    }
    const juce::Rectangle<float> track (left, (float)y + 3.0f, tw, (float)std::max (height - 6, 0));
    const float corner = std::min (track.getWidth() / 2.0f, 3.0f);
    auto fill = fillColour;
    if (Virodad::isControlDimmed (slider))
        fill = fill.withSaturation (0.0f);
    if (track.getWidth() > 0.0f)
    {
        g.setColour (juce::Colour (0xff141414));
        g.fillRoundedRectangle (track, corner);
        // The fill reaches from the thumb to the track's bottom. Its gradient spans the whole
        // track, so the colour at a given height does not shift as the value moves.
        const float top = std::min (pos, track.getBottom());
        g.setGradientFill (juce::ColourGradient (fill, 0.0f, track.getY(), fill.withMultipliedBrightness (0.4f), 0.0f,
                                                 track.getBottom(), false));
        g.fillRoundedRectangle (track.withTop (top), corner);
        g.setColour (juce::Colour (0x40ffffff));
        g.drawRoundedRectangle (track, corner, 1.0f);
    }

    // The proportion comes from the slider's tapered range, so it follows a change of bounds.
    const double unity = slider.valueToProportionOfLength (0.0);
    g.setColour (juce::Colour (0x75f3f6ff));
    // Measured from the bottom of the travel, where the thumb of the same value sits.
    g.fillRect (track.getX() - 1.5f, minPos + (maxPos - minPos) * (float)unity - 0.5f, track.getWidth() + 3.0f, 1.0f);

    if (capStyle == 1)
    {
        const juce::Rectangle<float> area ((float)x + 1.0f, (float)y + 1.0f, (float)std::max (width - 2, 0),
                                           (float)std::max (height - 2, 0));
        Virodad::drawShadowedPanel (g, Virodad::sliderThumbBounds (area, pos), fill.brighter (0.4f));
        return;
    }
    // The plain cap is 4 pixels wider than the track and is centred on the value's position.
    const juce::Rectangle<float> cap (track.getX() - 2.0f, pos - 4.0f, track.getWidth() + 4.0f, 8.0f);
    g.setColour (juce::Colour (0xfff7fbff));
    g.fillRoundedRectangle (cap, 2.5f);
    g.setColour (juce::Colour (0x55000000));
    g.drawRoundedRectangle (cap, 2.5f, 1.0f);
}

void VerticalDbVolumeSlider::setDbRange (float newMinDb, float newMaxDb)
{
    // The minimum is limited first because the maximum depends on it. Stopping at 19.9 leaves room
    // for the 0.1 dB gap below 20: a request for 30..5 becomes 19.9..20.
    minDb = juce::jlimit (-100.0f, 19.9f, newMinDb);
    maxDb = juce::jlimit (minDb + 0.1f, 20.0f, newMaxDb);
    applyTaperedRange();
    // The old value is pulled into the new range without onValueChange being called, so a caller
    // that needs the moved value must read it.
    slider.setValue (juce::jlimit ((double) minDb, (double) maxDb, slider.getValue()), juce::dontSendNotification);
    refreshTooltip();
}

void VerticalDbVolumeSlider::setSilenceFloorDb (float db)
{
    silenceFloorDb = db;
    refreshTooltip();
}

juce::String VerticalDbVolumeSlider::valueText (double db, float floorDb)
{
    // The small margin absorbs rounding between float and double: with a floor of -60, -59.9995
    // reads -inf while -59.9, one slider step up, shows as a number.
    return db <= (double) floorDb + 0.001 ? juce::String ("-inf") : Virodad::formatCompactNumber (db);
}

void VerticalDbVolumeSlider::refreshTooltip()
{
    slider.setTooltip ("Effect Output: " + valueText (slider.getValue(), silenceFloorDb)
                       + " dB (double-click reset, right-click for menu)");
}

void VerticalDbVolumeSlider::applyTaperedRange()
{
    // The mapping functions capture copies, so they don't depend on this object, but changed
    // bounds take effect only when the range is built again.
    const float lo = minDb, hi = maxDb;
    // The law uses the captured bounds, not the start and end the range passes in.
    juce::NormalisableRange<double> range (
        lo, hi,
        [lo, hi] (double, double, double position)
        { return (double)Virodad::VolumeTaper::positionToDb ((float)position, lo, hi); },
        [lo, hi] (double, double, double db)
        { return (double)Virodad::VolumeTaper::dbToPosition ((float)db, lo, hi); });
    // Values snap to steps of 0.1 dB, whatever their distance along the taper.
    range.interval = 0.1;
    slider.setNormalisableRange (range);

    // Reset goes to 0 dB or the nearest bound, matching the value chosen at construction. Besides
    // a double-click, a single click with Alt held also resets.
    const double zero = lo > 0.0f ? lo : (hi < 0.0f ? hi : 0.0);
    slider.setDoubleClickReturnValue (true, zero, juce::ModifierKeys::altModifier);
}

void VerticalDbVolumeSlider::resized()
{
    slider.setBounds (getLocalBounds());
}

void VerticalDbVolumeSlider::lookAndFeelChanged()
{
    juce::Component::lookAndFeelChanged();
    // The colour is cached for drawing, so it has to be fetched again when the look changes.
    if (fillColourProvider != nullptr)
    {
        look.fillColour = fillColourProvider();
        repaint();
    }
}

void VerticalDbVolumeSlider::setFillColourProvider (std::function<juce::Colour()> provider)
{
    fillColourProvider = std::move (provider);
    // Passing an empty provider keeps the last colour and ends the updates on later look changes.
    if (fillColourProvider != nullptr)
        look.fillColour = fillColourProvider();
    repaint();
}
