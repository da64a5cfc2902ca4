#include "effecteditors/ViberInternalEffect.h"

#include "effecteditors/RecordKnobs.h"
#include "effecteditors/SyncDivisionChoice.h"

#include "Common/SyncDivision.h"
#include "effects/processors/UniVibeEffectProcessor.h"
#include "theme/ThemePalette.h"

#include <cmath>

void ViberLfoVisualizer::setTargets (const UniVibeState& s)
{
    const bool drawnChanged = s.mode != settings.mode || s.depth != settings.depth
                              || s.stereoWidth != settings.stereoWidth || s.vintage != settings.vintage;
    settings = s;
    if (drawnChanged)
        repaint();
}

bool ViberLfoVisualizer::showPhase (float newPhase)
{
    phase = newPhase - std::floor (newPhase);
    if (phase == drawnPhase)
        return false;
    drawnPhase = phase;
    return true;
}

void ViberLfoVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    auto area = getLocalBounds().toFloat().reduced (4.0f);
    juce::Path wave;
    const int n = 64;
    for (int i = 0; i <= n; ++i)
    {
        const float t = (float) i / (float) n;
        const float y = area.getCentreY() - std::sin (juce::MathConstants<float>::twoPi * t) * settings.depth * area.getHeight() * 0.45f;
        const float x = area.getX() + t * area.getWidth();
        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }
    g.setColour ((settings.mode == 1 ? p.accent.secondary : p.accent.primary).withAlpha (0.8f));
    g.strokePath (wave, juce::PathStrokeType (1.4f));
    const float y = area.getCentreY() - std::sin (juce::MathConstants<float>::twoPi * phase) * settings.depth * area.getHeight() * 0.45f;
    g.setColour (p.text.bright);
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({area.getX() + phase * area.getWidth(), y}));
}

ViberInternalEffect::ViberInternalEffect() : AudioRecordEditor ("viber")
{
    rowColumns = 2;
    columns = 3;
    auto& c = parts.controls;
    using S = UniVibeState;
    c.addButtons ("Mode", {"Chorus", "Vibrato"}, [this] { return record.mode == 1 ? 1.0 : 0.0; },
                  [this] (double v) { record.mode = (int) v == 1 ? 1 : 0; })
        .wholeRow = true;
    addTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { updateRateControls(); });
    auto& rate = addValueKnob (c, record, "Rate", &S::speed, 0.5, 8.0, 3.0, " Hz", 1);
    rate.shownWhen = [this] { return !record.tempoSync; };
    rate.knob->setSkewFactorFromMidPoint (2.5); // the slow sweeps get most of the travel
    addPercentKnob (c, record, "Depth", &S::depth, 70);
    addPercentKnob (c, record, "Intensity", &S::intensity, 50);
    addPercentKnob (c, record, "Stereo Width", &S::stereoWidth, 30).label->setText ("Width", juce::dontSendNotification);
    addPercentKnob (c, record, "Volume", &S::volume, 70);
    addPercentKnob (c, record, "Vintage", &S::vintage, 0);
    sweep.onClockTick = [this] { return advanceLfoDisplay(); };
    setVisualizer (sweep, 36);
    c.nameParameters ({{"Rate", "speed"}, {"Depth", "depth"}, {"Intensity", "intensity"}, {"Stereo Width", "stereoWidth"},
                       {"Volume", "volume"}, {"Vintage", "vintage"}});
    c.setTooltips ({{"Rate", "How fast the vibe sweeps."},
                    {"Depth", "How far the sweep travels, so how pronounced the effect is."},
                    {"Intensity", "How strongly the phase stages colour the sound."},
                    {"Stereo Width", "Offsets the sweep between left and right so the effect swirls across the image."},
                    {"Volume", "Output level of the effect."},
                    {"Vintage", "Ages the circuit, adding the drift and imbalance of a worn original."},
                    {"Sync", "Lock the rate to the project tempo instead of setting it in hertz."}});
    const auto& mode = c.find ("Mode")->buttons;
    mode[0]->setTooltip ("Chorus mode - the swept signal is mixed with the dry one for the classic swirl.");
    mode[1]->setTooltip ("Vibrato mode - only the swept signal is heard, so the pitch wobbles instead.");
    setState (getDefaultState());
}

void ViberInternalEffect::pushTargets() { sweep.setTargets (record); }

bool ViberInternalEffect::advanceLfoDisplay()
{
    if (auto* p = dynamic_cast<UniVibeEffectProcessor*> (getLiveProcessor()))
        return sweep.showPhase (p->lfo().getReportedPhase());
    const float hz = record.tempoSync ? (float) Virodad::tempoSyncRateHz (record.syncDivision, 120.0) : record.speed;
    return sweep.showPhase (sweep.phase + hz / (float) ViberLfoVisualizer::clockHz);
}
