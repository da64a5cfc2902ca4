/*
 * Draws an input's level meter and trim fader, and turns linear levels and dB trims into short
 * texts. No state is kept between calls: the caller passes levels, area and colours for each
 * paint. Levels arrive linear and become dB here, while the trim is already in dB. The meter's
 * scale lines and its held-peak line share one dB-to-row mapping, so they stay aligned with each
 * other.
 */
#include "mixer/inputs/InputStripDrawing.h"

#include "theme/ControlDrawing.h"
#include "theme/PeakMeter.h"
#include "theme/SharedColours.h"

#include <cmath>

namespace Virodad
{
namespace
{
// Zero and negative levels skip the logarithm and give -200, the floor that tiny positive levels
// are also clamped to. A level of 0.5 gives about -6 dB.
float toDb (float linear)
{
    return linear > 0.0f ? std::max (-200.0f, 20.0f * std::log10 (linear)) : -200.0f;
}

// 0 at or below -72 dB, 1 at or above 0 dB.
float scalePosition (float db)
{
    // Linear in dB between the two ends: -36 dB gives 36 / 72 = 0.5, half the meter's height.
    return db <= -72.0f ? 0.0f : db >= 0.0f ? 1.0f : (db + 72.0f) / 72.0f;
}

// The peak's dB floored at -99; nothing at silence or at the floor.
bool peakDb (float linear, float& db)
{
    // Levels up to 0.00001 (-100 dB) leave db untouched. Those just above it are clamped to -99
    // and return false as well, so both print "-inf".
    if (linear <= 0.00001f)
        return false;
    db = std::max (-99.0f, 20.0f * std::log10 (linear));
    return db > -99.0f;
}
} // namespace

void drawInputMeter (juce::Graphics& g, juce::Rectangle<int> area, float level, float held, juce::Colour barColour,
                     juce::Colour background)
{
    if (area.isEmpty())
        return;
    auto meter = area;
    juce::Rectangle<int> scale;
    // At 40 px wide, 22 go to the scale and 18 stay for the meter; inner is then 14 wide and the
    // bar round (11.9) = 12.
    if (area.getWidth() >= 36)
        scale = meter.removeFromRight (22);
    const auto inner = meter.reduced (2);
    if (inner.isEmpty())
        return;
    const int barWidth = std::max (3, juce::roundToInt ((float)inner.getWidth() * 0.85f));
    const auto bar = inner.withSizeKeepingCentre (barWidth, inner.getHeight());

    g.setGradientFill (juce::ColourGradient::vertical (background, (float)meter.getY(),
                                                       background.withMultipliedBrightness (0.6f), (float)meter.getBottom()));
    g.fillRect (meter);

    MeterBarStyle style;
    style.accentMode = 1;
    style.barColour = barColour;
    style.drawBackground = false;
    // The bar's own peak hold is off because the held line is drawn below, after the scale ticks.
    style.showPeakHold = false;
    style.secondaryOpacity = 0.45f;
    style.widthFraction = 1.0f;
    style.horizontalInset = 0;
    style.saturation = style.brightness = 1.0f;
    style.peakHoldColour = juce::Colour (0xccffffff);
    style.outlineColour = juce::Colours::transparentBlack;
    drawPeakMeterBar (g, bar, toDb (level), -200.0f, -200.0f, style);

    // Rows count downwards, hence 1 - position. With an inner height of 144, -36 dB lies 72 px
    // below the top; -72 dB falls on inner.getBottom(), still within the meter's 2 px margin.
    const auto yFor = [&inner] (float db)
    { return inner.getY() + (int)((1.0f - scalePosition (db)) * (float)inner.getHeight()); };
    g.setFont (juce::Font (8.5f));
    for (int db : {0, -6, -12, -24, -36, -48, -72})
    {
        const int y = yFor ((float)db);
        g.setColour (InputMeterColours::scaleTick);
        g.fillRect (inner.getX(), y, inner.getWidth(), 1);
        if (!scale.isEmpty())
        {
            g.setColour (InputMeterColours::scaleLabel);
            g.drawText (juce::String (db), scale.getX() + 2, y - 5, 18, 10, juce::Justification::centredLeft, false);
        }
    }

    if (held > 0.0f && toDb (held) > -72.0f)
    {
        // Stopping 2 px above the bottom keeps the whole 2 px line inside inner.
        const int y = juce::jlimit (meter.getY() + 2, inner.getBottom() - 2, yFor (toDb (held)));
        g.setColour (InputMeterColours::peakLine);
        g.fillRect (bar.getX(), y, bar.getWidth(), 2);
    }
    g.setColour (juce::Colour (0x662b3446));
    g.drawRect (meter, 1);
}

void drawTrimFader (juce::Graphics& g, juce::Rectangle<int> area, float value, float minimum, float maximum,
                    juce::Colour fill, juce::Colour thumb)
{
    // The range test keeps the division in positionOf away from zero, and the height test leaves
    // at least 5 px of travel.
    if (area.isEmpty() || !(minimum < maximum) || area.getHeight() <= 20)
        return;
    const float travel = (float)(area.getHeight() - 16);
    const auto positionOf = [=] (float v) { return juce::jlimit (0.0f, 1.0f, (v - minimum) / (maximum - minimum)); };
    const float thumbTop = (float)area.getY() + (1.0f - positionOf (value)) * travel;
    const float zeroLine = (float)area.getY() + (1.0f - positionOf (0.0f)) * travel + 8.0f;
    const float centre = (float)(area.getX() + area.getWidth() / 2);
    const float thumbWidth = (float)std::max (area.getWidth() - 4, 8);
    const float top = (float)area.getY(), height = (float)area.getHeight();

    g.setColour (juce::Colour (0xff0a0d13));
    g.fillRoundedRectangle (centre - 3.0f, top, 6.0f, height, 3.0f);
    g.setColour (juce::Colour (0x16ffffff));
    g.drawRoundedRectangle (centre - 3.5f, top - 0.5f, 7.0f, height + 1.0f, 3.5f, 1.0f);

    const float thumbLine = thumbTop + 8.0f;
    if (std::abs (thumbLine - zeroLine) > 1.0f)
    {
        g.setColour (fill.withAlpha (0.6f));
        g.fillRoundedRectangle (centre - 1.5f, std::min (thumbLine, zeroLine), 3.0f, std::abs (thumbLine - zeroLine), 1.5f);
    }
    g.setColour (juce::Colour (0x66ffffff));
    g.fillRect (centre - 4.0f, zeroLine, 8.0f, 1.0f);
    drawShadowedPanel (g, {centre - thumbWidth / 2.0f, thumbTop, thumbWidth, 16.0f}, thumb);
}

juce::String formatHeldPeak (float linear)
{
    float db = 0.0f;
    return peakDb (linear, db) ? juce::String (db, 1) : juce::String ("-inf");
}

juce::String formatInputLevel (float linear)
{
    float db = 0.0f;
    return peakDb (linear, db) ? juce::String (juce::roundToInt (db)) : juce::String ("-inf");
}

juce::String formatTrim (float dB)
{
    // Returning early keeps a trim such as -0.04 from printing as "-0.0".
    if (std::abs (dB) < 0.05f)
        return "0.0";
    return (dB > 0.0f ? "+" : "") + juce::String (dB, 1);
}
} // namespace Virodad
