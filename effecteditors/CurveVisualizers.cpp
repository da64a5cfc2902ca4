#include "effecteditors/CurveVisualizers.h"

#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/OverdriveState.h"
#include "effects/processors/TubeState.h"
#include "theme/ThemePalette.h"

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
    // The curve's shape, not its level: scaled so its largest of 61 samples fills the height.
    float largest = 0.0f;
    for (int i = 0; i <= 60; ++i)
        largest = std::max (largest, std::abs (tubeTransferCurve (2.0f * (float) i / 60.0f - 1.0f, model, shownDrive, shownSag)));
    const float scale = largest > 1.0e-6f ? 1.0f / largest : 1.0f;
    paintCurve (g, [this, scale] (float x) { return tubeTransferCurve (x, model, shownDrive, shownSag) * scale; },
                ThemePalette::instance().knob.driveArc.brighter (0.2f));
}
