/*
 * Draws the envelope as a filled curve with the hovered slider's part marked. The setters store a
 * value and ask for a repaint only if it differs, so the panel can call them on every timer tick.
 * Painting takes its coordinates from mappingFor, which keeps curve, highlights and release line
 * on one time scale.
 */
#include "instrumentpanels/zezarezozo/ZezarEzozoEnvelopeDisplay.h"

#include "widgets/ADSRVisualizer.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

namespace Virodad::ZezarEzozo
{
EnvelopeDisplay::EnvelopeDisplay() : accentColour (ThemePalette::instance().accent.primary) {}

void EnvelopeDisplay::setShape (const Engine::EnvelopeShape& s)
{
    const auto& o = shape;
    if (s.t1 == o.t1 && s.t2 == o.t2 && s.t3 == o.t3 && s.t4 == o.t4 && s.l1 == o.l1 && s.l2 == o.l2 && s.l3 == o.l3
        && s.valid == o.valid)
        return;
    shape = s;
    repaint();
}

void EnvelopeDisplay::setHighlightedSlider (int index)
{
    if (index == highlightedSlider)
        return;
    highlightedSlider = index;
    repaint();
}

// The accent is cached for painting, so a theme change has to refresh it here.
void EnvelopeDisplay::lookAndFeelChanged()
{
    const auto colour = ThemePalette::instance().accent.primary;
    if (colour == accentColour)
        return;
    accentColour = colour;
    repaint();
}

EnvelopeDisplay::Mapping EnvelopeDisplay::mappingFor (const Engine::EnvelopeShape& s, juce::Rectangle<float> inner)
{
    Mapping m;
    m.left = inner.getX();
    m.top = inner.getY();
    m.width = inner.getWidth();
    m.height = inner.getHeight();
    const double e3 = s.t1 + s.t2 + s.t3;
    // The sustain is shown for half the attack-to-sustain time, at least half a second.
    m.release = e3 + juce::jmax (0.5 * e3, 0.5);
    m.span = juce::jmax (m.release + s.t4, 0.001);
    return m;
}

void EnvelopeDisplay::paintContent (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    if (area.getWidth() < 4.0f || area.getHeight() < 4.0f)
        return;
    fillThemedPanel (g, area, 3.0f);
    const auto inner = area.reduced (3.0f);
    if (inner.getWidth() < 4.0f || inner.getHeight() < 4.0f)
        return;
    if (!shape.valid)
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.setFont (juce::Font (9.5f));
        g.drawText ("No tone loaded", inner, juce::Justification::centred, false);
        return;
    }
    const auto m = mappingFor (shape, inner);
    const double e2 = shape.t1 + shape.t2, e3 = e2 + shape.t3, r = m.release, end = r + shape.t4;
    const float bottom = inner.getBottom();
    // Drawn before the curve, so the curve stays on top. Even indices up to 6 mark a stretch of
    // time, odd ones up to 5 mark a level at the point where it is reached, and 7 marks the whole
    // envelope; -1 marks nothing.
    switch (highlightedSlider)
    {
        case 0: drawEnvelopeSegmentHighlight (g, inner, m.x (0), m.x (shape.t1), accentColour); break;
        case 1: drawEnvelopeSustainHandle (g, inner, m.x (shape.t1), m.y (shape.l1), accentColour); break;
        case 2: drawEnvelopeSegmentHighlight (g, inner, m.x (shape.t1), m.x (e2), accentColour); break;
        case 3: drawEnvelopeSustainHandle (g, inner, m.x (e2), m.y (shape.l2), accentColour); break;
        case 4: drawEnvelopeSegmentHighlight (g, inner, m.x (e2), m.x (e3), accentColour); break;
        case 5: drawEnvelopeSustainHandle (g, inner, m.x (e3), m.y (shape.l3), accentColour); break;
        case 6: drawEnvelopeSegmentHighlight (g, inner, m.x (r), m.x (end), accentColour); break;
        case 7: drawEnvelopeSegmentHighlight (g, inner, m.x (0), m.x (end), accentColour); break;
        default: break;
    }
    juce::Path curve;
    curve.startNewSubPath (m.x (0), bottom);
    curve.lineTo (m.x (shape.t1), m.y (shape.l1));
    curve.lineTo (m.x (e2), m.y (shape.l2));
    curve.lineTo (m.x (e3), m.y (shape.l3));
    // The third level is held flat until the release line, where the last stage starts its fall to
    // zero.
    curve.lineTo (m.x (r), m.y (shape.l3));
    curve.lineTo (m.x (end), bottom);
    curve.lineTo (m.x (m.span), bottom);
    // The outline is stroked open; only this copy is closed along the bottom edge for the fill.
    auto fill = curve;
    fill.lineTo (inner.getRight(), bottom);
    fill.lineTo (inner.getX(), bottom);
    fill.closeSubPath();
    fillPathWithFadeGradient (g, fill, inner, accentColour);
    strokeGlowPath (g, curve, accentColour, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawVerticalLine ((int) m.x (r), inner.getY(), bottom);
}
} // namespace Virodad::ZezarEzozo
