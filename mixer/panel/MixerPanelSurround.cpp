#include "engine/HostAudioProcessor.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/SurroundPanContext.h"

namespace
{
// The automated value while automation plays one, else the set one.
float playing (float automated, float notAutomatedBelow, float set)
{
    return automated < notAutomatedBelow ? set : automated;
}
} // namespace

std::unique_ptr<Virodad::SurroundPanContext> MixerPanel::makeSurroundPanContext (int trackIndex)
{
    auto panel = std::make_unique<Virodad::SurroundPanContext> (store, trackIndex);
    // The box may outlive this mixer: both callbacks go quiet once it is gone.
    juce::WeakReference<MixerPanel> weak (this);
    panel->onParameterChanged = [weak] (int track, juce::String targetId, float value)
    {
        if (weak != nullptr)
            weak->sendIntent (Virodad::Mixer::RecordParameterAutomationIntent{track, targetId, value});
    };
    panel->getEffectiveValues = [weak] (int track)
    {
        Virodad::SurroundPanContext::EffectiveValues v;
        const auto* t = weak != nullptr ? weak->engine.getTrack (track) : nullptr;
        if (t == nullptr)
            return v;
        // Display values the block planner leaves behind, read as the engine's notices read them.
        v.azimuthDeg = playing (t->automatedSurroundAzimuth, -999.0f, t->surroundAzimuth);
        v.elevationDeg = playing (t->automatedSurroundElevation, -999.0f, t->surroundElevation);
        v.widthDeg = playing (t->automatedSurroundWidth, -999.0f, t->surroundWidth);
        v.lfeSend = playing (t->automatedSurroundLfe, -999.0f, t->surroundLfe);
        v.pan = playing (t->automatedPan, -1.5f, t->pan);
        return v;
    };
    return panel;
}

void MixerPanel::showSurroundPanPopup (int trackIndex, juce::Rectangle<int> screenArea)
{
    juce::CallOutBox::launchAsynchronously (makeSurroundPanContext (trackIndex), screenArea, nullptr);
}
