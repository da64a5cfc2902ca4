#include "effecteditors/Pan2DInternalEffect.h"

#include "Common/SyncDivision.h"
#include "effecteditors/SyncDivisionChoice.h"
#include "theme/ThemePalette.h"

#include <cmath>

void Pan2DVisualizer::setProcessor (Pan2DEffectProcessor* p)
{
    processor = p;
    activeFlag = p != nullptr ? p->aliveToken : nullptr;
}

bool Pan2DVisualizer::readLive (Pan2DReading& r) const
{
    if (processor == nullptr || activeFlag == nullptr || !activeFlag->load())
        return false;
    r = processor->path().readReported();
    return true;
}

void Pan2DVisualizer::setTargets (int m, float depth, float speedHz, float roundness, float phase)
{
    if (Pan2DReading ignored; readLive (ignored))
        return; // the processor's reading rules
    if (m == mode && depth == shown.spread && speedHz == shown.speed && roundness == shown.roundness
        && phase == shown.offset)
        return;
    mode = m;
    shown.spread = depth;
    shown.speed = speedHz;
    shown.roundness = roundness;
    shown.offset = phase;
    repaint();
}

bool Pan2DVisualizer::advance()
{
    Pan2DReading live;
    if (readLive (live))
    {
        const bool moved = live.phase != shown.phase || live.spread != shown.spread || live.speed != shown.speed
                           || live.roundness != shown.roundness || live.offset != shown.offset;
        shown = live;
        return moved;
    }
    shown.phase += shown.speed / 30.0f;
    if (shown.phase > 1.0f)
        shown.phase -= 1.0f;
    return true;
}

void Pan2DVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    auto area = getLocalBounds().toFloat().reduced (5.0f);
    juce::Path path;
    const int n = 96;
    for (int i = 0; i <= n; ++i)
    {
        const float t = (float) i / (float) n;
        const float v = 0.5f + (pan2dShape (t, shown.roundness) - 0.5f) * shown.spread;
        const float x = area.getX() + t * area.getWidth(), y = area.getBottom() - v * area.getHeight();
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (p.accent.primary.withAlpha (0.8f));
    g.strokePath (path, juce::PathStrokeType (1.4f));
    // Left channel's dot and the right one offset by the phase.
    auto dot = [&] (float phase, juce::Colour c) {
        phase -= std::floor (phase);
        const float v = 0.5f + (pan2dShape (phase, shown.roundness) - 0.5f) * shown.spread;
        g.setColour (c);
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (
            {area.getX() + phase * area.getWidth(), area.getBottom() - v * area.getHeight()}));
    };
    dot (shown.phase, p.app.visualizer.waveformLeft);
    dot (shown.phase + shown.offset, p.app.visualizer.waveformRight);
    g.setColour (p.text.muted);
    g.setFont (10.0f);
    g.drawText (mode == 1 ? "Tremolo" : "Pan", getLocalBounds().reduced (4, 2), juce::Justification::topRight);
}

Pan2DInternalEffect::Pan2DInternalEffect() : AudioRecordEditor ("pan2d")
{
    rowColumns = 2;
    columns = 4;
    auto& c = parts.controls;
    c.addButtons ("Mode", {"Pan", "Tremolo"}, [this] { return record.mode == 1 ? 1.0 : 0.0; },
                  [this] (double v) { record.mode = (int) v == 1 ? 1 : 0; });
    addTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { updateSyncVisibility(); });
    c.addKnob ("Depth", 0.0, 100.0, 100.0, "%", 0, [this] { return record.spread * 100.0; },
               [this] (double v) { record.spread = (float) (v / 100.0); });
    c.addKnob ("Speed", 0.1, 10.0, 0.5, " Hz", 2, [this] { return record.speed; },
               [this] (double v) { record.speed = (float) v; })
        .shownWhen = [this] { return !record.tempoSync; };
    c.addKnob ("Roundness", 0.0, 100.0, 33.0, "%", 0, [this] { return record.roundness * 100.0; },
               [this] (double v) { record.roundness = (float) (v / 100.0); });
    c.addKnob ("Phase", 0.0, 360.0, 0.0, juce::String::fromUTF8 ("\xc2\xb0"), 0, [this] { return record.phase * 360.0; },
               [this] (double v) { record.phase = (float) (v / 360.0); });
    setVisualizer (picture, 56);
    c.nameParameters ({{"Depth", "spread"}, {"Speed", "speed"}, {"Roundness", "roundness"}, {"Phase", "phase"}});
    c.setTooltips (
        {{"Depth", "How far the sound travels from the centre as it moves."},
         {"Speed", "How fast the sound travels around its path."},
         {"Roundness", "Shapes the path from a straight sweep to a full circle."},
         {"Phase", "Where on the path the movement starts."},
         {"Sync", "Tempo Sync: rate follows the host tempo via the division below. The Speed knob and any Speed "
                  "modulation are inactive while synced."}});
    const auto& mode = c.find ("Mode")->buttons;
    mode[0]->setTooltip ("Sweep the sound from side to side.");
    mode[1]->setTooltip ("Sweep the volume up and down instead of the position.");
    setState (getDefaultState());
}

void Pan2DInternalEffect::pushTargets()
{
    const float hz = record.tempoSync ? (float) Virodad::tempoSyncRateHz (record.syncDivision, 120.0) : record.speed;
    picture.setTargets (record.mode, record.spread, hz, record.roundness, record.phase);
}

void Pan2DInternalEffect::boundProcessorChanged()
{
    picture.setProcessor (dynamic_cast<Pan2DEffectProcessor*> (getLiveProcessor()));
}
