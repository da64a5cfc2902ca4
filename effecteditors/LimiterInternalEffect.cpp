#include "effecteditors/LimiterInternalEffect.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "theme/ThemePalette.h"

#include <cmath>

LimiterCurveVisualizer::LimiterCurveVisualizer() : EditorVisualizer (30) {}

void LimiterCurveVisualizer::setTargets (const EditorDisplay::LimiterCurveSettings& s)
{
    if (s.mode == settings.mode && s.threshold == settings.threshold && s.gainDb == settings.gainDb
        && s.ceilingDb == settings.ceilingDb)
        return;
    settings = s;
    repaint();
}

bool LimiterCurveVisualizer::advance()
{
    float live = 0.0f;
    if (readLiveReduction == nullptr || !readLiveReduction (live) || !std::isfinite (live))
        return false;
    live = juce::jlimit (0.0f, 60.0f, std::abs (live));
    if (std::abs (live - shownReductionDb) <= 0.05f)
        return false;
    shownReductionDb = live;
    return true;
}

void LimiterCurveVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    auto area = getLocalBounds().toFloat().reduced (4.0f);
    auto bar = area.removeFromRight (6.0f);
    area.removeFromRight (4.0f);
    juce::Path line, fill;
    EditorDisplay::buildLimiterCurvePaths (settings, area, -60.0f, 0.0f, -60.0f, 0.0f, line, fill);
    g.setColour (p.accent.primary.withAlpha (0.18f));
    g.fillPath (fill);
    g.setColour (p.accent.primary);
    g.strokePath (line, juce::PathStrokeType (1.5f));
    // The reduction grows down from the top, 24 dB over the full height.
    g.setColour (p.app.visualizer.centerLine);
    g.fillRect (bar);
    g.setColour (p.accent.secondary);
    g.fillRect (bar.withHeight (bar.getHeight() * juce::jlimit (0.0f, 1.0f, shownReductionDb / 24.0f)));
}

LimiterInternalEffect::LimiterInternalEffect() : AudioRecordEditor ("limiter")
{
    rowColumns = 3;
    columns = 4;
    auto& c = parts.controls;
    const char* names[] = {"Legacy", "Opto", "Brick"};
    for (int m = 0; m < 3; ++m)
    {
        auto& b = c.addButtons (
            names[m], {names[m]}, [this, m] { return engineMode() == m ? 0.0 : -1.0; },
            [this, m] (double) { setEngineMode (m); });
        if (m == 0)
            b.shownWhen = [this] { return engineMode() == 0; };
    }
    c.addToggle ("True Peak", [this] { return record.truePeak ? 1.0 : 0.0; },
                 [this] (double v) { record.truePeak = v >= 0.5; })
        .shownWhen = [this] { return engineMode() != 0; };
    c.addKnob ("Reduction", 0.0, 100.0, 50.0, "%", 0, [this] { return record.threshold * 100.0; },
               [this] (double v) { record.threshold = (float) (v / 100.0); })
        .shownWhen = [this] { return engineMode() != 2; };
    c.addKnob ("Makeup Gain", 0.0, 40.0, 15.0, " dB", 1, [this] { return record.gain; },
               [this] (double v) { record.gain = (float) v; });
    c.addKnob ("Ceiling", -24.0, 0.0, 0.0, " dB", 1, [this] { return record.ceiling; },
               [this] (double v) { record.ceiling = (float) v; });
    c.addKnob ("Lookahead", 0.5, 5.0, 1.5, " ms", 1, [this] { return record.lookaheadMs; },
               [this] (double v) { record.lookaheadMs = (float) v; })
        .shownWhen = [this] { return engineMode() == 2; };
    c.addKnob ("Release", 10.0, 1000.0, 100.0, " ms", 0, [this] { return record.releaseMs; },
               [this] (double v) { record.releaseMs = (float) v; })
        .shownWhen = [this] { return engineMode() == 2; };
    c.addKnob ("Color", 0.0, 100.0, 50.0, "%", 0, [this] { return record.colour * 100.0; },
               [this] (double v) { record.colour = (float) (v / 100.0); })
        .shownWhen = [this] { return engineMode() == 1; };
    curve.readLiveReduction = [this] (float& db) {
        auto* p = getLiveProcessor();
        if (p == nullptr)
            return false;
        const auto m = p->getDynamicsMeter();
        if (!m.valid)
            return false;
        db = m.reductionDb;
        return true;
    };
    setVisualizer (curve, 64);
    setState (getDefaultState());
}

void LimiterInternalEffect::setEngineMode (int mode)
{
    record.brickwall = mode == 2;
    if (mode != 2)
        record.optoVersion = mode == 0 ? 1 : 2;
    parts.controls.pull(); // the three buttons follow the mode
    resized();
}

void LimiterInternalEffect::pushTargets()
{
    EditorDisplay::LimiterCurveSettings s;
    s.mode = engineMode();
    s.threshold = record.threshold;
    s.gainDb = record.gain;
    s.ceilingDb = record.ceiling;
    curve.setTargets (s);
}
