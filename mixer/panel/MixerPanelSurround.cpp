#include "engine/HostAudioProcessor.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/SurroundPanContext.h"
#include "store/StateStore.h"

namespace
{
// The automated value while automation plays one, else the set one.
float playing (const std::atomic<float>& automated, float notAutomatedBelow, float set)
{
    const float value = automated.load (std::memory_order_relaxed);
    return value < notAutomatedBelow ? set : value;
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
        const VirodadStore::TrackState* set = nullptr;
        for (const auto& s : weak->store.getState().tracks)
            if (s.index == track)
                set = &s;
        if (set == nullptr)
            return v;
        // The display values the audio thread leaves behind (atomics); the set
        // values from the store, which the engine's own copies follow, since the
        // audio thread writes those unguarded.
        v.azimuthDeg = playing (t->automatedSurroundAzimuth, -999.0f, set->surroundAzimuthDeg);
        v.elevationDeg = playing (t->automatedSurroundElevation, -999.0f, set->surroundElevationDeg);
        v.widthDeg = playing (t->automatedSurroundWidth, -999.0f, set->surroundWidthDeg);
        v.lfeSend = playing (t->automatedSurroundLfe, -999.0f, set->surroundLfeSend);
        v.pan = playing (t->automatedPan, -1.5f, set->pan);
        return v;
    };
    return panel;
}

void MixerPanel::showSurroundPanPopup (int trackIndex, juce::Rectangle<int> screenArea)
{
    juce::CallOutBox::launchAsynchronously (makeSurroundPanContext (trackIndex), screenArea, nullptr);
}
