#include "effecteditors/FilterInternalEffect.h"

#include "effects/processors/FilterKernel.h"
#include "theme/ThemePalette.h"

#include <cmath>
#include <complex>

FilterCurveVisualizer::FilterCurveVisualizer()
{
    setInterceptsMouseClicks (true, false);
    for (auto& section : sections)
        section.prepare (44100.0, 0);
    configureFilterSections();
}

void FilterCurveVisualizer::setSettings (const FilterState& s)
{
    const int type = juce::jlimit (0, 3, s.filterType), sl = juce::jlimit (0, 1, s.slope),
              ch = juce::jlimit (0, 3, s.character);
    const bool shaped = s.cutoff != cutoff || s.resonance != resonance || type != filterType || sl != slope
                        || ch != character;
    const float d = juce::jlimit (0.0f, 1.0f, s.drive);
    if (!shaped && d == drive)
        return;
    cutoff = s.cutoff;
    resonance = s.resonance;
    filterType = type;
    slope = sl;
    character = ch;
    drive = d;
    if (shaped)
        configureFilterSections();
    repaint();
}

void FilterCurveVisualizer::configureFilterSections()
{
    // The stage Q values are the filter effect's own.
    FilterKernel k;
    k.cutoff = cutoff;
    k.resonance = resonance;
    k.filterType = filterType;
    k.slope = slope;
    k.character = character;
    const auto [k1, k2] = k.dampings();
    const int kind = FilterSection::lowPass + juce::jlimit (0, 3, filterType);
    secondInUse = slope == 1;
    const float f = juce::jmax (cutoff, 20.0f);
    sections[0].setKind (kind);
    sections[1].setKind (kind);
    sections[0].setParameters (f, (float) (1.0 / k1), 1.0f);
    sections[1].setParameters (f, (float) (1.0 / k2), 1.0f);
    for (int i = 0; i < curvePoints; ++i)
        curveDb[(size_t) i] = magnitudeDbAt (20.0f * std::pow (1000.0f, (float) i / (float) (curvePoints - 1)));
    cutoffDb = magnitudeDbAt (cutoff);
}

float FilterCurveVisualizer::magnitudeDbAt (float hz) const
{
    double m = sections[0].magnitudeAt (hz);
    if (secondInUse)
        m *= sections[1].magnitudeAt (hz);
    return (float) (20.0 * std::log10 (std::max (m, 1.0e-4)));
}

void FilterCurveVisualizer::mouseMove (const juce::MouseEvent& e)
{
    const bool over = spot.hitTest (e.position);
    if (over == spot.hovered)
        return;
    spot.hovered = over;
    repaint();
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void FilterCurveVisualizer::mouseExit (const juce::MouseEvent&)
{
    if (!spot.hovered && !spot.pressed)
        return;
    spot.hovered = spot.pressed = false;
    repaint();
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void FilterCurveVisualizer::mouseDown (const juce::MouseEvent& e) { spot.pressed = spot.hitTest (e.position); }

void FilterCurveVisualizer::mouseUp (const juce::MouseEvent& e)
{
    if (!spot.pressed)
        return;
    spot.pressed = false;
    if (spot.hitTest (e.position) && spot.onClick)
        spot.onClick();
}

juce::String FilterCurveVisualizer::getTooltip()
{
    if (spot.hovered && spot.hoverTip.isNotEmpty())
        return spot.hoverTip;
    return juce::SettableTooltipClient::getTooltip();
}

void FilterCurveVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    auto area = getLocalBounds().toFloat().reduced (3.0f);
    g.setColour (p.app.visualizer.centerLine);
    for (float hz : {100.0f, 1000.0f, 10000.0f})
    {
        const float x = area.getX() + area.getWidth() * std::log (hz / 20.0f) / std::log (1000.0f);
        g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
    }
    const float zeroY = area.getY() + area.getHeight() * 0.4f;
    g.drawHorizontalLine ((int) zeroY, area.getX(), area.getRight());
    const auto yOf = [&] (float db) { return zeroY - juce::jlimit (-36.0f, 24.0f, db) / 24.0f * (zeroY - area.getY()); };
    if (showFlat)
    {
        g.setColour (p.accent.primary.withAlpha (0.4f));
        g.drawHorizontalLine ((int) zeroY, area.getX() + 1.0f, area.getRight() - 1.0f);
        return;
    }
    juce::Path curve;
    for (int i = 0; i < curvePoints; ++i)
    {
        const float x = area.getX() + (float) i / (float) (curvePoints - 1) * area.getWidth();
        const float y = yOf (curveDb[(size_t) i]);
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    const auto k = curveColour();
    g.setColour (k.withAlpha (0.9f));
    g.strokePath (curve, juce::PathStrokeType (1.6f));
    // The cutoff's handle on the curve.
    const float xc = area.getX() + std::log (juce::jlimit (20.0f, 20000.0f, cutoff) / 20.0f) / std::log (1000.0f) * area.getWidth();
    const auto handle = juce::Point<float> (xc, yOf (cutoffDb));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (handle));
    g.setColour (k);
    g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (handle));
}

juce::Colour FilterCurveVisualizer::curveColour() const
{
    // From the accent through amber at half drive to red at full drive.
    const juce::Colour amber (0xffffd040), red (0xffff3030);
    const float d = juce::jlimit (0.0f, 1.0f, drive);
    return d <= 0.5f ? ThemePalette::instance().accent.primary.interpolatedWith (amber, 2.0f * d)
                     : amber.interpolatedWith (red, 2.0f * (d - 0.5f));
}

FilterInternalEffect::FilterInternalEffect() : AudioRecordEditor ("filter")
{
    rowColumns = 3;
    auto& c = parts.controls;
    c.addChoice ("Type", {"Low-Pass", "High-Pass", "Band-Pass", "Notch"}, [this] { return record.filterType; },
                 [this] (double v) { record.filterType = juce::jlimit (0, 3, (int) v); });
    c.addChoice ("Slope", {"12", "24"}, [this] { return record.slope; },
                 [this] (double v) { record.slope = juce::jlimit (0, 1, (int) v); });
    // Codes 0..3 as the effect reads them.
    c.addChoice ("Character", {"Clean", "Warm", "Aggressive", "Smooth"}, [this] { return record.character; },
                 [this] (double v) { record.character = juce::jlimit (0, 3, (int) v); });
    // Any knob's move writes all three plain values.
    auto& cutoff = c.addKnob ("Cutoff", 20.0, 20000.0, 1000.0, " Hz", 0, [this] { return record.cutoff; },
                              [this] (double) { syncStateFromControls(); });
    cutoff.knob->setSkewFactorFromMidPoint (1000.0);
    c.addKnob ("Resonance", 0.0, 100.0, 0.0, "%", 0, [this] { return record.resonance * 100.0; },
               [this] (double) { syncStateFromControls(); });
    c.addKnob ("Drive", 0.0, 100.0, 0.0, "%", 0, [this] { return record.drive * 100.0; },
               [this] (double) { syncStateFromControls(); });
    setVisualizer (response, 60);
    c.nameParameters ({{"Cutoff", "cutoff"}, {"Resonance", "resonance"}, {"Drive", "drive"}});
    setState (getDefaultState());
}

void FilterInternalEffect::syncStateFromControls()
{
    auto value = [this] (const char* name) { return parts.controls.find (name)->knob->getValue(); };
    record.cutoff = (float) value ("Cutoff");
    record.resonance = (float) (value ("Resonance") / 100.0);
    record.drive = (float) (value ("Drive") / 100.0);
}
