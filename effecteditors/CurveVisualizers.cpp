#include "effecteditors/CurveVisualizers.h"

#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/OverdriveState.h"
#include "effects/processors/TubeState.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

TransferCurveVisualizer::TransferCurveVisualizer() : EditorVisualizer (30) {}

bool TransferCurveVisualizer::followLevel (bool hasLive, float live)
{
    if (!hasLive)
        return false;
    live = std::isfinite (live) ? juce::jlimit (0.0f, 8.0f, live) : 0.0f;
    if (std::abs (live - shownLevel) <= 0.001f)
        return false;
    shownLevel = live;
    return true;
}

void TransferCurveVisualizer::paintCurve (juce::Graphics& g, const std::function<float (float)>& shape,
                                          juce::Colour colour)
{
    const auto& p = ThemePalette::instance();
    auto area = getLocalBounds().toFloat().reduced (4.0f);
    g.setColour (p.app.visualizer.centerLine);
    g.drawHorizontalLine ((int) area.getCentreY(), area.getX(), area.getRight());
    g.drawVerticalLine ((int) area.getCentreX(), area.getY(), area.getBottom());
    juce::Path path;
    const int n = juce::jmax (2, (int) area.getWidth());
    for (int i = 0; i < n; ++i)
    {
        const float x = -1.0f + 2.0f * (float) i / (float) (n - 1);
        const float y = juce::jlimit (-1.0f, 1.0f, shape (x));
        const auto pt = juce::Point<float> (area.getX() + (x + 1.0f) * 0.5f * area.getWidth(),
                                            area.getCentreY() - y * 0.5f * area.getHeight());
        if (i == 0)
            path.startNewSubPath (pt);
        else
            path.lineTo (pt);
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.6f));
    // The level dot sits on the curve at the current input level.
    const float x = juce::jlimit (0.0f, 1.0f, shownLevel);
    const float y = juce::jlimit (-1.0f, 1.0f, shape (x));
    const auto dot = juce::Point<float> (area.getX() + (x + 1.0f) * 0.5f * area.getWidth(),
                                         area.getCentreY() - y * 0.5f * area.getHeight());
    g.setColour (p.text.bright);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (dot));
}

void OverdriveCurveVisualizer::setTargets (int m, float drive, float gainDb)
{
    driveTarget = drive;
    gainTarget = gainDb;
    if (m != model)
    {
        model = m;
        repaint();
    }
}

void OverdriveCurveVisualizer::setProcessor (OverdriveEffectProcessor* p)
{
    processor = p;
    activeFlag = p != nullptr ? p->aliveToken : nullptr;
}

bool OverdriveCurveVisualizer::advance()
{
    const bool live = processor != nullptr && activeFlag != nullptr && activeFlag->load();
    bool moved = followLevel (live, live ? processor->getInputPeak() : 0.0f);
    moved |= follow (driveShown, driveTarget, 0.2f, 0.001f);
    moved |= follow (gainShown, gainTarget, 0.2f, 0.01f);
    if (driveShown > 0.3f)
    {
        wobblePhase += 0.08f;
        if (wobblePhase > juce::MathConstants<float>::twoPi)
            wobblePhase -= juce::MathConstants<float>::twoPi;
        moved = true;
    }
    return moved;
}

void OverdriveCurveVisualizer::paintPicture (juce::Graphics& g)
{
    const float gain = std::pow (10.0f, gainShown / 20.0f);
    const float wobble = driveShown > 0.3f ? 1.0f + 0.01f * std::sin (wobblePhase) : 1.0f;
    paintCurve (g, [this, gain, wobble] (float x) { return overdriveShape (model, x, driveShown) * gain * wobble; },
                ThemePalette::instance().knob.driveArc);
}

void TubeWaveshaperVisualizer::setTargets (int m, float drive, float sag, float presence)
{
    targetDrive = drive;
    targetSag = sag;
    targetPresence = presence;
    if (m != model)
    {
        model = m;
        repaint();
    }
}

