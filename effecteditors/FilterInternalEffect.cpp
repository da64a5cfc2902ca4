#include "effecteditors/FilterInternalEffect.h"

#include "effects/processors/FilterKernel.h"
#include "theme/ThemePalette.h"

#include <cmath>
#include <complex>

void FilterResponseVisualizer::setSettings (const FilterState& s)
{
    if (s.cutoff == shown.cutoff && s.resonance == shown.resonance && s.filterType == shown.filterType
        && s.slope == shown.slope && s.character == shown.character && s.drive == shown.drive)
        return;
    shown = s;
    repaint();
}

float FilterResponseVisualizer::magnitudeDbAt (float hz) const
{
    FilterKernel k;
    k.cutoff = shown.cutoff;
    k.resonance = shown.resonance;
    k.filterType = shown.filterType;
    k.slope = shown.slope;
    k.character = shown.character;
    const auto [k1, k2] = k.dampings();
    const double w = (double) hz / (double) juce::jlimit (20.0f, 20000.0f, shown.cutoff);
    auto stage = [&] (double damping) {
        const std::complex<double> s (0.0, w);
        const auto d = s * s + damping * s + 1.0;
        std::complex<double> n;
        switch (shown.filterType)
        {
        case 1: n = s * s; break;
        case 2: n = damping * s; break;
        case 3: n = s * s + 1.0; break;
        default: n = 1.0; break;
        }
        return std::abs (n / d);
    };
    double m = stage (k1);
    if (shown.slope == 1)
        m *= stage (k2);
    return (float) (20.0 * std::log10 (std::max (m, 1.0e-6)));
}

void FilterResponseVisualizer::paintPicture (juce::Graphics& g)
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
    juce::Path curve;
    const int n = juce::jmax (2, (int) area.getWidth());
    for (int i = 0; i < n; ++i)
    {
        const float t = (float) i / (float) (n - 1);
        const float hz = 20.0f * std::pow (1000.0f, t);
        const float db = juce::jlimit (-36.0f, 24.0f, magnitudeDbAt (hz));
        const float y = zeroY - db / 24.0f * (zeroY - area.getY());
        const float x = area.getX() + t * area.getWidth();
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    g.setColour (p.accent.primary.withAlpha (0.9f));
    g.strokePath (curve, juce::PathStrokeType (1.6f));
}

FilterInternalEffect::FilterInternalEffect() : AudioRecordEditor ("filter")
{
    rowColumns = 3;
    auto& c = parts.controls;
    c.addChoice ("Type", {"Low-Pass", "High-Pass", "Band-Pass", "Notch"}, [this] { return record.filterType; },
                 [this] (double v) { record.filterType = juce::jlimit (0, 3, (int) v); });
    c.addChoice ("Slope", {"12", "24"}, [this] { return record.slope; },
                 [this] (double v) { record.slope = juce::jlimit (0, 1, (int) v); });
    c.addChoice ("Character", {"Clean", "Smooth", "Warm", "Aggressive"}, [this] { return record.character; },
                 [this] (double v) { record.character = juce::jlimit (0, 3, (int) v); });
    auto& cutoff = c.addKnob ("Cutoff", 20.0, 20000.0, 1000.0, " Hz", 0, [this] { return record.cutoff; },
                              [this] (double v) { record.cutoff = (float) v; });
    cutoff.knob->setSkewFactorFromMidPoint (1000.0);
    c.addKnob ("Resonance", 0.0, 100.0, 0.0, "%", 0, [this] { return record.resonance * 100.0; },
               [this] (double v) { record.resonance = (float) (v / 100.0); });
    c.addKnob ("Drive", 0.0, 100.0, 0.0, "%", 0, [this] { return record.drive * 100.0; },
               [this] (double v) { record.drive = (float) (v / 100.0); });
    setVisualizer (response, 60);
    c.nameParameters ({{"Cutoff", "cutoff"}, {"Resonance", "resonance"}, {"Drive", "drive"}});
    setState (getDefaultState());
}