bool TubeWaveshaperVisualizer::advance()
{
    float level = 0.0f;
    const bool live = readLiveLevel != nullptr && readLiveLevel (level);
    bool moved = followLevel (live, level);
    moved |= follow (shownDrive, targetDrive, 0.2f, 0.001f);
    moved |= follow (shownSag, targetSag, 0.2f, 0.001f);
    moved |= follow (shownPresence, targetPresence, 0.2f, 0.001f);
    return moved;
}

void TubeWaveshaperVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (b.getX() + 2.0f, b.getY() + 2.0f, std::max (b.getWidth() - 4.0f, 0.0f),
                                    std::max (b.getHeight() - 4.0f, 0.0f));
    if (r.getWidth() < 10.0f || r.getHeight() < 10.0f)
        return;
    Virodad::fillThemedPanel (g, r, 3.0f);
    g.setColour (juce::Colour (0xff252528));
    for (const float f : {0.25f, 0.5f, 0.75f})
    {
        g.drawLine (r.getX() + 2.0f, r.getY() + f * r.getHeight(), r.getRight() - 2.0f, r.getY() + f * r.getHeight(), 1.0f);
        g.drawLine (r.getX() + f * r.getWidth(), r.getY() + 2.0f, r.getX() + f * r.getWidth(), r.getBottom() - 2.0f, 1.0f);
    }
    g.setColour (juce::Colour (0xff3a3a3c));
    g.drawLine (r.getX(), r.getBottom(), r.getRight(), r.getY(), 1.0f);

    // The curve's shape, not its level: scaled so its largest of 61 samples fills the height.
    float ys[61];
    float largest = 0.0f;
    for (int i = 0; i <= 60; ++i)
        largest = std::max (largest, std::abs (ys[i] = tubeTransferCurve (2.0f * (float) i / 60.0f - 1.0f, model,
                                                                           shownDrive, shownSag)));
    const float scale = largest > 1.0e-6f ? 1.0f / largest : 1.0f;
    const float yc = r.getY() + r.getHeight() / 2.0f;
    const auto heightOf = [&] (float y) { return yc - juce::jlimit (-1.0f, 1.0f, y * scale) * r.getHeight() / 2.0f; };
    juce::Path curve, area;
    area.startNewSubPath (r.getX(), yc);
    for (int i = 0; i <= 60; ++i)
    {
        const juce::Point<float> pt (r.getX() + r.getWidth() * (float) i / 60.0f, heightOf (ys[i]));
        if (i == 0)
            curve.startNewSubPath (pt);
        else
            curve.lineTo (pt);
        area.lineTo (pt);
    }
    area.lineTo (r.getRight(), yc);
    area.closeSubPath();
    const auto accent = ThemePalette::instance().accent.primary;
    // A harder-driven valve draws in a fuller colour.
    const auto c = accent.withSaturation (accent.getSaturation() * (juce::jlimit (0.0f, 1.0f, shownDrive) * 0.8f + 0.2f));
    Virodad::fillPathWithFadeGradient (g, area, r, c);
    Virodad::strokeGlowPath (g, curve, c, 1.0f);

    if (shownLevel > 0.005f)
    {
        const float l = juce::jlimit (0.0f, 1.0f, shownLevel);
        const juce::Point<float> dot (r.getX() + (0.5f * l + 0.5f) * r.getWidth(),
                                      heightOf (tubeTransferCurve (l, model, shownDrive, shownSag)));
        const auto circle = [&] (float size, juce::Colour colour) {
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (dot));
        };
        circle (12.0f, c.withAlpha (0.25f));
        circle (7.0f, c.withAlpha (0.5f));
        circle (4.0f, c.brighter (0.4f));
        circle (2.0f, juce::Colours::white.withAlpha (0.9f));
    }
    if (model > 0)
    {
        static const char* const names[] = {"", "Warm", "Crunch", "Air", "Hot"};
        g.setColour (juce::Colour (0xffaaaaaa));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (model <= 4 ? names[model] : "?",
                    juce::Rectangle<float> (r.getX() + 4.0f, r.getY() + 4.0f, std::min (std::max (r.getWidth() - 8.0f, 0.0f), 50.0f),
                                            std::min (std::max (r.getHeight() - 8.0f, 0.0f), 12.0f)),
                    juce::Justification::centredLeft, true);
    }
}
